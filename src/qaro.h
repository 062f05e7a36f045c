// The whole dialogue of QARO and its estimate, run once from start to end
// over the byte streams a caller provides, so that the program, the tests
// and the fuzzer drive the very same code.
#ifndef QARO_QARO_H
#define QARO_QARO_H

#include <cstddef>

// Exit statuses.
inline constexpr int qarodone = 0;     // the QARO line was printed
inline constexpr int qaronoresult = 1; // the data admit no estimate
inline constexpr int qaroended = 2;    // the input ended before the data did
inline constexpr int qarofailed = 3;   // no storage, or output failed

struct qaroio {
  // Standard input: up to cap bytes into buf; 0 at its end or on failure.
  std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap);
  void *readctx;
  // Standard output and standard error: all n bytes, or false.
  bool (*writefn)(void *ctx, const char *p, std::size_t n);
  void *writectx;
  bool (*errorfn)(void *ctx, const char *p, std::size_t n);
  void *errorctx;
  // The character set of the user's locale (LC_CTYPE); null for UTF-8.
  const char *codeset;
  // Zero-filled storage, as calloc; null for calloc itself.
  void *(*allocfn)(std::size_t count, std::size_t size);
};

// Runs the dialogue and returns the exit status.
int qaro(const qaroio &io);

#endif
