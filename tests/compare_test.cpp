// SPDX-License-Identifier: MIT
// The comparison of several series: the joint fits, the likelihood-ratio
// tests, relative potency, lethal-dose ratios and the batch summary.
//
// Published figures: Lei and Sun (2018, BMC Pharmacol. Toxicol. 19:61),
// Polo-Plus's and SPSS's results on Martin's rotenone, deguelin and mixture
// and on five insect populations (the LeiSun tests).  Beside them,
// independent computations: R's glm and MASS::dose.p on Collett's budworm
// data, the separate-lines model against the single fits of
// probitestimate, exact answers where one series is another with its doses
// multiplied by a factor, Fieller's limits against the equation they
// solve, and properties over seeded random data.
#include "probit/compare.h"
#include "probit/comparerun.h"
#include "probit/fit.h"
#include "probit/input.h"
#include "probit/series.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

probitdata read(const std::string &text) {
  probitdata d{};
  probitinputerror e{};
  EXPECT_TRUE(probitread(text, d, e))
      << e.line << ":" << e.field << " " << e.message;
  return d;
}

// Martin (1942), rotenone on Macrosiphoniella sanborni (Finney, Probit
// Analysis), with its control.
const char *const rotenone = "10.2 50 44\n7.7 49 42\n5.1 46 24\n"
                             "3.8 48 16\n2.6 50 6\n0 49 0\n";
// Bliss (1935), beetles and carbon disulphide, doses 10^x of Dobson's log
// doses rounded to what matters here.
const char *const beetles = "49.057 59 6\n52.991 60 13\n56.911 62 18\n"
                            "60.842 56 28\n64.759 63 52\n68.691 59 53\n"
                            "72.611 62 61\n76.542 60 60\n";
// A series with natural mortality clearly above 0.
const char *const withcontrol = "1 40 9\n2 40 14\n4 40 22\n8 40 31\n"
                                "16 40 37\n0 40 5\n";

struct group {
  double dose;
  int total;
  int dead;
};

std::string table(const std::vector<group> &groups) {
  std::string t;
  for (const group &g : groups) {
    char row[96];
    std::snprintf(row, sizeof row, "%.17g %d %d\n", g.dose, g.total, g.dead);
    t += row;
  }
  return t;
}

std::vector<group> groupsof(const probitdata &d) {
  std::vector<group> g;
  for (const probitgroup &p : d.groups) {
    g.push_back({p.dose, p.total, p.dead});
  }
  if (d.controltotal > 0) {
    g.push_back({0, d.controltotal, d.controldead});
  }
  return g;
}

// The same series with every dose times f.
std::vector<group> scaled(std::vector<group> g, double f) {
  for (group &x : g) {
    x.dose *= f;
  }
  return g;
}

comparefit joint(const std::vector<probitseries> &s, comparemodel m,
                 probitcontrol c = probitcontrol::estimate) {
  comparefit f{};
  const comparestatus st = comparejoint(s, m, c, f);
  EXPECT_EQ(st.status, probitstatus::ok) << st.series;
  return f;
}

double se(const comparefit &f, int param) {
  const auto n = static_cast<std::size_t>(f.parameters);
  const auto p = static_cast<std::size_t>(param);
  return std::sqrt(f.cov[p * n + p]);
}

void nearrel(double got, double want, double tol) {
  EXPECT_NEAR(got, want, tol * std::fabs(want) + 1e-12) << want;
}

// Seeded random series: 4 to 7 doses in a geometric row around an LD50,
// binomial deaths on a probit line, sometimes a control with natural
// mortality; only series that have an estimate of their own.
std::vector<group> randomseries(std::mt19937 &gen, double ld50, double slope,
                                bool control) {
  std::uniform_int_distribution<int> doses(4, 7);
  std::uniform_int_distribution<int> animals(15, 60);
  std::uniform_real_distribution<double> spread(0.15, 0.35);
  std::uniform_real_distribution<double> natural(0.02, 0.2);
  for (;;) {
    const int k = doses(gen);
    const double step = spread(gen);
    const double c = control ? natural(gen) : 0;
    std::vector<group> g;
    for (int i = 0; i < k; ++i) {
      const double x = std::log10(ld50) + (i - (k - 1) / 2.0) * step;
      const double p =
          c + (1 - c) * 0.5 *
                  std::erfc(-slope * (x - std::log10(ld50)) / std::sqrt(2.0));
      const int n = animals(gen);
      std::binomial_distribution<int> dead(n, p);
      g.push_back({std::pow(10.0, x), n, dead(gen)});
    }
    if (control) {
      const int n = animals(gen);
      std::binomial_distribution<int> dead(n, c);
      g.push_back({0, n, dead(gen)});
    }
    probitfit f{};
    if (probitestimate(read(table(g)), probitcontrol::estimate, 0.95, f) ==
        probitstatus::ok) {
      return g;
    }
  }
}

std::vector<probitseries> named(const std::vector<std::vector<group>> &gs) {
  std::vector<probitseries> s;
  for (std::size_t i = 0; i < gs.size(); ++i) {
    s.push_back({"s" + std::to_string(i), read(table(gs[i]))});
  }
  return s;
}

// The separate-lines model is the single fits side by side: its lines,
// standard errors, chi-squares and deviance are theirs, its df their sum.
TEST(Compare, SeparateLinesAreTheSingleFits) {
  struct setcase {
    const char *what;
    std::vector<const char *> texts;
    probitcontrol control;
  };
  const setcase cases[] = {
      {"no controls",
       {beetles, "2 30 3\n4 30 11\n8 30 20\n16 30 28\n"},
       probitcontrol::estimate},
      {"C estimated",
       {rotenone, withcontrol, beetles},
       probitcontrol::estimate},
      {"C observed", {rotenone, withcontrol}, probitcontrol::observed},
  };
  for (const setcase &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<probitseries> s;
    double deviance = 0;
    double pearson = 0;
    int df = 0;
    std::vector<probitfit> single;
    for (const char *t : c.texts) {
      s.push_back({"x", read(t)});
      probitfit f{};
      ASSERT_EQ(probitestimate(s.back().data, c.control, 0.95, f),
                probitstatus::ok);
      deviance += f.deviance;
      pearson += f.pearson;
      df += f.df;
      single.push_back(f);
    }
    const comparefit j = joint(s, comparemodel::separate, c.control);
    // Both fits go to the maximum itself, not to where rounding stalls them:
    // their figures agree to 1e-9, as they must on every platform.
    for (std::size_t i = 0; i < s.size(); ++i) {
      nearrel(j.a[i], single[i].a, 1e-9);
      nearrel(j.b[i], single[i].b, 1e-9);
      nearrel(j.c[i], single[i].c, 1e-9);
      nearrel(se(j, j.bindex[i]), std::sqrt(single[i].cov[1][1]), 1e-9);
      nearrel(j.seriespearson[i], single[i].pearson, 1e-9);
    }
    nearrel(j.deviance, deviance, 1e-9);
    nearrel(j.pearson, pearson, 1e-9);
    EXPECT_EQ(j.df, df);
  }
}

