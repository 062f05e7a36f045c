// SPDX-License-Identifier: MIT
#include "probit/input.h"

#include "common/encoding.h"
#include "common/experiments.h"
#include "common/messages.h"
#include "common/number.h"
#include "common/scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// Translated where they are used.
const char *const fieldnames[] = {trmark("доза"),
                                  trmark("общее число животных"),
                                  trmark("число погибших животных")};

// The most animals in a group, or in the pooled control: sums of two of them
// stay within an int.
constexpr std::int64_t maxanimals = std::numeric_limits<int>::max() / 2;

// Bytes read from the source at a time.
constexpr std::size_t chunksize = 65536;

// A token the user typed, quoted as qaro quotes it: control characters and
// invalid UTF-8 shown as "?", at most 20 characters.
std::string quoted(std::string_view s, bool more = false) {
  const encoding utf8{nullptr, nullptr};
  return "\"" + encodequote(utf8, s, more) + "\"";
}

bool fail(probitinputerror &error, int line, int field, std::string message) {
  error.line = line;
  error.field = field;
  error.message = std::move(message);
  return false;
}

// The input, a line at a time.
struct linesource {
  std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap);
  void *ctx;
  std::vector<char> buf;
  std::size_t pos;
  std::size_t len;
  bool ended;
  std::string carry; // a line that spans reads
  int lineno;        // of the last line returned
};

// The next line, without its line end; false at the end of the input.  The
// first line loses its UTF-8 byte order mark.
bool nextline(linesource &src, std::string_view &line) {
  src.carry.clear();
  bool partial = false;
  for (;;) {
    if (src.pos == src.len) {
      if (!src.ended) {
        src.pos = 0;
        src.len = src.readfn(src.ctx, src.buf.data(), src.buf.size());
        src.ended = src.len == 0;
        continue;
      }
      if (!partial) {
        return false;
      }
      line = src.carry;
      break;
    }
    const char *const start = src.buf.data() + src.pos;
    const std::size_t avail = src.len - src.pos;
    const auto *const end =
        static_cast<const char *>(std::memchr(start, '\n', avail));
    if (end != nullptr) {
      const auto n = static_cast<std::size_t>(end - start);
      if (partial) {
        src.carry.append(start, n);
        line = src.carry;
      } else {
        line = std::string_view(start, n);
      }
      src.pos += n + 1;
      break;
    }
    src.carry.append(start, avail);
    src.pos = src.len;
    partial = true;
  }
  src.lineno = src.lineno + 1;
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (src.lineno == 1 && line.starts_with(bom)) {
    line.remove_prefix(bom.size());
  }
  return true;
}

// ---- qaro's form --------------------------------------------------------

// What was read before the form was known, then the rest of the input: the
// whole text, given to qaro's scanner.
struct replaysource {
  std::string head;
  std::size_t headpos;
  linesource *rest;
};

std::size_t readreplay(void *ctx, char *buf, std::size_t cap) {
  auto *r = static_cast<replaysource *>(ctx);
  if (r->headpos < r->head.size()) {
    const std::size_t n = std::min(cap, r->head.size() - r->headpos);
    std::memcpy(buf, r->head.data() + r->headpos, n);
    r->headpos += n;
    return n;
  }
  linesource &src = *r->rest;
  if (src.pos < src.len) {
    const std::size_t n = std::min(cap, src.len - src.pos);
    std::memcpy(buf, src.buf.data() + src.pos, n);
    src.pos += n;
    return n;
  }
  if (src.ended) {
    return 0;
  }
  const std::size_t n = src.readfn(src.ctx, buf, cap);
  src.ended = n == 0;
  return n;
}

struct qaroreading {
  probitdata *data;
  std::int16_t count; // 0 until it is read
};

int placeof(experimentvalue value) {
  switch (value) {
  case experimentvalue::count:
  case experimentvalue::dose:
    return 1;
  case experimentvalue::total:
    return 2;
  case experimentvalue::dead:
    return 3;
  }
  return 0;
}

const char *nameof(experimentvalue value) {
  switch (value) {
  case experimentvalue::count:
    return tr("число опытов");
  case experimentvalue::dose:
    return tr(fieldnames[0]);
  case experimentvalue::total:
    return tr(fieldnames[1]);
  case experimentvalue::dead:
    return tr(fieldnames[2]);
  }
  return "";
}

const char *passedover() {
  return tr("; QARO просит ввести это значение снова, взято следующее");
}

void note(probitdata &data, int line, int place, std::string message) {
  if (data.notes.size() < probitnotesmax) {
    data.notes.push_back({line, place, std::move(message)});
  } else {
    data.notesbeyond = data.notesbeyond + 1;
  }
}

