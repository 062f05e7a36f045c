// SPDX-License-Identifier: MIT
// The batch path on many series: writes a CSV of N series of G groups each
// (seeded binomial data on probit lines, every K-th series with a control,
// K = 4 unless --controls K says otherwise, 0 for none), then reads it as a
// stream and writes the summary rows, and prints the time and the peak resident
// memory.
//   bench_series [--series N] [--groups G] [--controls K] [--file PATH]
//                [--out PATH] [--keep]
//                [--write-only] [--format csv|jsonl|text] [--jobs J]
// With --write-only it only writes the data (for bench/r_compare.sh); with
// --read-only it reads the series and fits none (the cost of reading).
// --jobs J fits them on J threads (1, the default, on the caller's alone).
#include "probit/compare.h"
#include "probit/series.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

long peakkib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

bool writedata(const char *path, long series, long groups, long every) {
  std::FILE *f = std::fopen(path, "wb");
  if (f == nullptr) {
    return false;
  }
  std::mt19937 gen(20261223);
  std::uniform_real_distribution<double> logld(0.0, 2.0);
  std::uniform_real_distribution<double> slope(1.5, 5.0);
  std::uniform_int_distribution<int> animals(10, 50);
  std::fputs("series,dose,total,dead\n", f);
  for (long s = 0; s < series; ++s) {
    const double m = logld(gen);
    const double b = slope(gen);
    const bool control = every > 0 && s % every == 0;
    const double c = control ? 0.05 : 0;
    for (long g = 0; g < groups; ++g) {
      // Doses spread over +-2 probits around the LD50.
      const double x =
          m + (static_cast<double>(g) / static_cast<double>(groups - 1) - 0.5) *
                  4 / b;
      const double p =
          c + (1 - c) * 0.5 * std::erfc(-b * (x - m) / std::sqrt(2.0));
      const int n = animals(gen);
      std::binomial_distribution<int> dead(n, p);
      std::fprintf(f, "s%ld,%.6g,%d,%d\n", s, std::pow(10.0, x), n, dead(gen));
    }
    if (control) {
      const int n = animals(gen);
      std::binomial_distribution<int> dead(n, c);
      std::fprintf(f, "s%ld,0,%d,%d\n", s, n, dead(gen));
    }
  }
  return std::fclose(f) == 0;
}

std::size_t readfile(void *ctx, char *buf, std::size_t cap) {
  return std::fread(buf, 1, cap, static_cast<std::FILE *>(ctx));
}

bool writefile(void *ctx, const char *data, std::size_t size) {
  return std::fwrite(data, 1, size, static_cast<std::FILE *>(ctx)) == size;
}

} // namespace

int main(int argc, char **argv) {
  long series = 100000;
  long groups = 6;
  long every = 4;
  std::string path = "/tmp/bench_series.csv";
  bool keep = false;
  bool writeonly = false;
  bool readonly = false;
  summaryformat format = summaryformat::csv;
  const char *out = "/dev/null";
  int jobs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--series" && more) {
      series = std::atol(argv[++i]);
    } else if (a == "--groups" && more) {
      groups = std::atol(argv[++i]);
    } else if (a == "--controls" && more) {
      every = std::atol(argv[++i]);
    } else if (a == "--file" && more) {
      path = argv[++i];
    } else if (a == "--out" && more) {
      out = argv[++i];
    } else if (a == "--jobs" && more) {
      jobs = std::atoi(argv[++i]);
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--read-only") {
      readonly = true;
    } else if (a == "--write-only") {
      writeonly = true;
    } else if (a == "--format" && more) {
      const std::string f = argv[++i];
      format = f == "jsonl"  ? summaryformat::jsonl
               : f == "text" ? summaryformat::text
                             : summaryformat::csv;
    } else {
      std::fprintf(stderr, "bench_series: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (series < 1 || groups < 2 || jobs < 1) {
    std::fprintf(stderr, "bench_series: need --series >= 1, --groups >= 2, "
                         "--jobs >= 1\n");
    return 2;
  }
  if (!writedata(path.c_str(), series, groups, every)) {
    std::fprintf(stderr, "bench_series: cannot write %s\n", path.c_str());
    return 3;
  }
  if (writeonly) {
    return 0;
  }
  const long before = peakkib();
  std::FILE *in = std::fopen(path.c_str(), "rb");
  std::FILE *o = std::fopen(out, "wb");
  if (in == nullptr || o == nullptr) {
    std::fprintf(stderr, "bench_series: cannot open %s or %s\n", path.c_str(),
                 out);
    return 3;
  }
  const auto start = std::chrono::steady_clock::now();
  seriesreader r{};
  seriesopen(r, readfile, in, false);
  summarywriter w{};
  w.format = format;
  w.control = probitcontrol::estimate;
  w.level = 0.95;
  w.writefn = writefile;
  w.ctx = o;
  w.jobs = jobs;
  summarybegin(w);
  probitseries s{};
  probitinputerror e{};
  seriesresult got = seriesresult::end;
  while ((got = seriesnext(r, s, e)) == seriesresult::series) {
    if (readonly) {
      ++w.rows;
    } else {
      summaryadd(w, s.name, s.data);
    }
  }
  const bool written = summaryend(w) && std::fclose(o) == 0;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::fclose(in);
  if (got == seriesresult::error || !written) {
    std::fprintf(stderr, "bench_series: line %d: %s\n", e.line,
                 e.message.c_str());
    return 1;
  }
  std::printf("series %ld  groups %ld  jobs %d  estimated %ld  time %.3f s  "
              "per series %.2f us  peak RSS %ld KiB (before reading %ld KiB)\n",
              w.rows, groups, jobs, w.estimated, seconds,
              seconds / static_cast<double>(w.rows) * 1e6, peakkib(), before);
  if (!keep) {
    std::remove(path.c_str());
  }
  return 0;
}