// Collett (1991), Modelling Binary Data, the tobacco budworm: 20 moths of
// each sex at each of 1, 2, 4, 8, 16 and 32 ug of trans-cypermethrin (the
// data as Venables and Ripley, Modern Applied Statistics with S, 7.2, give
// them).  No printed probit comparison was found; the figures below are an
// independent computation, R 4.2.2's glm(binomial(link = "probit")) on
// log10 dose with glm.control(epsilon = 1e-14): the deviance differences of
// the three models, the coefficients, Fieller's limits from vcov() of the
// parallel fit and the ratios from MASS::dose.p of the two single fits.
// Agreement to 1e-7 relative, well inside both programs' convergence.
TEST(Compare, BudwormAsRsGlmHasIt) {
  const std::vector<probitseries> s = {
      {"M", read("1 20 1\n2 20 4\n4 20 9\n8 20 13\n16 20 18\n32 20 20\n")},
      {"F", read("1 20 0\n2 20 2\n4 20 6\n8 20 10\n16 20 12\n32 20 16\n")}};
  seriescomparison c{};
  comparemodel failed{};
  ASSERT_EQ(
      compareall(s, probitcontrol::estimate, 0.95, 0, 0.5, c, failed).status,
      probitstatus::ok);
  nearrel(c.parallelism.g, 1.798000813, 1e-7);
  EXPECT_EQ(c.parallelism.df, 1);
  nearrel(c.equality.g, 12.64600709, 1e-7);
  EXPECT_EQ(c.equality.df, 2);
  EXPECT_FALSE(c.parallelism.useF);
  nearrel(c.separate.pearson, 2.682709946, 1e-7);
  nearrel(c.parallel.pearson, 4.524737263, 1e-7);
  nearrel(c.separate.a[0], -1.64592296164, 1e-7);
  nearrel(c.separate.b[1], 1.81122046951, 1e-7);
  nearrel(c.parallel.a[1], -2.06033037442, 1e-7);
  nearrel(c.parallel.b[0], 2.10094942138, 1e-7);
  nearrel(c.potency[1].rho, 0.4885185047, 1e-7);
  nearrel(c.potency[1].low, 0.3113954202, 1e-7);
  nearrel(c.potency[1].high, 0.7471028317, 1e-7);
  nearrel(c.ratio[1].ratio, 2.098041555, 1e-7);
  nearrel(c.ratio[1].low, 1.352080661, 1e-7);
  nearrel(c.ratio[1].high, 3.255559, 1e-6);
  EXPECT_TRUE(c.ratio[1].excludes1);
  const compareratio at90 = compareldratio(c.separate, 0, 1, 0.9, 0.95);
  nearrel(at90.ratio, 3.205103732, 1e-7);
  nearrel(at90.low, 1.397417358, 1e-7);
  nearrel(at90.high, 7.351196743, 1e-7);
}

// Lei and Sun (2018), Comparing lethal dose ratios using probit regression
// with arbitrary slopes, BMC Pharmacology and Toxicology 19:61: the data of
// their Table 1 (Martin's rotenone, deguelin and their mixture on
// Macrosiphoniella sanborni, from Finney; three populations dosed with
// deltamethrin and two with a pyrethroid, from Robertson et al., each with
// a control), fitted by Polo-Plus and SPSS in their Tables 2 to 6.
struct leisunset {
  const char *name;
  const char *text;
};
const leisunset leisun[] = {
    {"Rotenone", "2.6 50 6\n3.8 48 16\n5.1 46 24\n7.7 49 42\n10.2 50 44\n"},
    {"Deguelin",
     "5.1 49 16\n10.0 48 18\n20.4 48 34\n30.2 49 47\n40.7 50 47\n50.1 48 48\n"},
    {"Mixture",
     "2.5 47 7\n5.1 46 22\n10.0 46 27\n15.1 48 38\n20.4 46 43\n25.1 50 48\n"},
    {"Fairfax", "0 30 0\n2 48 12\n3 50 15\n5 50 31\n7 48 31\n10 59 52\n"},
    {"Schaefer",
     "0 60 0\n2 60 15\n3 120 41\n5 60 39\n10 120 110\n50 120 119\n"},
    {"Pixley", "0 359 7\n10 70 22\n20 70 38\n30 50 38\n50 50 48\n"},
    {"BugRes", "0 60 3\n3 60 9\n10 60 19\n20 60 32\n40 60 38\n50 60 46\n"},
    {"BugLab", "0 60 5\n0.03 30 7\n0.1 30 7\n0.3 30 6\n1 30 3\n3 30 3\n"
               "7 30 10\n10 60 32\n15 30 22\n20 30 30\n"},
};

probitseries leisunseries(const char *name) {
  for (const leisunset &set : leisun) {
    if (std::string(set.name) == name) {
      return {set.name, read(set.text)};
    }
  }
  ADD_FAILURE() << name;
  return {};
}

// The comparison of the pair as the paper states it, A / B: A the
// reference, so that each figure here is the reciprocal of the paper's.
seriescomparison leisunpair(const char *a, const char *b, double ratiop) {
  const std::vector<probitseries> s = {leisunseries(a), leisunseries(b)};
  seriescomparison c{};
  comparemodel failed{};
  EXPECT_EQ(
      compareall(s, probitcontrol::estimate, 0.95, 0, ratiop, c, failed).status,
      probitstatus::ok)
      << a << " " << b;
  return c;
}