void refusedinqaro(void *ctx, const scanner &in, scanresult why,
                   experimentvalue value) {
  auto *r = static_cast<qaroreading *>(ctx);
  const std::string token =
      quoted(std::string_view(in.quote, in.quotelen), in.quotelong);
  std::string message =
      why == scanresult::range
          ? fill(tr("число %1 вне допустимых пределов от -32768 до 32767"),
                 {token})
          : fill(tr("%1 не является числом"), {token});
  message += std::string(" (") + nameof(value) + ")" + passedover();
  note(*r->data, in.tokenline, placeof(value), std::move(message));
}

void askagaininqaro(void *ctx, experimentask why,
                    const experimenttoken &token) {
  auto *r = static_cast<qaroreading *>(ctx);
  const std::string shown = quoted(token.text, token.more);
  std::string message;
  int place = 1;
  switch (why) {
  case experimentask::countsmall:
    message = fill(tr("число опытов %1 меньше 2"), {shown});
    break;
  case experimentask::dosebad: {
    message = fill(tr("доза %1 должна быть действительным числом, большим 0"),
                   {shown});
    double v = 0;
    numbererror e = numbererror::none;
    if (!token.more && !parsedecimal(token.text, v, e) &&
        e == numbererror::underflow) {
      message += tr(" (она меньше наименьшего представимого числа и "
                    "читается как 0)");
    }
    break;
  }
  case experimentask::totalbad:
    message =
        fill(tr("общее число животных %1 должно быть не меньше 1"), {shown});
    place = 2;
    break;
  case experimentask::deadbad:
    message =
        fill(tr("число погибших животных %1 должно быть не меньше 0"), {shown});
    place = 3;
    break;
  case experimentask::deadover:
    message = fill(
        tr("число погибших животных %1 больше общего числа животных"), {shown});
    place = 3;
    break;
  }
  note(*r->data, token.line, place, message + passedover());
}

bool countedinqaro(void *ctx, std::int16_t n) {
  auto *r = static_cast<qaroreading *>(ctx);
  r->count = n;
  r->data->groups.reserve(static_cast<std::size_t>(n));
  return true;
}

void begininqaro(void * /*ctx*/, std::int16_t /*i*/) {}

void storeinqaro(void *ctx, std::int16_t /*i*/, double dose, std::int16_t total,
                 std::int16_t dead) {
  auto *r = static_cast<qaroreading *>(ctx);
  r->data->groups.push_back({dose, total, dead});
}

bool neverstopped(void * /*ctx*/) { return false; }

void nowait(void * /*ctx*/) {}

// Said with each error in this form, which a table with a wrong first row
// can be taken for.
const char *qaroformwhy() {
  return tr(" (данные прочитаны как файл для QARO: в первой строке с данными "
            "не три поля)");
}

bool readqaro(replaysource &replay, probitdata &data, probitinputerror &error) {
  // Some 16 KiB: on the heap, to spare the caller's stack.
  const auto in = std::make_unique<scanner>();
  scaninit(*in, readreplay, &replay, nowait, nullptr);
  qaroreading reading{&data, 0};
  const experimenthooks hooks{&reading,      refusedinqaro, askagaininqaro,
                              countedinqaro, begininqaro,   storeinqaro,
                              neverstopped};
  if (readexperiments(*in, hooks) != experimentsread::done) {
    return fail(error, in->tokenline, 0,
                (reading.count == 0
                     ? std::string(tr("данные кончились раньше числа опытов"))
                     : fill(trn("данные кончились раньше, чем все %1 опыт",
                                "данные кончились раньше, чем все %1 опыта",
                                reading.count),
                            {std::to_string(reading.count)})) +
                    qaroformwhy());
  }
  // QARO reads no further; what follows would be lost.
  double next = 0;
  if (scandouble(*in, next) != scanresult::end) {
    return fail(error, in->tokenline, 0,
                fill(trn("после %1 опыта лишние данные: %2",
                         "после %1 опытов лишние данные: %2", reading.count),
                     {std::to_string(reading.count),
                      quoted(std::string_view(in->quote, in->quotelen),
                             in->quotelong)}));
  }
  data.form = "qaro";
  return true;
}

// ---- tables and CSV -----------------------------------------------------

bool hasoutsidequotes(std::string_view line, char c) {
  bool inquotes = false;
  for (const char ch : line) {
    if (ch == '"') {
      inquotes = !inquotes;
    } else if (ch == c && !inquotes) {
      return true;
    }
  }
  return false;
}

