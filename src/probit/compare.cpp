// SPDX-License-Identifier: MIT
#include "probit/compare.h"
#include "common/messages.h"

#include "probit/format.h"
#include "probit/links.h"
#include "probit/report.h"
#include "probit/series.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The single fit's guard, for the same reason: a line whose deviate changes
// by more than `steepest` across a series' doses is a step with no finite
// maximum.
constexpr double steepest = 100;
// Scoring converges linearly where C is estimated; the same allowance as
// the single fit.
constexpr int maxiterations = 2000;
// Scoring stops when no parameter moves by more than this many of its
// standard errors.  At 1e-10 the one line of budworm's two series stopped
// early enough for its Pearson chi-square to differ in the eighth digit
// from the same fit on another C library: the figures are to agree to 1e-9
// on every platform.
constexpr double converged = 1e-12;
// Below this scoring decrement (u' I^-1 u: parameters within 1e-4 of their
// standard errors of the maximum) every step is taken whole, as in the
// single fit.
constexpr double fullstepdecrement = 1e-8;
// Below this scoring decrement (parameters within a hundredth of their
// standard errors of the maximum) the steps are Newton's, on the observed
// information.
constexpr double nearmaximum = 1e-4;

// The probit's own F, 1 - F and f (the joint fits are probit lines).
double phi(double z) { return linkcdf(linkkind::probit, z); }
double phiupper(double z) { return linkupper(linkkind::probit, z); }
double density(double z) { return linkdensity(linkkind::probit, z); }

struct obs {
  double x;
  double n;
  double r;
};

struct seriesobs {
  std::vector<obs> groups;
  double nc; // control animals, 0 without a control
  double rc;
  double xmin;
  double xmax;
};

void probability(double c, double eta, double &p, double &q) {
  p = std::max(c + (1 - c) * phi(eta), probitpmin);
  q = std::max((1 - c) * phiupper(eta), probitpmin);
}

// The parameter vector of a model, and where each series finds its own.
struct layout {
  int k;
  int lines; // intercepts + slopes
  std::vector<int> a;
  std::vector<int> b;
  std::vector<int> c; // -1: C_i fixed
  int size;
};

layout makelayout(comparemodel model, const std::vector<char> &cfree) {
  layout l{};
  l.k = static_cast<int>(cfree.size());
  const int na = model == comparemodel::oneline ? 1 : l.k;
  const int nb = model == comparemodel::separate ? l.k : 1;
  l.lines = na + nb;
  int next = l.lines;
  for (int i = 0; i < l.k; ++i) {
    l.a.push_back(model == comparemodel::oneline ? 0 : i);
    l.b.push_back(na + (model == comparemodel::separate ? i : 0));
    l.c.push_back(cfree[static_cast<std::size_t>(i)] != 0 ? next++ : -1);
  }
  l.size = next;
  return l;
}

struct state {
  std::vector<double> theta; // the parameters, in the layout's order
  std::vector<double> c;     // C of each series (fixed ones included)
};

double cof(const layout &l, const state &s, int i) {
  const int ci = l.c[static_cast<std::size_t>(i)];
  return ci >= 0 ? s.theta[static_cast<std::size_t>(ci)]
                 : s.c[static_cast<std::size_t>(i)];
}

double loglik(const std::vector<seriesobs> &data, const layout &l,
              const state &s) {
  double ll = 0;
  for (int i = 0; i < l.k; ++i) {
    const auto iu = static_cast<std::size_t>(i);
    const seriesobs &d = data[iu];
    const double a = s.theta[static_cast<std::size_t>(l.a[iu])];
    const double b = s.theta[static_cast<std::size_t>(l.b[iu])];
    const double c = cof(l, s, i);
    for (const obs &o : d.groups) {
      double p = 0;
      double q = 0;
      probability(c, a + b * o.x, p, q);
      ll += binomialloglik(o.n, o.r, p, q);
    }
    if (d.nc > 0 && c > 0) {
      ll += d.rc * std::log(c) + (d.nc - d.rc) * std::log1p(-c);
    }
  }
  return ll;
}