// Their Tables 2 and 3, Polo-Plus's column: slope, intercept and Pearson's
// chi-square of each set, natural mortality estimated where there is a
// control, to the three decimals printed.
TEST(Compare, LeiSunSingleFitsArePoloPlusOnes) {
  const struct {
    const char *name;
    double b;
    double a;
    double chi;
  } cases[] = {
      {"Rotenone", 4.213, -2.887, 1.729},  {"Deguelin", 2.633, -2.622, 12.026},
      {"Mixture", 2.533, -2.036, 4.995},   {"Fairfax", 2.598, -1.603, 3.754},
      {"Schaefer", 2.812, -1.622, 11.384}, {"Pixley", 2.917, -3.556, 2.708},
      {"BugRes", 1.551, -2.064, 1.358},    {"BugLab", 5.461, -5.587, 11.081},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    probitfit f{};
    ASSERT_EQ(probitestimate(leisunseries(c.name).data, probitcontrol::estimate,
                             0.95, f),
              probitstatus::ok);
    EXPECT_NEAR(f.b, c.b, 5e-4);
    EXPECT_NEAR(f.a, c.a, 5e-4);
    EXPECT_NEAR(f.pearson, c.chi, 5e-4);
  }
}

// Their Table 6, Polo-Plus's likelihood-ratio chi-square of parallelism on
// 1 degree of freedom, to the two decimals printed.  For BugRes against
// BugLab, both with natural mortality, Polo-Plus prints 22.10 where this
// program finds 19.23 (and SPSS 24.84): the three take the natural
// mortality of the joint fits differently, and the paper does not say how
// Polo-Plus does; that pair is left out.
TEST(Compare, LeiSunParallelismIsPoloPlusOne) {
  const struct {
    const char *a;
    const char *b;
    double g;
  } cases[] = {{"Rotenone", "Deguelin", 8.41},
               {"Rotenone", "Mixture", 9.68},
               {"Fairfax", "Schaefer", 0.23},
               {"Fairfax", "Pixley", 0.36}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.b);
    const seriescomparison r = leisunpair(c.a, c.b, 0.5);
    EXPECT_NEAR(r.parallelism.g, c.g, 5e-3);
    EXPECT_EQ(r.parallelism.df, 1);
  }
}

// Their Table 5: the ratios LDp(A) / LDp(B) with slopes of their own,
// Polo-Plus's figures at p = 10, 50, 90 and 99 %, to the three decimals
// printed.  The limits are the paper's own (the delta method on the
// maximum-likelihood standard errors, as here) for rotenone against the
// mixture, where neither set is heterogeneous; where one is, this program
// widens them by its heterogeneity factor, as it does a single set's.
// The three of Martin's sets in one comparison give the same ratios.  And
// the relative median potency of the three pairs without natural
// mortality, from SPSS's parallel lines (its column of C estimated).
TEST(Compare, LeiSunRatiosAndPotencyArePublishedOnes) {
  const struct {
    const char *a;
    const char *b;
    double ratio[4];
  } cases[] = {{"Rotenone", "Deguelin", {0.745, 0.489, 0.321, 0.228}},
               {"Rotenone", "Mixture", {1.211, 0.761, 0.478, 0.328}},
               {"Fairfax", "Schaefer", {1.006, 1.097, 1.196, 1.284}},
               {"Fairfax", "Pixley", {0.221, 0.250, 0.283, 0.313}},
               {"BugRes", "BugLab", {0.520, 2.030, 7.926, 24.064}}};
  const double levels[] = {0.1, 0.5, 0.9, 0.99};
  // Rotenone / Mixture's limits at the same levels.
  const double low[] = {0.812, 0.623, 0.357, 0.199};
  const double high[] = {1.808, 0.929, 0.642, 0.539};
  for (const auto &c : cases) {
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(c.b) + " " + std::to_string(levels[i]));
      const seriescomparison r = leisunpair(c.a, c.b, levels[i]);
      EXPECT_NEAR(1 / r.ratio[1].ratio, c.ratio[i], 5e-4);
      if (std::string(c.b) == "Mixture") {
        EXPECT_NEAR(1 / r.ratio[1].high, low[i], 5e-4);
        EXPECT_NEAR(1 / r.ratio[1].low, high[i], 5e-4);
      }
    }
  }
  // The three of Martin's sets together: the ratios come from each set's
  // own line, so the third set changes none of them.
  const std::vector<probitseries> three = {leisunseries("Rotenone"),
                                           leisunseries("Deguelin"),
                                           leisunseries("Mixture")};
  seriescomparison all{};
  comparemodel failed{};
  ASSERT_EQ(
      compareall(three, probitcontrol::estimate, 0.95, 0, 0.5, all, failed)
          .status,
      probitstatus::ok);
  EXPECT_NEAR(1 / all.ratio[1].ratio, 0.489, 5e-4);
  EXPECT_NEAR(1 / all.ratio[2].ratio, 0.761, 5e-4);
  EXPECT_NEAR(1 / all.ratio[2].high, 0.623, 5e-4);
  EXPECT_NEAR(1 / all.ratio[2].low, 0.929, 5e-4);
  const struct {
    const char *a;
    const char *b;
    double rho;
  } potency[] = {{"Rotenone", "Deguelin", 0.455},
                 {"Rotenone", "Mixture", 0.710},
                 {"Fairfax", "Schaefer", 1.106}};
  for (const auto &c : potency) {
    SCOPED_TRACE(c.b);
    EXPECT_NEAR(leisunpair(c.a, c.b, 0.5).potency[1].rho, c.rho, 5e-4);
  }
}

// With one series every model is the single fit.
TEST(Compare, OneSeriesEveryModelIsTheSingleFit) {
  const std::vector<probitseries> s = {{"r", read(rotenone)}};
  probitfit f{};
  ASSERT_EQ(probitestimate(s[0].data, probitcontrol::estimate, 0.95, f),
            probitstatus::ok);
  for (comparemodel m : {comparemodel::separate, comparemodel::parallel,
                         comparemodel::oneline}) {
    const comparefit j = joint(s, m);
    nearrel(j.a[0], f.a, 1e-7);
    nearrel(j.b[0], f.b, 1e-7);
    nearrel(j.deviance, f.deviance, 1e-7);
  }
}

