// SPDX-License-Identifier: MIT
#include "common/number.h"

#include "common/scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

struct textsource {
  std::string_view text;
  std::size_t pos;
};

std::size_t readtext(void *ctx, char *buf, std::size_t cap) {
  auto *t = static_cast<textsource *>(ctx);
  const std::size_t n = std::min(cap, t->text.size() - t->pos);
  std::memcpy(buf, t->text.data() + t->pos, n);
  t->pos += n;
  return n;
}

void nowait(void * /*ctx*/) {}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

bool isspace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// Whether a digit other than 0 comes before the exponent: the number is not
// zero, whatever the double it rounds to.
bool nonzero(std::string_view text) {
  for (const char c : text) {
    if (c == 'e' || c == 'E') {
      return false;
    }
    if (c >= '1' && c <= '9') {
      return true;
    }
  }
  return false;
}

// The scanner of the dialogue, run over the text alone: ok only when the
// number it reads ends where the text does.
bool scanwhole(std::string_view text, double &value) {
  // White space would be skipped by the scanner, but is no part of a field.
  if (text.empty() || isspace(text.front())) {
    return false;
  }
  scanner s; // NOLINT: scaninit sets what is read; the buffer needs no zeros
  textsource source{text, 0};
  scaninit(s, readtext, &source, nowait, nullptr);
  if (scandouble(s, value) != scanresult::ok) {
    return false;
  }
  // The scanner looked past the number and found the end of the text.
  return s.nback == 0 && s.ended;
}

// A field of digits with at most one point, as nearly every dose is
// written, read straight by std::from_chars: the scanner rounds the same
// digits to the same double (both round correctly) at some five times the
// cost, which a batch of many series feels.  Anything else, and a field too
// long to be plainly a dose, goes to the scanner.
bool plaindecimal(std::string_view text, double &value) {
  constexpr std::size_t plainmost = 32;
  if (text.empty() || text.size() > plainmost) {
    return false;
  }
  bool point = false;
  bool digit = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (isdigit(c)) {
      digit = true;
    } else {
      return false;
    }
  }
  if (!digit) {
    return false;
  }
  const char *const end = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end;
}

} // namespace

bool parsedecimal(std::string_view text, double &value, numbererror &why,
                  bool comma) {
  why = numbererror::none;
  if (plaindecimal(text, value)) {
    return true;
  }
  std::string pointed;
  const std::size_t at = text.find(',');
  if (at != std::string_view::npos) {
    pointed.assign(text);
    pointed[at] = '.';
  }
  double v = 0;
  if (at == std::string_view::npos ? !scanwhole(text, v)
                                   : !scanwhole(pointed, v)) {
    why = numbererror::notnumber;
    return false;
  }
  if (at != std::string_view::npos && !comma) {
    why = numbererror::decimalcomma;
    return false;
  }
  if (std::isinf(v)) {
    why = numbererror::overflow;
    return false;
  }
  if (v == 0 && nonzero(text)) {
    why = numbererror::underflow;
    return false;
  }
  value = v;
  return true;
}

bool parsewhole(std::string_view text, std::int64_t &value, numbererror &why) {
  why = numbererror::none;
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    i = 1;
  }
  if (i == text.size()) {
    why = numbererror::notnumber;
    return false;
  }
  // The magnitude saturates, so that any number of digits is read without
  // wrapping.
  constexpr std::uint64_t limit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (; i < text.size() && isdigit(text[i]); ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    magnitude =
        magnitude > (limit - digit) / 10 ? limit + 1 : magnitude * 10 + digit;
  }
  if (i != text.size()) {
    double ignored = 0;
    numbererror decimal = numbererror::none;
    why = parsedecimal(text, ignored, decimal) ||
                  decimal == numbererror::underflow ||
                  decimal == numbererror::overflow
              ? numbererror::notwhole
              : numbererror::notnumber;
    return false;
  }
  if (magnitude > (negative ? limit : limit - 1)) {
    why = numbererror::overflow;
    return false;
  }
  value = negative ? static_cast<std::int64_t>(0 - magnitude)
                   : static_cast<std::int64_t>(magnitude);
  return true;
}