// Score u and expected information m (size x size, row by row); with h,
// the observed information too (minus the Hessian of the log-likelihood),
// from each group's first and second derivatives of P, as in the single
// fit: near the maximum Newton's steps on it converge at once where
// scoring, whose expected information misjudges C, creeps by a factor near
// 1 a step.
void scoring(const std::vector<seriesobs> &data, const layout &l,
             const state &s, std::vector<double> &u, std::vector<double> &m,
             std::vector<double> *h = nullptr) {
  const auto n = static_cast<std::size_t>(l.size);
  u.assign(n, 0);
  m.assign(n * n, 0);
  if (h != nullptr) {
    h->assign(n * n, 0);
  }
  // The observed part is bend dP dP' - residual d2P, bend and residual
  // minus the second and the first derivative of r log P + (n - r) log Q
  // in P.
  const auto add = [&](double total, double dead, double p, double q,
                       const int *index, const double *d, const double(*d2)[3],
                       int count) {
    const double w = 1 / (p * q);
    const double residual = (dead - total * p) * w;
    const double bend = (dead > 0 ? dead / (p * p) : 0) +
                        (total > dead ? (total - dead) / (q * q) : 0);
    for (int i = 0; i < count; ++i) {
      const auto ii = static_cast<std::size_t>(index[i]);
      u[ii] += residual * d[i];
      for (int j = 0; j < count; ++j) {
        const std::size_t at = ii * n + static_cast<std::size_t>(index[j]);
        m[at] += total * w * d[i] * d[j];
        if (h != nullptr) {
          (*h)[at] += bend * d[i] * d[j] - residual * d2[i][j];
        }
      }
    }
  };
  for (int i = 0; i < l.k; ++i) {
    const auto iu = static_cast<std::size_t>(i);
    const seriesobs &d = data[iu];
    const double a = s.theta[static_cast<std::size_t>(l.a[iu])];
    const double b = s.theta[static_cast<std::size_t>(l.b[iu])];
    const double c = cof(l, s, i);
    const int index[3] = {l.a[iu], l.b[iu], l.c[iu]};
    const int count = l.c[iu] >= 0 ? 3 : 2;
    for (const obs &o : d.groups) {
      const double eta = a + b * o.x;
      double p = 0;
      double q = 0;
      probability(c, eta, p, q);
      const double f = density(eta);
      const double slope = (1 - c) * -eta * f;
      const double deriv[3] = {(1 - c) * f, (1 - c) * f * o.x, phiupper(eta)};
      const double second[3][3] = {{slope, slope * o.x, -f},
                                   {slope * o.x, slope * o.x * o.x, -f * o.x},
                                   {-f, -f * o.x, 0}};
      add(o.n, o.r, p, q, index, deriv, second, count);
    }
    if (l.c[iu] >= 0 && d.nc > 0) {
      const double deriv[1] = {1};
      const double second[1][3] = {{0, 0, 0}};
      add(d.nc, d.rc, std::max(c, probitpmin), std::max(1 - c, probitpmin),
          &index[2], deriv, second, 1);
    }
  }
}

// Cholesky factor of the symmetric matrix m (n x n) in place, lower
// triangle; false where m is not positive definite.
bool cholesky(std::vector<double> &m, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) {
    double d = m[j * n + j];
    for (std::size_t k = 0; k < j; ++k) {
      d -= m[j * n + k] * m[j * n + k];
    }
    if (!(d > 0)) {
      return false;
    }
    d = std::sqrt(d);
    m[j * n + j] = d;
    for (std::size_t i = j + 1; i < n; ++i) {
      double v = m[i * n + j];
      for (std::size_t k = 0; k < j; ++k) {
        v -= m[i * n + k] * m[j * n + k];
      }
      m[i * n + j] = v / d;
    }
  }
  return true;
}

// Solves L L' x = v in place, L from cholesky().
void cholsolve(const std::vector<double> &l, std::size_t n, double *v) {
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      v[i] -= l[i * n + k] * v[k];
    }
    v[i] /= l[i * n + i];
  }
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t k = i + 1; k < n; ++k) {
      v[i] -= l[k * n + i] * v[k];
    }
    v[i] /= l[i * n + i];
  }
}

