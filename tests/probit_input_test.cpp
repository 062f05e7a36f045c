// SPDX-License-Identifier: MIT
// qaro-probit's reader: the checked number parser it shares, its three
// forms read from a stream, and files for qaro read as qaro reads them.
#include "common/number.h"
#include "memrun.h"
#include "probit/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Number, DecimalFieldsReadWhole) {
  const double nothing = -12345;
  struct {
    const char *text;
    bool comma;
    numbererror why;
    double value;
  } const cases[] = {
      {"1.5", false, numbererror::none, 1.5},
      {".5", false, numbererror::none, 0.5},
      {"5.", false, numbererror::none, 5},
      {"-2", false, numbererror::none, -2},
      {"+3e2", false, numbererror::none, 300},
      {"1E-3", false, numbererror::none, 1e-3},
      {"0", false, numbererror::none, 0},
      {"0e-999", false, numbererror::none, 0},
      {"1,5", true, numbererror::none, 1.5},
      {"1,5", false, numbererror::decimalcomma, nothing},
      {"1e-400", false, numbererror::underflow, nothing},
      {"-0.0001e-320", false, numbererror::underflow, nothing},
      {"1e400", false, numbererror::overflow, nothing},
      {"-1e400", false, numbererror::overflow, nothing},
      {"nan", false, numbererror::notnumber, nothing},
      {"inf", false, numbererror::notnumber, nothing},
      {"0x10", false, numbererror::notnumber, nothing},
      {"1e", false, numbererror::notnumber, nothing},
      {"1e+", false, numbererror::notnumber, nothing},
      {"1.5.2", false, numbererror::notnumber, nothing},
      {"1,5,2", true, numbererror::notnumber, nothing},
      {"1.5,2", true, numbererror::notnumber, nothing},
      {" 1", false, numbererror::notnumber, nothing},
      {"1 ", false, numbererror::notnumber, nothing},
      {"", false, numbererror::notnumber, nothing},
      {".", false, numbererror::notnumber, nothing},
      {"-", false, numbererror::notnumber, nothing},
      {"10kg", false, numbererror::notnumber, nothing},
  };
  for (const auto &c : cases) {
    double v = nothing;
    numbererror why = numbererror::none;
    EXPECT_EQ(parsedecimal(c.text, v, why, c.comma), c.why == numbererror::none)
        << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// The scanner's rounding holds for a field: digits beyond those a double
// keeps still decide the rounding, and a field longer than the scanner's
// buffer is still read whole.
TEST(Number, LongFieldsRoundCorrectly) {
  double v = 0;
  numbererror why = numbererror::none;
  // 1 + 2^-53, halfway between two doubles, with a nonzero digit 20000
  // places on: it must round up to 1 + 2^-52.
  const std::string halfway = "1.00000000000000011102230246251565404236316680"
                              "908203125" +
                              std::string(20000, '0') + "1";
  ASSERT_TRUE(parsedecimal(halfway, v, why)) << static_cast<int>(why);
  EXPECT_EQ(v, 1 + std::ldexp(1.0, -52));
  const std::string tail = "2" + std::string(20000, '0') + "x";
  EXPECT_FALSE(parsedecimal(tail, v, why));
  EXPECT_EQ(why, numbererror::notnumber);
}

// A dose of digits and a point is read by a shorter way than the scanner;
// with "e0" after it the same digits go through the scanner, and must give
// the same double, over random digits of every length up to past the
// shorter way's limit, ties between doubles included.
TEST(Number, PlainDosesAsTheScannerReadsThem) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<std::size_t> length(1, 40);
  const std::vector<std::string> ties = {"9007199254740993",
                                         "0.10000000000000000555",
                                         "2.00000000000000044408920985006"};
  std::vector<std::string> texts = ties;
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    const std::size_t n = length(gen);
    for (std::size_t k = 0; k < n; ++k) {
      t += static_cast<char>('0' + digit(gen));
    }
    t.insert(std::uniform_int_distribution<std::size_t>(0, n)(gen), ".");
    texts.push_back(t);
  }
  for (const std::string &t : texts) {
    if (t == ".") {
      continue;
    }
    double plain = -1;
    double scanned = -2;
    numbererror why = numbererror::none;
    ASSERT_TRUE(parsedecimal(t, plain, why)) << t;
    ASSERT_TRUE(parsedecimal(t + "e0", scanned, why)) << t;
    EXPECT_EQ(plain, scanned) << t;
  }
}

