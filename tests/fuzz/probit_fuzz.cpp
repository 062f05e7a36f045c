// SPDX-License-Identifier: MIT
// Fuzz target: the whole of qaro-probit, in-process, on arbitrary bytes.
//
// The first bytes choose the command line and the conditions of the run
// (see runplan); the rest is the data, in whatever form it happens to take.
// Beyond "no crash", every run is held to these properties:
//   - the exit status is 0, 1 or 2; 3 only where output was made to fail,
//     and then with the message that says so;
//   - a status 2 names a line that is in the input and a field of that line,
//     or an option (or says that there are no data at all);
//   - JSON output parses, and so holds no nan or inf; no line of a report
//     shows nan or inf outside a quoted token;
//   - the same groups in another order give the same analysis (or the same
//     refusal): lethal doses and their limits agree to 1e-7 relative (or to
//     1e-5 of the standard error of their log10, for doses the data
//     do not determine);
//   - doses multiplied by 10 give lethal doses and limits multiplied by 10,
//     the same way.
// With several series (a series column) or --summary the last two are left
// to compare_test.cpp; --summary --json is JSON Lines, each line JSON; and
// a bad line stops --summary after the rows already written, and its rows,
// message and status are the same on one thread and on several.  Several
// series read with a comment after each line are the same series.
#include "../memrun.h"
#include "probit/input.h"
#include "probit/run.h"
#include "probit/series.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fault(const char *what, const std::string &input,
                        const memrun &r) {
  std::fprintf(stderr,
               "fuzz property failed: %s\n--- input\n%s\n--- stdout\n%s\n"
               "--- stderr\n%s\n--- status %d\n",
               what, input.c_str(), r.out.c_str(), r.err.c_str(), r.status);
  std::abort();
}

void check(bool ok, const char *what, const std::string &input,
           const memrun &r) {
  if (!ok) {
    fault(what, input, r);
  }
}

// ---- the run's conditions, from the first bytes ----------------------------

// byte 0: bit 0 --json, bit 1 --control=observed, bit 2 --svg FILE, bits 3-4
//         the level (none, 0.5, 0.99, 0.9), bit 5 "-" for standard input,
//         bit 6 output fails after bytes 2-3 bytes, bit 7 arguments of the
//         data's first line (options only: no file is named).
// byte 1: bits 0-5 the input's chunk size (0: all at once), bit 6 KOI8-R.
// byte 2: bits 0-1 --model (none, logit, cloglog, probit), bit 2
//         --limits=profile, bits 3-5 --method (none, sk, tsk, auto, lw,
//         karber, tsk --trim 0.1, none).
struct runplan {
  std::vector<std::string> args;
  bool json = false;
  bool freeargs = false;
  bool summary = false;
  std::size_t outlimit = static_cast<std::size_t>(-1);
  std::size_t chunk = 1 << 20;
  const char *codeset = nullptr;
  std::string input;
};

std::string svgpath() {
  static const std::string path =
      "/tmp/qaro-probit-fuzz-" + std::to_string(getpid()) + ".svg";
  return path;
}

