// SPDX-License-Identifier: MIT
#include "probit/series.h"
#include "common/messages.h"

#include <algorithm>

namespace {

// The row of a line: its comment (from a "#" outside quotes, so that a
// quoted name may hold one) and the blanks around it left out.
std::string_view stripcomment(std::string_view line) {
  return probittrim(probitstripcomment(line));
}

// The separator of a row: the first of ";", tab and "," that it holds
// (the order the single-series reader uses), else blanks.
char separatorof(std::string_view row) {
  for (const char c : {';', '\t', ','}) {
    if (row.find(c) != std::string_view::npos) {
      return c;
    }
  }
  return ' ';
}

// The fields after the name, as the single-series reader will split them.
std::size_t countfields(std::string_view rest, char sep) {
  if (sep != ' ') {
    // Separators inside double quotes belong to the field (RFC 4180).
    std::size_t n = 1;
    bool quoted = false;
    for (const char c : rest) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == sep && !quoted) {
        ++n;
      }
    }
    return n;
  }
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && probitblank(rest[i])) {
      ++i;
    }
    if (i < rest.size()) {
      ++n;
    }
    while (i < rest.size() && !probitblank(rest[i])) {
      ++i;
    }
  }
  return n;
}

// Splits a row into its name and the rest; false where the name is quoted
// and the quote is not closed.
bool splitname(std::string_view row, char sep, std::string &name,
               std::string_view &rest) {
  name.clear();
  if (sep != ' ' && !row.empty() && row.front() == '"') {
    std::size_t i = 1;
    for (;;) {
      if (i >= row.size()) {
        return false;
      }
      if (row[i] == '"') {
        if (i + 1 < row.size() && row[i + 1] == '"') {
          name += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      name += row[i++];
    }
    const std::string_view after = probittrim(row.substr(i));
    if (!after.empty() && after.front() != sep) {
      return false;
    }
    rest = after.empty() ? after : probittrim(after.substr(1));
    return true;
  }
  std::size_t end = 0;
  if (sep == ' ') {
    while (end < row.size() && !probitblank(row[end])) {
      ++end;
    }
  } else {
    end = std::min(row.find(sep), row.size());
  }
  name = std::string(probittrim(row.substr(0, end)));
  rest =
      end < row.size() ? probittrim(row.substr(end + 1)) : std::string_view();
  return true;
}

// A header's second field does not begin as a number does.
bool numberlike(std::string_view rest) {
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
  }
  return !rest.empty() &&
         ((rest.front() >= '0' && rest.front() <= '9') || rest.front() == '+' ||
          rest.front() == '-' || rest.front() == '.');
}

bool fail(probitinputerror &error, int line, int field, std::string message) {
  error.line = line;
  error.field = field;
  error.message = std::move(message);
  return false;
}

// The next line of the input without its line end; false at the end.
bool nextline(seriesreader &r, std::string_view &line) {
  for (;;) {
    const std::size_t end = r.buffer.find('\n', r.pos);
    if (end != std::string::npos) {
      line = std::string_view(r.buffer).substr(r.pos, end - r.pos);
      r.pos = end + 1;
      ++r.line;
      return true;
    }
    if (r.eof) {
      if (r.pos < r.buffer.size()) {
        line = std::string_view(r.buffer).substr(r.pos);
        r.pos = r.buffer.size();
        ++r.line;
        return true;
      }
      return false;
    }
    // Keep what is left of the current line, then read a block.
    if (r.pos > 0) {
      r.buffer.erase(0, r.pos);
      r.pos = 0;
    }
    constexpr std::size_t block = 1 << 16;
    const std::size_t have = r.buffer.size();
    r.buffer.resize(have + block);
    const std::size_t n = r.readfn(r.ctx, r.buffer.data() + have, block);
    r.buffer.resize(have + n);
    r.eof = n == 0;
  }
}

// The most fields a row can be read as having: its words, or one more
// than its separators of any kind.  A field named in a message is never
// beyond it.
std::size_t loosefields(std::string_view row) {
  std::size_t most = countfields(row, ' ');
  for (const char sep : {',', ';', '\t'}) {
    most = std::max<std::size_t>(most, 1 + static_cast<std::size_t>(std::count(
                                               row.begin(), row.end(), sep)));
  }
  return most;
}

enum class rowresult { row, end, error };

// A CSV row as nearly every row is written, without quotes, comments or
// blanks: a name and three fields between single separators.  Split in one
// pass, into what the general reading (below) finds in such a row.
bool plainrow(std::string_view line, char sep, std::string_view &name,
              std::string_view &rest) {
  // A blank at either end (a tab, where tabs separate) is trimmed by the
  // general reading before the fields are counted.
  if (sep == ' ' || line.empty() || probitblank(line.front()) ||
      probitblank(line.back())) {
    return false;
  }
  // No field empty either: around a tab the general reading trims empty
  // fields away.
  std::size_t first = 0;
  std::size_t last = 0;
  int separators = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == sep) {
      if (i == 0 || (separators > 0 && i == last + 1)) {
        return false;
      }
      first = separators == 0 ? i : first;
      last = i;
      ++separators;
    } else if (c == '"' || c == '#' || probitblank(c)) {
      return false;
    }
  }
  if (separators != 3) {
    return false;
  }
  name = line.substr(0, first);
  rest = line.substr(first + 1);
  return true;
}