// One series is another with every dose doubled: the lines are parallel
// and the same but for the shift, so the parallel fit is the separate one,
// G for parallelism is 0, and the test series is exactly half as potent.
// The ratio of LD50s is exactly 2, and its log has the standard error of
// two independent copies of one log LD50.
TEST(Compare, ShiftedCopyHasPotencyOfTheShift) {
  for (const char *text : {rotenone, beetles, withcontrol}) {
    SCOPED_TRACE(text);
    const std::vector<group> g = groupsof(read(text));
    const std::vector<probitseries> s = named({g, scaled(g, 2)});
    const comparefit sep = joint(s, comparemodel::separate);
    const comparefit par = joint(s, comparemodel::parallel);
    const comparefit one = joint(s, comparemodel::oneline);
    const comparetest tp = comparelr(sep, par);
    EXPECT_EQ(tp.df, 1);
    EXPECT_NEAR(tp.g, 0, 1e-8);
    EXPECT_NEAR(tp.p, 1, 1e-4);
    const comparetest te = comparelr(sep, one);
    EXPECT_EQ(te.df, 2);
    EXPECT_GT(te.g, tp.g);

    const comparepotency rp = comparerelative(par, 0, 1, 0.95, false);
    EXPECT_NEAR(rp.logrho, -std::log10(2.0), 1e-9);
    ASSERT_TRUE(rp.limits);
    EXPECT_LT(rp.low, rp.rho);
    EXPECT_GT(rp.high, rp.rho);

    probitfit f{};
    ASSERT_EQ(probitestimate(s[0].data, probitcontrol::estimate, 0.95, f),
              probitstatus::ok);
    const compareratio r = compareldratio(sep, 0, 1, 0.5, 0.95);
    EXPECT_NEAR(r.ratio, 2, 1e-8);
    // var log LD50 by the delta method from the single fit's covariance.
    const double m = -f.a / f.b;
    const double var =
        (f.cov[0][0] + 2 * m * f.cov[0][1] + m * m * f.cov[1][1]) / (f.b * f.b);
    double h = 1;
    if (f.heterogeneous) {
      h = f.heterogeneity;
    }
    nearrel(r.se, std::sqrt(2 * h * var), 1e-6);
  }
}

// Fieller's limits are the two roots of (N - M b)^2 = t^2 var(N - M b);
// checked at the limits themselves, from the covariance of the fit.
TEST(Compare, PotencyLimitsSolveFiellersEquation) {
  std::mt19937 gen(20260101);
  for (int trial = 0; trial < 20; ++trial) {
    const std::vector<probitseries> s =
        named({randomseries(gen, 10, 3, trial % 2 == 0),
               randomseries(gen, 25, 3, trial % 3 == 0)});
    const comparefit par = joint(s, comparemodel::parallel);
    const comparepotency r = comparerelative(par, 0, 1, 0.95, false);
    ASSERT_TRUE(r.limits);
    const auto n = static_cast<std::size_t>(par.parameters);
    const auto v = [&](int i, int j) {
      return par.cov[static_cast<std::size_t>(i) * n +
                     static_cast<std::size_t>(j)] *
             (r.heterogeneous ? par.heterogeneity : 1);
    };
    const int a0 = par.aindex[0];
    const int a1 = par.aindex[1];
    const int b = par.bindex[0];
    const double num = par.a[1] - par.a[0];
    for (double rho : {r.low, r.high}) {
      const double m = std::log10(rho);
      const double lhs = (num - m * par.b[0]) * (num - m * par.b[0]);
      const double var = v(a1, a1) + v(a0, a0) - 2 * v(a0, a1) -
                         2 * m * (v(a1, b) - v(a0, b)) + m * m * v(b, b);
      EXPECT_NEAR(lhs, r.critical * r.critical * var, 1e-9 * (lhs + 1e-3));
    }
  }
}

// The answers do not depend on the order of the series, the order of the
// groups within a series, or the unit of dose (all doses times 1000): the
// tests, the potency and the ratios stay, only the intercepts move.
TEST(Compare, OrderAndUnitOfDoseDoNotMatter) {
  std::mt19937 gen(13);
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::vector<group>> g = {
        randomseries(gen, 5, 2.5, trial % 2 == 1),
        randomseries(gen, 8, 3.5, false),
        randomseries(gen, 12, 2.0, trial % 3 == 0)};
    const auto analyse = [](const std::vector<std::vector<group>> &gs, int ref,
                            int test) {
      const std::vector<probitseries> s = named(gs);
      const comparefit sep = joint(s, comparemodel::separate);
      const comparefit par = joint(s, comparemodel::parallel);
      const comparefit one = joint(s, comparemodel::oneline);
      const comparepotency p = comparerelative(par, ref, test, 0.95, false);
      const compareratio r = compareldratio(sep, ref, test, 0.9, 0.95);
      return std::vector<double>{comparelr(sep, par).g,
                                 comparelr(sep, one).g,
                                 p.rho,
                                 p.low,
                                 p.high,
                                 r.ratio,
                                 r.low,
                                 r.high,
                                 par.b[0]};
    };
    const std::vector<double> base = analyse(g, 0, 2);
    std::vector<std::vector<group>> reordered = {g[2], g[0], g[1]};
    std::shuffle(reordered[0].begin(), reordered[0].end(), gen);
    std::shuffle(reordered[1].begin(), reordered[1].end(), gen);
    const std::vector<double> moved = analyse(reordered, 1, 0);
    std::vector<std::vector<group>> units;
    for (const auto &s : g) {
      units.push_back(scaled(s, 1000));
    }
    const std::vector<double> rescaled = analyse(units, 0, 2);
    for (std::size_t i = 0; i < base.size(); ++i) {
      SCOPED_TRACE(i);
      // G is a difference of log-likelihoods of some hundreds: absolute.
      const double tol = i < 2 ? 1e-6 : 1e-6 * std::fabs(base[i]);
      EXPECT_NEAR(moved[i], base[i], tol);
      EXPECT_NEAR(rescaled[i], base[i], tol);
    }
  }
}