TEST(Number, WholeNumbers) {
  struct {
    const char *text;
    numbererror why;
    std::int64_t value;
  } const cases[] = {
      {"12", numbererror::none, 12},
      {"+4", numbererror::none, 4},
      {"-3", numbererror::none, -3},
      {"007", numbererror::none, 7},
      {"9223372036854775807", numbererror::none,
       std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", numbererror::none,
       std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", numbererror::overflow, 0},
      {"6148914691236517206000000000", numbererror::overflow, 0},
      {"2.5", numbererror::notwhole, 0},
      {"1e3", numbererror::notwhole, 0},
      {"ten", numbererror::notnumber, 0},
      {"", numbererror::notnumber, 0},
      {"-", numbererror::notnumber, 0},
      {"1 2", numbererror::notnumber, 0},
  };
  for (const auto &c : cases) {
    std::int64_t v = 0;
    numbererror why = numbererror::none;
    EXPECT_EQ(parsewhole(c.text, v, why), c.why == numbererror::none) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// The text handed out in pieces of chunk bytes.
struct chunked {
  std::string_view text;
  std::size_t chunk;
};

std::size_t readchunked(void *ctx, char *buf, std::size_t cap) {
  auto *c = static_cast<chunked *>(ctx);
  const std::size_t n = std::min({cap, c->chunk, c->text.size()});
  std::copy_n(c->text.data(), n, buf);
  c->text.remove_prefix(n);
  return n;
}

struct outcome {
  bool ok;
  probitdata data;
  probitinputerror error;
};

outcome readall(std::string_view text, std::size_t chunk = 1 << 20) {
  outcome o{false, {}, {}};
  chunked c{text, chunk};
  o.ok = probitread(readchunked, &c, o.data, o.error);
  return o;
}

std::string groupsof(const probitdata &d) {
  std::ostringstream s;
  s.precision(17);
  for (const probitgroup &g : d.groups) {
    s << g.dose << ' ' << g.total << ' ' << g.dead << '\n';
  }
  s << "control " << d.controltotal << ' ' << d.controldead;
  return s.str();
}

// Each input, the groups it gives (dose total dead, ";" between) or the
// error: line, field and words of the message.
struct readcase {
  const char *text;
  const char *form; // null: an error
  const char *groups;
  int line;
  int field;
  const char *says;
};

std::string groupstext(const probitdata &d) {
  std::string s;
  for (const probitgroup &g : d.groups) {
    char row[80];
    std::snprintf(row, sizeof row, "%s%g %d %d", s.empty() ? "" : ";", g.dose,
                  g.total, g.dead);
    s += row;
  }
  if (d.controltotal > 0) {
    s += ";control " + std::to_string(d.controltotal) + " " +
         std::to_string(d.controldead);
  }
  return s;
}

const readcase readcases[] = {
    // A count whose 1 + 3n wrapped around ran the reader past its tokens:
    // qaro refuses it as out of range and reads the next value as the count.
    {"6148914691236517206\n10 10\n", nullptr, "", 2, 0, "кончились"},
    // The byte order mark is no part of the first field, in every form.
    {"\xEF\xBB\xBF"
     "1.5;20;3\n2.5;20;10\n",
     "csv", "1.5 20 3;2.5 20 10", 0, 0, ""},
    {"\xEF\xBB\xBF"
     "1.5 20 3\n2.5 20 10\n",
     "table", "1.5 20 3;2.5 20 10", 0, 0, ""},
    {"\xEF\xBB\xBF"
     "2\n10 10 2\n100 10 8\n",
     "qaro", "10 10 2;100 10 8", 0, 0, ""},
    {"\xEF\xBB\xBF"
     "dose,total,dead\n1.5,20,3\n2.5,20,10\n",
     "csv", "1.5 20 3;2.5 20 10", 0, 0, ""},
    // A bad first row is data, not a header: it is refused.
    {"l0,50,44\n7.7,49,42\n", nullptr, "", 1, 1, "\"l0\" не является числом"},
    {"10 50 4x\n7.7 49 42\n", nullptr, "", 1, 3, "\"4x\" не является целым"},
    {"dose,50,44\n7.7,49,42\n", nullptr, "", 1, 1, "\"dose\" не является"},
    // Headers: only a row with no number at all, and only the first.
    {"dose total dead\n10 10 2\n20 10 5\n", "table", "10 10 2;20 10 5", 0, 0,
     ""},
    {"Доза  Всего животных  Погибло\n10 10 2\n20 10 5\n", "table",
     "10 10 2;20 10 5", 0, 0, ""},
    {"dose total dead\n10;10;2\n20;10;5\n", "csv", "10 10 2;20 10 5", 0, 0, ""},
    {"dose total dead\n10 10 2\ndose total dead\n", nullptr, "", 3, 1,
     "\"dose\" не является числом"},
    // A decimal comma belongs with ";" or tab, or in quotes.
    {"1,5 20 3\n2 20 5\n", nullptr, "", 1, 1, "десятичная запятая"},
    {"2 20 5\n1,5 20 3\n", nullptr, "", 2, 1, "десятичная запятая"},
    {"1,5,20,3\n", nullptr, "", 1, 4, "десятичная запятая"},
    {"\"1,5\",20,3\n\"2,5\",\"20\",\"10\"\n", "csv", "1.5 20 3;2.5 20 10", 0, 0,
     ""},
    {"\"1,5\";\"20\";\"3\"\n2,5;20;10\n", "csv", "1.5 20 3;2.5 20 10", 0, 0,
     ""},
    {"1,5\t20\t3\n", "csv", "1.5 20 3", 0, 0, ""},
    // Quotes as RFC 4180 has them.
    {"\"Доза, мг\",\"Всего\",\"Погибло \"\"всего\"\"\"\n1,20,3\n", "csv",
     "1 20 3", 0, 0, ""},
    {"\"1.5,20,3\n", nullptr, "", 1, 1, "не закрыта"},
    {"1.5,\"20\"x,3\n", nullptr, "", 1, 2, "после закрывающей кавычки"},
    {"1.5,20,3 # \"a comment\n2,20,4\n", "csv", "1.5 20 3;2 20 4", 0, 0, ""},
    // Empty cells at the end of a row hold nothing; one inside is refused.
    {"dose;total;dead;;\n1,5;20;3;;\n;;;;\n2;20;4\n", "csv", "1.5 20 3;2 20 4",
     0, 0, ""},
    {"1.5,,3\n", nullptr, "", 1, 2, "\"\" не является целым"},
    {"1.5,20,\"\"\n", nullptr, "", 1, 3, "\"\" не является целым"},
    // Numbers beyond the doubles are named as such.
    {"1e-400 20 3\n", nullptr, "", 1, 1, "меньше наименьшего"},
    {"1e400;20;3\n", nullptr, "", 1, 1, "больше наибольшего"},
    {"10 99999999999999999999 3\n", nullptr, "", 1, 2, "не больше"},
    {"10 10 -99999999999999999999\n", nullptr, "", 1, 3, "от 0 до"},
    // Control bytes and long tokens are quoted as qaro quotes them.
    {"10 10 2\n\x1b[31m\x07 10 5\n", nullptr, "", 2, 1,
     "\"?[31m?\" не является числом"},
    {"10 10 2\n"
     "ддддддддддддддддддддддддд 10 5\n",
     nullptr, "", 2, 1, "\"дддддддддддддддддддд...\" не является"},
    // qaro's form, as qaro reads it: any white space between the values.
    {"2 10 10 2 100 10 8\n", "qaro", "10 10 2;100 10 8", 0, 0, ""},
    {"2\n\n10\n10\n2 100\n10 8", "qaro", "10 10 2;100 10 8", 0, 0, ""},
    {"2.5 10 2 100 10 8\n", "qaro", "0.5 10 2;100 10 8", 0, 0, ""},
    // A value qaro asks again for is passed over, as qaro passes it.
    {"2\n10 10 2\n0 10 8\n100\n", "qaro", "10 10 2;100 10 8", 0, 0, ""},
    {"1\n3\n1 10 1\n2 10 4\n4 10 8\n", "qaro", "1 10 1;2 10 4;4 10 8", 0, 0,
     ""},
    {"2\n10 ten 10 2\n100 10 8\n", "qaro", "10 10 2;100 10 8", 0, 0, ""},
    // The line of what is wrong in qaro's form.
    {"3\n10 10 2\n\n20 10 5\n", nullptr, "", 4, 0, "кончились"},
    {"2\n10 10 2\n20 10 5\n\n7 8\n", nullptr, "", 5, 0, "лишние данные: \"7\""},
    {"2\n10 10 2\n20 10 5\nx\x1b\n", nullptr, "", 4, 0,
     "лишние данные: \"x?\""},
    // No data.
    {"", nullptr, "", 0, 0, "нет данных"},
    {"\xEF\xBB\xBF", nullptr, "", 0, 0, "нет данных"},
    {"\n  \n# only a comment\n", nullptr, "", 0, 0, "нет данных"},
    {"dose;total;dead\n", nullptr, "", 0, 0, "нет ни одной группы"},
    {"0 10 1\n0 20 2\n", nullptr, "", 0, 0, "нет ни одной группы"},
    {"0 10 1\n5 10 5\n0 20 2\n", "table", "5 10 5;control 30 3", 0, 0, ""},
};

// A plain row (three fields, no quote, comment or stray blank) is split by
// a shorter way than the general reading; a comment after it sends the same
// row through the general reading, which must take the same group or give
// the same refusal, over random rows of every separator.
TEST(ProbitInput, PlainRowsAsTheGeneralReadingTakesThem) {
  std::mt19937 gen(3);
  const std::string alphabet = "0123456789000.,-+ex";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 4);
  std::uniform_int_distribution<int> count(2, 4);
  for (const char sep : {',', ';', '\t', ' '}) {
    for (int i = 0; i < 5000; ++i) {
      std::string row;
      const int fields = count(gen);
      for (int f = 0; f < fields; ++f) {
        if (f > 0) {
          row += sep;
        }
        for (int k = length(gen); k > 0; --k) {
          row += alphabet[letter(gen)];
        }
      }
      SCOPED_TRACE(row);
      probitrows plain{sep, false, {}};
      probitrows general{sep, false, {}};
      probitdata a{};
      probitdata b{};
      probitinputerror ea{};
      probitinputerror eb{};
      const bool oka = probittakerow(plain, 7, row, a, ea);
      const bool okb = probittakerow(general, 7, row + " #", b, eb);
      ASSERT_EQ(oka, okb);
      ASSERT_EQ(a.groups.size(), b.groups.size());
      for (std::size_t g = 0; g < a.groups.size(); ++g) {
        EXPECT_EQ(a.groups[g].dose, b.groups[g].dose);
        EXPECT_EQ(a.groups[g].total, b.groups[g].total);
        EXPECT_EQ(a.groups[g].dead, b.groups[g].dead);
      }
      EXPECT_EQ(a.controltotal, b.controltotal);
      EXPECT_EQ(a.controldead, b.controldead);
      EXPECT_EQ(ea.line, eb.line);
      EXPECT_EQ(ea.field, eb.field);
      EXPECT_EQ(ea.message, eb.message);
    }
  }
}

TEST(ProbitInput, Forms) {
  for (const readcase &c : readcases) {
    SCOPED_TRACE(c.text);
    const outcome o = readall(c.text);
    if (c.form == nullptr) {
      EXPECT_FALSE(o.ok) << groupstext(o.data);
      EXPECT_EQ(o.error.line, c.line);
      EXPECT_EQ(o.error.field, c.field);
      EXPECT_NE(o.error.message.find(c.says), std::string::npos)
          << o.error.message;
      // A message holds no control character.
      for (const char ch : o.error.message) {
        EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            << o.error.message;
      }
    } else {
      EXPECT_TRUE(o.ok) << o.error.line << ":" << o.error.field << " "
                        << o.error.message;
      EXPECT_STREQ(o.data.form, c.form);
      EXPECT_EQ(groupstext(o.data), c.groups);
    }
  }
}

// What qaro asks again for is not dropped silently: each value passed over
// is a note with its line and place.
TEST(ProbitInput, QaroFormNotesWhatQaroPassesOver) {
  struct {
    const char *text;
    std::vector<std::string> notes; // "line:field:words"
  } const cases[] = {
      {"2\n10 10 2\n100 10 8\n", {}},
      {"2\n10 10 2\n0 10 8\n100\n", {"3:1:доза \"0\""}},
      {"1\n3\n1 10 1\n2 10 4\n4 10 8\n", {"1:1:число опытов \"1\" меньше 2"}},
      {"2\n10 ten 10 2\n100 10 8\n", {"2:2:\"ten\" не является числом"}},
      {"40000\n2\n10 10 2\n100 10 8\n", {"1:1:вне допустимых пределов"}},
      {"2\n1e-400 10 2\n10\n100 10 8\n", {"2:1:читается как 0"}},
      {"2\n10 0 2\n\n-1\n10\n100 10 11\n2\n",
       {"2:2:общее число животных \"0\"", "4:2:\"-1\"",
        "6:3:больше общего числа"}},
      {"2\n10 10 -1 -7\n2\n100 10 8\n", {"2:3:\"-1\"", "2:3:\"-7\""}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const outcome o = readall(c.text);
    EXPECT_TRUE(o.ok) << o.error.message;
    if (o.data.notes.size() != c.notes.size()) {
      ADD_FAILURE() << o.data.notes.size() << " notes";
      continue;
    }
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
      const probitinputerror &n = o.data.notes[i];
      const std::string where =
          std::to_string(n.line) + ":" + std::to_string(n.field) + ":";
      EXPECT_EQ(c.notes[i].substr(0, where.size()), where) << n.message;
      EXPECT_NE(n.message.find(c.notes[i].substr(where.size())),
                std::string::npos)
          << n.message;
    }
  }
}

// Endless words in qaro's form keep memory bounded: the notes beyond the
// first ones are counted, not kept.
TEST(ProbitInput, NotesBeyondTheFirstAreCounted) {
  std::string text = "2\n";
  for (int i = 0; i < 1000; ++i) {
    text += "x ";
  }
  text += "10 10 2 100 10 8\n";
  const outcome o = readall(text);
  ASSERT_TRUE(o.ok) << o.error.message;
  EXPECT_EQ(o.data.notes.size(), probitnotesmax);
  EXPECT_EQ(o.data.notes.size() + o.data.notesbeyond, 1000U);
  EXPECT_EQ(o.data.groups.size(), 2U);
}

// The input arrives in pieces of any size: the same data, or the same error,
// whatever the pieces.  A line longer than the reader's buffer is one line.
TEST(ProbitInput, PiecesOfAnySize) {
  std::vector<std::string> texts;
  for (const readcase &c : readcases) {
    texts.emplace_back(c.text);
  }
  texts.push_back("1" + std::string(70000, '0') + "e-70000 10 2\n20 10 5\n");
  texts.push_back("2" + std::string(70000, ' ') + "10 10 2 20 10 5\n");
  for (const std::string &text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const outcome whole = readall(text);
    for (const std::size_t chunk :
         std::initializer_list<std::size_t>{1, 2, 3, 7, 4096}) {
      const outcome piece = readall(text, chunk);
      EXPECT_EQ(piece.ok, whole.ok) << chunk;
      EXPECT_EQ(groupsof(piece.data), groupsof(whole.data)) << chunk;
      EXPECT_EQ(piece.error.line, whole.error.line) << chunk;
      EXPECT_EQ(piece.error.field, whole.error.field) << chunk;
      EXPECT_EQ(piece.error.message, whole.error.message) << chunk;
      EXPECT_EQ(piece.data.notes.size(), whole.data.notes.size()) << chunk;
    }
  }
  const outcome longline = readall(texts[texts.size() - 2]);
  ASSERT_TRUE(longline.ok) << longline.error.message;
  EXPECT_EQ(longline.data.groups[0].dose, 1.0);
}

// Every transcript in which qaro printed its estimate: qaro-probit reads the
// same experiments from its input as the table qaro echoed shows.
TEST(ProbitInput, EveryQaroTranscriptGivesQarosData) {
  const std::regex row(R"(^(\d+) {18}(\S+) {8}(\S+)\r?$)");
  int transcripts = 0;
  for (const auto &entry :
       std::filesystem::directory_iterator(QARO_GOLDEN_DIR)) {
    if (entry.path().extension() != ".in") {
      continue;
    }
    std::filesystem::path outpath = entry.path();
    outpath.replace_extension(".out");
    std::ifstream outfile(outpath, std::ios::binary);
    std::vector<std::string> echoed;
    bool estimated = false;
    for (std::string line; std::getline(outfile, line);) {
      std::smatch m;
      if (std::regex_match(line, m, row)) {
        echoed.push_back(m[2].str() + " " + m[3].str());
      }
      estimated = estimated || line.starts_with("QARO=");
    }
    if (!estimated) {
      continue;
    }
    SCOPED_TRACE(entry.path().filename().string());
    ++transcripts;
    std::ifstream infile(entry.path(), std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(infile)),
                            std::istreambuf_iterator<char>());
    const outcome o = readall(input);
    ASSERT_TRUE(o.ok) << o.error.line << ":" << o.error.field << " "
                      << o.error.message;
    EXPECT_STREQ(o.data.form, "qaro");
    std::vector<std::string> read;
    for (const probitgroup &g : o.data.groups) {
      char text[800];
      std::snprintf(text, sizeof text, "%f %f", g.dose,
                    static_cast<double>(g.dead) / g.total);
      read.emplace_back(text);
    }
    EXPECT_EQ(read, echoed);
  }
  EXPECT_GT(transcripts, 0);
}

// Random files for qaro, with every kind of token qaro asks again after:
// qaro-probit reads the experiments qaro echoes, and fails where qaro's
// input ends too soon.
TEST(ProbitInput, RandomQaroFilesGiveQarosData) {
  const char *const tokens[] = {"10",    "2.5", "1e2",    "0",     "-3", ".5",
                                "40000", "abc", "1e-400", "0x10",  "7",  "1",
                                "12.5",  "3",   "-0.0",   "1e999", "5",  "20"};
  const std::regex row(R"(^(\d+) {18}(\S+) {8}(\S+)$)");
  std::mt19937 random(20261223);
  // Both outcomes must be met often, or the tokens are badly chosen.
  int ended = 0;
  int echoedtables = 0;
  for (int round = 0; round < 500; ++round) {
    std::string text = std::to_string(random() % 6) + "\n";
    const std::size_t count = 5 + random() % 30;
    for (std::size_t i = 0; i < count; ++i) {
      text += tokens[random() % std::size(tokens)];
      text += random() % 4 == 0 ? "\n" : " ";
    }
    SCOPED_TRACE(text);
    memrun run;
    run.input = text;
    startqaro(run);
    const outcome o = readall(text);
    if (run.status == qaroended) {
      ++ended;
      EXPECT_FALSE(o.ok);
      EXPECT_NE(o.error.message.find("кончились"), std::string::npos)
          << o.error.message;
      continue;
    }
    // The table was echoed (an estimate or none): the same experiments,
    // whether or not data follow them.
    std::vector<std::string> echoed;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) {
      std::smatch m;
      if (std::regex_match(line, m, row)) {
        echoed.push_back(m[2].str() + " " + m[3].str());
      }
    }
    std::vector<std::string> read;
    for (const probitgroup &g : o.data.groups) {
      char shown[800];
      std::snprintf(shown, sizeof shown, "%f %f", g.dose,
                    static_cast<double>(g.dead) / g.total);
      read.emplace_back(shown);
    }
    EXPECT_EQ(read, echoed);
    EXPECT_TRUE(o.ok || o.error.message.find("лишние") != std::string::npos)
        << o.error.message;
    echoedtables += echoed.empty() ? 0 : 1;
  }
  EXPECT_GT(ended, 50);
  EXPECT_GT(echoedtables, 50);
}

} // namespace