runplan plan(std::string_view bytes) {
  runplan p;
  if (bytes.size() < 4) {
    p.input.assign(bytes);
    return p;
  }
  const auto flags = static_cast<unsigned char>(bytes[0]);
  const auto stream = static_cast<unsigned char>(bytes[1]);
  if ((flags & 1) != 0) {
    p.json = true;
    p.args.emplace_back("--json");
  }
  if ((flags & 2) != 0) {
    p.args.emplace_back("--control=observed");
  }
  if ((flags & 4) != 0) {
    p.args.emplace_back("--svg");
    p.args.push_back(svgpath());
  }
  const char *const levels[] = {nullptr, "0.5", "0.99", "0.9"};
  if (const char *level = levels[(flags >> 3) & 3]; level != nullptr) {
    p.args.emplace_back("--level");
    p.args.emplace_back(level);
  }
  if ((flags & 32) != 0) {
    p.args.emplace_back("-");
  }
  if ((flags & 64) != 0) {
    p.outlimit = static_cast<unsigned char>(bytes[2]) * 256U +
                 static_cast<unsigned char>(bytes[3]);
  }
  const auto analysis = static_cast<unsigned char>(bytes[2]);
  const char *const models[] = {nullptr, "--model=logit", "--model=cloglog",
                                "--model=probit"};
  if (const char *model = models[analysis & 3]; model != nullptr) {
    p.args.emplace_back(model);
  }
  if ((analysis & 4) != 0) {
    p.args.emplace_back("--limits=profile");
  }
  const char *const methods[] = {
      nullptr,       "--method=sk",     "--method=tsk", "--method=auto",
      "--method=lw", "--method=karber", "--method=tsk", nullptr};
  if (const char *method = methods[(analysis >> 3) & 7]; method != nullptr) {
    p.args.emplace_back(method);
    if (((analysis >> 3) & 7) == 6) {
      p.args.emplace_back("--trim");
      p.args.emplace_back("0.1");
    }
  }
  if ((stream & 63) != 0) {
    p.chunk = stream & 63;
  }
  if ((stream & 64) != 0) {
    p.codeset = "KOI8-R";
  }
  std::string_view rest = bytes.substr(4);
  if ((flags & 128) != 0) {
    // Words of the first line as arguments; only options, so that the run
    // never reads or writes a file of its own choosing.
    p.freeargs = true;
    const std::size_t eol = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(std::min(eol + 1, rest.size()));
    while (!line.empty()) {
      const std::size_t gap = std::min(line.find(' '), line.size());
      const std::string_view word = line.substr(0, gap);
      line.remove_prefix(std::min(gap + 1, line.size()));
      if (word.rfind("--", 0) == 0 && word != "--" &&
          word.rfind("--svg", 0) != 0) {
        p.args.emplace_back(word);
        // The program sees the word up to its first NUL, as a C string.
        const std::string_view seen = word.substr(0, word.find('\0'));
        p.json = p.json || seen == "--json";
        p.summary = p.summary || seen == "--summary";
      }
    }
  }
  p.input.assign(rest);
  return p;
}

// What a KOI8-R run wrote, back in UTF-8, so that the checks read one text.
std::string fromkoi8(const std::string &koi8) {
  static const iconv_t cd = iconv_open("UTF-8", "KOI8-R");
  std::string result(koi8.size() * 2, '\0');
  char *in = const_cast<char *>(koi8.data());
  std::size_t inleft = koi8.size();
  char *out = result.data();
  std::size_t outleft = result.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inleft, &out, &outleft) == static_cast<std::size_t>(-1)) {
    return "(not convertible)";
  }
  result.resize(result.size() - outleft);
  return result;
}

memrun runprobit(const runplan &p, const std::string &input,
                 const std::vector<std::string> &args) {
  memrun r;
  r.input = input;
  r.chunk = p.chunk;
  r.codeset = p.codeset;
  startprobit(r, args);
  if (p.codeset != nullptr) {
    r.err = fromkoi8(r.err);
  }
  return r;
}

// ---- JSON: a recursive-descent check of RFC 8259's grammar -----------------

struct jsonreader {
  std::string_view s;
  std::size_t i = 0;
  int depth = 0;
};

void blank(jsonreader &j) {
  while (j.i < j.s.size() && std::strchr(" \t\r\n", j.s[j.i]) != nullptr &&
         j.s[j.i] != '\0') {
    ++j.i;
  }
}

bool literal(jsonreader &j, std::string_view word) {
  if (j.s.substr(j.i, word.size()) != word) {
    return false;
  }
  j.i += word.size();
  return true;
}

bool digits(jsonreader &j) {
  const std::size_t start = j.i;
  while (j.i < j.s.size() && j.s[j.i] >= '0' && j.s[j.i] <= '9') {
    ++j.i;
  }
  return j.i > start;
}

bool number(jsonreader &j) {
  if (j.i < j.s.size() && j.s[j.i] == '-') {
    ++j.i;
  }
  if (j.i < j.s.size() && j.s[j.i] == '0') {
    ++j.i;
  } else if (!digits(j)) {
    return false;
  }
  if (j.i < j.s.size() && j.s[j.i] == '.') {
    ++j.i;
    if (!digits(j)) {
      return false;
    }
  }
  if (j.i < j.s.size() && (j.s[j.i] == 'e' || j.s[j.i] == 'E')) {
    ++j.i;
    if (j.i < j.s.size() && (j.s[j.i] == '+' || j.s[j.i] == '-')) {
      ++j.i;
    }
    if (!digits(j)) {
      return false;
    }
  }
  return true;
}

