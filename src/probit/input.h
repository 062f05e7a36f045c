// SPDX-License-Identifier: MIT
// The data of qaro-probit, in any of three forms:
//   - a file prepared for qaro, read by qaro's own reader
//     (common/experiments.h): the count, then dose, total and dead of each
//     experiment, separated by any white space; what qaro would ask again
//     (a word, a dose of 0, a count of 1) is passed over as qaro passes it,
//     and noted;
//   - a table, one experiment per line: dose total dead, with blank lines
//     and # comments;
//   - CSV as spreadsheets export it: "," ";" or tab between the fields,
//     fields in double quotes as RFC 4180 has them, and a decimal comma
//     where the separator is ";" or tab, or inside quotes.
// A table or CSV may begin with a header row, a row none of whose fields is
// a number.  A UTF-8 byte order mark is skipped.  A dose of 0 in a table or
// CSV marks a control group; several control rows are pooled.
//
// The form is told by the first line that is not blank: one with "#" is a
// table or CSV; one with ";", a tab between three fields, or "," is CSV;
// one of three blank-separated fields, or with no number, a table; any
// other (a count alone, all the values on one line) is qaro's form.
//
// The input is read as a stream, a line at a time: memory grows with the
// groups (16 bytes each) and the longest line, not with the file.
#ifndef QARO_PROBIT_INPUT_H
#define QARO_PROBIT_INPUT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where the input is wrong, and how (UTF-8, Russian).
struct probitinputerror {
  int line;  // from 1
  int field; // from 1; 0 when the line as a whole is wrong
  std::string message;
};

struct probitgroup {
  double dose; // above 0
  int total;   // at least 1
  int dead;    // 0 to total
};

struct probitdata {
  std::vector<probitgroup> groups; // in the order given
  int controltotal;                // 0: no control group
  int controldead;
  const char *form; // "qaro", "table" or "csv"
  // In qaro's form: each value qaro would have asked again, with its line
  // and place (1 dose, 2 total, 3 dead; 1 for the count), and why it was
  // passed over.  To be shown to the user: the data differ from the text.
  std::vector<probitinputerror> notes;
  // Notes beyond the first probitnotesmax, counted only: a file of endless
  // words keeps memory bounded.
  std::size_t notesbeyond;
};

inline constexpr std::size_t probitnotesmax = 100;

// Reads the whole text; false, with the first error, when any line is
// malformed (or there is no storage for the data): nothing is taken from
// partial data.
bool probitread(std::string_view text, probitdata &data,
                probitinputerror &error);
// The same, from a stream: readfn fills buf with up to cap bytes, 0 at the
// end of the input.
bool probitread(std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap),
                void *ctx, probitdata &data, probitinputerror &error);

// The rows of a table or CSV, taken one at a time: the separator (0 until a
// row shows it), whether the next row with data may be a header (a row none
// of whose fields is a number), and the fields of the last row.  The
// several-series reader takes each series' rows through it, the separator
// known and no header possible, so that a group is checked exactly as in a
// single series.
struct probitfield {
  std::string text;
  bool quoted;
};

struct probitrows {
  char sep;
  bool header;
  std::vector<probitfield> fields;
};

// One line of a table or CSV: blank, comment and header lines are passed
// over; a row of data is checked and taken into data (a dose of 0 into its
// control group).  False, with the line given and the field from 1 (0 for
// the row as a whole), where the row is wrong.
bool probittakerow(probitrows &rows, int line, std::string_view text,
                   probitdata &data, probitinputerror &error);

// The pieces of a line the readers share (the several-series reader too):
// a blank is a space, tab, CR, VT or FF; a comment begins at the first "#"
// outside double quotes.
inline bool probitblank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
std::string_view probittrim(std::string_view s);
std::string_view probitstripcomment(std::string_view line);
// A readfn over a text in memory: ctx is a std::string_view, consumed.
std::size_t probitreadtext(void *ctx, char *buf, std::size_t cap);

#endif