bool inverse(const std::vector<double> &m, std::size_t n,
             std::vector<double> &inv) {
  std::vector<double> l = m;
  if (!cholesky(l, n)) {
    return false;
  }
  inv.assign(n * n, 0);
  std::vector<double> e(n);
  for (std::size_t j = 0; j < n; ++j) {
    std::fill(e.begin(), e.end(), 0.0);
    e[j] = 1;
    cholsolve(l, n, e.data());
    for (std::size_t i = 0; i < n; ++i) {
      inv[i * n + j] = e[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      inv[i * n + j] = inv[j * n + i] = (inv[i * n + j] + inv[j * n + i]) / 2;
    }
  }
  return true;
}

seriesobs observe(const probitdata &d) {
  seriesobs s{};
  for (const probitgroup &g : d.groups) {
    s.groups.push_back({std::log10(g.dose), static_cast<double>(g.total),
                        static_cast<double>(g.dead)});
  }
  s.nc = d.controltotal;
  s.rc = d.controldead;
  s.xmin = s.groups.empty() ? 0 : s.groups[0].x;
  s.xmax = s.xmin;
  for (const obs &o : s.groups) {
    s.xmin = std::min(s.xmin, o.x);
    s.xmax = std::max(s.xmax, o.x);
  }
  return s;
}

// Roots of (n - m d)^2 = t2 var(n - m d) in m, Fieller's theorem for the
// ratio n / d; false where they do not bound an interval (g >= 1).
bool fieller(double n, double d, double vnn, double vnd, double vdd, double t2,
             double &low, double &high) {
  const double qa = d * d - t2 * vdd;
  if (!(qa > 0)) {
    return false;
  }
  const double qb = n * d - t2 * vnd;
  const double qc = n * n - t2 * vnn;
  const double root = std::sqrt(std::max(qb * qb - qa * qc, 0.0));
  low = (qb - root) / qa;
  high = (qb + root) / qa;
  return true;
}

double criticalof(double level, bool heterogeneous, int df) {
  const double tail = (1 + level) / 2;
  return heterogeneous
             ? boost::math::quantile(boost::math::students_t(df), tail)
             : boost::math::quantile(boost::math::normal(), tail);
}

} // namespace