bool string(jsonreader &j) {
  if (!literal(j, "\"")) {
    return false;
  }
  while (j.i < j.s.size()) {
    const auto c = static_cast<unsigned char>(j.s[j.i++]);
    if (c == '"') {
      return true;
    }
    if (c < 0x20) {
      return false;
    }
    if (c == '\\') {
      if (j.i >= j.s.size()) {
        return false;
      }
      const char e = j.s[j.i++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++j.i) {
          if (j.i >= j.s.size() ||
              std::strchr("0123456789abcdefABCDEF", j.s[j.i]) == nullptr ||
              j.s[j.i] == '\0') {
            return false;
          }
        }
      } else if (std::strchr("\"\\/bfnrt", e) == nullptr || e == '\0') {
        return false;
      }
    }
  }
  return false;
}

bool value(jsonreader &j);

bool members(jsonreader &j, char close, bool object) {
  ++j.i;
  blank(j);
  if (literal(j, std::string_view(&close, 1))) {
    return true;
  }
  for (;;) {
    blank(j);
    if (object) {
      if (!string(j)) {
        return false;
      }
      blank(j);
      if (!literal(j, ":")) {
        return false;
      }
    }
    if (!value(j)) {
      return false;
    }
    blank(j);
    if (literal(j, std::string_view(&close, 1))) {
      return true;
    }
    if (!literal(j, ",")) {
      return false;
    }
  }
}

bool value(jsonreader &j) {
  blank(j);
  if (j.i >= j.s.size() || ++j.depth > 64) {
    return false;
  }
  bool ok = false;
  switch (j.s[j.i]) {
  case '{':
    ok = members(j, '}', true);
    break;
  case '[':
    ok = members(j, ']', false);
    break;
  case '"':
    ok = string(j);
    break;
  case 't':
    ok = literal(j, "true");
    break;
  case 'f':
    ok = literal(j, "false");
    break;
  case 'n':
    ok = literal(j, "null");
    break;
  default:
    ok = number(j);
  }
  --j.depth;
  return ok;
}

bool isjson(std::string_view s) {
  jsonreader j{s};
  if (!value(j)) {
    return false;
  }
  blank(j);
  return j.i == s.size();
}

// ---- what the runs report --------------------------------------------------

// The figures of "lethal_doses": dose, lower and upper of each percent (NaN
// for null), then the standard error of its log10 dose.
constexpr std::size_t perpercent = 4;

std::vector<double> lethaldoses(std::string_view json) {
  std::vector<double> figures;
  const std::size_t start = json.find("\"lethal_doses\": [");
  if (start == std::string_view::npos) {
    return figures;
  }
  const std::size_t end = json.find(']', start);
  std::size_t at = start;
  for (;;) {
    const std::size_t item = json.find("{\"percent\": ", at);
    if (item == std::string_view::npos || item > end) {
      break;
    }
    for (const char *key :
         {"\"dose\": ", "\"lower\": ", "\"upper\": ", "\"se_log10\": "}) {
      const std::size_t k = json.find(key, item);
      const std::string text(k == std::string_view::npos
                                 ? "null"
                                 : json.substr(k + std::strlen(key), 24));
      figures.push_back(text.rfind("null", 0) == 0
                            ? std::nan("")
                            : std::strtod(text.c_str(), nullptr));
    }
    at = item + 1;
  }
  return figures;
}

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> all;
  while (!s.empty()) {
    const std::size_t eol = std::min(s.find('\n'), s.size());
    all.push_back(s.substr(0, eol));
    s.remove_prefix(std::min(eol + 1, s.size()));
  }
  return all;
}

// The figures of a method's estimate that are doses (LD50 or ED50 with its
// limits, ED16, ED84, the ends of the trimmed range), in the layout of
// lethaldoses, each with the standard error of log10 LD50 where the method
// gives one.  The groups' own doses are left out.
std::vector<double> methoddoses(std::string_view json) {
  std::vector<double> figures;
  double se = 0;
  if (const std::size_t k = json.find("\"se_log10\": ");
      k != std::string_view::npos) {
    se = std::strtod(std::string(json.substr(k + 12, 24)).c_str(), nullptr);
  } else if (const std::size_t f = json.find("\"f_ed50\": ");
             f != std::string_view::npos) {
    // Litchfield and Wilcoxon give no standard error, but their limits,
    // ED50 / f to ED50 f at the level: log10 f is about two of them.
    const double factor =
        std::strtod(std::string(json.substr(f + 10, 24)).c_str(), nullptr);
    se = factor > 1 ? std::log10(factor) / 2 : 0;
  }
  for (const std::string_view line : lines(json)) {
    if (line.find("\"groups\"") != std::string_view::npos ||
        line.find("{\"dose\": ") != std::string_view::npos) {
      continue;
    }
    for (const char *key :
         {"\"ld50\": ", "\"ed50\": ", "\"ed16\": ", "\"ed84\": ", "\"lower\": ",
          "\"upper\": ", "\"lower_end\": ", "\"upper_end\": "}) {
      for (std::size_t k = line.find(key); k != std::string_view::npos;
           k = line.find(key, k + 1)) {
        const std::string text(line.substr(k + std::strlen(key), 24));
        figures.push_back(text.rfind("null", 0) == 0
                              ? std::nan("")
                              : std::strtod(text.c_str(), nullptr));
        figures.push_back(std::nan(""));
        figures.push_back(std::nan(""));
        figures.push_back(se);
      }
    }
  }
  return figures;
}

