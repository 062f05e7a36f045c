// SPDX-License-Identifier: MIT
// What the two plots (svg.cpp: one series; comparesvg.cpp: several) share:
// the ticks of the log-dose axis and text made safe for XML.
#ifndef QARO_PROBIT_SVGPARTS_H
#define QARO_PROBIT_SVGPARTS_H

#include <string>
#include <string_view>
#include <vector>

struct dosetick {
  double logdose;
  double dose;
};

// Doses 1, 2, 5 times powers of ten from log dose x0 to x1, every digit
// where they span less than a decade and a half, and the powers of ten
// alone beyond three and a half decades (where 1, 2, 5 crowd).
std::vector<dosetick> doseticks(double x0, double x1);

// s as XML text: the characters that would end it escaped, control
// characters (not allowed in XML 1.0) as blanks.
std::string xmlescaped(std::string_view s);

#endif