comparestatus comparejoint(const std::vector<probitseries> &series,
                           comparemodel model, probitcontrol control,
                           comparefit &fit) {
  fit = comparefit{};
  fit.model = model;
  const auto k = series.size();
  if (k == 0) {
    return {probitstatus::toofew, -1};
  }
  // Each series alone first: a series without an estimate of its own cannot
  // be compared, and the single fits give the starting values.
  std::vector<probitfit> single(k);
  std::vector<seriesobs> data;
  std::vector<char> cfree;
  for (std::size_t i = 0; i < k; ++i) {
    const probitstatus st =
        probitestimate(series[i].data, control, 0.95, single[i]);
    if (st != probitstatus::ok) {
      return {st, static_cast<int>(i)};
    }
    data.push_back(observe(series[i].data));
    cfree.push_back(data[i].nc > 0 && control == probitcontrol::estimate ? 1
                                                                         : 0);
  }
  layout l = makelayout(model, cfree);
  state s{};
  s.theta.assign(static_cast<std::size_t>(l.size), 0);
  s.c.assign(k, 0);
  // Start: the single fits' lines; a shared slope is their mean weighted by
  // the inverse variances, shared positions keep each series' log LD50 (or
  // their weighted mean for one line).
  double sw = 0;
  double sb = 0;
  double sm = 0;
  double swm = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const probitfit &f = single[i];
    const double w = 1 / f.cov[1][1];
    sw += w;
    sb += w * f.b;
    const double vm = 1 / (f.b * f.b) * f.cov[0][0];
    swm += 1 / vm;
    sm += -f.a / f.b / vm;
    s.c[i] = data[i].nc > 0 ? (control == probitcontrol::estimate
                                   ? f.c
                                   : data[i].rc / data[i].nc)
                            : 0;
  }
  const double bshared = sb / sw;
  const double mshared = sm / swm;
  for (std::size_t i = 0; i < k; ++i) {
    const probitfit &f = single[i];
    const auto ai = static_cast<std::size_t>(l.a[i]);
    const auto bi = static_cast<std::size_t>(l.b[i]);
    switch (model) {
    case comparemodel::separate:
      s.theta[ai] = f.a;
      s.theta[bi] = f.b;
      break;
    case comparemodel::parallel:
      s.theta[ai] = f.a / f.b * bshared;
      s.theta[bi] = bshared;
      break;
    case comparemodel::oneline:
      s.theta[ai] = -mshared * bshared;
      s.theta[bi] = bshared;
      break;
    }
    if (l.c[i] >= 0) {
      // Off the bound, so that a C the single fit left at 0 may move.
      s.theta[static_cast<std::size_t>(l.c[i])] = std::max(f.c, 1e-3);
    }
  }

  double ll = loglik(data, l, s);
  std::vector<double> u;
  std::vector<double> info;
  std::vector<double> inv;
  bool done = false;
  int it = 0;
  for (; it < maxiterations && !done; ++it) {
    std::vector<double> observed;
    scoring(data, l, s, u, info, &observed);
    const auto n = static_cast<std::size_t>(l.size);
    const std::vector<double> score = u;
    if (!inverse(info, n, inv)) {
      return {probitstatus::noconverge, -1};
    }
    std::vector<double> step(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        step[i] += inv[i * n + j] * score[j];
      }
    }
    // The likelihood along the scoring direction from the step t; C is held
    // at its bound 0.
    const auto at = [&](double t, state &to) {
      to = s;
      for (std::size_t i = 0; i < n; ++i) {
        to.theta[i] += t * step[i];
      }
      for (std::size_t i = 0; i < k; ++i) {
        if (l.c[i] >= 0) {
          auto &ci = to.theta[static_cast<std::size_t>(l.c[i])];
          ci = std::max(ci, 0.0);
        }
      }
      return loglik(data, l, to);
    };
    double decrement = 0;
    for (std::size_t j = 0; j < n; ++j) {
      decrement += score[j] * step[j];
    }
    if (decrement < nearmaximum) {
      std::vector<double> observedinv;
      if (inverse(observed, n, observedinv)) {
        std::vector<double> newton(n, 0);
        double newtondecrement = 0;
        for (std::size_t i = 0; i < n; ++i) {
          for (std::size_t j = 0; j < n; ++j) {
            newton[i] += observedinv[i * n + j] * score[j];
          }
          newtondecrement += score[i] * newton[i];
        }
        // Only a step that climbs: where the likelihood is not concave
        // there, scoring's own step.
        if (newtondecrement >= 0 && std::isfinite(newtondecrement)) {
          step = newton;
          decrement = newtondecrement;
        }
      }
    }
    // Done when the scoring step itself, not the step taken, moves no
    // parameter by more than `converged` of its standard error: a step cut
    // short by the rounding of the likelihood says nothing of the maximum.
    done = true;
    for (std::size_t j = 0; j < n; ++j) {
      done =
          done && std::fabs(step[j]) <= converged * std::sqrt(inv[j * n + j]);
    }
    double t = 1;
    state next{};
    double nll = at(t, next);
    if (decrement < fullstepdecrement && std::isfinite(nll)) {
      // Near the maximum the gain of a step, half the decrement, drowns in
      // the rounding of the likelihood, which cannot judge it there: the
      // whole step is taken, so that where the fit stops depends on the
      // score alone, the same on every C library.
    } else {
      // As in the single fit: halve until the likelihood rises, then take
      // the top of the parabola where that is higher still (scoring
      // misjudges the step where the expected information differs much
      // from the observed one, and swings).
      for (int half = 0; half < 60 && !(nll > ll); ++half) {
        t /= 2;
        nll = at(t, next);
      }
      if (!(nll > ll)) {
        // No step along the direction gains, far from a maximum by the
        // decrement: the scoring cannot climb.
        if (!done) {
          return {probitstatus::noconverge, -1};
        }
        next = s;
        nll = ll;
      } else {
        const double bend = nll - ll - decrement * t;
        if (bend < 0) {
          const double top =
              std::clamp(-decrement * t * t / (2 * bend), t / 4, 4 * t);
          state trial{};
          const double tll = at(top, trial);
          if (tll > nll) {
            next = trial;
            nll = tll;
          }
        }
      }
    }
    s = next;
    ll = nll;
    // As in the single fit: for fixed lines the log-likelihood is concave in
    // C, so a C whose control saw no deaths and whose score at 0 is <= 0 has
    // its best value on the bound, and goes there at once, near the
    // maximum: the steps would only creep towards it, the control's
    // information growing without end as C falls.
    if (decrement < nearmaximum) {
      for (std::size_t i = 0; i < k; ++i) {
        if (l.c[i] < 0 || data[i].rc != 0) {
          continue;
        }
        const double a = s.theta[static_cast<std::size_t>(l.a[i])];
        const double b = s.theta[static_cast<std::size_t>(l.b[i])];
        double atzero = -data[i].nc;
        for (const obs &o : data[i].groups) {
          const double lower = std::max(phi(a + b * o.x), probitpmin);
          const double upper = std::max(phiupper(a + b * o.x), probitpmin);
          atzero += o.r * upper / lower - (o.n - o.r);
        }
        if (!(atzero > 0)) {
          s.theta[static_cast<std::size_t>(l.c[i])] = 0;
          ll = loglik(data, l, s);
        }
      }
    }
    // A C whose maximum lies on its bound 0 leaves the parameters.
    bool relayout = false;
    for (std::size_t i = 0; i < k; ++i) {
      if (l.c[i] >= 0) {
        const double ci = s.theta[static_cast<std::size_t>(l.c[i])];
        if (ci >= 1) {
          return {probitstatus::noconverge, static_cast<int>(i)};
        }
        if (ci == 0) {
          cfree[i] = 0;
          s.c[i] = 0;
          relayout = true;
        }
      }
    }
    if (relayout) {
      const layout old = l;
      l = makelayout(model, cfree);
      state moved{};
      moved.theta.assign(static_cast<std::size_t>(l.size), 0);
      moved.c = s.c;
      for (int j = 0; j < l.lines; ++j) {
        moved.theta[static_cast<std::size_t>(j)] =
            s.theta[static_cast<std::size_t>(j)];
      }
      for (std::size_t i = 0; i < k; ++i) {
        if (l.c[i] >= 0) {
          moved.theta[static_cast<std::size_t>(l.c[i])] =
              s.theta[static_cast<std::size_t>(old.c[i])];
        }
      }
      s = moved;
      done = false;
    }
    for (std::size_t i = 0; i < k; ++i) {
      const double b = s.theta[static_cast<std::size_t>(l.b[i])];
      if (!std::isfinite(b) ||
          !std::isfinite(s.theta[static_cast<std::size_t>(l.a[i])]) ||
          std::fabs(b) * (data[i].xmax - data[i].xmin) > steepest) {
        return {probitstatus::separated, static_cast<int>(i)};
      }
    }
  }
  if (!done) {
    return {probitstatus::noconverge, -1};
  }
  const auto n = static_cast<std::size_t>(l.size);
  scoring(data, l, s, u, info);
  if (!inverse(info, n, fit.cov)) {
    return {probitstatus::noconverge, -1};
  }
  fit.iterations = it;
  fit.parameters = l.size;
  fit.aindex = l.a;
  fit.bindex = l.b;
  fit.cindex = l.c;
  fit.loglik = ll;
  int terms = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const double a = s.theta[static_cast<std::size_t>(l.a[i])];
    const double b = s.theta[static_cast<std::size_t>(l.b[i])];
    const double c = cof(l, s, static_cast<int>(i));
    fit.a.push_back(a);
    fit.b.push_back(b);
    fit.c.push_back(c);
    fit.cestimated.push_back(l.c[i] >= 0 ? 1 : 0);
    double pearson = 0;
    const auto term = [&](double total, double dead, double p, double q) {
      pearson += (dead - total * p) * (dead - total * p) / (total * p * q);
      if (dead > 0) {
        fit.deviance += 2 * dead * std::log(dead / (total * p));
      }
      if (dead < total) {
        fit.deviance +=
            2 * (total - dead) * std::log((total - dead) / (total * q));
      }
    };
    for (const obs &o : data[i].groups) {
      double p = 0;
      double q = 0;
      probability(c, a + b * o.x, p, q);
      term(o.n, o.r, p, q);
    }
    terms += static_cast<int>(data[i].groups.size());
    if (l.c[i] >= 0) {
      term(data[i].nc, data[i].rc, c, 1 - c);
      ++terms;
    }
    fit.seriespearson.push_back(pearson);
    fit.seriesdf.push_back(static_cast<int>(data[i].groups.size()) - 2);
    fit.pearson += pearson;
  }
  // A model so far from the data that its chi-square leaves the doubles (a
  // fitted probability held at probitpmin where animals died) describes
  // nothing.
  if (!std::isfinite(fit.pearson) || !std::isfinite(fit.deviance)) {
    return {probitstatus::noconverge, -1};
  }
  fit.df = terms - l.size;
  fit.pvalue = 1;
  fit.heterogeneity = 1;
  if (fit.df > 0) {
    fit.pvalue = boost::math::cdf(
        boost::math::complement(boost::math::chi_squared(fit.df), fit.pearson));
    fit.heterogeneity = fit.pearson / fit.df;
  }
  fit.heterogeneous = fit.df > 0 && fit.pvalue < probitheterogeneityp;
  return {probitstatus::ok, -1};
}

