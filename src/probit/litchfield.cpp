// SPDX-License-Identifier: MIT
#include "probit/litchfield.h"

#include "common/messages.h"

#include "probit/links.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>

namespace {

// Table 1 of Litchfield and Wilcoxon: the corrected value of a 0 % group
// whose expected effect is 1, 2, ..., 49 %, as the paper prints it.  Its
// 100 % column is the mirror image (100 minus these) except at 63 %, where
// the paper prints 90.5 instead of 90.6.
constexpr std::array<double, 49> tableone = {
    0.3, 0.7,  1.0,  1.3,  1.6,  2.0,  2.3,  2.6,  2.9,  3.2, 3.5, 3.8, 4.1,
    4.4, 4.7,  4.9,  5.2,  5.5,  5.7,  6.0,  6.2,  6.5,  6.7, 7.0, 7.2, 7.4,
    7.6, 7.8,  8.1,  8.3,  8.4,  8.6,  8.8,  9.0,  9.2,  9.3, 9.4, 9.6, 9.8,
    9.9, 10.0, 10.1, 10.2, 10.3, 10.3, 10.4, 10.4, 10.4, 10.5};
constexpr double tableonehundredat37 = 9.5; // 100 - 90.5 at 63 %

// Step B1: 0 % and 100 % groups expected beyond these are left out.
constexpr double leastexpected = 0.01;
constexpr double mostexpected = 99.99;
// A group held at an end of the table is held this far (relative, in its
// deviate) to the side of the end it is on: far enough for its expected
// value to stay there through rounding, near enough for the chi-square.
constexpr double beyond = 1e-11;
// Step F: the chi-square is significant below this p.
constexpr double heterogeneityp = 0.05;
// The paper's constants, at 95 %.
constexpr double ed50constant = 2.77;
constexpr double ed50heterogeneous = 1.4;
constexpr double sconstant = 10;
constexpr double sheterogeneous = 5.1;
constexpr double paperz = 1.96;
// A line that rises by less than this (in probits) across all the doses
// hardly depends on the dose: the chi-square is then least near a flat line
// (effects that do not rise with the dose), whose ED16, ED50 and ED84 lie
// far outside the doses, where no one would read them off a graph.
constexpr double flattest = 0.5;
// A line whose deviate changes by more than this across the doses is a
// step: the chi-square keeps falling as it steepens (as in the probit fit).
constexpr double steepest = 100;

// Table 1's entry at a whole percent from 1 to 49, its 37 % entry at37.
double tableentry(std::size_t percent, double at37) {
  return percent == 37 ? at37 : tableone[percent - 1];
}

double tablelookup(double e, double at37) {
  if (!(e > 0)) {
    return 0;
  }
  if (e < 1) {
    return tableone[0] * e;
  }
  if (e >= 49) {
    return tableone[48];
  }
  const auto whole = static_cast<std::size_t>(e); // 1 to 48
  const double lo = tableentry(whole, at37);
  const double hi = tableentry(whole + 1, at37);
  return lo + (e - static_cast<double>(whole)) * (hi - lo);
}

struct fitdata {
  std::vector<double> x;
  std::vector<double> n;
  std::vector<double> observed; // percent
  std::vector<bool> extreme;    // 0 % or 100 %
};

// Steps B and C for the line E = Phi(b (x - m)); fills the groups when
// given them.
double chisquare(const fitdata &d, double m, double b,
                 std::vector<litchfieldgroup> *groups, int *count) {
  double sum = 0;
  double animals = 0;
  int k = 0;
  std::size_t g = 0;
  for (std::size_t i = 0; i < d.x.size(); ++i) {
    const double e = 100 * linkcdf(linkkind::probit, b * (d.x[i] - m));
    double o = d.observed[i];
    bool used = true;
    if (d.extreme[i]) {
      if (e < leastexpected || e > mostexpected) {
        used = false;
      } else {
        o = o > 50 ? litchfieldhundred(e) : litchfieldzero(e);
      }
    }
    double contribution = 0;
    if (used) {
      contribution = (o - e) * (o - e) / (e * (100 - e));
      sum += contribution;
      animals += d.n[i];
      ++k;
    }
    if (groups != nullptr) {
      while (!(*groups)[g].kept) {
        ++g;
      }
      litchfieldgroup &out = (*groups)[g++];
      out.expected = e;
      out.corrected = o;
      out.inchisquare = used;
      out.contribution = contribution;
    }
  }
  if (count != nullptr) {
    *count = k;
  }
  if (k == 0) {
    return 0;
  }
  return sum * animals / k;
}

// Nelder and Mead's simplex on (m, log b), with the usual coefficients;
// restarted from its best point until a restart no longer improves it.
struct minimum {
  double m;
  double logb;
  double value;
  // Where the minimum lies on an edge: the group held there, and its
  // deviate b (x - m).
  std::size_t edgegroup = std::numeric_limits<std::size_t>::max();
  double edge = 0;
};

using vertex = std::array<double, 3>; // m, log b, chi-square
using simplex = std::array<vertex, 3>;

// The three vertices by their chi-square, best first (copies, no moves).
void sortsimplex(simplex &s) {
  auto order = [&s](std::size_t i, std::size_t j) {
    if (s[j][2] < s[i][2]) {
      const vertex t = s[i];
      s[i] = s[j];
      s[j] = t;
    }
  };
  order(0, 1);
  order(1, 2);
  order(0, 1);
}

// The chi-square of the line (m, log b) as the searches minimise it: one
// that overflows is the largest double, never better than a finite one.
double objective(const fitdata &d, double m, double logb) {
  const double v = chisquare(d, m, std::exp(logb), nullptr, nullptr);
  return std::isfinite(v) ? v : std::numeric_limits<double>::max();
}

// The deviate a hair beyond a table's end (the end's deviate), above it or
// below: where a group is held at that end, on the side it is on.
double pastend(double end, bool above) {
  const double by = beyond * (1 + std::fabs(end));
  return above ? end + by : end - by;
}

minimum neldermead(const fitdata &d, double m0, double logb0, double mstep) {
  auto f = [&d](double m, double logb) { return objective(d, m, logb); };
  simplex s{};
  minimum best{m0, logb0, f(m0, logb0)};
  for (int restart = 0; restart < 10; ++restart) {
    s[0] = {best.m, best.logb, best.value};
    s[1] = {best.m + mstep, best.logb, f(best.m + mstep, best.logb)};
    s[2] = {best.m, best.logb + 0.5, f(best.m, best.logb + 0.5)};
    for (int it = 0; it < 5000; ++it) {
      sortsimplex(s);
      const double spread = s[2][2] - s[0][2];
      const double size = std::max(
          {std::fabs(s[1][0] - s[0][0]), std::fabs(s[2][0] - s[0][0]),
           std::fabs(s[1][1] - s[0][1]), std::fabs(s[2][1] - s[0][1])});
      if (spread <= 1e-15 * (1 + std::fabs(s[0][2])) && size < 1e-12) {
        break;
      }
      const double cm = (s[0][0] + s[1][0]) / 2;
      const double cb = (s[0][1] + s[1][1]) / 2;
      auto point = [&](double t) {
        const double pm = cm + t * (s[2][0] - cm);
        const double pb = cb + t * (s[2][1] - cb);
        return vertex{pm, pb, f(pm, pb)};
      };
      const auto reflected = point(-1);
      if (reflected[2] < s[0][2]) {
        const auto expanded = point(-2);
        s[2] = expanded[2] < reflected[2] ? expanded : reflected;
      } else if (reflected[2] < s[1][2]) {
        s[2] = reflected;
      } else {
        const auto contracted =
            reflected[2] < s[2][2] ? point(-0.5) : point(0.5);
        if (contracted[2] < std::min(reflected[2], s[2][2])) {
          s[2] = contracted;
        } else {
          for (std::size_t i = 1; i < 3; ++i) {
            s[i][0] = (s[i][0] + s[0][0]) / 2;
            s[i][1] = (s[i][1] + s[0][1]) / 2;
            s[i][2] = f(s[i][0], s[i][1]);
          }
        }
      }
    }
    sortsimplex(s);
    const bool improved = s[0][2] < best.value;
    best = {s[0][0], s[0][1], s[0][2]};
    if (!improved && restart > 0) {
      break;
    }
    mstep /= 4;
  }
  return best;
}

// The least chi-square often lies on an edge, where a 0 % or 100 % group
// that the line leaves out (step B1) would come back into the sum: the sum
// jumps there, and the simplex, which cannot slide along such an edge,
// stops anywhere near it, so that the same data in other units gave another
// line.  For each group left out at the simplex's line, the line is moved
// along that group's edge, the group held just outside: log b over the
// slopes the method accepts, on a grid and then by Brent's method about the
// grid's best point.  The lowest point found is kept where it is lower.
minimum alongedges(const fitdata &d, minimum best, double span) {
  const double zlow = linkquantile(linkkind::probit, leastexpected / 100);
  const double zhigh = linkquantile(linkkind::probit, mostexpected / 100);
  const double lowest = std::log(flattest / span);
  const double highest = std::log(steepest / span);
  constexpr int gridpoints = 32;
  const minimum start = best;
  for (std::size_t i = 0; i < d.x.size(); ++i) {
    if (!d.extreme[i]) {
      continue;
    }
    const double z = std::exp(start.logb) * (d.x[i] - start.m);
    const double e = 100 * linkcdf(linkkind::probit, z);
    if (e >= leastexpected && e <= mostexpected) {
      continue;
    }
    // The deviate that holds the group just outside its end of the table.
    const double edge =
        e < leastexpected ? pastend(zlow, false) : pastend(zhigh, true);
    const double x = d.x[i];
    auto m = [x, edge](double logb) { return x - edge / std::exp(logb); };
    auto f = [&d, &m](double logb) { return objective(d, m(logb), logb); };
    const double step = (highest - lowest) / (gridpoints - 1);
    double at = lowest;
    double value = f(at);
    for (int j = 1; j < gridpoints; ++j) {
      const double logb = lowest + j * step;
      const double v = f(logb);
      if (v < value) {
        at = logb;
        value = v;
      }
    }
    constexpr int bits = std::numeric_limits<double>::digits / 2;
    const auto found = boost::math::tools::brent_find_minima(
        f, std::max(lowest, at - step), std::min(highest, at + step), bits);
    if (found.second < value) {
      at = found.first;
      value = found.second;
    }
    if (value < best.value) {
      best = {m(at), at, value, i, edge};
    }
  }
  return best;
}

// The slope of Table 1's interpolation at e (tablelookup's derivative), or
// NaN within a hair of one of its corners, where it has none.
double tableslope(double e, double at37) {
  if (!(e > 0)) {
    return 0;
  }
  const double nearest = std::round(e);
  if (nearest >= 1 && nearest <= 49 && std::fabs(e - nearest) < 1e-7) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (e < 1) {
    return tableone[0];
  }
  if (e >= 49) {
    return 0;
  }
  const auto whole = static_cast<std::size_t>(e);
  return tableentry(whole + 1, at37) - tableentry(whole, at37);
}

// The chi-square's gradient in (m, log b) with the groups in its sum held
// as they are; false where it has none (a group on a corner of Table 1).
// The group held (if any) is left out: along the curve that holds it its
// deviate does not change, and its term with it.
struct gradient {
  double m;
  double logb;
};

constexpr std::size_t noone = std::numeric_limits<std::size_t>::max();

bool chisquaregradient(const fitdata &d, double m, double logb,
                       std::size_t held, gradient &g) {
  const double b = std::exp(logb);
  double gm = 0;
  double glogb = 0;
  double animals = 0;
  int k = 0;
  for (std::size_t i = 0; i < d.x.size(); ++i) {
    const double z = b * (d.x[i] - m);
    const double e = 100 * linkcdf(linkkind::probit, z);
    double o = d.observed[i];
    double slope = 0; // dO/dE
    if (d.extreme[i]) {
      if (e < leastexpected || e > mostexpected) {
        continue;
      }
      const bool hundred = o > 50;
      o = hundred ? litchfieldhundred(e) : litchfieldzero(e);
      slope = hundred ? tableslope(100 - e, tableonehundredat37)
                      : tableslope(e, tableone[36]);
    }
    animals += d.n[i];
    ++k;
    if (i == held) {
      continue;
    }
    if (std::isnan(slope)) {
      return false;
    }
    const double q = e * (100 - e);
    const double r = o - e;
    const double dterm = (2 * r * (slope - 1) * q - r * r * (100 - 2 * e)) /
                         (q * q) * 100 * linkdensity(linkkind::probit, z);
    gm -= dterm * b;
    glogb += dterm * z;
  }
  if (k == 0) {
    return false;
  }
  g = {gm * animals / k, glogb * animals / k};
  return std::isfinite(g.m) && std::isfinite(g.logb);
}

// Which groups are in the chi-square's sum at a line.
std::vector<bool> insum(const fitdata &d, double m, double logb) {
  const double b = std::exp(logb);
  std::vector<bool> in(d.x.size());
  for (std::size_t i = 0; i < d.x.size(); ++i) {
    const double e = 100 * linkcdf(linkkind::probit, b * (d.x[i] - m));
    in[i] = !d.extreme[i] || (e >= leastexpected && e <= mostexpected);
  }
  return in;
}

// Newton's method on the chi-square's derivative from the minimum found:
// in m and log b, or, with a group held at the deviate z, along the curve
// m = x - z / b that holds it there.  The second derivatives are
// differences of the gradient.  True with the root where the steps
// converge, the same groups stay in the sum and the chi-square is no
// larger.
bool newton(const fitdata &d, const minimum &found, std::size_t held, double z,
            minimum &root) {
  const bool along = held != noone;
  const std::vector<bool> in = insum(d, found.m, found.logb);
  auto place = [&](double logb) { return d.x[held] - z / std::exp(logb); };
  double logb = found.logb;
  double m = along ? place(logb) : found.m;
  auto derivative = [&](double mm, double lb, gradient &g) {
    if (!chisquaregradient(d, along ? place(lb) : mm, lb, held, g)) {
      return false;
    }
    if (along) {
      g = {0, g.m * z / std::exp(lb) + g.logb};
    }
    return true;
  };
  constexpr double h = 1e-6; // in the deviates for m, in log b
  for (int step = 0; step < 30; ++step) {
    gradient g{};
    gradient la{};
    gradient lb{};
    if (!derivative(m, logb, g) || !derivative(m, logb + h, la) ||
        !derivative(m, logb - h, lb)) {
      return false;
    }
    const double hll = (la.logb - lb.logb) / (2 * h);
    double dm = 0;
    double dlogb = 0;
    if (along) {
      if (!(hll > 0)) {
        return false;
      }
      dlogb = -g.logb / hll;
    } else {
      const double hm = h / std::exp(logb);
      gradient ma{};
      gradient mb{};
      if (!derivative(m + hm, logb, ma) || !derivative(m - hm, logb, mb)) {
        return false;
      }
      const double hmm = (ma.m - mb.m) / (2 * hm);
      const double hml =
          ((ma.logb - mb.logb) / (2 * hm) + (la.m - lb.m) / (2 * h)) / 2;
      const double det = hmm * hll - hml * hml;
      if (!(hmm > 0 && det > 0)) {
        return false;
      }
      dm = -(hll * g.m - hml * g.logb) / det;
      dlogb = -(hmm * g.logb - hml * g.m) / det;
    }
    logb += dlogb;
    m = along ? place(logb) : m + dm;
    if (!std::isfinite(m) || !std::isfinite(logb) || insum(d, m, logb) != in) {
      return false;
    }
    if (std::fabs(dm) * std::exp(logb) < 1e-13 && std::fabs(dlogb) < 1e-13) {
      const double value = chisquare(d, m, std::exp(logb), nullptr, nullptr);
      if (!(value <= found.value * (1 + 1e-8) + 1e-12)) {
        return false;
      }
      root = found;
      root.m = m;
      root.logb = logb;
      root.value = value;
      return true;
    }
  }
  return false;
}

// The simplex and the search along an edge locate the least chi-square
// only as finely as the chi-square's rounding lets them tell two lines
// apart: to about 1e-8, and with each C library's exp and erfc somewhat
// differently.  The root of its derivative is the same on every system to
// the last digits, so the minimum is taken there: where the chi-square is
// smooth, the root of its gradient; on an edge, the root along it; where a
// group in the sum lies at one of Table 1's corners or at the end of the
// table, where the chi-square has a kink, the root along the curve that
// holds it there.  Where no root is found the minimum stays as found.
minimum polish(const fitdata &d, const minimum &found) {
  minimum root{};
  if (found.edgegroup != noone) {
    return newton(d, found, found.edgegroup, found.edge, root) ? root : found;
  }
  if (newton(d, found, noone, 0, root)) {
    return root;
  }
  const double b = std::exp(found.logb);
  const std::vector<bool> in = insum(d, found.m, found.logb);
  minimum best = found;
  bool polished = false;
  std::vector<std::pair<std::size_t, double>> held; // group, its deviate
  for (std::size_t i = 0; i < d.x.size(); ++i) {
    if (!d.extreme[i]) {
      continue;
    }
    const double z = b * (d.x[i] - found.m);
    const double e = 100 * linkcdf(linkkind::probit, z);
    const bool hundred = d.observed[i] > 50;
    const double end =
        hundred ? linkquantile(linkkind::probit, mostexpected / 100)
                : linkquantile(linkkind::probit, leastexpected / 100);
    // Held just inside the table's end where the group is in the sum, just
    // outside where it is not; or at the nearest corner of the table
    // (whole percents from 1 to 49 of the 0 % column, 51 to 99 of the
    // 100 % one).
    const bool out = e < leastexpected || e > mostexpected;
    double corner = pastend(end, out == hundred);
    if (!out) {
      const double nearest =
          std::clamp(std::round(hundred ? 100 - e : e), 1.0, 49.0);
      const double table = linkquantile(
          linkkind::probit, (hundred ? 100 - nearest : nearest) / 100);
      if (std::fabs(table - z) < std::fabs(corner - z)) {
        corner = table;
      }
    }
    if (!(std::fabs(corner - z) < 1e-4)) {
      continue;
    }
    held.emplace_back(i, corner);
    minimum along{};
    if (newton(d, found, i, corner, along) &&
        (!polished || along.value < best.value)) {
      best = along;
      polished = true;
    }
  }
  if (polished) {
    return best;
  }
  // Two groups held at once: the line through both points.
  for (std::size_t i = 0; i < held.size(); ++i) {
    for (std::size_t j = i + 1; j < held.size(); ++j) {
      const auto [gi, zi] = held[i];
      const auto [gj, zj] = held[j];
      const double slope = (zi - zj) / (d.x[gi] - d.x[gj]);
      if (!(slope > 0)) {
        continue;
      }
      const double m = d.x[gi] - zi / slope;
      const double value = chisquare(d, m, slope, nullptr, nullptr);
      if (insum(d, m, std::log(slope)) == in &&
          value <= found.value * (1 + 1e-8) + 1e-12 &&
          (!polished || value < best.value)) {
        best.m = m;
        best.logb = std::log(slope);
        best.value = value;
        polished = true;
      }
    }
  }
  return best;
}

} // namespace

