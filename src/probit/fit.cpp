// SPDX-License-Identifier: MIT
#include "probit/fit.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// Scoring converges linearly where the expected information is far from
// the observed one (a natural mortality, a steep line): allow for it.
constexpr int maxiterations = 2000;
// The scoring stops when the squared length of its step, measured in
// standard errors (u' I^-1 u, the scoring decrement), is below this: every
// parameter then lies within 1e-10 of its standard error of the maximum.
constexpr double decrementdone = 1e-20;
// Where the decrement stalls, rounding has the last word: a decrement
// below this is then taken as the maximum (within 1e-5 standard errors).
constexpr double decrementrounding = 1e-10;
// A decrement below which the scoring is near a maximum (parameters
// within a hundredth of their standard errors).
constexpr double nearmaximum = 1e-4;
// Scoring creeps where a step leaves more than this part of the last
// decrement.
constexpr double creeping = 0.1;
// Below this decrement the steps are Newton's: near the maximum they
// converge quadratically where scoring converges only linearly (by a factor
// near 1e-3 a step on typical data, eight steps to the maximum to the
// last digits instead of four or five).
constexpr double newtonnear = 1e-2;
// Starting values of C: kept within these.
constexpr double cstartlow = 1e-3;
constexpr double cstarthigh = 0.5;
// The most a scoring step may move any group's deviate a + b x, beyond
// the spread of the deviates.
constexpr double maxdeviatemove = 10;
// Below this decrement (parameters within 1e-4 of their standard errors
// of the maximum, where the scoring converges fast) every step is taken
// whole; so too where the gain of a step, half the decrement, is below
// roundingmargin times the rounding of the log-likelihood (a sum over a
// million groups rounds in its eighth digit).
constexpr double fullstepdecrement = 1e-8;
constexpr double roundingmargin = 1e4;
// A decrement that keeps this much of the last one has stalled.
constexpr double stalledratio = 0.9;
// The likelihood is taken to have reached its supremum at infinity when it
// is within this fraction of it: rounding in a sum of logarithms.
constexpr double supremumtolerance = 1e-10;
// a reaches b to within the tolerance of a sum of logarithms; never where
// b is -inf (no limit is possible).
bool reaches(double a, double b) {
  return std::isfinite(b) &&
         a >= b - supremumtolerance * std::max(1.0, std::fabs(b));
}

// F(z) and 1 - F(z), each without cancellation.
void tails(linkkind link, double z, double &lower, double &upper) {
  linktails(link, z, lower, upper);
}

double density(linkkind link, double z) { return linkdensity(link, z); }

// The density's derivative at z, from the density and tails there: no
// second evaluation of an exponential for the probit and logit.
double densityslope(linkkind link, double z, double f, double lower,
                    double upper) {
  switch (link) {
  case linkkind::probit:
    return -z * f;
  case linkkind::logit:
    return f * (upper - lower);
  case linkkind::cloglog:
    return linkdensityslope(link, z);
  }
  return linkdensityslope(link, z);
}

double saturated(double n, double r) {
  return binomialloglik(n, r, r / n, 1 - r / n);
}

// The groups of one dose, pooled: they share one fitted P, so the
// likelihood and its derivatives depend only on their sums.
struct dosegroup {
  double dose;
  double x; // log10 dose minus the centre
  double n;
  double r;
};

// The data as the fit sees them: by dose, equal doses pooled, so that the
// order of the groups cannot change a sum.
// A group as given, with its place in the input, for the goodness of fit.
struct givengroup {
  double dose;
  int total;
  int dead;
  std::size_t index; // in probitdata::groups
};

struct problem {
  linkkind link;
  std::vector<givengroup> given; // by dose, then total and dead
  std::vector<dosegroup> groups;
  double centre; // the weighted mean log10 dose: a + b x is fitted as
                 // alpha + b (x - centre), so that doses rescaled give the
                 // same figures
  double xspan;  // the largest |x|
  double controln;
  double controlr;
  bool cfree;    // C a parameter
  double cfixed; // C where it is not
};

struct point {
  double alpha;
  double b;
  double c;
};

problem pose(const probitdata &data, probitcontrol control, linkkind link) {
  problem pr{};
  pr.link = link;
  pr.given.reserve(data.groups.size());
  for (std::size_t i = 0; i < data.groups.size(); ++i) {
    const probitgroup &g = data.groups[i];
    pr.given.push_back({g.dose, g.total, g.dead, i});
  }
  std::sort(pr.given.begin(), pr.given.end(),
            [](const givengroup &p, const givengroup &q) {
              if (p.dose != q.dose) {
                return p.dose < q.dose;
              }
              return p.total != q.total ? p.total < q.total : p.dead < q.dead;
            });
  for (const givengroup &g : pr.given) {
    if (!pr.groups.empty() && pr.groups.back().dose == g.dose) {
      pr.groups.back().n += g.total;
      pr.groups.back().r += g.dead;
    } else {
      pr.groups.push_back({g.dose, std::log10(g.dose),
                           static_cast<double>(g.total),
                           static_cast<double>(g.dead)});
    }
  }
  double sn = 0;
  double sx = 0;
  for (const dosegroup &g : pr.groups) {
    sn += g.n;
    sx += g.n * g.x;
  }
  pr.centre = sn > 0 ? sx / sn : 0;
  for (dosegroup &g : pr.groups) {
    g.x -= pr.centre;
    pr.xspan = std::max(pr.xspan, std::fabs(g.x));
  }
  pr.controln = data.controltotal;
  pr.controlr = data.controldead;
  pr.cfree = pr.controln > 0 && control == probitcontrol::estimate;
  pr.cfixed = pr.controln > 0 ? pr.controlr / pr.controln : 0;
  return pr;
}

// P and 1 - P of a group, each computed without cancellation.
void probability(linkkind link, double c, double eta, double &p, double &q) {
  double lower = 0;
  double upper = 0;
  tails(link, eta, lower, upper);
  p = std::max(c + (1 - c) * lower, probitpmin);
  q = std::max((1 - c) * upper, probitpmin);
}

