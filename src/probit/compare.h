// SPDX-License-Identifier: MIT
// Comparing several series of dose-mortality data: the joint
// maximum-likelihood probit fit of k series on log10 of the dose,
//     P_ij = C_i + (1 - C_i) Phi(a_i + b_i x_ij),
// under three models,
//   separate lines  (a_i, b_i)       2k line parameters,
//   parallel lines  (a_i, common b)  k + 1,
//   one line        (common a, b)    2,
// each series keeping its own natural mortality C_i (estimated by maximum
// likelihood from its control group, fixed at the control's fraction, or 0
// where the series has no control, as the single fit does it).  Fisher
// scoring with the expected information, as in the single fit.
//
// On the fits:
//   - likelihood-ratio tests of parallelism (separate vs parallel, k - 1
//     df) and of equality (separate vs one line, 2(k - 1) df), with the F
//     form G / df / h where the series are heterogeneous;
//   - the relative median potency of each series against a reference under
//     the parallel model, with Fieller's limits (Finney, Probit Analysis,
//     3rd ed., 1971, ch. 7);
//   - the ratio of lethal doses LDp of two series with slopes of their own
//     (Robertson, Russell, Preisler and Savin, Bioassays with Arthropods,
//     2nd ed., 2007; Wheeler, Park and Bailer, Environ. Toxicol. Chem.
//     25:1441, 2006), with its limits and whether they exclude 1.
//
// And the batch path: one summary row per series, written as it comes.
#ifndef QARO_PROBIT_COMPARE_H
#define QARO_PROBIT_COMPARE_H

#include "probit/fit.h"
#include "probit/input.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct probitseries {
  std::string name;
  probitdata data;
};

enum class comparemodel {
  separate, // a line of its own for each series
  parallel, // an intercept each, one slope
  oneline,  // one line for all
};

// Where a joint fit stopped; ok, or the first series (in the order given)
// that has no estimate on its own, with its reason.
struct comparestatus {
  probitstatus status;
  int series; // -1 where the fault is not one series' (or status is ok)
};

struct comparefit {
  comparemodel model;
  // Per series, in the order given; a and b repeat where shared.
  std::vector<double> a;
  std::vector<double> b;
  std::vector<double> c;        // natural mortality, 0 without a control
  std::vector<char> cestimated; // C_i a free parameter at the maximum
  // Parameters: the distinct intercepts, then the distinct slopes, then the
  // free C_i; aindex[i], bindex[i] and cindex[i] (-1 where C_i is fixed)
  // say where series i's are.
  std::vector<int> aindex;
  std::vector<int> bindex;
  std::vector<int> cindex;
  int parameters;
  std::vector<double> cov; // parameters x parameters, row by row
  double loglik;           // log-likelihood, without the binomial constants
  double deviance;
  double pearson;       // over the groups with doses, and the control groups
                        // whose C is estimated
  int df;               // those groups - parameters
  double pvalue;        // of Pearson's chi-square; 1 when df = 0
  double heterogeneity; // pearson / df; 1 when df = 0
  bool heterogeneous;   // p < 0.15, the single fit's rule
  // The same of each series alone (its groups, its own parameters): in the
  // separate fit these are the single fits' figures.
  std::vector<double> seriespearson;
  std::vector<int> seriesdf;
  int iterations;
};

// The fit of a model to the series (at least one).  Each series must have an
// estimate of its own (probitestimate): otherwise its status is returned and
// nothing is fitted.
comparestatus comparejoint(const std::vector<probitseries> &series,
                           comparemodel model, probitcontrol control,
                           comparefit &fit);

// A likelihood-ratio test of a reduced model against the separate lines.
struct comparetest {
  double g;  // 2 (loglik full - loglik reduced)
  int df;    // difference in line parameters
  double p;  // chi-square on df
  bool useF; // the separate lines are heterogeneous: read F, not p
  double h;  // the heterogeneity factor used: separate lines' chi-square/df
  int hdf;   // its degrees of freedom
  double f;  // g / df / h
  double fp; // F on (df, hdf)
};

comparetest comparelr(const comparefit &full, const comparefit &reduced);

// The potency of series `test` relative to series `reference` under the
// parallel model: rho = LD50(reference) / LD50(test), the dose of the
// reference that does what one unit of the test does.  Limits by Fieller's
// theorem at `level`; where the parallel fit is heterogeneous the variances
// are multiplied by its h and t on its df replaces z.
struct comparepotency {
  double logrho; // log10 of rho
  double rho;
  bool limits; // false where g >= 1: the slope is not significant enough
  double low;  // limits of rho
  double high;
  double lowlog; // their log10 (rho and its limits may lie beyond doubles)
  double highlog;
  double g;        // Fieller's g = t^2 var(b) / b^2
  double critical; // z or t used
  bool heterogeneous;
  bool notparallel; // the parallelism test rejects at 1 - level: the
                    // potency is not one number
};