// The doses of whichever analysis the JSON holds.
std::vector<double> dosefigures(std::string_view json) {
  return json.find("\"lethal_doses\": [") != std::string_view::npos
             ? lethaldoses(json)
             : methoddoses(json);
}

// Lethal doses are the same where they agree to this relative difference,
// or where their log10 differs by less than this part of its own standard
// error: a dose the data do not determine (a slope indistinguishable from
// 0 puts LD50 at 1e230, its log10's standard error in the thousands) moves
// with the last bits of the fit, and no printed digit shows it.  The part
// is the fit's own promise: where rounding stalls the scoring, it stops
// within 1e-5 standard errors of the maximum (decrementrounding in fit.cpp).
constexpr double samerelative = 1e-7;
constexpr double samestandarderrors = 1e-5;
// Litchfield and Wilcoxon's line minimises a chi-square, and is taken at the
// root of its derivative; where no root is found (the line where the
// chi-square has a kink it cannot follow) it stays where a simplex left it,
// by the chi-square's values alone.  Near a minimum those change with the
// square of the distance, so rounding leaves that line's place uncertain
// in its eighth digit, and limits that are powers of the slope function
// (10^80 on absurd data) more.  Their figures are compared to a part in a
// million.
constexpr double samerelativesimplex = 1e-6;

// The largest relative difference between the lethal doses and limits of
// a (times scale) and those of b where they are not the same; 0 where all
// are, infinite where they are not the same list.  A limit that exists on
// one side only (g within rounding of 1) and lethal doses beyond the doubles
// are not compared.
double worstdifference(const std::vector<double> &a,
                       const std::vector<double> &b, double scale,
                       double tolerance) {
  if (a.size() != b.size()) {
    return HUGE_VAL;
  }
  double worst = 0;
  for (std::size_t i = 0; i + perpercent <= a.size(); i += perpercent) {
    const double se = a[i + perpercent - 1];
    for (std::size_t j = i; j + 1 < i + perpercent; ++j) {
      if (std::isnan(a[j]) || std::isnan(b[j]) ||
          std::fabs(a[j]) > DBL_MAX / 100 || std::fabs(a[j]) < DBL_MIN * 100) {
        continue;
      }
      const double x = a[j] * scale;
      const double relative =
          std::fabs(x - b[j]) / std::max(std::fabs(x), std::fabs(b[j]));
      const double logs = std::fabs(std::log10(x) - std::log10(b[j]));
      if (relative > tolerance && !(logs <= samestandarderrors * se)) {
        worst = std::max(worst, relative);
      }
    }
  }
  return worst;
}

void checksame(double worst, const char *what, const std::string &input,
               const memrun &r) {
  if (worst > 0) {
    char message[160];
    std::snprintf(message, sizeof message, "%s (relative difference %.3g)",
                  what, worst);
    fault(message, input, r);
  }
}

// The groups as a table, in the order given by order, the control pooled in
// one row first; doses times scale.
std::string table(const probitdata &data, const std::vector<std::size_t> &order,
                  double scale) {
  std::string text;
  char row[96];
  if (data.controltotal > 0) {
    std::snprintf(row, sizeof row, "0 %d %d\n", data.controltotal,
                  data.controldead);
    text += row;
  }
  for (const std::size_t i : order) {
    const probitgroup &g = data.groups[i];
    std::snprintf(row, sizeof row, "%.17g %d %d\n", g.dose * scale, g.total,
                  g.dead);
    text += row;
  }
  return text;
}

// ---- status 2 names a place in the input -----------------------------------