double loglik(const problem &pr, const point &pt) {
  double l = 0;
  for (const dosegroup &g : pr.groups) {
    double p = 0;
    double q = 0;
    probability(pr.link, pt.c, pt.alpha + pt.b * g.x, p, q);
    l += binomialloglik(g.n, g.r, p, q);
  }
  // The control group's term even at C = 0: deaths in the control then
  // make the likelihood 0, and no step may clamp C to 0 for a gain.
  return l + binomialloglik(pr.controln, pr.controlr, pt.c, 1 - pt.c);
}

// The highest likelihood the model reaches: every dose's pooled fraction
// (and the control group's) fitted exactly.
double saturatedloglik(const problem &pr) {
  double l = 0;
  for (const dosegroup &g : pr.groups) {
    l += saturated(g.n, g.r);
  }
  if (pr.cfree) {
    return l + saturated(pr.controln, pr.controlr);
  }
  return l + binomialloglik(pr.controln, pr.controlr, pr.cfixed, 1 - pr.cfixed);
}

// The supremum of the likelihood over the limits of the model as the line
// steepens or flattens without end.  For one dose covariate these limits
// are few: Phi(a + b x) tends, group by group, either to a constant 0 or 1
// or, as |b| grows, to a step, 0 on one side of some dose and 1 on the
// other, with any value at that dose itself.  So P tends to a step from
// the natural level C to 1, and the limit's likelihood is that of
//   - the control group and the groups on the low side, all at C: their
//     pooled fraction where C is estimated, the fixed C where not;
//   - the groups at the step's dose, if any, at their own fraction (which
//     must lie above C, or the step is better placed above them);
//   - the groups on the high side at 1: possible only if all of them died.
// The same with the step falling.  With C fixed at 0 this is complete or
// quasi-complete separation.  Where no finite (a, b, C) beats the best of
// these limits, the likelihood has no finite maximum.  Linear after the
// sort: prefix sums over the doses.
double stepsupremum(const problem &pr, bool rising, probitjump &jump) {
  const std::size_t m = pr.groups.size();
  const auto at = [&](std::size_t i) -> const dosegroup & {
    return pr.groups[rising ? i : m - 1 - i];
  };
  // Every group from fullstart on (in the order of the step) died.
  std::size_t fullstart = m;
  while (fullstart > 0 && at(fullstart - 1).r == at(fullstart - 1).n) {
    --fullstart;
  }
  const auto fullfrom = [&](std::size_t i) { return i >= fullstart; };
  const auto levelof = [&](double n, double r) {
    return pr.cfree ? (pr.controlr + r) / (pr.controln + n) : pr.cfixed;
  };
  const auto levelterm = [&](double n, double r, double level) {
    return binomialloglik(n + pr.controln, r + pr.controlr, level, 1 - level);
  };
  double best = -infinity;
  double n = 0;
  double r = 0;
  for (std::size_t i = 0; i <= m; ++i) {
    // The step just below group i: groups before i at the level.
    if (fullfrom(i)) {
      const double level = levelof(n, r);
      const double l = levelterm(n, r, level);
      if (l > best) {
        best = l;
        jump = {rising,
                i == m,
                i > 0 ? at(i - 1).dose : 0,
                0,
                i < m ? at(i).dose : 0,
                level};
      }
    }
    // The step at group i's dose.
    if (i < m && fullfrom(i + 1)) {
      const dosegroup &g = at(i);
      const double level = levelof(n, r);
      if (g.r / g.n > level) {
        const double l = levelterm(n, r, level) + saturated(g.n, g.r);
        if (l > best) {
          best = l;
          jump = {rising,
                  false,
                  i > 0 ? at(i - 1).dose : 0,
                  g.dose,
                  i + 1 < m ? at(i + 1).dose : 0,
                  level};
        }
      }
    }
    if (i < m) {
      n += at(i).n;
      r += at(i).r;
    }
  }
  return best;
}

double supremumatinfinity(const problem &pr, probitjump &jump) {
  probitjump falling{};
  const double up = stepsupremum(pr, true, jump);
  const double down = stepsupremum(pr, false, falling);
  if (down > up) {
    jump = falling;
    return down;
  }
  return up;
}

// Solves the k x k system m d = u in place (Gaussian elimination with
// partial pivoting); false if m is singular.
bool solve(double m[3][3], double u[3], int k) {
  for (int col = 0; col < k; ++col) {
    int pivot = col;
    for (int row = col + 1; row < k; ++row) {
      if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) {
        pivot = row;
      }
    }
    if (!(std::fabs(m[pivot][col]) > 0)) {
      return false;
    }
    std::swap(m[col], m[pivot]);
    std::swap(u[col], u[pivot]);
    for (int row = col + 1; row < k; ++row) {
      const double f = m[row][col] / m[col][col];
      for (int j = col; j < k; ++j) {
        m[row][j] -= f * m[col][j];
      }
      u[row] -= f * u[col];
    }
  }
  for (int row = k - 1; row >= 0; --row) {
    for (int j = row + 1; j < k; ++j) {
      u[row] -= m[row][j] * u[j];
    }
    u[row] /= m[row][row];
  }
  return true;
}

bool invert(const double m[3][3], double inv[3][3], int k) {
  for (int col = 0; col < k; ++col) {
    double a[3][3];
    double e[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        a[i][j] = m[i][j];
      }
    }
    e[col] = 1;
    if (!solve(a, e, k)) {
      return false;
    }
    for (int row = 0; row < k; ++row) {
      inv[row][col] = e[row];
    }
  }
  return true;
}

// Minus the second derivative in C of r log P + (n - r) log Q, where
// dP/dC = -dQ/dC = slope: the log-likelihood's own curvature in C.
double ccurvature(double n, double r, double p, double q, double slope) {
  return (r > 0 ? r * slope * slope / (p * p) : 0) +
         (n > r ? (n - r) * slope * slope / (q * q) : 0);
}

