// SPDX-License-Identifier: MIT
// Several series in one input: a first column naming the series, then the
// dose, total and dead of one group,
//   series dose total dead            (a table: blanks between the fields)
//   series;dose;total;dead            (CSV: "," ";" or tab, the first of
//                                      them found on the first row)
// with blank lines and # comments, and an optional header row (a first row
// whose second field does not begin like a number: "series", "препарат").
// A series' rows stand together; a dose of 0 is that series' control.
// In a table a name is one word; in CSV it may hold blanks, and may be
// quoted ("..." with "" for a quote).
//
// Each series' own rows are taken by the single-series reader's
// probittakerow, so that a group is checked exactly as in a single series;
// its errors name the line of this input and the field counted with the
// name as field 1.
//
// Read as a stream: memory holds one series.  A name that comes back after
// another series is refused where the reader keeps the names seen (all of
// them: memory then grows with the number of series); the batch summary does
// not keep them, and such a name is a series of its own, on a row of its
// own.
#ifndef QARO_PROBIT_SERIES_H
#define QARO_PROBIT_SERIES_H

#include "probit/compare.h"
#include "probit/input.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct seriesreader {
  std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap);
  void *ctx;
  bool uniquenames; // refuse a name that comes back (set by seriesopen)
  // Internal state.
  std::string buffer;
  std::size_t pos;
  bool eof;
  int line;       // lines taken so far
  char separator; // 0 until the first row; ' ' for a table
  bool pending;   // a row of the next series is held in `next`
  std::string nextname;
  std::string nextrow;      // the whole row, for the fields of an error
  std::size_t nextrestfrom; // where its fields after the name begin
  int nextline;
  std::string name; // of the row just read
  probitrows rows;  // the series' rows, as the single-series reader takes them
  std::unordered_set<std::string> seen;
};

enum class seriesresult { series, end, error };

void seriesopen(seriesreader &r,
                std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap),
                void *ctx, bool uniquenames = true);
// The next series; end after the last; error with where and why (nothing of
// the series in error is returned).
seriesresult seriesnext(seriesreader &r, probitseries &series,
                        probitinputerror &error);

// The whole text at once: every series, or false with the first error.
bool seriesreadall(std::string_view text, std::vector<probitseries> &series,
                   probitinputerror &error);

// Whether a text holds several series: its first row has four fields (or a
// header naming a series column).  Three fields, or qaro's count, are one
// series as before.
bool seriesmany(std::string_view text);

// A series' name as the outputs show it: valid UTF-8 kept, control
// characters and bytes that are not UTF-8 as "?", so that no name can
// reach a terminal or break a JSON string.  seriesquoted puts it in double
// quotes, cut after 200 characters with "...", for the report and messages.
std::string seriesclean(std::string_view name);
std::string seriesquoted(std::string_view name);

// An input read far enough to tell its form (up to its first line with
// data, or `peeklimit` bytes), then read on from the start as if untouched:
// readpeeked hands out what was read first, then the rest of the stream.
struct peekedinput {
  std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap);
  void *ctx;
  std::string head;
  std::size_t pos;
};

inline constexpr std::size_t peeklimit = 1 << 16;

void peekopen(peekedinput &p,
              std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap),
              void *ctx);
std::size_t readpeeked(void *ctx, char *buf, std::size_t cap);

#endif
