// SPDX-License-Identifier: MIT
// qaro-probit run in-process as a whole: its command line, its files, the
// failures of output, and what it prints where the analysis is refused.
#include "common/estimate_text.h"
#include "memrun.h"
#include "probit/format.h"
#include "probit/run.h"
#include "qaro/qaro.h"

#include <gtest/gtest.h>

#if QARO_HAVE_ICONV
#include <iconv.h>
#endif

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const std::string sourcedir = QARO_SOURCE_DIR;
const std::string rotenonepath = sourcedir + "/tests/probit/rotenone.in";
// Martin's rotenone data (Finney 1971), as in probit_test.cpp.
const char *const rotenone = "10.2 50 44\n7.7 49 42\n5.1 46 24\n"
                             "3.8 48 16\n2.6 50 6\n0 49 0\n";
// Two series in one table (Collett's budworm moths, as
// tests/probit/compare_budworm.in).
const char *const budworm =
    "series dose total dead\nM 1 20 1\nM 2 20 4\nM 4 20 9\nM 8 20 13\n"
    "M 16 20 18\nM 32 20 20\nF 1 20 0\nF 2 20 2\nF 4 20 6\nF 8 20 10\n"
    "F 16 20 12\nF 32 20 16\n";
// Fractions that jump from 0 to 1: no finite maximum, but a QARO estimate.
const char *const separated = "1 10 0\n2 10 0\n4 10 10\n8 10 10\n";

memrun probit(const std::vector<std::string> &args,
              const std::string &input = "") {
  memrun r;
  r.input = input;
  startprobit(r, args);
  return r;
}

std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int processid() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

std::string scratch(const char *name) {
  return (std::filesystem::temp_directory_path() /
          ("qaro-probit-test-" + std::to_string(processid()) + "-" + name))
      .string();
}