// Where C's expected information exceeds its curvature by more than this,
// the scoring creeps in C, and the curvature is used for the step.
constexpr double creepratio = 10;

// What the scoring needs at a point, from one evaluation of each group's
// tails: the log-likelihood, and over the groups with doses the score, the
// expected and the observed information of (alpha, b, C) and the
// likelihood's own curvature in C.  The control group's part of the score
// and information is added by scoring() and observedinformation(), which
// alone know whether C is a parameter.
struct evaluation {
  double ll;
  double u[3];
  double info[3][3];
  double observed[3][3];
  double cc;
};

void evaluate(const problem &pr, const point &pt, evaluation &e) {
  e = evaluation{};
  const double c = pt.c;
  for (const dosegroup &g : pr.groups) {
    const double eta = pt.alpha + pt.b * g.x;
    double lower = 0;
    double upper = 0;
    tails(pr.link, eta, lower, upper);
    const double p = std::max(c + (1 - c) * lower, probitpmin);
    const double q = std::max((1 - c) * upper, probitpmin);
    e.ll += binomialloglik(g.n, g.r, p, q);
    const double phi = density(pr.link, eta);
    const double f = (1 - c) * phi;
    const double d[3] = {f, f * g.x, upper};
    const double w = 1 / (p * q);
    const double residual = (g.r - g.n * p) * w;
    // Minus the second derivative of r log P + (n - r) log Q in P, and
    // the first (the residual): the observed information is
    // bend dP dP' - residual d2P, where d2P in (alpha, b) is f' (1, x)(1, x)'
    // times 1 - C, in C and alpha or b -phi (1, x), in C twice 0.
    const double bend =
        (g.r > 0 ? g.r / (p * p) : 0) + (g.n > g.r ? (g.n - g.r) / (q * q) : 0);
    const double fslope =
        (1 - c) * densityslope(pr.link, eta, phi, lower, upper);
    const double d2[3][3] = {{fslope, fslope * g.x, -phi},
                             {fslope * g.x, fslope * g.x * g.x, -phi * g.x},
                             {-phi, -phi * g.x, 0}};
    for (int i = 0; i < 3; ++i) {
      e.u[i] += residual * d[i];
      for (int j = 0; j <= i; ++j) {
        e.info[i][j] += g.n * w * d[i] * d[j];
        e.observed[i][j] += bend * d[i] * d[j] - residual * d2[i][j];
      }
    }
    e.cc += bend * upper * upper;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      e.info[i][j] = e.info[j][i];
      e.observed[i][j] = e.observed[j][i];
    }
  }
  // The control group's term even at C = 0: deaths in the control then
  // make the likelihood 0, and no step may clamp C to 0 for a gain.
  e.ll += binomialloglik(pr.controln, pr.controlr, c, 1 - c);
}

// Score and expected information of (alpha, b[, C]) from an evaluation at
// pt: k = 3 with C free and off its bound; with curvatureforc, C's own
// entry the likelihood's curvature (for the step, not for the covariance).
void scoring(const problem &pr, const point &pt, const evaluation &e, int k,
             bool curvatureforc, double u[3], double info[3][3]) {
  for (int i = 0; i < 3; ++i) {
    u[i] = i < k ? e.u[i] : 0;
    for (int j = 0; j < 3; ++j) {
      info[i][j] = i < k && j < k ? e.info[i][j] : 0;
    }
  }
  if (k == 3) {
    const double c = pt.c;
    u[2] += pr.controlr / c - (pr.controln - pr.controlr) / (1 - c);
    const double observedcc =
        e.cc + ccurvature(pr.controln, pr.controlr, c, 1 - c, 1);
    // The expected information for C is n (dP/dC)^2 / (P Q), which, where
    // P is small (a small C, groups with no deaths), is far above the
    // curvature the likelihood has: the scoring would creep in C by a
    // factor near C a step.  The likelihood is concave in C, so its own
    // curvature, positive, takes the place there (not elsewhere: beside
    // the expected cross terms it makes the steps swing).
    info[2][2] += pr.controln / (c * (1 - c));
    if (curvatureforc && observedcc > 0 &&
        info[2][2] > creepratio * observedcc) {
      info[2][2] = observedcc;
    }
  }
}

// The score of C at a point, from its evaluation, and the likelihood's
// curvature in C there; for the condition of a maximum on the bound C = 0,
// where the score must be <= 0.
double cscore(const problem &pr, const point &pt, const evaluation &e,
              double &curvature) {
  curvature = e.cc + ccurvature(pr.controln, pr.controlr, pt.c, 1 - pt.c, 1);
  double u = e.u[2];
  if (pr.controlr > 0) {
    u += pr.controlr / pt.c;
  }
  return u - (pr.controln - pr.controlr) / (1 - pt.c);
}

// The doses' range in log dose.
double dosespan(const problem &pr) {
  double lowest = infinity;
  double highest = -infinity;
  for (const dosegroup &g : pr.groups) {
    lowest = std::min(lowest, g.x);
    highest = std::max(highest, g.x);
  }
  return highest - lowest;
}

// Start from the weighted line of empirical probits on log dose, the
// fractions corrected by Abbott's formula and kept off 0 and 1.
point startvalues(const problem &pr, double c) {
  const double observed = c;
  double sw = 0;
  double sx = 0;
  double sy = 0;
  double sxx = 0;
  double sxy = 0;
  for (const dosegroup &g : pr.groups) {
    double p = (g.r + 0.5) / (g.n + 1);
    p = std::clamp((p - observed) / (1 - observed), 0.01, 0.99);
    const double y = linkquantile(pr.link, p);
    sw += g.n;
    sx += g.n * g.x;
    sy += g.n * y;
    sxx += g.n * g.x * g.x;
    sxy += g.n * g.x * y;
  }
  point pt{};
  pt.b = (sxy - sx * sy / sw) / (sxx - sx * sx / sw);
  // A line too flat to start from: one that rises by half a deviate
  // across the doses given, never so steep that the fractions of doses far
  // from the others start at the floor of the probabilities, where the
  // information vanishes and the scoring cannot move.
  if (!(std::fabs(pt.b) > 1e-3)) {
    const double span = dosespan(pr);
    pt.b = span > 0 ? std::min(1.0, 0.5 / span) : 1;
  }
  pt.alpha = sy / sw - pt.b * sx / sw;
  pt.c = c;
  return pt;
}