std::size_t countoutsidequotes(std::string_view line, char c) {
  bool inquotes = false;
  std::size_t n = 0;
  for (const char ch : line) {
    if (ch == '"') {
      inquotes = !inquotes;
    } else if (ch == c && !inquotes) {
      ++n;
    }
  }
  return n;
}

// Whitespace-separated fields of a line.
void words(std::string_view line, std::vector<probitfield> &fields) {
  fields.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && probitblank(line[i])) {
      ++i;
    }
    std::size_t j = i;
    while (j < line.size() && !probitblank(line[j])) {
      ++j;
    }
    if (j > i) {
      fields.push_back({std::string(line.substr(i, j - i)), false});
    }
    i = j;
  }
}

std::size_t wordcount(std::string_view line) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    n += !probitblank(line[i]) && (i == 0 || probitblank(line[i - 1])) ? 1 : 0;
  }
  return n;
}

// The separator of a line without its comment: ";" wherever there is one; a
// tab where it divides three fields (a table typed by hand may mix tabs and
// blanks); "," unless the line is three blank-separated fields that ","
// does not divide in three (a decimal comma in a table); else blanks.
char separatorof(std::string_view line) {
  // A quote left open: the line is CSV, and the reading of its fields says
  // where the quote is.
  if (std::count(line.begin(), line.end(), '"') % 2 != 0) {
    for (const char sep : {';', '\t', ','}) {
      if (line.find(sep) != std::string_view::npos) {
        return sep;
      }
    }
    return ',';
  }
  if (hasoutsidequotes(line, ';')) {
    return ';';
  }
  if (countoutsidequotes(line, '\t') == 2) {
    return '\t';
  }
  if (hasoutsidequotes(line, ',')) {
    if (countoutsidequotes(line, ',') == 2 || wordcount(line) != 3) {
      return ',';
    }
  }
  return ' ';
}

bool isfieldblank(char c, char sep) { return c != sep && probitblank(c); }

// The fields of a CSV line, as RFC 4180 has them: a field in double quotes
// may hold the separator, and "" stands for one quote.  Blanks around a
// field are no part of it.
bool splitcsv(std::string_view line, char sep, int lineno,
              std::vector<probitfield> &fields, probitinputerror &error) {
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    const int fieldno = static_cast<int>(fields.size()) + 1;
    while (i < line.size() && isfieldblank(line[i], sep)) {
      ++i;
    }
    probitfield f{"", false};
    if (i < line.size() && line[i] == '"') {
      f.quoted = true;
      ++i;
      for (;;) {
        if (i == line.size()) {
          return fail(error, lineno, fieldno,
                      tr("кавычка, открывающая поле, не закрыта"));
        }
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            f.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        f.text += line[i];
        ++i;
      }
      while (i < line.size() && isfieldblank(line[i], sep)) {
        ++i;
      }
      if (i < line.size() && line[i] != sep) {
        return fail(error, lineno, fieldno,
                    tr("после закрывающей кавычки должен идти разделитель"));
      }
    } else {
      const std::size_t end = std::min(line.find(sep, i), line.size());
      const std::string_view text = probittrim(line.substr(i, end - i));
      f.text.assign(text.data(), text.size());
      i = end;
    }
    fields.push_back(std::move(f));
    if (i >= line.size()) {
      return true;
    }
    ++i; // the separator
  }
}

bool splitline(std::string_view line, char sep, int lineno,
               std::vector<probitfield> &fields, probitinputerror &error) {
  if (sep == ' ') {
    words(line, fields);
    return true;
  }
  return splitcsv(line, sep, lineno, fields, error);
}

// Whether a field reads as a number, of any size.
bool numberlike(const std::string &text) {
  double v = 0;
  numbererror why = numbererror::none;
  return parsedecimal(text, v, why, true) || why == numbererror::underflow ||
         why == numbererror::overflow;
}

std::string numbermessage(std::string_view text, numbererror why, int place) {
  const std::string shown = quoted(text);
  const char *name = tr(fieldnames[place]);
  switch (why) {
  case numbererror::decimalcomma:
    return fill(tr("%1 не является числом (%2): десятичная запятая "
                   "допустима, только если поля разделены \";\" или "
                   "табуляцией, или число в кавычках"),
                {shown, name});
  case numbererror::underflow:
    return fill(tr("число %1 (%2) меньше наименьшего представимого "
                   "положительного числа и читалось бы как 0"),
                {shown, name});
  case numbererror::overflow:
    return fill(tr("число %1 (%2) больше наибольшего представимого числа"),
                {shown, name});
  case numbererror::notwhole:
  case numbererror::notnumber:
  case numbererror::none:
    break;
  }
  return fill(place == 0 ? tr("%1 не является числом (%2)")
                         : tr("%1 не является целым числом (%2)"),
              {shown, name});
}

