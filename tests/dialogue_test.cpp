// The dialogue run in-process: chunking of input, when output is written,
// and the failures of storage and of output.
#include "qaro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct run {
  // Input, handed out in chunks of at most chunk bytes, or one line at a
  // time when bylines (as a terminal does).
  std::string input;
  std::size_t chunk = 1 << 20;
  bool bylines = false;
  std::size_t pos = 0;
  // Input without end: "x " for ever.
  bool endless = false;
  // Output fails once this many bytes have been written.
  std::size_t outlimit = static_cast<std::size_t>(-1);
  const char *codeset = nullptr;
  void *(*allocfn)(std::size_t, std::size_t) = nullptr;

  std::string out;
  std::string err;
  std::vector<std::size_t> writes;
  // What had been written when each read was made.
  std::vector<std::string> shownatread;
  int status = -1;
};

std::size_t readrun(void *ctx, char *buf, std::size_t cap) {
  auto *r = static_cast<run *>(ctx);
  r->shownatread.push_back(r->out);
  if (r->endless) {
    for (std::size_t i = 0; i < cap; ++i) {
      buf[i] = i % 2 == 0 ? 'x' : ' ';
    }
    return cap - cap % 2;
  }
  std::size_t n = std::min({r->input.size() - r->pos, cap, r->chunk});
  if (r->bylines) {
    const std::size_t eol = r->input.find('\n', r->pos);
    n = eol == std::string::npos ? n : std::min(n, eol + 1 - r->pos);
  }
  std::memcpy(buf, r->input.data() + r->pos, n);
  r->pos += n;
  return n;
}

bool writerun(void *ctx, const char *p, std::size_t n) {
  auto *r = static_cast<run *>(ctx);
  if (r->out.size() + n > r->outlimit) {
    return false;
  }
  r->out.append(p, n);
  r->writes.push_back(n);
  return true;
}

bool errorrun(void *ctx, const char *p, std::size_t n) {
  static_cast<run *>(ctx)->err.append(p, n);
  return true;
}

void start(run &r) {
  qaroio io{};
  io.readfn = readrun;
  io.readctx = &r;
  io.writefn = writerun;
  io.writectx = &r;
  io.errorfn = errorrun;
  io.errorctx = &r;
  io.codeset = r.codeset;
  io.allocfn = r.allocfn;
  r.status = qaro(io);
}

std::string slurp(const std::filesystem::path &p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

bool endswith(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() &&
         s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every UTF-8 transcript, run in-process with its input whole, a byte at a
// time and a line at a time: the same bytes each way.
TEST(Dialogue, TranscriptsWhateverTheChunks) {
  int count = 0;
  for (const auto &entry :
       std::filesystem::directory_iterator(QARO_GOLDEN_DIR)) {
    const std::filesystem::path in = entry.path();
    if (in.extension() != ".in" ||
        in.stem().string().rfind("locale_", 0) == 0) {
      continue;
    }
    std::filesystem::path base = in;
    base.replace_extension();
    const std::string input = slurp(in);
    const std::string want = slurp(base.string() + ".out");
    const std::string wanterr = std::filesystem::exists(base.string() + ".err")
                                    ? slurp(base.string() + ".err")
                                    : "";
    for (std::size_t chunk : {std::size_t{1} << 20, std::size_t{1}}) {
      for (bool bylines : {false, true}) {
        SCOPED_TRACE(in.filename().string() + " chunk " +
                     std::to_string(chunk) + (bylines ? " by lines" : ""));
        run r;
        r.input = input;
        r.chunk = chunk;
        r.bylines = bylines;
        start(r);
        EXPECT_EQ(r.out, want);
        EXPECT_EQ(r.err, wanterr);
      }
    }
    ++count;
  }
  EXPECT_GT(count, 0);
}

// A user at a terminal types a line at a time: before each line is read,
// the prompt that asks for it is already written.
TEST(Dialogue, PromptShownBeforeEachRead) {
  run r;
  r.input = "2\n0 10 2\n10\n100 10 8\n";
  r.bylines = true;
  start(r);
  ASSERT_EQ(r.status, qarodone);
  const std::vector<std::string> prompts = {
      "Введите число опытов\n",
      "Опыт 0\n",
      "Повторите ввод дозы для этого опыта\n",
      "Опыт 1\n",
  };
  ASSERT_GE(r.shownatread.size(), prompts.size());
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    EXPECT_TRUE(endswith(r.shownatread[i], prompts[i]))
        << "read " << i << " after:\n"
        << r.shownatread[i];
  }
}

// Piped input of 32767 experiments: output goes out in large blocks, one
// before each wait for input and one per full buffer, not one per prompt.
TEST(Dialogue, LargeRunWritesLargeBlocks) {
  run r;
  r.input = "32767\n";
  for (int i = 0; i < 32767; ++i) {
    r.input += std::to_string(1 + i % 97) + " 32767 " +
               std::to_string(i % 32768) + "\n";
  }
  start(r);
  ASSERT_EQ(r.status, qarodone) << r.err;
  ASSERT_GT(r.writes.size(), 2U);
  for (std::size_t i = 1; i + 1 < r.writes.size(); ++i) {
    EXPECT_GE(r.writes[i], 4096U) << "write " << i;
  }
  const std::size_t last = r.out.rfind("\nQARO=");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(r.out.find('\n', last + 1), r.out.size() - 1);
}

void *nostorage(std::size_t, std::size_t) { return nullptr; }

TEST(Dialogue, NoStorageForTheArrays) {
  run r;
  r.input = "2\n10 10 2\n100 10 8\n";
  r.allocfn = nostorage;
  start(r);
  EXPECT_EQ(r.status, qarofailed);
  EXPECT_EQ(r.err, "Недостаточно памяти для данных опытов\n");
  EXPECT_TRUE(endswith(r.out, "следующих опытах\n\n"));
}

// Output that cannot be written (a closed pipe) ends the run, even while
// the input goes on for ever.
TEST(Dialogue, OutputFailureEndsTheRun) {
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{100}, std::size_t{200000}}) {
    run r;
    r.endless = true;
    r.outlimit = limit;
    start(r);
    EXPECT_EQ(r.status, qarofailed) << limit;
    EXPECT_EQ(r.err, "Не удалось вывести результаты\n") << limit;
  }
}

#if QARO_HAVE_ICONV && QARO_TEST_CHARSETS
TEST(Dialogue, ConvertedToTheUsersCharacterSet) {
  run r;
  r.input = "2\n10 10 2\n100 10 8\n";
  r.codeset = "KOI8-R";
  start(r);
  ASSERT_EQ(r.status, qarodone);
  // "Опыт 1" in KOI8-R, and the numbers as they are.
  EXPECT_NE(r.out.find("\xef\xd0\xd9\xd4 1\n"), std::string::npos);
  EXPECT_TRUE(endswith(r.out, "\nQARO=31.622777\n"));
}
#endif

} // namespace