// The starts inside (0, 1) for C: as the control group shows it and as the
// lowest doses show it.  Both, even where chance alone would part them: on
// data with two maxima the one start may reach only the lower.
std::vector<double> interiorcstarts(const problem &pr) {
  const auto kept = [](double n, double r) {
    return std::clamp((r + 0.5) / (n + 1), cstartlow, cstarthigh);
  };
  const double control = kept(pr.controln, pr.controlr);
  // The lowest doses pooled over as many animals as the control has.
  double n = 0;
  double r = 0;
  for (std::size_t i = 0; i < pr.groups.size() && n < pr.controln; ++i) {
    n += pr.groups[i].n;
    r += pr.groups[i].r;
  }
  const double lowest = kept(n, r);
  if (lowest == control) {
    return {control};
  }
  return {control, lowest};
}

// Where C is estimated the likelihood may have more than one maximum (a
// natural mortality near 0 with a shallow line, and a larger one with a
// steep line): the scoring starts from C as the control group shows it and
// as the lowest doses show it (pooled over as many animals as the control
// has), each kept off 0 and 1/2.  Where the control saw no deaths, one
// maximum may lie on the bound C = 0 and another inside, and which of them
// a start inside reaches depends on the path: the scoring starts on the
// bound too (a start of 0), and the best maximum found is the answer.
std::vector<double> cstarts(const problem &pr) {
  if (!pr.cfree) {
    return {pr.cfixed};
  }
  std::vector<double> starts = interiorcstarts(pr);
  if (pr.controlr == 0) {
    starts.push_back(0);
  }
  return starts;
}

// The observed information of (alpha, b[, C]) from an evaluation at pt
// (minus the Hessian of the log-likelihood), the control group's part
// added for k = 3.
void observedinformation(const problem &pr, const point &pt,
                         const evaluation &e, int k, double obs[3][3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      obs[i][j] = i < k && j < k ? e.observed[i][j] : 0;
    }
  }
  if (k == 3) {
    obs[2][2] += ccurvature(pr.controln, pr.controlr, pt.c, 1 - pt.c, 1);
  }
}

// Newton's direction on the observed information: near the maximum it
// converges quadratically, and where the expected information misjudges
// the steps (C small, a line far steeper than the information says) it
// reaches the maximum itself, where scoring creeps towards it by a factor
// near 1 a step and stops where rounding stalls it, at a point that
// differs from one C library to another.  False where the observed
// information is singular or the direction does not climb (far from the
// maximum, where the likelihood need not be concave).
bool newtondirection(const problem &pr, const point &pt, const evaluation &at,
                     int k, const double score[3], double direction[3],
                     double &decrement) {
  double observed[3][3];
  observedinformation(pr, pt, at, k, observed);
  double d[3] = {score[0], score[1], score[2]};
  if (!solve(observed, d, k)) {
    return false;
  }
  double climb = 0;
  for (int j = 0; j < k; ++j) {
    climb += score[j] * d[j];
  }
  if (!(climb >= 0) || !std::isfinite(climb)) {
    return false;
  }
  std::copy(d, d + 3, direction);
  decrement = climb;
  return true;
}

struct stepresult {
  bool solved;      // false: the information is singular
  double decrement; // u' I^-1 u at the point the step starts from
  bool done;        // the point the step starts from is the maximum
  bool gained;      // some step along the direction does not lose
  point next;
  evaluation nextat;
};

// The covariance of (alpha, b[, C]) at pt: the inverse of the expected
// information, made symmetric.
bool covariance(const problem &pr, const point &pt, const evaluation &at, int k,
                double cov[3][3]) {
  double u[3];
  double info[3][3];
  double inv[3][3] = {};
  scoring(pr, pt, at, k, false, u, info);
  if (!invert(info, inv, k)) {
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      cov[i][j] = i < k && j < k ? (inv[i][j] + inv[j][i]) / 2 : 0;
    }
  }
  // Information that rounding has made indefinite (every fitted fraction
  // held at its floor) is no maximum's: no standard error exists there.
  for (int i = 0; i < k; ++i) {
    if (!(cov[i][i] > 0) || !std::isfinite(cov[i][i])) {
      return false;
    }
  }
  return true;
}

// Where the top of the parabola (below) lies within this factor of the step
// taken, going there would add less than a tenth to the step's gain: not
// worth another evaluation.
constexpr double parabolanear = 1.25;