// The next row with data: the row, its name and the rest, the row and the
// rest in the reader's buffer (valid until the next line is read).
rowresult nextrow(seriesreader &r, std::string &name, std::string_view &row,
                  std::string_view &rest, probitinputerror &error) {
  std::string_view line;
  while (nextline(r, line)) {
    std::string_view plainname;
    if (r.separator != 0 && plainrow(line, r.separator, plainname, rest)) {
      name.assign(plainname);
      row = line;
      return rowresult::row;
    }
    row = stripcomment(line);
    if (row.empty()) {
      continue;
    }
    const bool first = r.separator == 0;
    if (first) {
      r.separator = separatorof(row);
    }
    if (!splitname(row, r.separator, name, rest)) {
      fail(error, r.line, 1, tr("кавычка в имени серии не закрыта"));
      return rowresult::error;
    }
    if (first && !numberlike(rest)) {
      continue; // the header
    }
    const std::size_t fields = countfields(rest, r.separator);
    if (fields != 3) {
      // The line as a whole: which field is the one too many depends on
      // how quotes are read, and the line says it in either reading.
      fail(error, r.line, 0,
           fill(tr("в строке должно быть четыре поля: серия, доза, общее "
                   "число животных и число погибших, а их %1"),
                {std::to_string(fields + 1)}));
      return rowresult::error;
    }
    if (name.empty()) {
      fail(error, r.line, 1, tr("нет имени серии"));
      return rowresult::error;
    }
    return rowresult::row;
  }
  return rowresult::end;
}

// One row's group into its series, read as a single series' row is (rest,
// the fields after the name, ends the row); an error names the line and the
// field counted with the name as field 1, where the row has that field.
bool takegroup(seriesreader &r, const std::string &name, std::string_view row,
               std::string_view rest, int line, probitdata &data,
               probitinputerror &error) {
  probitinputerror inner{};
  if (probittakerow(r.rows, line, rest, data, inner)) {
    return true;
  }
  const auto loose = static_cast<int>(loosefields(row));
  const int field = inner.field > 0 ? inner.field + 1 : 0;
  return fail(error, line, field <= loose ? field : 0,
              fill(tr("серия %1: %2"), {seriesquoted(name), inner.message}));
}

// The row of the next series held until that series is read (the buffer
// moves on): the whole row, and where its rest begins.
void hold(seriesreader &r, std::string_view row, std::string_view rest) {
  r.nextrow.assign(row);
  r.nextrestfrom = static_cast<std::size_t>(rest.data() - row.data());
  r.nextline = r.line;
}

seriesresult readseries(seriesreader &r, probitseries &series,
                        probitinputerror &error) {
  if (!r.pending) {
    std::string_view row;
    std::string_view rest;
    const rowresult got = nextrow(r, r.nextname, row, rest, error);
    if (got != rowresult::row) {
      return got == rowresult::end ? seriesresult::end : seriesresult::error;
    }
    hold(r, row, rest);
  }
  r.pending = false;
  series.name = r.nextname;
  if (r.uniquenames && !r.seen.insert(series.name).second) {
    fail(error, r.nextline, 1,
         fill(tr("серия %1 уже была выше: строки одной серии должны идти "
                 "подряд"),
              {seriesquoted(series.name)}));
    return seriesresult::error;
  }
  // The last series' storage is reused: a batch then allocates nothing
  // for its groups after the first series of each size.
  probitdata &data = series.data;
  data.groups.clear();
  data.controltotal = 0;
  data.controldead = 0;
  data.form = r.separator == ' ' ? "table" : "csv";
  data.notes.clear();
  data.notesbeyond = 0;
  r.rows.sep = r.separator;
  r.rows.header = false;
  const std::string_view held = r.nextrow;
  if (!takegroup(r, series.name, held, held.substr(r.nextrestfrom), r.nextline,
                 data, error)) {
    return seriesresult::error;
  }
  int last = r.nextline;
  for (;;) {
    std::string_view row;
    std::string_view rest;
    const rowresult got = nextrow(r, r.name, row, rest, error);
    if (got == rowresult::error) {
      return seriesresult::error;
    }
    if (got == rowresult::end) {
      break;
    }
    if (r.name != series.name) {
      // The first row of the next series, taken when that series is.
      r.pending = true;
      std::swap(r.nextname, r.name);
      hold(r, row, rest);
      break;
    }
    last = r.line;
    if (!takegroup(r, series.name, row, rest, r.line, data, error)) {
      return seriesresult::error;
    }
  }
  if (data.groups.empty()) {
    fail(
        error, last, 0,
        fill(tr("серия %1: %2"), {seriesquoted(series.name),
                                  tr("нет ни одной группы с дозой больше 0")}));
    return seriesresult::error;
  }
  return seriesresult::series;
}

} // namespace