// One experiment from its three fields.
bool takeexperiment(const std::string_view (&fields)[3], bool dosequoted,
                    char sep, int line, probitdata &data,
                    probitinputerror &error) {
  double dose = 0;
  numbererror why = numbererror::none;
  const bool comma = sep == ';' || sep == '\t' || dosequoted;
  if (!parsedecimal(fields[0], dose, why, comma)) {
    return fail(error, line, 1, numbermessage(fields[0], why, 0));
  }
  if (dose < 0) {
    return fail(error, line, 1,
                tr("доза должна быть не меньше 0 (0 означает контрольную "
                   "группу)"));
  }
  std::int64_t counts[2] = {0, 0};
  for (int k = 1; k < 3; ++k) {
    const std::string_view text = fields[k];
    if (!parsewhole(text, counts[k - 1], why) && why != numbererror::overflow) {
      return fail(error, line, k + 1, numbermessage(text, why, k));
    }
    if (why == numbererror::overflow) {
      counts[k - 1] = text.starts_with('-')
                          ? std::numeric_limits<std::int64_t>::min()
                          : std::numeric_limits<std::int64_t>::max();
    }
  }
  const std::int64_t total = counts[0];
  const std::int64_t dead = counts[1];
  if (total < 1) {
    return fail(error, line, 2,
                tr("общее число животных должно быть целым, не меньшим 1"));
  }
  if (total > maxanimals) {
    return fail(error, line, 2,
                fill(tr("общее число животных должно быть не больше %1"),
                     {std::to_string(maxanimals)}));
  }
  if (dead < 0 || dead > total) {
    return fail(error, line, 3,
                tr("число погибших животных должно быть от 0 до общего числа "
                   "животных"));
  }
  if (dose == 0) {
    if (data.controltotal + total > maxanimals) {
      return fail(error, line, 2, tr("слишком много животных в контроле"));
    }
    data.controltotal += static_cast<int>(total);
    data.controldead += static_cast<int>(dead);
  } else {
    data.groups.push_back(
        {dose, static_cast<int>(total), static_cast<int>(dead)});
  }
  return true;
}

// A row as nearly every row of data is written: three fields between
// single separators (or, in a table, blanks), no quote, comment or blank
// inside a CSV row, none of them empty.  Split where it lies, with the
// same fields as the general reading (below) would find, at a fraction of
// its cost; false for any other row, which that reading takes.
bool plainrow(std::string_view line, char sep, std::string_view (&fields)[3]) {
  std::size_t n = 0;
  std::size_t i = 0;
  const std::size_t size = line.size();
  if (sep == ' ') {
    for (;;) {
      while (i < size && probitblank(line[i])) {
        ++i;
      }
      if (i == size) {
        return n == 3;
      }
      const std::size_t from = i;
      while (i < size && !probitblank(line[i])) {
        if (line[i] == '"' || line[i] == '#') {
          return false;
        }
        ++i;
      }
      if (n == 3) {
        return false;
      }
      fields[n++] = line.substr(from, i - from);
    }
  }
  std::size_t from = 0;
  for (; i <= size; ++i) {
    const char c = i < size ? line[i] : sep;
    if (c == sep) {
      if (n == 3 || i == from) {
        return false;
      }
      fields[n++] = line.substr(from, i - from);
      from = i + 1;
    } else if (c == '"' || c == '#' || probitblank(c)) {
      return false;
    }
  }
  return n == 3;
}

} // namespace