comparetest comparelr(const comparefit &full, const comparefit &reduced) {
  comparetest t{};
  const auto lines = [](const comparefit &f) {
    return f.parameters - static_cast<int>(std::count(f.cestimated.begin(),
                                                      f.cestimated.end(), 1));
  };
  t.g = std::max(2 * (full.loglik - reduced.loglik), 0.0);
  t.df = lines(full) - lines(reduced);
  t.p = t.df > 0 ? boost::math::cdf(boost::math::complement(
                       boost::math::chi_squared(t.df), t.g))
                 : 1;
  t.useF = full.heterogeneous;
  t.h = full.heterogeneity;
  t.hdf = full.df;
  // The F form only where the series are heterogeneous: elsewhere h may be
  // 0 (lines that fit every group exactly), and G / h is no number.
  t.fp = 1;
  if (t.useF && t.df > 0 && t.hdf > 0) {
    t.f = t.g / t.df / t.h;
    t.fp = boost::math::cdf(
        boost::math::complement(boost::math::fisher_f(t.df, t.hdf), t.f));
  }
  return t;
}

comparepotency comparerelative(const comparefit &parallel, int reference,
                               int test, double level, bool notparallel) {
  comparepotency r{};
  const auto n = static_cast<std::size_t>(parallel.parameters);
  const auto ri = static_cast<std::size_t>(reference);
  const auto ti = static_cast<std::size_t>(test);
  const auto ar = static_cast<std::size_t>(parallel.aindex[ri]);
  const auto at = static_cast<std::size_t>(parallel.aindex[ti]);
  const auto bi = static_cast<std::size_t>(parallel.bindex[ti]);
  const auto v = [&](std::size_t i, std::size_t j) {
    return parallel.cov[i * n + j];
  };
  r.heterogeneous = parallel.heterogeneous;
  const double s = r.heterogeneous ? parallel.heterogeneity : 1;
  const double num = parallel.a[ti] - parallel.a[ri];
  const double b = parallel.b[ti];
  const double vnn = s * (v(at, at) + v(ar, ar) - 2 * v(at, ar));
  const double vnb = s * (v(at, bi) - v(ar, bi));
  const double vbb = s * v(bi, bi);
  r.critical = criticalof(level, r.heterogeneous, parallel.df);
  const double t2 = r.critical * r.critical;
  r.logrho = num / b;
  r.rho = std::pow(10.0, r.logrho);
  r.g = t2 * vbb / (b * b);
  double low = 0;
  double high = 0;
  r.limits = fieller(num, b, vnn, vnb, vbb, t2, low, high);
  if (r.limits) {
    r.lowlog = low;
    r.highlog = high;
    r.low = std::pow(10.0, low);
    r.high = std::pow(10.0, high);
  }
  r.notparallel = notparallel;
  return r;
}