void seriesopen(seriesreader &r,
                std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap),
                void *ctx, bool uniquenames) {
  r = seriesreader{};
  r.readfn = readfn;
  r.ctx = ctx;
  r.uniquenames = uniquenames;
}

seriesresult seriesnext(seriesreader &r, probitseries &series,
                        probitinputerror &error) {
  error = probitinputerror{0, 0, ""};
  try {
    return readseries(r, series, error);
  } catch (const std::bad_alloc &) {
    series = probitseries{};
    fail(error, r.line, 0, tr("недостаточно памяти для данных"));
    return seriesresult::error;
  }
}

bool seriesreadall(std::string_view text, std::vector<probitseries> &series,
                   probitinputerror &error) {
  series.clear();
  std::string_view rest = text;
  seriesreader r{};
  seriesopen(r, probitreadtext, &rest);
  for (;;) {
    probitseries s{};
    switch (seriesnext(r, s, error)) {
    case seriesresult::series:
      series.push_back(std::move(s));
      break;
    case seriesresult::end:
      if (series.empty()) {
        return fail(error, 0, 0, tr("нет данных"));
      }
      return true;
    case seriesresult::error:
      series.clear();
      return false;
    }
  }
}

bool seriesmany(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view row = stripcomment(text.substr(0, end));
    if (!row.empty()) {
      const char sep = separatorof(row);
      std::string name;
      std::string_view rest;
      if (!splitname(row, sep, name, rest)) {
        return false;
      }
      return !rest.empty() && countfields(rest, sep) == 3;
    }
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return false;
}

namespace {

// The head holds a line with data: something before "#" that is not blank.
bool hasdataline(std::string_view text) {
  while (true) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      return false;
    }
    if (!stripcomment(text.substr(0, end)).empty()) {
      return true;
    }
    text.remove_prefix(end + 1);
  }
}

} // namespace

void peekopen(peekedinput &p,
              std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap),
              void *ctx) {
  p = peekedinput{readfn, ctx, std::string(), 0};
  char buf[4096];
  while (p.head.size() < peeklimit && !hasdataline(p.head)) {
    const std::size_t n = readfn(ctx, buf, sizeof buf);
    if (n == 0) {
      break;
    }
    p.head.append(buf, n);
  }
}

std::size_t readpeeked(void *ctx, char *buf, std::size_t cap) {
  auto *p = static_cast<peekedinput *>(ctx);
  if (p->pos < p->head.size()) {
    const std::size_t n = std::min(cap, p->head.size() - p->pos);
    std::copy_n(p->head.data() + p->pos, n, buf);
    p->pos += n;
    return n;
  }
  return p->readfn(p->ctx, buf, cap);
}

namespace {

// The length of the UTF-8 sequence at s[i] that encodes a character other
// than a control; 0 where the bytes there are not one.
std::size_t printable(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0U;
  };
  const unsigned c = b(0);
  const auto cont = [&](std::size_t k, unsigned lo, unsigned hi) {
    return b(k) >= lo && b(k) <= hi;
  };
  if (c >= 0x20 && c < 0x7f) {
    return 1;
  }
  if (c >= 0xc2 && c <= 0xdf && cont(1, 0x80, 0xbf)) {
    // U+0080 to U+009F are the C1 controls.
    return c == 0xc2 && b(1) < 0xa0 ? 0 : 2;
  }
  if (c >= 0xe0 && c <= 0xef) {
    const unsigned lo = c == 0xe0 ? 0xa0 : 0x80;
    const unsigned hi = c == 0xed ? 0x9f : 0xbf;
    return cont(1, lo, hi) && cont(2, 0x80, 0xbf) ? 3 : 0;
  }
  if (c >= 0xf0 && c <= 0xf4) {
    const unsigned lo = c == 0xf0 ? 0x90 : 0x80;
    const unsigned hi = c == 0xf4 ? 0x8f : 0xbf;
    return cont(1, lo, hi) && cont(2, 0x80, 0xbf) && cont(3, 0x80, 0xbf) ? 4
                                                                         : 0;
  }
  return 0;
}

std::string cleaned(std::string_view name, std::size_t most, bool &cut) {
  std::string out;
  std::size_t chars = 0;
  cut = false;
  for (std::size_t i = 0; i < name.size();) {
    if (chars == most) {
      cut = true;
      break;
    }
    const std::size_t n = printable(name, i);
    if (n == 0) {
      out += '?';
      ++i;
    } else {
      out.append(name.substr(i, n));
      i += n;
    }
    ++chars;
  }
  return out;
}

} // namespace

std::string seriesclean(std::string_view name) {
  bool cut = false;
  return cleaned(name, name.size(), cut);
}

std::string seriesquoted(std::string_view name) {
  // Long enough for any path a series is named by; a name longer than this
  // is not one a user typed.
  constexpr std::size_t shown = 200;
  bool cut = false;
  const std::string text = cleaned(name, shown, cut);
  return "\"" + text + (cut ? "...\"" : "\"");
}