bool probittakerow(probitrows &r, int lineno, std::string_view line,
                   probitdata &data, probitinputerror &error) {
  if (r.sep != 0 && !r.header) {
    std::string_view fields[3];
    if (plainrow(line, r.sep, fields)) {
      return takeexperiment(fields, false, r.sep, lineno, data, error);
    }
  }
  const std::string_view row = probittrim(probitstripcomment(line));
  if (row.empty()) {
    return true;
  }
  if (r.sep == 0) {
    r.sep = separatorof(row);
  }
  if (!splitline(row, r.sep, lineno, r.fields, error)) {
    return false;
  }
  // Spreadsheets write empty cells beyond the last column they used: empty
  // fields at the end hold nothing, and a row of them is blank.
  while (!r.fields.empty() && r.fields.back().text.empty() &&
         !r.fields.back().quoted) {
    r.fields.pop_back();
  }
  if (r.fields.empty()) {
    return true;
  }
  if (r.header) {
    r.header = false;
    // A header is a row none of whose fields is a number: a row that mixes
    // numbers and words is data, and its words are refused below.
    if (std::none_of(r.fields.begin(), r.fields.end(),
                     [](const probitfield &f) { return numberlike(f.text); })) {
      // Blank-separated headers say nothing of the separator of the rows.
      r.sep = r.sep == ' ' ? 0 : r.sep;
      return true;
    }
  }
  if (r.fields.size() != 3) {
    std::string message =
        fill(tr("в строке должно быть три поля: доза, общее число животных и "
                "число погибших, а их %1"),
             {std::to_string(r.fields.size())});
    if (r.sep == ',' && r.fields.size() > 3) {
      message += tr(" (при разделителе \",\" десятичная запятая возможна "
                    "только в кавычках; разделите поля \";\" или "
                    "табуляцией)");
    }
    return fail(error, lineno, r.fields.size() > 3 ? 4 : 0, message);
  }
  const std::string_view fields[3] = {r.fields[0].text, r.fields[1].text,
                                      r.fields[2].text};
  return takeexperiment(fields, r.fields[0].quoted, r.sep, lineno, data, error);
}

namespace {

// Whether the first line with data is in qaro's form: not a header, no
// comment, no separator, and not the three fields of a table row.
bool isqaroline(std::string_view line, std::vector<probitfield> &fields) {
  if (line.find('#') != std::string_view::npos ||
      separatorof(probittrim(line)) != ' ') {
    return false;
  }
  words(line, fields);
  return fields.size() != 3 &&
         std::any_of(fields.begin(), fields.end(),
                     [](const probitfield &f) { return numberlike(f.text); });
}

bool readinput(linesource &src, probitdata &data, probitinputerror &error) {
  probitrows rows{0, true, {}};
  std::string_view line;
  // The lines before the first with data, blank, kept for qaro's scanner.
  std::string head;
  bool any = false;
  while (nextline(src, line)) {
    if (probittrim(line).empty()) {
      head += '\n';
      continue;
    }
    if (isqaroline(line, rows.fields)) {
      head.append(line.data(), line.size());
      head += '\n';
      replaysource replay{std::move(head), 0, &src};
      if (!readqaro(replay, data, error)) {
        return false;
      }
      any = true;
    } else {
      if (!probittakerow(rows, src.lineno, line, data, error)) {
        return false;
      }
      while (nextline(src, line)) {
        if (!probittakerow(rows, src.lineno, line, data, error)) {
          return false;
        }
      }
      any = rows.sep != 0 || !rows.header;
      data.form = rows.sep == ' ' || rows.sep == 0 ? "table" : "csv";
    }
    break;
  }
  if (!any) {
    return fail(error, 0, 0, tr("нет данных"));
  }
  if (data.groups.empty()) {
    return fail(error, 0, 0, tr("нет ни одной группы с дозой больше 0"));
  }
  return true;
}

// Reads through a buffer of the given size: a stream's in large blocks, a
// text in memory (one series of a batch, a few hundred bytes) in one no
// larger than itself, so that the buffer costs nothing beside the fit.
bool readthrough(std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap),
                 void *ctx, std::size_t buffer, probitdata &data,
                 probitinputerror &error) {
  data = probitdata{{}, 0, 0, "", {}, 0};
  error = probitinputerror{0, 0, ""};
  linesource src{readfn, ctx, {}, 0, 0, false, {}, 0};
  try {
    src.buf.resize(buffer);
    return readinput(src, data, error);
  } catch (const std::bad_alloc &) {
    data = probitdata{{}, 0, 0, "", {}, 0};
    return fail(error, src.lineno, 0, tr("недостаточно памяти для данных"));
  }
}

} // namespace

bool probitread(std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap),
                void *ctx, probitdata &data, probitinputerror &error) {
  return readthrough(readfn, ctx, chunksize, data, error);
}

bool probitread(std::string_view text, probitdata &data,
                probitinputerror &error) {
  return readthrough(probitreadtext, &text,
                     std::clamp<std::size_t>(text.size(), 1, chunksize), data,
                     error);
}

std::string_view probittrim(std::string_view s) {
  while (!s.empty() && probitblank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && probitblank(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

std::string_view probitstripcomment(std::string_view line) {
  bool inquotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      inquotes = !inquotes;
    } else if (line[i] == '#' && !inquotes) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::size_t probitreadtext(void *ctx, char *buf, std::size_t cap) {
  auto *text = static_cast<std::string_view *>(ctx);
  const std::size_t n = std::min(cap, text->size());
  std::memcpy(buf, text->data(), n);
  text->remove_prefix(n);
  return n;
}