// One scoring step from pt (evaluated as `at`), with C (if free, k = 3)
// kept in [0, 1]: halve the step until the likelihood does not fall; then,
// since the expected information may misjudge the length of the step (by a
// factor near 2 where it differs much from the observed one, and scoring
// then swings to and fro), take the top of the parabola through the slope
// at 0 and the value at the step, where that is higher still.
stepresult scoringstep(const problem &pr, const point &pt, const evaluation &at,
                       int k, double lastdecrement, bool &newton) {
  stepresult s{};
  double u[3];
  double info[3][3];
  double score[3];
  const double ll = at.ll;
  // Once the steps are Newton's, the scoring's own direction is wanted only
  // where Newton's fails.
  if (newton) {
    scoring(pr, pt, at, k, false, score, info);
    s.solved = newtondirection(pr, pt, at, k, score, u, s.decrement);
  }
  if (!s.solved) {
    // With C's curvature in place of its expected information first; the
    // expected information alone where that matrix is no longer positive
    // definite (the step would not climb).
    for (const bool curvatureforc : {k == 3, false}) {
      scoring(pr, pt, at, k, curvatureforc, u, info);
      std::copy(u, u + 3, score);
      s.solved = solve(info, u, k);
      s.decrement = 0;
      for (int j = 0; j < k; ++j) {
        s.decrement += score[j] * u[j];
      }
      if (s.solved && s.decrement >= 0) {
        break;
      }
    }
    if (!s.solved) {
      return s;
    }
    // Newton's steps near the maximum and where scoring creeps, and from
    // then on: once scoring has crept, its information misjudges the step,
    // and a whole step of it near the maximum (below) would lose.
    if (!newton &&
        (s.decrement < newtonnear || s.decrement > creeping * lastdecrement)) {
      newton = newtondirection(pr, pt, at, k, score, u, s.decrement);
    }
  }
  // At the floor of rounding the decrement stops shrinking (a step then
  // trades one last bit for another); quadratic and even linear
  // convergence shrink it by far more than stalled.
  if (s.decrement <= decrementdone ||
      (s.decrement <= decrementrounding &&
       s.decrement > stalledratio * lastdecrement)) {
    s.done = true;
    return s;
  }
  // The longest step: no group's deviate moves by more than
  // maxdeviatemove and the spread of the deviates now (so that the line
  // may double its steepness in a step, not more).  A step that leaps to a
  // line hundreds of times steeper lands near a limit at infinity, where the
  // information vanishes, and the scoring is lost there though a finite
  // maximum lies higher.
  const double move = std::fabs(u[0]) + std::fabs(u[1]) * pr.xspan;
  const double allowed = maxdeviatemove + std::fabs(pt.b) * pr.xspan;
  const double longest = move > 0 ? allowed / move : infinity;
  const auto along = [&](double t, point &to, evaluation &e) {
    to.alpha = pt.alpha + t * u[0];
    to.b = pt.b + t * u[1];
    to.c = k == 3 ? std::clamp(pt.c + t * u[2], 0.0, 1.0) : pt.c;
    evaluate(pr, to, e);
  };
  double step = std::min(1.0, longest);
  s.next = pt;
  along(step, s.next, s.nextat);
  // Near the maximum the gain of a step, about half the decrement, drowns
  // in the rounding of the likelihood, which then cannot judge it: the
  // full step is taken, as long as the likelihood stays finite.
  const double rounding =
      roundingmargin * std::numeric_limits<double>::epsilon() * std::fabs(ll);
  if (s.decrement < std::max(fullstepdecrement, rounding) &&
      std::isfinite(s.nextat.ll)) {
    s.gained = true;
    return s;
  }
  // Halved until the likelihood rises: a step where it stays the same to
  // the last bit may lie just where the loss of too long a step meets the
  // gain, and a shorter one still gains.
  for (int half = 0; half < 60 && !(s.nextat.ll > ll); ++half) {
    step /= 2;
    along(step, s.next, s.nextat);
  }
  // A step that changes nothing is no gain.
  if (!(s.nextat.ll > ll)) {
    s.next = pt;
    s.nextat = at;
    return s;
  }
  s.gained = true;
  const double bend = s.nextat.ll - ll - s.decrement * step;
  if (bend < 0) {
    const double top =
        std::clamp(-s.decrement * step * step / (2 * bend), step / 4,
                   std::max(step, std::min(4 * step, longest)));
    if (top > parabolanear * step || top * parabolanear < step) {
      point there{};
      evaluation thereat{};
      along(top, there, thereat);
      if (thereat.ll > s.nextat.ll) {
        s.next = there;
        s.nextat = thereat;
      }
    }
  }
  return s;
}

// The maximum on the bound C = 0 is one only if the likelihood falls as C
// leaves it: score for C <= 0.  Where it rises, C leaves the bound by the
// largest step along C alone (from a Newton step on the curvature,
// halved) that gains.
bool leavebound(const problem &pr, point &pt, evaluation &at) {
  double curvature = 0;
  const double u = cscore(pr, pt, at, curvature);
  if (!(u > 0)) {
    return false;
  }
  double t = std::min(u / curvature, 0.5);
  for (int half = 0; half < 60; ++half, t /= 2) {
    point to = pt;
    to.c = t;
    if (loglik(pr, to) > at.ll) {
      pt = to;
      evaluate(pr, pt, at);
      return true;
    }
  }
  return false;
}

// A line drawn back from the limit at infinity: through the group at the
// step (at its own fraction) or midway between the doses either side of
// it, 3 probits below on the natural level's side and above on the 100 %
// side, with C at the limit's level.  Where a finite maximum lies above
// that limit it lies near it, a line steeper than the empirical one with a
// higher C, which starts from the empirical line do not reach.  False
// where the limit has no step to draw back.
constexpr double stepdeviate = 3;

bool startfromstep(const problem &pr, const probitjump &jump, point &pt) {
  if (jump.noeffect) {
    return false;
  }
  const double c =
      pr.cfree
          ? (jump.level > 0 ? std::clamp(jump.level, cstartlow, cstarthigh) : 0)
          : pr.cfixed;
  const auto x = [&](double dose) { return std::log10(dose) - pr.centre; };
  // Two points of the line: (x, deviate).
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  if (jump.atjump > 0) {
    double n = 0;
    double r = 0;
    for (const dosegroup &g : pr.groups) {
      if (g.dose == jump.atjump) {
        n = g.n;
        r = g.r;
      }
    }
    x1 = x(jump.atjump);
    y1 = linkquantile(pr.link, std::clamp((r / n - c) / (1 - c), 0.01, 0.99));
    if (jump.lastlevel > 0) {
      x2 = x(jump.lastlevel);
      y2 = -stepdeviate;
    } else if (jump.firstfull > 0) {
      x2 = x(jump.firstfull);
      y2 = stepdeviate;
    } else {
      return false;
    }
  } else if (jump.lastlevel > 0 && jump.firstfull > 0) {
    x1 = x(jump.lastlevel);
    y1 = -stepdeviate;
    x2 = x(jump.firstfull);
    y2 = stepdeviate;
  } else {
    return false;
  }
  if (!(x1 != x2)) {
    return false;
  }
  pt.b = (y2 - y1) / (x2 - x1);
  pt.alpha = y1 - pt.b * x1;
  pt.c = c;
  return std::isfinite(pt.alpha) && std::isfinite(pt.b);
}