// Nested models: the one line fits no better than the parallel lines, and
// those no better than the separate lines.  Under the same true line the
// equality test rejects at 5 % about 5 % of the time; with the LD50s three
// times apart, nearly always.
TEST(Compare, TestsAreNestedAndHaveTheirSize) {
  std::mt19937 gen(7);
  int falsealarms = 0;
  int detected = 0;
  const int trials = 200;
  for (int trial = 0; trial < trials; ++trial) {
    const std::vector<probitseries> same = named(
        {randomseries(gen, 10, 3, false), randomseries(gen, 10, 3, false)});
    const comparefit sep = joint(same, comparemodel::separate);
    const comparefit par = joint(same, comparemodel::parallel);
    const comparefit one = joint(same, comparemodel::oneline);
    EXPECT_GE(sep.loglik, par.loglik - 1e-9);
    EXPECT_GE(par.loglik, one.loglik - 1e-9);
    falsealarms += comparelr(sep, one).p < 0.05 ? 1 : 0;
    const std::vector<probitseries> apart = named(
        {randomseries(gen, 10, 3, false), randomseries(gen, 30, 3, false)});
    detected += comparelr(joint(apart, comparemodel::separate),
                          joint(apart, comparemodel::oneline))
                            .p < 0.05
                    ? 1
                    : 0;
  }
  // 5 % of 200 is 10; 25 lies beyond any binomial chance.
  EXPECT_LT(falsealarms, 25);
  EXPECT_GT(detected, trials * 95 / 100);
}

// Heterogeneous series (binomial scatter far beyond the fit): the tests are
// read as F, G / df / h against F(df, df of h), h from the separate lines.
TEST(Compare, HeterogeneousSeriesUseTheFForm) {
  const std::vector<probitseries> s = {
      {"a", read("1 50 2\n2 50 30\n4 50 12\n8 50 45\n16 50 40\n")},
      {"b", read("1 50 5\n2 50 10\n4 50 35\n8 50 20\n16 50 49\n")}};
  const comparefit sep = joint(s, comparemodel::separate);
  ASSERT_TRUE(sep.heterogeneous);
  const comparetest t = comparelr(sep, joint(s, comparemodel::parallel));
  EXPECT_TRUE(t.useF);
  EXPECT_EQ(t.hdf, 6);
  EXPECT_DOUBLE_EQ(t.h, sep.pearson / 6);
  EXPECT_NEAR(t.f, t.g / t.df / t.h, 1e-12);
  EXPECT_GT(t.fp, 0);
  EXPECT_LE(t.fp, 1);
  // The potency under heterogeneous parallel lines: t on their df, and
  // limits wider than z and unscaled variances would give.
  const comparefit par = joint(s, comparemodel::parallel);
  ASSERT_TRUE(par.heterogeneous);
  const comparepotency p = comparerelative(par, 0, 1, 0.95, false);
  EXPECT_TRUE(p.heterogeneous);
  EXPECT_NEAR(p.critical,
              boost::math::quantile(boost::math::students_t(par.df), 0.975),
              1e-12);
  comparefit plain = par;
  plain.heterogeneous = false;
  const comparepotency q = comparerelative(plain, 0, 1, 0.95, false);
  EXPECT_LT(p.low, q.low);
  EXPECT_GT(p.high, q.high);
}

// Lines that fit every group exactly (fractions 0.2, 0.5 and 0.8 at doses
// symmetric in log dose): h is 0, and the tests are read as chi-square,
// without a G / h that would be no number.  Two copies of one series are
// one line: G = 0, p = 1, potency 1.
TEST(Compare, LinesThatFitExactlyAreCompared) {
  const std::vector<probitseries> s = {{"a", read("1 10 2\n2 10 5\n4 10 8\n")},
                                       {"b", read("1 10 2\n2 10 5\n4 10 8\n")}};
  seriescomparison c{};
  comparemodel failed{};
  ASSERT_EQ(
      compareall(s, probitcontrol::estimate, 0.95, 0, 0.5, c, failed).status,
      probitstatus::ok);
  EXPECT_NEAR(c.separate.pearson, 0, 1e-12);
  for (const comparetest &t : {c.parallelism, c.equality}) {
    EXPECT_FALSE(t.useF);
    EXPECT_NEAR(t.g, 0, 1e-9);
    EXPECT_NEAR(t.p, 1, 1e-9);
  }
  EXPECT_NEAR(c.potency[1].rho, 1, 1e-9);
  compareoptions o{probitcontrol::estimate, 0.95, "", 0.5, true, false};
  const compareoutcome r = comparerunseries(s, o);
  EXPECT_TRUE(r.allestimated);
  EXPECT_EQ(r.text.find("nan"), std::string::npos) << r.text;
}

// A series with no estimate of its own is named, with its reason.
TEST(Compare, SeriesWithoutEstimateIsNamed) {
  const std::vector<probitseries> s = {{"good", read(rotenone)},
                                       {"jump", read("1 10 0\n2 10 10\n")}};
  comparefit f{};
  const comparestatus st =
      comparejoint(s, comparemodel::parallel, probitcontrol::estimate, f);
  EXPECT_EQ(st.status, probitstatus::separated);
  EXPECT_EQ(st.series, 1);
}

// The ratio at any p, from the separate lines: the LDp of each series from
// its own single fit, and the limits exclude 1 exactly when they lie on one
// side of it.
TEST(Compare, RatioAtAnyPIsTheSingleFitsRatio) {
  const std::vector<probitseries> s = {{"r", read(rotenone)},
                                       {"c", read(withcontrol)}};
  const comparefit sep = joint(s, comparemodel::separate);
  for (double p : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE(p);
    probitfit f0{};
    probitfit f1{};
    ASSERT_EQ(probitestimate(s[0].data, probitcontrol::estimate, 0.95, f0),
              probitstatus::ok);
    ASSERT_EQ(probitestimate(s[1].data, probitcontrol::estimate, 0.95, f1),
              probitstatus::ok);
    const double want =
        probitlethal(f1, p).logdose - probitlethal(f0, p).logdose;
    const compareratio r = compareldratio(sep, 0, 1, p, 0.95);
    EXPECT_NEAR(r.logratio, want, 1e-7);
    EXPECT_EQ(r.excludes1, r.low > 1 || r.high < 1);
    EXPECT_LT(r.low, r.ratio);
    EXPECT_GT(r.high, r.ratio);
  }
}