// Each refused command line ends with status 2 and a message that says what
// is wrong.  An option with no value used to be "unknown", or to take the
// data file for its value; a level that rounds (1 + L) / 2 to 1 ended in an
// uncaught exception from the quantile (abort, status 134).
TEST(ProbitRun, CommandLineRefusals) {
  struct {
    std::vector<std::string> args;
    const char *says;
  } const cases[] = {
      {{"--svg"}, "после --svg нужно имя файла"},
      {{"--svg="}, "после --svg нужно имя файла"},
      {{"--svg", "--json"}, "после --svg нужно имя файла"},
      {{"--level"}, "после --level нужен уровень доверия"},
      {{"--level", "--json"}, "после --level нужен уровень доверия"},
      {{"--level", "0"}, "между 0 и 1, а не \"0\""},
      {{"--level", "1"}, "между 0 и 1, а не \"1\""},
      {{"--level=1.5"}, "между 0 и 1, а не \"1.5\""},
      {{"--level", "0.95x"}, "между 0 и 1, а не \"0.95x\""},
      {{"--level", "0,95"}, "между 0 и 1"},
      {{"--level", "nan"}, "между 0 и 1"},
      {{"--level", " 0.95"}, "между 0 и 1"},
      {{"--level=0.9999999999999999"}, "так близок к 1"},
      {{"--level", "1e-400"}, "между 0 и 1"},
      {{"--level", "0x0.8"}, "между 0 и 1"},
      {{"--control"}, "после --control нужно estimate или observed"},
      {{"--title"}, "после --title нужен заголовок графика"},
      {{"--control=both"}, "нужно estimate или observed, а не \"both\""},
      {{"--json=yes"}, "--json не принимает значения"},
      {{"--frobnicate"}, "неизвестный параметр \"--frobnicate\""},
      // Control bytes of an argument never reach the terminal.
      {{"--\x1b]0;x\x07"}, "неизвестный параметр \"--?]0;x?\""},
      {{"--level=\x1b[2J"}, "а не \"?[2J\""},
      // A second file is a second series: it must be there to be read.
      {{"b.txt"}, "не удаётся прочитать файл b.txt: нет такого файла"},
      {{"-", "-"}, "стандартный ввод можно указать только один раз"},
      {{"--csv"}, "--csv действует только с --summary"},
      {{"--summary", "--decimal-comma"}, "только в CSV: добавьте --csv"},
      {{"--summary", "--csv", "--json"}, "--csv и --json нельзя"},
      {{"--summary", "--svg", "p.svg"}, "уберите --svg"},
      {{"--summary=1"}, "--summary не принимает значения"},
      {{"--jobs", "4"}, "--jobs действует только с --summary"},
      {{"--summary", "--jobs"}, "после --jobs нужно число потоков"},
      {{"--summary", "--jobs=0"}, "от 1 до 256, а не \"0\""},
      {{"--summary", "--jobs", "257"}, "от 1 до 256, а не \"257\""},
      {{"--summary", "--jobs=2x"}, "от 1 до 256, а не \"2x\""},
      {{"--ratio-at"}, "после --ratio-at нужен процент"},
      {{"--ratio-at", "100"}, "между 0 и 100, а не \"100\""},
      {{"--ratio-at=5x"}, "между 0 и 100, а не \"5x\""},
      {{"--reference"}, "после --reference нужно имя"},
      {{"--reference", "A"}, "в данных одна серия"},
      {{"--summary", "--model=logit"}, "по пробит-модели"},
      {{"--method=sk", "-"}, "по пробит-модели"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {rotenonepath};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const memrun r = probit(args, rotenone);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(r.status, probitbadusage);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err.rfind("qaro-probit: ", 0), 0U) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// The same analysis from a file, from standard input, from "-" and after
// "--"; the value of an option after "=" or as the next argument.
TEST(ProbitRun, WaysToGiveTheSameRun) {
  const std::string want = probit({rotenonepath}).out;
  ASSERT_NE(want.find("QARO=4.865205"), std::string::npos) << want;
  EXPECT_EQ(probit({}, rotenone).out, want);
  EXPECT_EQ(probit({"-"}, rotenone).out, want);
  EXPECT_EQ(probit({"--", rotenonepath}).out, want);
  const std::string level = probit({"--level", "0.99", rotenonepath}).out;
  EXPECT_NE(level, want);
  EXPECT_EQ(probit({"--level=0.99", rotenonepath}).out, level);
  EXPECT_EQ(probit({"--control", "observed", rotenonepath}).out,
            probit({"--control=observed", rotenonepath}).out);

  const std::string svg = scratch("plot.svg");
  const memrun r = probit({"--svg=" + svg, rotenonepath});
  EXPECT_EQ(r.status, probitdone);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(slurp(svg).rfind("<?xml", 0), 0U);
  std::filesystem::remove(svg);
}

TEST(ProbitRun, HelpNamesEveryStatus) {
  const memrun r = probit({"--help"});
  EXPECT_EQ(r.status, probitdone);
  for (const char *status :
       {"0 - готово", "1 - оценку получить нельзя", "2 - ошибка",
        "3 - не удалось вывести результаты"}) {
    EXPECT_NE(r.out.find(status), std::string::npos) << status;
  }
  EXPECT_EQ(probit({"--version"}).out.rfind("qaro-probit ", 0), 0U);
}

// A file that cannot be read is named with the reason.  A directory used to
// end in an uncaught std::ios_failure (abort, status 134).
TEST(ProbitRun, FilesThatCannotBeRead) {
  struct {
    std::string path;
    const char *says;
  } const cases[] = {
      {sourcedir + "/tests/no-such-file.in", "нет такого файла"},
      {sourcedir + "/tests", "это каталог, а не файл"},
  };
  for (const auto &c : cases) {
    const memrun r = probit({c.path});
    EXPECT_EQ(r.status, probitbadusage) << c.path;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qaro-probit: не удаётся прочитать файл " + c.path + ": " +
                         c.says + "\n");
  }
}

#ifndef _WIN32
TEST(ProbitRun, FileWithoutPermission) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  const std::string path = scratch("locked.in");
  { std::ofstream(path, std::ios::binary) << rotenone; }
  chmod(path.c_str(), 0);
  const memrun r = probit({path});
  EXPECT_EQ(r.status, probitbadusage);
  EXPECT_NE(r.err.find(path + ": нет прав доступа"), std::string::npos)
      << r.err;
  std::filesystem::remove(path);
}
#endif