// The slopes the scoring starts from, as multiples of the empirical line's:
// the first that reaches a maximum above every limit at infinity ends the
// search.
constexpr double startslopes[] = {1, 8, 0.125, 64};

struct maximum {
  probitstatus status;
  point pt;
  double ll;
  bool cfree;  // C a parameter at the maximum (off its bound)
  bool cbound; // C's maximum at 0
  double cov[3][3];
  int iterations;
};

// A maximum that is an estimate: finite, and above every limit at infinity.
bool abovelimits(const maximum &m, double supremum) {
  return m.status == probitstatus::ok && !reaches(supremum, m.ll);
}

// The higher of two maxima kept in best; a maximum beats no maximum.
void keephigher(maximum &best, const maximum &tried) {
  if (tried.status == probitstatus::ok &&
      (best.status != probitstatus::ok || tried.ll > best.ll)) {
    best = tried;
  }
}

// Where C is estimated the likelihood can have several maxima of either
// sign of the slope, shallow and steep, and the start from a nearly flat
// empirical line reaches one or another as the last bits of the doses turn
// its path: the fuzzer's data went to a slope of -0.70 with the doses as
// given and to +0.28, 34 lower in the log-likelihood, with the doses times
// 10; others to +6.7 and to -0.78, 167 lower.  Both data sets were far
// from any probit line.  Where the line found fits that badly (its
// deviance beyond the 1 - badfit quantile of chi-square), so that it is no
// sign of the best, the scoring starts again from lines of each sign that
// change by 1, 8 and 64 deviates across the doses, through the empirical
// line's mean.  Data a line fits (almost all) take none of these starts.
constexpr double badfit = 1e-3;
constexpr double widestartslopes[] = {1, -1, 8, -8, 64, -64};

bool fitsbadly(const problem &pr, const maximum &m, double saturated) {
  const int df = static_cast<int>(pr.groups.size()) - 2;
  const double deviance = 2 * (saturated - m.ll);
  return df > 0 && deviance > 0 &&
         boost::math::cdf(boost::math::complement(boost::math::chi_squared(df),
                                                  deviance)) < badfit;
}

// The lines of widestartslopes through the mean of the empirical one.
std::vector<point> widestarts(const problem &pr, const point &empirical) {
  const double span = dosespan(pr);
  if (!(span > 0)) {
    return {};
  }
  double sw = 0;
  double sx = 0;
  for (const dosegroup &g : pr.groups) {
    sw += g.n;
    sx += g.n * g.x;
  }
  const double xmean = sx / sw;
  const double ymean = empirical.alpha + empirical.b * xmean;
  std::vector<point> starts;
  for (const double slope : widestartslopes) {
    point pt = empirical;
    pt.b = slope / span;
    pt.alpha = ymean - pt.b * xmean;
    starts.push_back(pt);
  }
  return starts;
}

// Fisher scoring to the maximum, C kept in [0, 1); stops early, as
// separated, where the likelihood has come within rounding of its
// supremum at infinity from below.
maximum scoretomaximum(const problem &pr, double supremum, point start,
                       int most = maxiterations, double enough = 0) {
  maximum mx{};
  mx.pt = start;
  evaluation at{};
  evaluate(pr, mx.pt, at);
  // A start of C = 0 is on the bound: (a, b) first, then C where its score
  // says the likelihood rises inside.
  int k = pr.cfree && start.c > 0 ? 3 : 2;
  double decrement = infinity;
  bool newton = false;
  for (; mx.iterations < most; ++mx.iterations) {
    mx.ll = at.ll;
    // Below the supremum at infinity and within rounding of it: the line
    // is steepening (or flattening) without end.  Above it, a finite
    // maximum exists, and the scoring goes on to it.
    if (reaches(mx.ll, supremum) && !(mx.ll > supremum)) {
      mx.status = probitstatus::separated;
      return mx;
    }
    const stepresult s = scoringstep(pr, mx.pt, at, k, decrement, newton);
    if (!s.solved) {
      mx.status = probitstatus::noconverge;
      return mx;
    }
    // A step that cannot gain, where the decrement is already at the floor
    // of rounding, ends the scoring too.
    const bool done = s.done || s.decrement <= enough ||
                      (s.decrement <= decrementrounding && !s.gained);
    decrement = s.decrement;
    if (!done && !s.gained) {
      mx.status = probitstatus::noconverge;
      return mx;
    }
    if (done) {
      if (k == 2 && pr.cfree && leavebound(pr, mx.pt, at)) {
        k = 3;
        continue;
      }
      mx.status = probitstatus::ok;
      mx.cfree = k == 3;
      mx.cbound = pr.cfree && k == 2;
      if (!covariance(pr, mx.pt, at, k, mx.cov)) {
        mx.status = probitstatus::noconverge;
      }
      return mx;
    }
    mx.pt = s.next;
    at = s.nextat;
    // C reached its bound 0: it leaves the parameters, until the score at
    // the bound's maximum says the likelihood rises inside.  For fixed a
    // and b the log-likelihood is concave in C (a sum of logarithms of
    // functions affine in C), so where its score at C = 0 is <= 0, C = 0
    // is the best C for them, and C goes there at once: the scoring itself
    // would only creep towards it, the control group's information
    // n / (C (1 - C)) growing without end as C falls.
    // Only near a maximum: from far off, the best C for the a and b of the
    // moment may lie on the bound while the maximum lies inside.
    if (k == 3 && pr.controlr == 0 &&
        (mx.pt.c <= 0 || s.decrement < nearmaximum)) {
      point bound = mx.pt;
      bound.c = 0;
      evaluation boundat{};
      evaluate(pr, bound, boundat);
      double curvature = 0;
      if (mx.pt.c <= 0 || !(cscore(pr, bound, boundat, curvature) > 0)) {
        mx.pt = bound;
        at = boundat;
        k = 2;
      }
    }
    if (!std::isfinite(mx.pt.alpha) || !std::isfinite(mx.pt.b)) {
      mx.status = probitstatus::noconverge;
      return mx;
    }
  }
  mx.ll = at.ll;
  mx.status = probitstatus::noconverge;
  return mx;
}