// The whole comparison: the reference's rows left out, the warning where
// the lines are not parallel, every section in the report.
TEST(Compare, ReportHasEverySection) {
  std::vector<probitseries> s = {
      {"rot", read(rotenone)},
      {"beetle", read(beetles)},
      {"copy", read(table(scaled(groupsof(read(rotenone)), 3)))}};
  seriescomparison c{};
  comparemodel failed{};
  ASSERT_EQ(
      compareall(s, probitcontrol::estimate, 0.95, 0, 0.5, c, failed).status,
      probitstatus::ok);
  // Rotenone's slope is about 4, the beetles' about 20: not parallel.
  EXPECT_TRUE(c.notparallel);
  EXPECT_NEAR(c.ratio[2].ratio, 3, 1e-7);
  const std::string r = comparereport(s, c);
  for (const char *part : {"эталон - \"rot\"", "Параллельность", "Совпадение",
                           "Филлера", "ВНИМАНИЕ: параллельность отвергнута",
                           "Отношения ЛД50", "beetle", "copy"}) {
    EXPECT_NE(r.find(part), std::string::npos) << part << "\n" << r;
  }
  EXPECT_EQ(r.find("  \"rot\" "), std::string::npos) << r;
  const std::string svg = comparesvg(s, c.separate);
  for (const char *part : {">rot</text>", ">beetle</text>", ">copy</text>",
                           "#0072b2", "#d55e00", "#009e73"}) {
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  }
  const std::string j = comparejson(s, c);
  EXPECT_NE(j.find("\"parallel_rejected\": true"), std::string::npos) << j;
  EXPECT_NE(j.find("\"reference\": \"rot\""), std::string::npos) << j;
}

// The run over several series: a series without an estimate is named, the
// others are still analysed and compared, and the status says not all.
TEST(CompareRun, SeriesWithoutEstimateDoesNotStopTheOthers) {
  const std::vector<probitseries> s = {
      {"rot", read(rotenone)},
      {"jump", read("1 10 0\n2 10 10\n")},
      {"copy", read(table(scaled(groupsof(read(rotenone)), 2)))}};
  for (bool json : {false, true}) {
    compareoptions o{probitcontrol::estimate, 0.95, "", 0.5, json, true};
    const compareoutcome r = comparerunseries(s, o);
    EXPECT_FALSE(r.allestimated);
    ASSERT_EQ(r.refusals.size(), 1U);
    EXPECT_NE(r.refusals[0].find("jump"), std::string::npos);
    EXPECT_FALSE(r.svg.empty());
    EXPECT_NE(r.text.find(json ? "\"potency\"" : "Относительная потенция"),
              std::string::npos)
        << r.text;
  }
  // Without the failing series every series has its estimate.
  const std::vector<probitseries> two = {s[0], s[2]};
  compareoptions o{probitcontrol::estimate, 0.95, "copy", 0.5, false, false};
  const compareoutcome r = comparerunseries(two, o);
  EXPECT_TRUE(r.allestimated);
  EXPECT_TRUE(r.refusals.empty());
  EXPECT_NE(r.text.find("эталон - \"copy\""), std::string::npos) << r.text;
  // The reference without an estimate: no comparison, and it is said.
  compareoptions bad{probitcontrol::estimate, 0.95, "jump", 0.5, false, false};
  const compareoutcome rb = comparerunseries(s, bad);
  EXPECT_FALSE(rb.allestimated);
  EXPECT_NE(rb.text.find("эталон \"jump\" без оценки"), std::string::npos);
}

struct sink {
  std::string out;
  std::size_t failafter = static_cast<std::size_t>(-1);
  int writes = 0;
};

bool sinkwrite(void *ctx, const char *data, std::size_t size) {
  auto *s = static_cast<sink *>(ctx);
  ++s->writes;
  if (s->out.size() + size > s->failafter) {
    return false;
  }
  s->out.append(data, size);
  return true;
}

summarywriter writer(sink &s, summaryformat f, bool comma = false) {
  summarywriter w{};
  w.format = f;
  w.decimalcomma = comma;
  w.control = probitcontrol::estimate;
  w.level = 0.95;
  w.writefn = sinkwrite;
  w.ctx = &s;
  return w;
}

// A summary row carries the single fit's LD50, limits and slope; a series
// without an estimate gets a row saying why and does not stop the others.
TEST(Summary, RowsInEveryForm) {
  const probitdata r = read(rotenone);
  const probitdata jump = read("1 10 0\n2 10 10\n");
  probitfit f{};
  ASSERT_EQ(probitestimate(r, probitcontrol::estimate, 0.95, f),
            probitstatus::ok);
  const probitld ld = probitlethal(f, 0.5);
  const summaryrow row = summarize("rot", r, probitcontrol::estimate, 0.95);
  EXPECT_NEAR(row.ld50, std::pow(10.0, ld.logdose), 1e-12);
  EXPECT_NEAR(row.low, std::pow(10.0, ld.lowlog), 1e-12);
  EXPECT_NEAR(row.slope, f.b, 0);

  struct formcase {
    summaryformat format;
    bool comma;
    const char *header;
    const char *good; // the start of the rotenone row
    const char *bad;  // the end of the separated row
  };
  const formcase cases[] = {
      {summaryformat::text, false, "Серия ",
       "\"rot\"                probit+C(ml)           4.84549",
       "  нет: с ростом дозы"},
      {summaryformat::csv, false,
       "series,model,ld50,low,high,slope,slope_se,chi2_p,status,reason\n",
       "rot,probit+C(ml),4.84549", ",,,,,,separated,"},
      {summaryformat::csv, true,
       "series;model;ld50;low;high;slope;slope_se;chi2_p;status;reason\n",
       "rot;probit+C(ml);4,84549", ";;;;;;separated;"},
      {summaryformat::jsonl, false, "",
       "{\"series\": \"rot\", \"model\": \"probit+C(ml)\", \"ld50\": 4.84549",
       "\"status\": \"separated\", \"reason\": \""},
  };
  for (const formcase &c : cases) {
    sink s;
    summarywriter w = writer(s, c.format, c.comma);
    ASSERT_TRUE(summarybegin(w));
    ASSERT_TRUE(summaryadd(w, "rot", r));
    ASSERT_TRUE(summaryadd(w, "jump", jump));
    ASSERT_TRUE(summaryend(w));
    EXPECT_EQ(w.rows, 2);
    EXPECT_EQ(w.estimated, 1);
    EXPECT_EQ(s.out.rfind(c.header, 0), 0U) << s.out;
    EXPECT_NE(s.out.find(c.good), std::string::npos) << s.out;
    EXPECT_NE(s.out.find(c.bad), std::string::npos) << s.out;
  }
}

