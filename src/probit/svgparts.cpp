// SPDX-License-Identifier: MIT
#include "probit/svgparts.h"

#include <cmath>

std::vector<dosetick> doseticks(double x0, double x1) {
  const double decades = x1 - x0;
  const std::vector<double> steps =
      decades < 1.5   ? std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}
      : decades < 3.5 ? std::vector<double>{1, 2, 5}
                      : std::vector<double>{1};
  std::vector<dosetick> ticks;
  for (int e = static_cast<int>(std::floor(x0)) - 1; e <= std::ceil(x1); ++e) {
    for (const double m : steps) {
      const double x = std::log10(m) + e;
      if (x >= x0 && x <= x1) {
        ticks.push_back({x, m * std::pow(10.0, e)});
      }
    }
  }
  return ticks;
}

std::string xmlescaped(std::string_view s) {
  std::string x;
  for (const char ch : s) {
    switch (ch) {
    case '<':
      x += "&lt;";
      break;
    case '>':
      x += "&gt;";
      break;
    case '&':
      x += "&amp;";
      break;
    case '"':
      x += "&quot;";
      break;
    default:
      x += static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch;
    }
  }
  return x;
}