// The values of C at which the profile of the likelihood (the best line
// with C held there) is held against the maximum found, the steps each may
// take (each starts from the last one's line), and the decrement at which
// it is near enough (the likelihood within 1e-4 of its best).
// Eighteen values: twelve left one seeded set in 3000 at a lower maximum.
constexpr double profilecs[] = {0.005, 0.01,  0.02, 0.035, 0.05, 0.075,
                                0.1,   0.125, 0.15, 0.2,   0.25, 0.3,
                                0.35,  0.4,   0.45, 0.5,   0.6,  0.7};
constexpr int profileiterations = 50;
constexpr double profilenear = 1e-4;

// Where C is estimated, no set of starts is sure to find the highest of
// several maxima (seeded data showed one start in a few hundred missing it,
// by up to 15 in the log-likelihood).  The profile over a grid of C finds
// the region of each: where the best line at some C beats the maximum
// found, the full fit starts again from there, and the higher maximum is
// the answer.  Only for a maximum that is an estimate (above every limit at
// infinity): a refusal has had its starts, the limit's own among them.
void profilesearch(const problem &pr, double supremum, maximum &mx,
                   int &iterations) {
  if (!pr.cfree || !abovelimits(mx, supremum)) {
    return;
  }
  problem fixed = pr;
  fixed.cfree = false;
  point from = mx.pt;
  for (const double c : profilecs) {
    fixed.cfixed = c;
    point start = from;
    start.c = c;
    const maximum line =
        scoretomaximum(fixed, infinity, start, profileiterations, profilenear);
    iterations += line.iterations;
    if (line.status != probitstatus::ok) {
      continue;
    }
    from = line.pt;
    if (reaches(mx.ll, line.ll)) {
      continue;
    }
    const maximum full = scoretomaximum(pr, supremum, line.pt);
    iterations += full.iterations;
    keephigher(mx, full);
  }
}

// Pearson's chi-square and the deviance over the groups with doses, by
// dose, and over the control group where C was estimated (its parameter
// takes the degree of freedom).
void goodnessoffit(const probitdata &data, const problem &pr, double alpha,
                   double level, probitfit &fit) {
  fit.pearson = 0;
  fit.deviance = 0;
  auto term = [&fit](double n, double r, double p, double q) {
    const double chi = (r - n * p) * (r - n * p) / (n * p * q);
    fit.pearson += chi;
    // Each group's deviance is >= 0 (a Kullback-Leibler divergence): a
    // negative one is rounding.
    double d = 0;
    if (r > 0) {
      d += 2 * r * std::log(r / (n * p));
    }
    if (r < n) {
      d += 2 * (n - r) * std::log((n - r) / (n * q));
    }
    fit.deviance += std::max(d, 0.0);
    return chi;
  };
  fit.expected.assign(data.groups.size(), 0);
  fit.contribution.assign(data.groups.size(), 0);
  // The pooled doses' x, in the order of the groups as given by dose.
  std::size_t pooled = 0;
  for (const givengroup &g : pr.given) {
    while (pr.groups[pooled].dose != g.dose) {
      ++pooled;
    }
    const double x = pr.groups[pooled].x;
    double p = 0;
    double q = 0;
    probability(pr.link, fit.c, alpha + fit.b * x, p, q);
    fit.expected[g.index] = p;
    fit.contribution[g.index] = term(g.total, g.dead, p, q);
  }
  fit.controlexpected = fit.c;
  if (fit.cestimated) {
    fit.controlcontribution = term(pr.controln, pr.controlr, fit.c, 1 - fit.c);
  }
  fit.df = static_cast<int>(data.groups.size()) - 2;
  fit.pvalue = 1;
  fit.heterogeneity = 1;
  if (fit.df > 0) {
    fit.pvalue = boost::math::cdf(
        boost::math::complement(boost::math::chi_squared(fit.df), fit.pearson));
    fit.heterogeneity = fit.pearson / fit.df;
  }
  fit.heterogeneous = fit.df > 0 && fit.pvalue < probitheterogeneityp;
  const double tail = (1 + level) / 2;
  fit.critical =
      fit.heterogeneous
          ? boost::math::quantile(boost::math::students_t(fit.df), tail)
          : boost::math::quantile(boost::math::normal(), tail);
}

} // namespace

double binomialloglik(double n, double r, double p, double q) {
  // log1p costs three logs; below this count log's absolute rounding, times
  // the count, stays under 1e-13, beneath anything the fit judges.
  constexpr double log1pcount = 1000;
  const auto term = [](double count, double x, double other) {
    return count * (x <= other || count < log1pcount ? std::log(x)
                                                     : std::log1p(-other));
  };
  double l = 0;
  if (r > 0) {
    l += term(r, p, q);
  }
  if (n - r > 0) {
    l += term(n - r, q, p);
  }
  return l;
}

double probitloglik(const probitdata &data, double a, double b, double c,
                    linkkind link) {
  double l = 0;
  for (const probitgroup &g : data.groups) {
    double p = 0;
    double q = 0;
    probability(link, c, a + b * std::log10(g.dose), p, q);
    l += binomialloglik(g.total, g.dead, p, q);
  }
  return l + binomialloglik(data.controltotal, data.controldead, c, 1 - c);
}