// A name with the separator or a quote is quoted (CSV) or escaped (JSON).
TEST(Summary, NamesAreQuoted) {
  summaryrow row{};
  row.series = "a,\"b\"";
  row.status = probitstatus::toofew;
  EXPECT_EQ(
      summaryline(row, summaryformat::csv, false).rfind("\"a,\"\"b\"\"\",", 0),
      0U);
  EXPECT_EQ(summaryline(row, summaryformat::jsonl, false)
                .rfind("{\"series\": \"a,\\\"b\\\"\"", 0),
            0U);
}

// Rows are written in blocks, not one by one, and a failed write is
// reported and sticks.
TEST(Summary, WritesInBlocksAndReportsFailure) {
  const probitdata r = read(rotenone);
  sink s;
  summarywriter w = writer(s, summaryformat::csv);
  ASSERT_TRUE(summarybegin(w));
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(summaryadd(w, "s" + std::to_string(i), r));
  }
  ASSERT_TRUE(summaryend(w));
  EXPECT_LT(s.writes, 10);
  EXPECT_EQ(std::count(s.out.begin(), s.out.end(), '\n'), 2001);

  sink bad;
  bad.failafter = 100;
  summarywriter wb = writer(bad, summaryformat::csv);
  ASSERT_TRUE(summarybegin(wb));
  bool ok = true;
  for (int i = 0; i < 2000 && ok; ++i) {
    ok = summaryadd(wb, "s", r);
  }
  EXPECT_FALSE(ok && summaryend(wb));
}

// Several series in one input, as a table and as CSV (with a decimal
// comma), with a header, comments and controls: the same series either way.
TEST(Series, TableAndCsvGiveTheSameSeries) {
  const char *const table =
      "# two preparations\n"
      "series dose total dead\n"
      "A 10.2 50 44\nA 5.1 46 24\nA 2.6 50 6\nA 0 49 1\n\n"
      "B 1.5 40 10\nB 3 40 21 # a comment\nB 6 40 33\n";
  const char *const semicolons =
      "препарат;доза;всего;погибло\r\n"
      "A;10,2;50;44\r\nA;5,1;46;24\r\nA;2,6;50;6\r\nA;0;49;1\r\n"
      "\"B\";1,5;40;10\r\nB;3;40;21\r\nB;6;40;33";
  const char *const commas = "A,10.2,50,44\nA,5.1,46,24\nA,2.6,50,6\nA,0,49,1\n"
                             "B,1.5,40,10\nB,3,40,21\nB,6,40,33\n";
  // Decimal commas inside quotes, where "," separates the fields.
  const char *const quoted =
      "A,\"10,2\",50,44\nA,\"5,1\",46,24\nA,\"2,6\",50,6\n"
      "A,0,49,1\nB,\"1,5\",40,10\nB,3,40,21\nB,6,40,33\n";
  const char *const forms[] = {table, semicolons, commas, quoted};
  for (const char *text : forms) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(seriesmany(text));
    std::vector<probitseries> s;
    probitinputerror e{};
    ASSERT_TRUE(seriesreadall(text, s, e))
        << e.line << ":" << e.field << " " << e.message;
    ASSERT_EQ(s.size(), 2U);
    EXPECT_EQ(s[0].name, "A");
    EXPECT_EQ(s[1].name, "B");
    ASSERT_EQ(s[0].data.groups.size(), 3U);
    EXPECT_EQ(s[0].data.groups[1].dose, 5.1);
    EXPECT_EQ(s[0].data.controltotal, 49);
    EXPECT_EQ(s[0].data.controldead, 1);
    ASSERT_EQ(s[1].data.groups.size(), 3U);
    EXPECT_EQ(s[1].data.controltotal, 0);
    EXPECT_EQ(s[1].data.groups[0].dead, 10);
  }
  // A "#" inside a quoted name is the name's, not a comment (it was cut
  // there, and the name refused as an unclosed quote).
  std::vector<probitseries> hashed;
  probitinputerror e{};
  ASSERT_TRUE(seriesreadall("\"a#b\",1,10,2\n\"a#b\",2,10,5\n"
                            "B,1,10,1\nB,2,10,4 # a comment\n",
                            hashed, e))
      << e.line << ":" << e.field << " " << e.message;
  ASSERT_EQ(hashed.size(), 2U);
  EXPECT_EQ(hashed[0].name, "a#b");
  EXPECT_EQ(hashed[1].data.groups.size(), 2U);
  // One series as before is not "several".
  EXPECT_FALSE(seriesmany("dose;total;dead\n1;10;2\n"));
  EXPECT_FALSE(seriesmany("1 10 2\n2 10 5\n"));
  EXPECT_FALSE(seriesmany("2\n1 10 2\n2 10 5\n"));
}

// Every refusal names its line and field (the name is field 1).
TEST(Series, ErrorsNameLineAndField) {
  struct errcase {
    const char *text;
    int line;
    int field;
    const char *says;
  };
  const errcase cases[] = {
      {"A 1 10 2\nA 2 10 x\n", 2, 4, "\"x\""},
      {"series;dose;total;dead\nA;1;10;2\nA;-1;10;2\n", 3, 2, "не меньше 0"},
      {"A,1,10,2\nA,1,10\n", 2, 0, "четыре поля"},
      {"A,1,10,2\nA,1,10,2,7\n", 2, 0, "четыре поля"},
      {"A 1 10 2\nB 1 10 2\nA 2 10 5\n", 3, 1, "подряд"},
      {"A;1;10;2\n;2;10;5\n", 2, 1, "имени"},
      {"\"A;1;10;2\n", 1, 1, "кавычка"},
      {"A 1 10 2\nB 0 10 2\n", 2, 0, "\"B\""},
      {"A 1 10 12\n", 1, 4, "от 0 до"},
      // A row of words opening a later series is no header of its own.
      {"A 1 10 2\nA 2 10 5\nB x y z\nB 1 10 2\n", 3, 2, "\"x\""},
      {"A,1,10,2\nB,x,y,z\n", 2, 2, "\"x\""},
  };
  for (const errcase &c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<probitseries> s;
    probitinputerror e{};
    ASSERT_FALSE(seriesreadall(c.text, s, e));
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.field, c.field);
    EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
  }
}