compareratio compareldratio(const comparefit &separate, int reference, int test,
                            double p, double level) {
  compareratio r{};
  r.p = p;
  const double xi = boost::math::quantile(boost::math::normal(), p);
  const auto n = static_cast<std::size_t>(separate.parameters);
  // log10 LDp of series i and its variance by the delta method: with
  // m = (xi - a) / b, var m = (var a + 2 m cov(a, b) + m^2 var b) / b^2.
  const auto logld = [&](int series, double &var) {
    const auto i = static_cast<std::size_t>(series);
    const auto ai = static_cast<std::size_t>(separate.aindex[i]);
    const auto bi = static_cast<std::size_t>(separate.bindex[i]);
    const double a = separate.a[i];
    const double b = separate.b[i];
    const double m = (xi - a) / b;
    double h = 1;
    const int df = separate.seriesdf[i];
    if (df > 0) {
      const double chi = separate.seriespearson[i];
      const double pv = boost::math::cdf(
          boost::math::complement(boost::math::chi_squared(df), chi));
      if (pv < probitheterogeneityp) {
        h = chi / df;
      }
    }
    var = h *
          (separate.cov[ai * n + ai] + 2 * m * separate.cov[ai * n + bi] +
           m * m * separate.cov[bi * n + bi]) /
          (b * b);
    return m;
  };
  double vt = 0;
  double vr = 0;
  const double mt = logld(test, vt);
  const double mr = logld(reference, vr);
  r.logratio = mt - mr;
  r.ratio = std::pow(10.0, r.logratio);
  r.se = std::sqrt(vt + vr);
  const double z =
      boost::math::quantile(boost::math::normal(), (1 + level) / 2);
  r.lowlog = r.logratio - z * r.se;
  r.highlog = r.logratio + z * r.se;
  r.low = std::pow(10.0, r.lowlog);
  r.high = std::pow(10.0, r.highlog);
  r.excludes1 = r.low > 1 || r.high < 1;
  return r;
}

// ---- Batch ---------------------------------------------------------------

summaryrow summarize(std::string_view name, const probitdata &data,
                     probitcontrol control, double level) {
  summaryrow row{};
  row.series = std::string(name);
  row.hascontrol = data.controltotal > 0;
  row.control = control;
  probitfit fit{};
  row.status = probitestimate(data, control, level, fit);
  if (row.status != probitstatus::ok) {
    row.reason = probitwhy(row.status, fit);
    return row;
  }
  row.cboundary = fit.cboundary;
  const probitld ld = probitlethal(fit, 0.5);
  row.logld50 = ld.logdose;
  row.lowlog = ld.lowlog;
  row.highlog = ld.highlog;
  row.ld50 = std::pow(10.0, ld.logdose);
  row.limits = ld.limits;
  if (ld.limits) {
    row.low = std::pow(10.0, ld.lowlog);
    row.high = std::pow(10.0, ld.highlog);
  }
  row.slope = fit.b;
  row.slopese = std::sqrt(fit.cov[1][1]);
  row.pvalue = fit.pvalue;
  row.heterogeneous = fit.heterogeneous;
  return row;
}