double litchfieldzero(double e) { return tablelookup(e, tableone[36]); }

double litchfieldhundred(double e) {
  return 100 - tablelookup(100 - e, tableonehundredat37);
}

litchfieldstatus litchfield(const litchfieldinput &in, litchfieldresult &r) {
  r = litchfieldresult{};
  r.level = in.level;
  auto refuse = [&r](litchfieldstatus s) {
    r.status = s;
    return s;
  };
  const std::size_t k = in.dose.size();
  if (in.total.size() != k || in.dead.size() != k || in.controltotal < 0 ||
      in.controldead < 0 || in.controldead > in.controltotal) {
    return refuse(litchfieldstatus::badinput);
  }
  for (std::size_t i = 0; i < k; ++i) {
    if (!(in.dose[i] > 0) || !std::isfinite(in.dose[i]) || in.total[i] < 1 ||
        in.dead[i] < 0 || in.dead[i] > in.total[i]) {
      return refuse(litchfieldstatus::badinput);
    }
  }
  if (!(in.level > 0 && in.level < 1)) {
    return refuse(litchfieldstatus::badlevel);
  }
  if (in.controldead > 0) {
    return refuse(litchfieldstatus::controldeaths);
  }
  std::vector<std::size_t> order(k);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(
      order.begin(), order.end(),
      [&in](std::size_t a, std::size_t b) { return in.dose[a] < in.dose[b]; });
  int partial = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const std::size_t g = order[i];
    if (i > 0 && !(in.dose[g] > r.groups.back().dose)) {
      return refuse(litchfieldstatus::repeateddose);
    }
    litchfieldgroup out{};
    out.dose = in.dose[g];
    out.total = in.total[g];
    out.dead = in.dead[g];
    out.observed = 100.0 * in.dead[g] / in.total[g];
    out.kept = true;
    partial += in.dead[g] > 0 && in.dead[g] < in.total[g] ? 1 : 0;
    r.groups.push_back(out);
  }
  if (partial < 2) {
    return refuse(litchfieldstatus::fewpartial);
  }

  // Step A: at most two 0 % groups, those of the largest doses, and two
  // 100 % groups, those of the smallest.
  int zeros = 0;
  for (auto g = r.groups.rbegin(); g != r.groups.rend(); ++g) {
    if (g->dead == 0 && ++zeros > 2) {
      g->kept = false;
    }
  }
  int alls = 0;
  for (litchfieldgroup &g : r.groups) {
    if (g.dead == g.total && ++alls > 2) {
      g.kept = false;
    }
  }

  fitdata d;
  double xlo = std::numeric_limits<double>::max();
  double xhi = std::numeric_limits<double>::lowest();
  for (const litchfieldgroup &g : r.groups) {
    if (!g.kept) {
      continue;
    }
    const double x = std::log10(g.dose);
    d.x.push_back(x);
    d.n.push_back(g.total);
    d.observed.push_back(g.observed);
    d.extreme.push_back(g.dead == 0 || g.dead == g.total);
    xlo = std::min(xlo, x);
    xhi = std::max(xhi, x);
  }
  r.kept = static_cast<int>(d.x.size());

  // The start: least squares of the partial groups' normal deviates on log
  // dose (the line a hand would draw through them).
  double sx = 0;
  double sy = 0;
  double sxx = 0;
  double sxy = 0;
  double np = 0;
  for (std::size_t i = 0; i < d.x.size(); ++i) {
    if (d.extreme[i]) {
      continue;
    }
    const double y = linkquantile(linkkind::probit, d.observed[i] / 100);
    sx += d.x[i];
    sy += y;
    sxx += d.x[i] * d.x[i];
    sxy += d.x[i] * y;
    np += 1;
  }
  const double span = xhi - xlo;
  const double sdx = sxx - sx * sx / np;
  double b0 = sdx > 0 ? (sxy - sx * sy / np) / sdx : 0;
  if (!(b0 > 0)) {
    b0 = 2 / span; // about 2 probits across the doses
  }
  const double m0 = sx / np - (sy / np) / b0;
  const minimum best = polish(
      d, alongedges(d, neldermead(d, m0, std::log(b0), span / 10), span));
  const double b = std::exp(best.logb);
  if (!std::isfinite(best.m) || !(b * span < steepest) ||
      !std::isfinite(best.value)) {
    return refuse(litchfieldstatus::nominimum);
  }
  if (!(b * span >= flattest)) {
    return refuse(litchfieldstatus::flatline);
  }
  r.loged50 = best.m;
  r.slope = b;
  int counted = 0;
  r.chisquare = chisquare(d, best.m, b, &r.groups, &counted);
  for (litchfieldgroup &g : r.groups) {
    if (!g.kept) {
      g.expected =
          100 * linkcdf(linkkind::probit, b * (std::log10(g.dose) - best.m));
      g.corrected = g.observed;
    }
  }
  r.df = counted - 2;
  if (r.df > 0) {
    const boost::math::chi_squared chi(r.df);
    r.pvalue = boost::math::cdf(boost::math::complement(chi, r.chisquare));
  } else {
    r.pvalue = 1;
  }
  r.heterogeneous = r.df > 0 && r.pvalue < heterogeneityp;

  const double z16 = linkquantile(linkkind::probit, 0.16);
  const double z84 = linkquantile(linkkind::probit, 0.84);
  r.ed50 = std::pow(10.0, best.m);
  r.ed16 = std::pow(10.0, best.m + z16 / b);
  r.ed84 = std::pow(10.0, best.m + z84 / b);
  r.s = (r.ed84 / r.ed50 + r.ed50 / r.ed16) / 2;
  r.nprime = 0;
  for (const litchfieldgroup &g : r.groups) {
    if (g.kept && g.expected >= 16 && g.expected <= 84) {
      r.nprime += g.total;
    }
  }
  const boost::math::normal normal;
  r.z = boost::math::quantile(normal, 0.5 + in.level / 2);
  r.ratio = std::pow(10.0, span);
  const double logs = std::log10(r.s);
  r.a = std::pow(10.0, 1.1 * logs * logs / span);
  r.limits = r.nprime > 0;
  if (r.limits) {
    const double root = std::sqrt(static_cast<double>(r.nprime));
    const double kk = r.kept;
    double e50 = 0;
    double es = 0;
    if (r.heterogeneous) {
      const boost::math::students_t student(r.df);
      r.t = boost::math::quantile(student, 0.5 + in.level / 2);
      const double spread = std::sqrt(r.chisquare / (r.df * r.nprime));
      e50 = ed50heterogeneous * r.t * spread;
      es = sheterogeneous * r.t * (kk - 1) * spread / kk;
    } else {
      const double scale = r.z / paperz;
      e50 = ed50constant * scale / root;
      es = sconstant * scale * (kk - 1) / (kk * root);
    }
    r.fed50 = std::pow(r.s, e50);
    r.low = r.ed50 / r.fed50;
    r.high = r.ed50 * r.fed50;
    r.fs = std::pow(r.a, es);
    r.slow = r.s / r.fs;
    r.shigh = r.s * r.fs;
  }
  r.status = litchfieldstatus::ok;
  return r.status;
}

