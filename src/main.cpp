// QARO on the process's standard streams.
#include "qaro.h"

#include <cerrno>
#include <clocale>
#include <cstddef>

#ifdef _WIN32
#include <io.h>
#else
#include <csignal>
#include <langinfo.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
int readfd(int fd, char *buf, std::size_t cap) {
  return _read(fd, buf, static_cast<unsigned>(cap));
}
int writefd(int fd, const char *p, std::size_t n) {
  return _write(fd, p, static_cast<unsigned>(n));
}
#else
ssize_t readfd(int fd, char *buf, std::size_t cap) {
  return ::read(fd, buf, cap);
}
ssize_t writefd(int fd, const char *p, std::size_t n) {
  return ::write(fd, p, n);
}
#endif

int fdof(void *ctx) { return *static_cast<int *>(ctx); }

// Whatever is available, up to cap bytes: a terminal gives a line at a time,
// and the dialogue answers each line before it asks for the next.
std::size_t readinput(void *ctx, char *buf, std::size_t cap) {
  for (;;) {
    const auto n = readfd(fdof(ctx), buf, cap);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

bool writeoutput(void *ctx, const char *p, std::size_t n) {
  while (n > 0) {
    const auto w = writefd(fdof(ctx), p, n);
    if (w < 0 && errno == EINTR) {
      continue;
    }
    if (w <= 0) {
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

} // namespace

int main() {
  int in = 0;
  int out = 1;
  int err = 2;
  qaroio io{};
  io.readfn = readinput;
  io.readctx = &in;
  io.writefn = writeoutput;
  io.writectx = &out;
  io.errorfn = writeoutput;
  io.errorctx = &err;
#ifndef _WIN32
  // A closed pipe is a failed write, reported, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Only the character set: numbers keep the "C" locale's decimal point.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    io.codeset = nl_langinfo(CODESET);
  }
#endif
  return qaro(io);
}