namespace {

const char *statusname(probitstatus s) {
  switch (s) {
  case probitstatus::ok:
    return "ok";
  case probitstatus::toofew:
    return "toofew";
  case probitstatus::nospread:
    return "nospread";
  case probitstatus::separated:
    return "separated";
  case probitstatus::noconverge:
    return "noconverge";
  case probitstatus::controlall:
    return "controlall";
  }
  return "";
}

// The model in a word: the line alone, or with C estimated or observed.
const char *methodname(const summaryrow &row) {
  if (row.status != probitstatus::ok) {
    return "";
  }
  if (!row.hascontrol) {
    return "probit";
  }
  return row.control == probitcontrol::estimate ? "probit+C(ml)"
                                                : "probit+C(observed)";
}

// A field of CSV, quoted where it holds the separator, a quote or a line
// end (RFC 4180).
void appendcsv(std::string &out, std::string_view s, char sep) {
  const bool plain = std::none_of(s.begin(), s.end(), [sep](char ch) {
    return ch == sep || ch == '"' || ch == '\n' || ch == '\r';
  });
  if (plain) {
    out += s;
    return;
  }
  out += '"';
  for (const char ch : s) {
    if (ch == '"') {
      out += '"';
    }
    out += ch;
  }
  out += '"';
}

// tendigits(v), written in place, with a decimal comma where asked: a
// figure holds no separator or quote, so it needs no CSV quoting.
void appendfigure(std::string &out, double v, bool decimalcomma) {
  const std::size_t from = out.size();
  out += tendigits(v);
  if (decimalcomma) {
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                 '.', ',');
  }
}

} // namespace

std::string summaryheader(summaryformat format, bool decimalcomma) {
  switch (format) {
  case summaryformat::text:
    return left(tr("Серия"), 20) + " " + left(tr("Модель"), 18) +
           right(tr("ЛД50"), 12) + right(tr("Нижний"), 12) +
           right(tr("Верхний"), 12) + right(tr("Наклон"), 10) +
           right(tr("Ст. ош."), 10) + right("p", 8) + "  " + tr("Оценка") +
           "\n";
  case summaryformat::csv: {
    const std::string sep = decimalcomma ? ";" : ",";
    std::string h;
    for (const char *f : {"series", "model", "ld50", "low", "high", "slope",
                          "slope_se", "chi2_p", "status", "reason"}) {
      h += (h.empty() ? "" : sep) + f;
    }
    return h + "\n";
  }
  case summaryformat::jsonl:
    return "";
  }
  return "";
}

void summaryappend(std::string &out, const summaryrow &row,
                   summaryformat format, bool decimalcomma) {
  const bool ok = row.status == probitstatus::ok;
  const std::string &reason = row.reason;
  switch (format) {
  case summaryformat::text: {
    out += left(seriesquoted(row.series), 20) + " " + left(methodname(row), 18);
    if (!ok) {
      out += fill(tr("  нет: %1"), {reason}) + "\n";
      return;
    }
    out += right(dosefromlog(row.logld50), 12) +
           right(row.limits ? dosefromlog(row.lowlog) : "-", 12) +
           right(row.limits ? dosefromlog(row.highlog) : "-", 12) +
           right(sixdigits(row.slope), 10) + right(sixdigits(row.slopese), 10) +
           right(fixed(row.pvalue, 4), 8) + tr("  есть");
    out += row.limits ? "" : tr(", пределов нет (g >= 1)");
    out += '\n';
    return;
  }
  case summaryformat::csv: {
    const char sep = decimalcomma ? ';' : ',';
    appendcsv(out, seriesclean(row.series), sep);
    const auto field = [&](std::string_view s) {
      out += sep;
      appendcsv(out, s, sep);
    };
    // A figure beyond the doubles is an empty field, as a missing one.
    const auto number = [&](double v, bool have) {
      out += sep;
      if (have && std::isfinite(v)) {
        appendfigure(out, v, decimalcomma);
      }
    };
    field(methodname(row));
    number(row.ld50, ok);
    number(row.low, ok && row.limits);
    number(row.high, ok && row.limits);
    number(row.slope, ok);
    number(row.slopese, ok);
    number(row.pvalue, ok);
    field(statusname(row.status));
    field(reason);
    out += '\n';
    return;
  }
  case summaryformat::jsonl: {
    const auto number = [&](const char *key, double v, bool have) {
      out += key;
      if (have) {
        appendfigure(out, v, false);
      } else {
        out += "null";
      }
    };
    out += "{\"series\": ";
    out += jsonstring(seriesclean(row.series));
    out += ", \"model\": ";
    out += ok ? jsonstring(methodname(row)) : "null";
    number(", \"ld50\": ", row.ld50, ok);
    number(", \"low\": ", row.low, ok && row.limits);
    number(", \"high\": ", row.high, ok && row.limits);
    number(", \"slope\": ", row.slope, ok);
    number(", \"slope_se\": ", row.slopese, ok);
    number(", \"chi2_p\": ", row.pvalue, ok);
    out += ", \"status\": \"";
    out += statusname(row.status);
    out += "\", \"reason\": ";
    out += ok ? "null" : jsonstring(reason);
    out += "}\n";
    return;
  }
  }
}