// A plain CSV row (no quote, comment or blank) is split by a shorter way
// than the general reading; a comment after every row sends each through
// the general reading, which must give the same series or the same
// refusal, over random texts with names, empty fields and stray
// separators.
TEST(Series, PlainRowsAsTheGeneralReadingTakesThem) {
  std::mt19937 gen(13);
  const std::string alphabet = "0123456789.-xAB";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 3);
  std::uniform_int_distribution<int> fields(3, 5);
  std::uniform_int_distribution<int> rows(1, 6);
  for (const char sep : {',', ';', '\t'}) {
    for (int i = 0; i < 3000; ++i) {
      std::string plain =
          std::string("series") + sep + "dose" + sep + "n" + sep + "dead\n";
      std::string commented = plain;
      for (int k = rows(gen); k > 0; --k) {
        std::string row;
        for (int f = fields(gen); f > 0; --f) {
          for (int c = length(gen); c > 0; --c) {
            row += alphabet[letter(gen)];
          }
          row += f > 1 ? std::string(1, sep) : "";
        }
        plain += row + "\n";
        commented += row + " # a note\n";
      }
      SCOPED_TRACE(plain);
      std::vector<probitseries> a;
      std::vector<probitseries> b;
      probitinputerror ea{};
      probitinputerror eb{};
      ASSERT_EQ(seriesreadall(plain, a, ea), seriesreadall(commented, b, eb));
      EXPECT_EQ(ea.line, eb.line);
      EXPECT_EQ(ea.field, eb.field);
      EXPECT_EQ(ea.message, eb.message);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].name, b[k].name);
        EXPECT_EQ(table(groupsof(a[k].data)), table(groupsof(b[k].data)));
        EXPECT_EQ(a[k].data.controltotal, b[k].data.controltotal);
        EXPECT_EQ(a[k].data.controldead, b[k].data.controldead);
      }
    }
  }
}

struct chunks {
  std::string text;
  std::size_t pos;
  std::size_t size;
};

std::size_t readchunks(void *ctx, char *buf, std::size_t cap) {
  auto *c = static_cast<chunks *>(ctx);
  const std::size_t n = std::min({cap, c->size, c->text.size() - c->pos});
  std::copy_n(c->text.data() + c->pos, n, buf);
  c->pos += n;
  return n;
}

// Streamed in pieces of any size, the series are the same; each comes as
// soon as the next series' first row is read.
TEST(Series, StreamedInPiecesOfAnySize) {
  std::mt19937 gen(5);
  std::string text = "series,dose,total,dead\n";
  for (int i = 0; i < 50; ++i) {
    for (const group &g : randomseries(gen, 10, 3, i % 4 == 0)) {
      char row[128];
      std::snprintf(row, sizeof row, "s%d,%.17g,%d,%d\n", i, g.dose, g.total,
                    g.dead);
      text += row;
    }
  }
  std::vector<probitseries> whole;
  probitinputerror e{};
  ASSERT_TRUE(seriesreadall(text, whole, e)) << e.message;
  ASSERT_EQ(whole.size(), 50U);
  for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    chunks c{text, 0, size};
    seriesreader r{};
    seriesopen(r, readchunks, &c);
    probitseries s{};
    std::size_t n = 0;
    while (seriesnext(r, s, e) == seriesresult::series) {
      ASSERT_LT(n, whole.size());
      EXPECT_EQ(s.name, whole[n].name);
      EXPECT_EQ(s.data.groups.size(), whole[n].data.groups.size());
      EXPECT_EQ(s.data.controltotal, whole[n].data.controltotal);
      ++n;
    }
    EXPECT_EQ(n, whole.size());
    EXPECT_TRUE(e.message.empty()) << e.message;
  }
}

// Names as the outputs show them: Cyrillic kept, control bytes and bytes
// that are not UTF-8 as "?" (a fuzzed name with "nan" and NULs once reached
// the report bare).
TEST(Series, NamesAreShownSafely) {
  EXPECT_EQ(seriesclean("препарат A"), "препарат A");
  EXPECT_EQ(seriesclean(std::string("a\0b\x1b[2J", 7)), "a?b?[2J");
  EXPECT_EQ(seriesclean("\xff\xc3(\xed\xa0\x80\xc2\x85x"), "\?\?(\?\?\?\?\?x");
  EXPECT_EQ(seriesquoted("nan"), "\"nan\"");
  const std::string shown = seriesquoted(std::string(300, 'x'));
  EXPECT_EQ(shown, "\"" + std::string(200, 'x') + "...\"");
}

// Peeking at the first line leaves the stream whole, whatever the pieces.
TEST(Series, PeekLeavesTheStreamWhole) {
  const std::string text =
      "# comment\n\nA 1 10 2\nA 2 10 5\nB 1 10 2\nB 2 10 6\n";
  for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
    chunks c{text, 0, size};
    peekedinput p{};
    peekopen(p, readchunks, &c);
    EXPECT_TRUE(seriesmany(p.head));
    std::string again;
    char buf[5];
    for (std::size_t n; (n = readpeeked(&p, buf, sizeof buf)) > 0;) {
      again.append(buf, n);
    }
    EXPECT_EQ(again, text);
  }
}

// The batch reader keeps no names: a name that comes back is a series of
// its own, none of its rows lost.
TEST(Series, BatchReaderTakesARepeatedNameAsAnotherSeries) {
  chunks c{"A 1 10 2\nA 2 10 5\nB 1 10 2\nB 2 10 6\nA 4 10 9\nA 8 10 10\n", 0,
           1 << 16};
  seriesreader r{};
  seriesopen(r, readchunks, &c, false);
  probitseries s{};
  probitinputerror e{};
  std::vector<std::string> names;
  std::vector<double> firstdose;
  while (seriesnext(r, s, e) == seriesresult::series) {
    names.push_back(s.name);
    firstdose.push_back(s.data.groups[0].dose);
  }
  EXPECT_TRUE(e.message.empty()) << e.message;
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(firstdose, (std::vector<double>{1, 1, 4}));
}

} // namespace