// Fields of a line however it is split: blanks, ",", ";" or tab.
std::size_t fields(std::string_view line) {
  std::size_t most = 0;
  std::size_t words = 0;
  bool inword = false;
  for (const char c : line) {
    const bool space =
        c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    words += !space && !inword ? 1 : 0;
    inword = !space;
  }
  most = words;
  for (const char sep : {',', ';', '\t'}) {
    most = std::max<std::size_t>(most, 1 + static_cast<std::size_t>(std::count(
                                               line.begin(), line.end(), sep)));
  }
  return most;
}

long after(std::string_view s, std::string_view key) {
  const std::size_t at = s.find(key);
  if (at == std::string_view::npos) {
    return -1;
  }
  return std::strtol(std::string(s.substr(at + key.size(), 12)).c_str(),
                     nullptr, 10);
}

bool namesitsplace(const runplan &p, const memrun &r) {
  const std::string_view err = r.err;
  const long line = after(err, "строка ");
  if (line >= 0) {
    const std::vector<std::string_view> all = lines(p.input);
    if (line < 1 || static_cast<std::size_t>(line) > all.size()) {
      return false;
    }
    // Fields 1 to 3 are dose, total and dead (in the qaro form, the value of
    // the experiment, wherever the line break falls); beyond them, a field
    // the line has.
    // The field is named right after the line's number: a series' name
    // in the message may hold ", поле " of its own.
    const std::size_t at =
        err.find("строка ") + std::string_view("строка ").size();
    std::size_t digits = at;
    while (digits < err.size() && err[digits] >= '0' && err[digits] <= '9') {
      ++digits;
    }
    const long field = err.substr(digits).rfind(", поле ", 0) == 0
                           ? after(err.substr(digits), ", поле ")
                           : -1;
    const std::size_t most = std::max<std::size_t>(
        3, fields(all[static_cast<std::size_t>(line) - 1]));
    return field < 0 || (field >= 1 && static_cast<std::size_t>(field) <= most);
  }
  // An option, named by the program.
  if (!p.args.empty() &&
      (err.find("параметр") != std::string_view::npos ||
       err.find("--") != std::string_view::npos ||
       err.find("уровень доверия") != std::string_view::npos ||
       err.find("только один файл") != std::string_view::npos)) {
    return true;
  }
  // The input as a whole: nothing in it, or no group with a dose.
  return err.find("нет данных") != std::string_view::npos ||
         err.find("нет ни одной группы") != std::string_view::npos;
}

// A summary's CSV rows begin with the series' name as typed, unquoted where
// it holds no separator: that field is the user's text, not a figure.  The
// separator is the header's (";" with a decimal comma), and a name may hold
// the other one.
bool shows_nan_or_inf(std::string_view out, bool summary) {
  const char sep = out.rfind("series;", 0) == 0 ? ';' : ',';
  for (std::string_view line : lines(out)) {
    if (line.find('"') != std::string_view::npos) {
      continue; // a token as typed
    }
    if (summary) {
      line.remove_prefix(std::min(line.find(sep), line.size()));
    }
    std::string lower(line);
    for (char &c : lower) {
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (lower.find("nan") != std::string::npos ||
        lower.find("inf") != std::string::npos) {
      return true;
    }
  }
  return false;
}

} // namespace