std::string summaryline(const summaryrow &row, summaryformat format,
                        bool decimalcomma) {
  std::string line;
  summaryappend(line, row, format, decimalcomma);
  return line;
}

namespace {

bool flush(summarywriter &w) {
  if (!w.failed && !w.buffer.empty()) {
    w.failed = !w.writefn(w.ctx, w.buffer.data(), w.buffer.size());
  }
  w.buffer.clear();
  return !w.failed;
}

} // namespace

bool summarybegin(summarywriter &w) {
  w.buffer.clear();
  w.buffer.reserve(summaryblocksize + 4096);
  w.failed = false;
  w.rows = 0;
  w.estimated = 0;
  w.buffer += summaryheader(w.format, w.decimalcomma);
  return true;
}

namespace {

bool appendrow(summarywriter &w, const summaryrow &row) {
  ++w.rows;
  w.estimated += row.status == probitstatus::ok ? 1 : 0;
  summaryappend(w.buffer, row, w.format, w.decimalcomma);
  if (w.buffer.size() >= summaryblocksize) {
    return flush(w);
  }
  return !w.failed;
}

// The rows of the series held, fitted by up to w.jobs threads (the caller's
// one of them), then appended in order.  A thread that cannot be started
// leaves its share to the others; an exception in one (out of memory) is
// raised again here once all have stopped.
bool fitpending(summarywriter &w) {
  const std::vector<probitseries> &s = w.pending;
  std::vector<summaryrow> rows(s.size());
  std::atomic<std::size_t> next{0};
  std::mutex failing;
  std::exception_ptr failure;
  auto work = [&]() {
    try {
      for (std::size_t i = next++; i < s.size(); i = next++) {
        rows[i] = summarize(s[i].name, s[i].data, w.control, w.level);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failing);
      if (!failure) {
        failure = std::current_exception();
      }
      next = s.size();
    }
  };
  const std::size_t threads =
      std::min(static_cast<std::size_t>(w.jobs), s.size());
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error &) {
      break;
    }
  }
  work();
  for (std::thread &t : helpers) {
    t.join();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  w.pending.clear();
  w.pendinggroups = 0;
  for (const summaryrow &row : rows) {
    if (!appendrow(w, row)) {
      return false;
    }
  }
  return true;
}

} // namespace

bool summaryadd(summarywriter &w, std::string_view name,
                const probitdata &data) {
  if (w.jobs <= 1) {
    return appendrow(w, summarize(name, data, w.control, w.level));
  }
  w.pending.push_back({std::string(name), data});
  w.pendinggroups += data.groups.size();
  if (w.pending.size() >=
          summaryseriesperjob * static_cast<std::size_t>(w.jobs) ||
      w.pendinggroups >= summarybatchgroups) {
    return fitpending(w) && !w.failed;
  }
  return !w.failed;
}

bool summaryend(summarywriter &w) {
  if (!w.pending.empty() && !fitpending(w)) {
    return false;
  }
  return flush(w);
}

comparestatus compareall(const std::vector<probitseries> &series,
                         probitcontrol control, double level, int reference,
                         double ratiop, seriescomparison &result,
                         comparemodel &failedmodel) {
  result = seriescomparison{};
  result.reference = reference;
  result.level = level;
  result.ratiop = ratiop;
  const struct {
    comparemodel model;
    comparefit *fit;
  } models[] = {{comparemodel::separate, &result.separate},
                {comparemodel::parallel, &result.parallel},
                {comparemodel::oneline, &result.oneline}};
  for (const auto &m : models) {
    const comparestatus st = comparejoint(series, m.model, control, *m.fit);
    if (st.status != probitstatus::ok) {
      failedmodel = m.model;
      return st;
    }
  }
  result.parallelism = comparelr(result.separate, result.parallel);
  result.equality = comparelr(result.separate, result.oneline);
  const comparetest &t = result.parallelism;
  result.notparallel = (t.useF ? t.fp : t.p) < 1 - level;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const int test = static_cast<int>(i);
    result.potency.push_back(comparerelative(result.parallel, reference, test,
                                             level, result.notparallel));
    result.ratio.push_back(
        compareldratio(result.separate, reference, test, ratiop, level));
  }
  return {probitstatus::ok, -1};
}