const char *litchfieldwhy(litchfieldstatus status) {
  switch (status) {
  case litchfieldstatus::ok:
    return "";
  case litchfieldstatus::badinput:
    return tr("неверные данные: дозы должны быть больше 0, число животных не "
              "меньше 1, число погибших от 0 до числа животных");
  case litchfieldstatus::repeateddose:
    return tr("у двух групп одна и та же доза");
  case litchfieldstatus::fewpartial:
    return tr("метод Литчфилда-Уилкоксона требует хотя бы двух групп с "
              "частичной гибелью (больше 0 % и меньше 100 %)");
  case litchfieldstatus::controldeaths:
    return tr("в контрольной группе есть погибшие: метод Литчфилда-Уилкоксона "
              "не учитывает естественную гибель");
  case litchfieldstatus::badlevel:
    return tr("доверительная вероятность должна быть больше 0 и меньше 1");
  case litchfieldstatus::flatline:
    return tr(
        "хи-квадрат Литчфилда-Уилкоксона наименьший у почти горизонтальной "
        "прямой (подъём меньше 0.5 пробита на всём диапазоне доз): эффект "
        "почти не растёт с дозой");
  case litchfieldstatus::nominimum:
    return tr("хи-квадрат Литчфилда-Уилкоксона не имеет минимума ни при какой "
              "возрастающей прямой");
  }
  return "";
}