// A comment after every line sends each row of several series through the
// general reading (a plain row may be split by a shorter way): the same
// series, or the same refusal at the same line and field.  Inputs with a
// quote left open on a line are left out: a "#" after it is inside the
// quote.
void checkplainrows(const std::string &input, const memrun &r) {
  if (!seriesmany(input)) {
    return;
  }
  std::string commented;
  for (const std::string_view line : lines(input)) {
    if (std::count(line.begin(), line.end(), '"') % 2 != 0) {
      return;
    }
    commented.append(line);
    commented += " #\n";
  }
  std::vector<probitseries> plain;
  std::vector<probitseries> general;
  probitinputerror ep{};
  probitinputerror eg{};
  const bool okp = seriesreadall(input, plain, ep);
  const bool okg = seriesreadall(commented, general, eg);
  check(okp == okg && ep.line == eg.line && ep.field == eg.field &&
            ep.message == eg.message,
        "a comment after each row changes how the series are read", input, r);
  check(plain.size() == general.size(),
        "a comment after each row changes the series", input, r);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const probitdata &a = plain[i].data;
    const probitdata &b = general[i].data;
    bool same = plain[i].name == general[i].name &&
                a.groups.size() == b.groups.size() &&
                a.controltotal == b.controltotal &&
                a.controldead == b.controldead;
    for (std::size_t g = 0; same && g < a.groups.size(); ++g) {
      same = a.groups[g].dose == b.groups[g].dose &&
             a.groups[g].total == b.groups[g].total &&
             a.groups[g].dead == b.groups[g].dead;
    }
    check(same, "a comment after each row changes a series", input, r);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  const runplan p =
      plan(std::string_view(reinterpret_cast<const char *>(data), size));
  const std::string &input = p.input;

  memrun r;
  r.input = input;
  r.chunk = p.chunk;
  r.codeset = p.codeset;
  r.outlimit = p.outlimit;
  startprobit(r, p.args);
  // The texts as UTF-8 (JSON is UTF-8 in every locale).
  const std::string text = p.codeset != nullptr ? fromkoi8(r.out) : r.out;
  if (p.codeset != nullptr) {
    r.err = fromkoi8(r.err);
  }

  checkplainrows(input, r);
  const bool limited = p.outlimit != static_cast<std::size_t>(-1);
  check(r.status >= 0 && r.status <= 3, "exit status outside 0-3", input, r);
  check(r.status != 3 || limited, "status 3 where output did not fail", input,
        r);
  check(r.status != 3 ||
            r.err.find("не удалось вывести результаты") != std::string::npos,
        "status 3 without its message", input, r);
  if (r.status == 3) {
    return 0;
  }
  if (p.summary && !limited) {
    for (const char *jobs : {"1", "3"}) {
      // First, where no option before it can take it for its value.
      std::vector<std::string> args = {"--jobs", jobs};
      args.insert(args.end(), p.args.begin(), p.args.end());
      const memrun other = runprobit(p, input, args);
      check(other.status == r.status && other.out == r.out &&
                other.err == r.err,
            "--summary differs with another number of threads", input, other);
    }
  }
  check(r.status == 0 || !r.err.empty(), "a refusal with no message", input, r);
  if (r.status == 2) {
    check(r.out.empty() || p.summary, "output beside a refusal of the input",
          input, r);
    check(namesitsplace(p, r), "status 2 names no line and field in the input",
          input, r);
    return 0;
  }
  // --help or --version among the arguments answers and ends the run.
  if (r.out.empty() || text.rfind("Использование", 0) == 0 ||
      text.rfind("qaro-probit ", 0) == 0) {
    return 0;
  }
  if (p.json && p.summary) {
    for (const std::string_view line : lines(r.out)) {
      check(line.empty() || isjson(line), "a JSON line does not parse", input,
            r);
    }
  } else if (p.json) {
    check(isjson(r.out), "JSON output does not parse", input, r);
  } else {
    check(!shows_nan_or_inf(text, p.summary), "the report shows nan or inf",
          input, r);
  }

  // The same groups in another order, and their doses times 10: the same
  // analysis, the second rescaled.
  if (p.freeargs || r.status > 1 || seriesmany(input)) {
    return 0;
  }
  probitdata groups{};
  probitinputerror error{};
  if (!probitread(input, groups, error)) {
    fault("the data read in the run are refused on their own", input, r);
  }
  std::vector<std::size_t> order(groups.groups.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::vector<std::string> jsonargs = p.args;
  if (!p.json) {
    jsonargs.emplace_back("--json");
  }
  const memrun base = p.json ? r : runprobit(p, input, jsonargs);
  const std::vector<double> want = dosefigures(base.out);
  const double tolerance =
      base.out.find("\"litchfield_wilcoxon\"") != std::string::npos
          ? samerelativesimplex
          : samerelative;

  std::mt19937 shuffle(static_cast<unsigned>(size));
  std::shuffle(order.begin(), order.end(), shuffle);
  const memrun shuffled = runprobit(p, table(groups, order, 1), jsonargs);
  check(shuffled.status == base.status,
        "the same groups in another order: another status", input, shuffled);
  checksame(worstdifference(want, dosefigures(shuffled.out), 1, tolerance),
            "the same groups in another order: other lethal doses", input,
            shuffled);

  const bool scalable = std::all_of(
      groups.groups.begin(), groups.groups.end(), [](const probitgroup &g) {
        return g.dose * 10 <= DBL_MAX / 10 && g.dose >= DBL_MIN * 10;
      });
  if (scalable) {
    const memrun scaled = runprobit(p, table(groups, order, 10), jsonargs);
    check(scaled.status == base.status, "doses times 10: another status", input,
          scaled);
    checksame(worstdifference(want, dosefigures(scaled.out), 10, tolerance),
              "doses times 10: lethal doses not times 10", input, scaled);
  }
  return 0;
}