comparepotency comparerelative(const comparefit &parallel, int reference,
                               int test, double level, bool notparallel);

// The ratio LDp(test) / LDp(reference) from lines with slopes of their own,
// with limits 10^(log ratio +- z se), var(log ratio) the sum of the two
// variances of log10 LDp (delta method, each times its series' h where that
// series is heterogeneous).
struct compareratio {
  double p;
  double logratio;
  double ratio;
  double se; // of logratio
  double low;
  double high;
  double lowlog; // log10 of the limits
  double highlog;
  bool excludes1; // the limits lie wholly above or wholly below 1
};

compareratio compareldratio(const comparefit &separate, int reference, int test,
                            double p, double level);

// Everything the comparison of k >= 2 series reports: the three fits, the
// two tests, the potency of each series against the reference and the LDp
// ratio of each against it (the reference's own entries are 1).
// Parallelism is rejected where the test's p (its F form's where the series
// are heterogeneous) is below 1 - level.
struct seriescomparison {
  int reference;
  double level;
  double ratiop; // p of the LDp ratios, 0.5 for LD50
  comparefit separate;
  comparefit parallel;
  comparefit oneline;
  comparetest parallelism;
  comparetest equality;
  bool notparallel;
  std::vector<comparepotency> potency;
  std::vector<compareratio> ratio;
};

// The status names the model that failed in `failedmodel` where a single
// fit did not.
comparestatus compareall(const std::vector<probitseries> &series,
                         probitcontrol control, double level, int reference,
                         double ratiop, seriescomparison &result,
                         comparemodel &failedmodel);

// The comparison as report sections (UTF-8, Russian) and as a JSON object.
std::string comparereport(const std::vector<probitseries> &series,
                          const seriescomparison &c);
std::string comparejson(const std::vector<probitseries> &series,
                        const seriescomparison &c);
// The probit plot of every series (SVG): points and the separate lines,
// a colour and a marker each, and a legend.
std::string comparesvg(const std::vector<probitseries> &series,
                       const comparefit &separate);

// ---- Batch: one summary row per series ---------------------------------

enum class summaryformat { text, csv, jsonl };

struct summaryrow {
  std::string series;
  probitstatus status;
  probitcontrol control; // how C was taken, where there is a control
  bool hascontrol;       // the series has a control group
  bool cboundary;        // C estimated, its maximum at 0
  bool limits;           // the fiducial limits of LD50 exist
  double ld50;           // dose
  double low;            // limits, dose
  double high;
  double logld50; // the same on the log10 scale, where they are computed
  double lowlog;
  double highlog;
  double slope; // b, probits per log10 of dose
  double slopese;
  double pvalue; // of Pearson's chi-square
  bool heterogeneous;
  std::string reason; // why there is no estimate (UTF-8), empty where ok
};

summaryrow summarize(std::string_view name, const probitdata &data,
                     probitcontrol control, double level);

struct summarywriter {
  summaryformat format;
  bool decimalcomma; // CSV only: ";" between fields, "," in numbers
  probitcontrol control;
  double level;
  // Where the rows go; returns false when the output failed.
  bool (*writefn)(void *ctx, const char *data, std::size_t size);
  void *ctx;
  std::string buffer; // written in blocks of about blocksize
  bool failed;
  long rows;
  long estimated;
  // Threads that fit the series, 1 for none beside the caller's.  With
  // more, series are held until a batch of them is fitted at once; the
  // rows come out in the order of the series whatever the count.
  int jobs = 1;
  std::vector<probitseries> pending;
  std::size_t pendinggroups = 0;
};

inline constexpr std::size_t summaryblocksize = 1 << 16;
// A batch fitted at once: this many series a thread, or this many groups
// in all, whichever comes first.
inline constexpr std::size_t summaryseriesperjob = 64;
inline constexpr std::size_t summarybatchgroups = 1 << 18;

// The header (text and CSV), then a row per series as each is added, then
// the rest of the buffer.  Memory: the buffer and one series, or with jobs
// one batch of series.  False where a write failed (and from then on).
bool summarybegin(summarywriter &w);
bool summaryadd(summarywriter &w, std::string_view name,
                const probitdata &data);
bool summaryend(summarywriter &w);

// One formatted row, without writing it (the batch path's pieces).
std::string summaryheader(summaryformat format, bool decimalcomma);
std::string summaryline(const summaryrow &row, summaryformat format,
                        bool decimalcomma);
// The same row, appended to out (the batch's buffer, without a string of
// its own).
void summaryappend(std::string &out, const summaryrow &row,
                   summaryformat format, bool decimalcomma);

#endif