probitstatus probitestimate(const probitdata &data, probitcontrol control,
                            double level, probitfit &fit, linkkind link) {
  fit = probitfit{};
  fit.link = link;
  fit.level = level;
  if (data.groups.size() < 2) {
    return probitstatus::toofew;
  }
  const problem pr = pose(data, control, link);
  bool twofractions = false;
  for (const probitgroup &g : data.groups) {
    const probitgroup &first = data.groups[0];
    twofractions =
        twofractions || static_cast<long long>(g.dead) * first.total !=
                            static_cast<long long>(first.dead) * g.total;
  }
  if (pr.groups.size() < 2 || !twofractions) {
    return probitstatus::nospread;
  }
  if (pr.controln > 0 && pr.controlr == pr.controln) {
    return probitstatus::controlall;
  }

  fit.supremum = supremumatinfinity(pr, fit.jump);
  // A limit that fits every fraction exactly: no finite point comes near.
  const double best = saturatedloglik(pr);
  if (reaches(fit.supremum, best)) {
    fit.loglik = fit.supremum;
    return probitstatus::separated;
  }
  maximum mx{};
  bool first = true;
  for (double cstart : cstarts(pr)) {
    // Where the scoring cannot climb from the empirical line (a line far
    // steeper or flatter than it, the information of most groups lost at
    // the floor of the probabilities), it starts again from a steeper and a
    // flatter one; the best maximum found is the answer.  So too where it
    // reaches a maximum below a limit at infinity, or steepens towards
    // one: a steeper line may hold a maximum above that limit (a natural
    // mortality higher than the empirical line's, and a line four times as
    // steep), and only where no start finds one has the likelihood no
    // finite maximum.
    for (double steepen : startslopes) {
      point start = startvalues(pr, cstart);
      start.b *= steepen;
      const maximum tried = scoretomaximum(pr, fit.supremum, start);
      if (first) {
        mx = tried;
      }
      keephigher(mx, tried);
      fit.iterations += tried.iterations;
      first = false;
      if (abovelimits(tried, fit.supremum)) {
        break;
      }
    }
  }
  if (pr.cfree && abovelimits(mx, fit.supremum) && fitsbadly(pr, mx, best)) {
    for (double cstart : cstarts(pr)) {
      for (const point &start : widestarts(pr, startvalues(pr, cstart))) {
        const maximum tried = scoretomaximum(pr, fit.supremum, start);
        keephigher(mx, tried);
        fit.iterations += tried.iterations;
      }
    }
  }
  // No maximum above the limit at infinity yet: from the limit drawn back.
  point fromstep{};
  if (!abovelimits(mx, fit.supremum) && startfromstep(pr, fit.jump, fromstep)) {
    const maximum tried = scoretomaximum(pr, fit.supremum, fromstep);
    fit.iterations += tried.iterations;
    keephigher(mx, tried);
  }
  profilesearch(pr, fit.supremum, mx, fit.iterations);
  fit.loglik = mx.ll;
  // Scoring that ran off (the information vanishing as the line ran out of
  // the doses) below a limit at infinity: that limit is the supremum.
  if (mx.status == probitstatus::noconverge &&
      (mx.ll < fit.supremum || reaches(fit.supremum, mx.ll))) {
    return probitstatus::separated;
  }
  if (mx.status != probitstatus::ok) {
    return mx.status;
  }
  // A finite point that is a maximum, but the likelihood rises higher
  // still along a line that steepens without end.
  if (reaches(fit.supremum, mx.ll)) {
    return probitstatus::separated;
  }

  // Back from alpha + b (x - centre) to a + b x.
  const double x0 = pr.centre;
  fit.a = mx.pt.alpha - mx.pt.b * x0;
  fit.b = mx.pt.b;
  fit.c = mx.pt.c;
  fit.cestimated = mx.cfree;
  fit.cboundary = mx.cbound;
  const double(&v)[3][3] = mx.cov;
  fit.cov[0][0] = v[0][0] - 2 * x0 * v[0][1] + x0 * x0 * v[1][1];
  fit.cov[0][1] = fit.cov[1][0] = v[0][1] - x0 * v[1][1];
  fit.cov[1][1] = v[1][1];
  fit.cov[0][2] = fit.cov[2][0] = v[0][2] - x0 * v[1][2];
  fit.cov[1][2] = fit.cov[2][1] = v[1][2];
  fit.cov[2][2] = v[2][2];
  goodnessoffit(data, pr, mx.pt.alpha, level, fit);
  return probitstatus::ok;
}

probitld probitlethal(const probitfit &fit, double p) {
  probitld ld{};
  ld.p = p;
  const double xi = linkquantile(fit.link, p);
  const double a = fit.a;
  const double b = fit.b;
  const double s = fit.heterogeneous ? fit.heterogeneity : 1;
  const double v11 = fit.cov[0][0] * s;
  const double v12 = fit.cov[0][1] * s;
  const double v22 = fit.cov[1][1] * s;
  const double t2 = fit.critical * fit.critical;
  ld.logdose = (xi - a) / b;
  // Delta method: m = (xi - a) / b, dm/da = -1/b, dm/db = -m/b.
  const double m = ld.logdose;
  const double plain =
      (fit.cov[0][0] + 2 * m * fit.cov[0][1] + m * m * fit.cov[1][1]) / (b * b);
  ld.plainlogse = std::sqrt(std::max(plain, 0.0));
  ld.logse = ld.plainlogse * std::sqrt(s);
  // Fieller: the log doses m with (xi - a - m b)^2 = t^2 var(xi - a - m b),
  // a quadratic (b^2 - t^2 v22) m^2 - 2 (N b + t^2 v12) m + N^2 - t^2 v11.
  const double g = t2 * v22 / (b * b);
  ld.limits = g < 1;
  if (ld.limits) {
    const double num = xi - a;
    const double qa = b * b - t2 * v22;
    const double qb = num * b + t2 * v12;
    const double qc = num * num - t2 * v11;
    const double disc = qb * qb - qa * qc;
    const double root = std::sqrt(std::max(disc, 0.0));
    const double m1 = (qb - root) / qa;
    const double m2 = (qb + root) / qa;
    ld.lowlog = std::min(m1, m2);
    ld.highlog = std::max(m1, m2);
  }
  return ld;
}