// Every write is checked: output that fails at any point ends the run with
// status 3 and a message, whatever was being written.  It used to end with
// status 0.
TEST(ProbitRun, OutputThatFails) {
  struct {
    std::vector<std::string> args;
    const char *input;
  } const runs[] = {
      {{}, rotenone},
      {{"--json"}, rotenone},
      {{"--help"}, ""},
      {{"--version"}, ""},
      {{}, separated},
      {{"--json"}, separated},
      {{}, budworm},
      {{"--json"}, budworm},
      {{"--summary"}, budworm},
      {{"--summary", "--csv"}, budworm},
  };
  for (const auto &run : runs) {
    const std::size_t whole = probit(run.args, run.input).out.size();
    ASSERT_GT(whole, 0U);
    for (const std::size_t limit : {std::size_t{0}, whole / 2, whole - 1}) {
      memrun r;
      r.input = run.input;
      r.outlimit = limit;
      startprobit(r, run.args);
      EXPECT_EQ(r.status, probitoutputfailed) << limit;
      EXPECT_NE(r.err.find("qaro-probit: не удалось вывести результаты\n"),
                std::string::npos)
          << r.err;
    }
  }
}

// A plot that cannot be written: status 3 and the reason; the report is not
// printed as if all went well.
TEST(ProbitRun, PlotThatCannotBeWritten) {
  struct {
    std::string path;
    const char *says;
  } const cases[] = {
      {"/dev/full", "нет места на устройстве"},
      {std::filesystem::temp_directory_path().string(),
       "это каталог, а не файл"},
      {sourcedir + "/tests/no-such-dir/plot.svg", "нет такого файла"},
  };
  for (const auto &c : cases) {
    if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) {
      continue;
    }
    const memrun r = probit({"--svg", c.path, rotenonepath});
    EXPECT_EQ(r.status, probitoutputfailed) << c.path;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qaro-probit: не удаётся записать файл " + c.path + ": " +
                         c.says + "\n");
  }
}

// The plot's title: the data file's name, or the user's text, made safe for
// XML and the terminal alike.
TEST(ProbitRun, PlotTitle) {
  const std::string svg = scratch("title.svg");
  struct {
    std::vector<std::string> args;
    const char *input;
    const char *title;
  } const cases[] = {
      {{rotenonepath}, "", "<title>rotenone.in</title>"},
      {{}, rotenone, "<title>Пробит-анализ</title>"},
      {{"--title", "Опыт <1> & \"2\"\x01", rotenonepath},
       "",
       "<title>Опыт &lt;1&gt; &amp; &quot;2&quot;?</title>"},
      {{"--title=\xff\xfe", rotenonepath}, "", "<title>?\?</title>"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"--svg", svg};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const memrun r = probit(args, c.input);
    ASSERT_EQ(r.status, probitdone) << r.err;
    EXPECT_NE(slurp(svg).find(c.title), std::string::npos) << c.title;
  }
  std::filesystem::remove(svg);
}

// "--svg FILE FILE": the plot is not written over the data.
TEST(ProbitRun, PlotNeverOverwritesTheData) {
  const std::string path = scratch("data.in");
  { std::ofstream(path, std::ios::binary) << rotenone; }
  const memrun r = probit({"--svg", path, path});
  EXPECT_EQ(r.status, probitbadusage);
  EXPECT_NE(r.err.find("поверх файла данных"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(path), rotenone);
  std::filesystem::remove(path);
}

// A file made for qaro, in which qaro would ask again for a dose of 0: the
// value that follows is taken, as qaro takes it, and the user is told so
// with the line and field, though the run succeeds.
TEST(ProbitRun, WhatQaroAsksAgainIsTold) {
  const memrun r = probit({}, "2\n10 10 2\n0 10 8\n100\n");
  EXPECT_EQ(r.status, probitdone);
  EXPECT_EQ(r.err.rfind("qaro-probit: строка 3, поле 1: доза \"0\"", 0), 0U)
      << r.err;
  EXPECT_NE(r.err.find("взято следующее\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("QARO=31.622777"), std::string::npos) << r.out;

  std::string endless = "2\n";
  for (int i = 0; i < 1000; ++i) {
    endless += "x ";
  }
  endless += "10 10 2 100 10 8\n";
  const memrun many = probit({}, endless);
  EXPECT_EQ(many.status, probitdone);
  EXPECT_NE(many.err.find("ещё 900 таких значений пропущено"),
            std::string::npos)
      << many.err.substr(many.err.size() - 200);
}

// No exception leaves the run: one thrown while writing becomes a message
// and status 3.
TEST(ProbitRun, NoExceptionLeaves) {
  memrun r;
  r.input = rotenone;
  r.outthrows = true;
  EXPECT_NO_THROW(startprobit(r, {}));
  EXPECT_EQ(r.status, probitoutputfailed);
  EXPECT_EQ(r.err, "qaro-probit: недостаточно памяти для данных опытов\n");
}

// Where the fit is refused the QARO estimate still exists: the refusal on
// standard error, the QARO line on standard output, status 1.  The line
// used to be lost.
TEST(ProbitRun, RefusalKeepsTheQaroLine) {
  const memrun r = probit({}, separated);
  EXPECT_EQ(r.status, probitnoestimate);
  EXPECT_NE(r.err.find("оценку получить нельзя: с ростом дозы доли погибших"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "QARO, прежний метод (прямая без весов): QARO=2.828427\n");

  const memrun j = probit({"--json"}, separated);
  EXPECT_EQ(j.status, probitnoestimate);
  EXPECT_NE(j.out.find("\"refused\": \"с ростом дозы доли погибших"),
            std::string::npos)
      << j.out;
  EXPECT_NE(j.out.find("\"line\": \"QARO=2.828427\""), std::string::npos)
      << j.out;
}

// One wording of why there is no QARO estimate: qaro's message and what
// qaro-probit prints of the same data give the same reason.
TEST(ProbitRun, NoQaroEstimateSaidAsQaroSaysIt) {
  for (const char *name :
       {"all_half", "equal_fractions", "deviates_almost_equal",
        "estimate_overflows", "estimate_underflows"}) {
    SCOPED_TRACE(name);
    const std::string input =
        slurp(sourcedir + "/tests/golden/" + name + ".in");
    memrun q;
    q.input = input;
    ASSERT_EQ(startqaro(q), qaronoresult);
    ASSERT_EQ(q.err.rfind(qaronoestimate, 0), 0U) << q.err;
    const std::string reason = q.err.substr(std::string(qaronoestimate).size());
    const memrun p = probit({}, input);
    EXPECT_NE(p.out.find("вычислить нельзя: " + reason), std::string::npos)
        << p.out;
  }
}

TEST(ProbitRun, QaroLineAsQaroPrintsIt) {
  EXPECT_EQ(qaroestimateline(31.62277660168379), "QARO=31.622777");
  EXPECT_EQ(qaroestimateline(1.7976931348623157e308).size(), 5U + 309 + 7);
}

// Numbers beyond the range of doubles are said in words: num took the
// integer part of log10(inf) (undefined behaviour), and a lethal dose that
// overflowed was printed as "inf".
TEST(ProbitRun, NumbersBeyondTheRange) {
  EXPECT_EQ(sixdigits(HUGE_VAL), "бесконечность");
  EXPECT_EQ(sixdigits(-HUGE_VAL), "-бесконечность");
  EXPECT_EQ(sixdigits(std::nan("")), "не определено");
  EXPECT_EQ(dosefromlog(400), "> 1.79769e+308");
  EXPECT_EQ(dosefromlog(-400), "< 2.22507e-308");
  EXPECT_EQ(dosefromlog(std::nan("")), "не определена");
  EXPECT_EQ(dosefromlog(1), "10.0000");

  // A slope so shallow that LD1 and LD99 lie beyond the doubles.
  const memrun r = probit({}, "1 1000 490\n1e9 1000 510\n");
  ASSERT_EQ(r.status, probitdone) << r.err;
  EXPECT_NE(r.out.find("> 1.79769e+308"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("< 2.22507e-308"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
}

#if QARO_HAVE_ICONV && QARO_TEST_CHARSETS
std::string tokoi8(const std::string &utf8) {
  const iconv_t cd = iconv_open("KOI8-R", "UTF-8");
  std::string result(utf8.size(), '\0');
  char *in = const_cast<char *>(utf8.data());
  std::size_t inleft = utf8.size();
  char *out = result.data();
  std::size_t outleft = result.size();
  const std::size_t done = iconv(cd, &in, &inleft, &out, &outleft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) {
    return "(not convertible)";
  }
  result.resize(result.size() - outleft);
  return result;
}

// Under a KOI8-R locale the report and the messages are the UTF-8 texts
// converted; JSON stays UTF-8.
TEST(ProbitRun, ConvertedToTheUsersCharacterSet) {
  memrun r;
  r.input = rotenone;
  r.codeset = "KOI8-R";
  startprobit(r, {});
  ASSERT_EQ(r.status, probitdone);
  EXPECT_EQ(r.out, tokoi8(probit({}, rotenone).out));

  memrun j;
  j.input = rotenone;
  j.codeset = "KOI8-R";
  startprobit(j, {"--json"});
  EXPECT_EQ(j.out, probit({"--json"}, rotenone).out);

  memrun e;
  e.codeset = "KOI8-R";
  startprobit(e, {"--frobnicate"});
  EXPECT_EQ(e.err, tokoi8(probit({"--frobnicate"}).err));
}
#endif

// Several files are several series, each named by its file: compared with
// the first as the reference, or with the one --reference names; the plot
// shows every series.  The same file twice is refused: two series of one
// name could not be told apart.
TEST(ProbitRun, SeveralFilesAreSeveralSeries) {
  const std::string doubled = scratch("doubled.txt");
  {
    std::ofstream f(doubled);
    f << "20.4 50 44\n15.4 49 42\n10.2 46 24\n7.6 48 16\n5.2 50 6\n0 49 0\n";
  }
  const memrun r = probit({rotenonepath, doubled});
  EXPECT_EQ(r.status, probitdone) << r.err;
  EXPECT_NE(r.out.find("Серия \"" + rotenonepath + "\""), std::string::npos);
  EXPECT_NE(r.out.find("эталон - \"" + rotenonepath + "\""), std::string::npos);
  EXPECT_NE(r.out.find("Отношения ЛД50"), std::string::npos);

  const std::string svg = scratch("several.svg");
  const memrun ref = probit({"--reference", doubled, "--ratio-at=90", "--svg",
                             svg, rotenonepath, doubled});
  EXPECT_EQ(ref.status, probitdone) << ref.err;
  EXPECT_NE(ref.out.find("эталон - \"" + doubled + "\""), std::string::npos);
  EXPECT_NE(ref.out.find("Отношения ЛД90"), std::string::npos);
  const std::string plot = slurp(svg);
  EXPECT_NE(plot.find(rotenonepath + "</text>"), std::string::npos);
  EXPECT_NE(plot.find(doubled + "</text>"), std::string::npos);
  std::filesystem::remove(svg);

  const memrun twice = probit({rotenonepath, rotenonepath});
  EXPECT_EQ(twice.status, probitbadusage);
  EXPECT_NE(twice.err.find("встречается дважды"), std::string::npos);
  const memrun noref = probit({"--reference", "X", rotenonepath, doubled});
  EXPECT_EQ(noref.status, probitbadusage);
  EXPECT_NE(noref.err.find("эталона \"X\" нет среди серий"), std::string::npos);
  // Standard input among the files is the series "-".
  const memrun piped = probit({doubled, "-"}, rotenone);
  EXPECT_EQ(piped.status, probitdone) << piped.err;
  EXPECT_NE(piped.out.find("Серия \"-\"\n"), std::string::npos);
  std::filesystem::remove(doubled);
}

// One series with a series column is the single analysis, as before.
TEST(ProbitRun, OneNamedSeriesIsTheSingleAnalysis) {
  std::string named = "series dose total dead\n";
  for (const char *row : {"10.2 50 44", "7.7 49 42", "5.1 46 24", "3.8 48 16",
                          "2.6 50 6", "0 49 0"}) {
    named += std::string("R ") + row + "\n";
  }
  EXPECT_EQ(probit({}, named).out, probit({}, rotenone).out);
}

// A series header and nothing after it is no data (the fuzzer found it read
// as no series at all, and the run then took the first of none).
TEST(ProbitRun, SeriesHeaderAloneIsNoData) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, std::vector<std::string>{"--summary"}}) {
    const memrun r = probit(args, "series dose total dead\n");
    EXPECT_EQ(r.status, probitbadusage);
    EXPECT_NE(r.err.find("нет данных"), std::string::npos) << r.err;
  }
}

// The batch rows are the same bytes and status on one thread or many:
// seeded series, some with a control, some without an estimate (a step in
// the deaths), in each format, and with a bad line after them that stops
// the input.  Enough series for several batches of the threads.
TEST(ProbitRun, SummaryTheSameOnAnyNumberOfThreads) {
  std::mt19937 random(2006);
  std::string csv;
  for (int series = 0; series < 700; ++series) {
    const int kind = series % 5;
    const double ld50 =
        std::pow(10, std::uniform_real_distribution<>(-1, 2)(random));
    for (int g = 0; g < 5; ++g) {
      const double dose = ld50 * std::pow(2.0, g - 2);
      const double p = kind == 4 ? (g < 2 ? 0.0 : 1.0)
                                 : 1 / (1 + std::pow(ld50 / dose, 2.5));
      const int dead = std::binomial_distribution<int>(20, p)(random);
      csv += "s" + std::to_string(series) + "," + std::to_string(dose) +
             ",20," + std::to_string(dead) + "\n";
    }
    if (kind == 1) {
      csv += "s" + std::to_string(series) + ",0,20," +
             std::to_string(std::uniform_int_distribution<>(0, 3)(random)) +
             "\n";
    }
  }
  const std::string stopped = csv + "t,1,10,x\n";
  const std::string *const inputs[] = {&csv, &stopped};
  for (const std::vector<std::string> &format :
       {std::vector<std::string>{}, std::vector<std::string>{"--csv"},
        std::vector<std::string>{"--json"}}) {
    for (const std::string *input : inputs) {
      std::vector<std::string> args = {"--summary", "--jobs", "1"};
      args.insert(args.end(), format.begin(), format.end());
      const memrun one = probit(args, *input);
      ASSERT_NE(one.out.find("s699"), std::string::npos);
      for (const char *jobs : {"2", "7"}) {
        args[2] = jobs;
        const memrun many = probit(args, *input);
        EXPECT_EQ(many.status, one.status) << jobs;
        EXPECT_EQ(many.out, one.out) << jobs;
        EXPECT_EQ(many.err, one.err) << jobs;
      }
    }
  }
}

// The batch rows: a bad line stops the input with its line and field named,
// after the rows already written.
TEST(ProbitRun, SummaryStopsAtABadLine) {
  const memrun r = probit({"--summary", "--csv"},
                          "A,1,10,2\nA,2,10,5\nA,4,10,8\nB,1,10,x\n");
  EXPECT_EQ(r.status, probitbadusage);
  EXPECT_NE(r.out.find("\nA,probit,"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("строка 4, поле 4"), std::string::npos) << r.err;
}

} // namespace
