// SPDX-License-Identifier: MIT
// The link functions of the logit and cloglog models, and the methods that
// fit no line: Spearman-Kaerber (trimmed), Litchfield-Wilcoxon, Kaerber.
// Each method against a published example; where a figure is not
// published, against an independent computation, as each comment says.
#include "probit/karber.h"
#include "probit/links.h"
#include "probit/litchfield.h"
#include "probit/methods.h"
#include "probit/models.h"
#include "probit/profile.h"
#include "probit/spearman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

double dose(double logdose) { return std::pow(10.0, logdose); }

const linkkind links[] = {linkkind::probit, linkkind::logit, linkkind::cloglog};

// The rounding of z = F^-1(p) is amplified in F(z) by |z f(z) / F(z)|, so
// the round trip holds to 2 eps (1 + |z f / F|) relative (5e-15 at p =
// 1e-12 for the probit, where z = -7).
double roundtrip(linkkind link, double z, double p) {
  return 2 * 2.220446049250313e-16 *
         (1 + std::fabs(z * linkdensity(link, z) / p)) * p;
}

// F(F^-1(p)) = p over the whole range: the lower tail through F, the upper
// through 1 - F, so that neither loses digits to cancellation.
TEST(Links, QuantileInvertsDistribution) {
  for (linkkind link : links) {
    SCOPED_TRACE(linkname(link));
    for (int step = 0; step < 88; ++step) {
      const double p = 1e-12 * std::pow(1.37, step); // up to 0.78
      const double z = linkquantile(link, p);
      EXPECT_NEAR(linkcdf(link, z), p, roundtrip(link, z, p)) << p;
      if (p >= 0.5) {
        const double q = 1 - p; // exact for p >= 0.5
        const double zq = linkquantile(link, q);
        EXPECT_NEAR(linkupper(link, zq), 1 - q, roundtrip(link, zq, 1 - q))
            << q;
      }
    }
    EXPECT_EQ(linkquantile(link, 0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(linkquantile(link, 1), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(linkquantile(link, -0.1)));
    EXPECT_TRUE(std::isnan(linkquantile(link, 1.1)));
    EXPECT_TRUE(std::isnan(
        linkquantile(link, std::numeric_limits<double>::quiet_NaN())));
  }
}

// F + (1 - F) = 1, the density is the derivative of F and f' that of f
// (central differences, step 1e-5: truncation error below 1e-9), at seeded
// random points.
TEST(Links, DensityIsDerivative) {
  std::mt19937_64 random(20261223);
  std::uniform_real_distribution<double> point(-8, 3);
  const double h = 1e-5;
  for (linkkind link : links) {
    SCOPED_TRACE(linkname(link));
    for (int i = 0; i < 200; ++i) {
      const double z = point(random);
      EXPECT_NEAR(linkcdf(link, z) + linkupper(link, z), 1, 4.5e-16);
      const double df = (linkcdf(link, z + h) - linkcdf(link, z - h)) / (2 * h);
      EXPECT_NEAR(linkdensity(link, z), df, 1e-9) << z;
      const double dd =
          (linkdensity(link, z + h) - linkdensity(link, z - h)) / (2 * h);
      EXPECT_NEAR(linkdensityslope(link, z), dd, 1e-9) << z;
    }
  }
}

// Reference values: Phi^-1(0.975) = 1.959963985 (any normal table), the
// logit of 0.9 is log 9, the cloglog of 1 - 1/e is 0; and the tails at
// the ends of the range of doubles.
TEST(Links, ReferenceValuesAndTails) {
  EXPECT_NEAR(linkquantile(linkkind::probit, 0.975), 1.959963984540054, 1e-15);
  EXPECT_NEAR(linkquantile(linkkind::logit, 0.9), std::log(9.0), 1e-15);
  EXPECT_NEAR(linkquantile(linkkind::cloglog, 1 - std::exp(-1.0)), 0, 1e-15);
  for (linkkind link : links) {
    EXPECT_EQ(linkcdf(link, 800), 1);
    EXPECT_EQ(linkupper(link, -800), 1);
    EXPECT_EQ(linkdensity(link, 800), 0);
    EXPECT_EQ(linkdensityslope(link, 800), 0);
    EXPECT_GE(linkcdf(link, -800), 0);
  }
  // The cloglog's lower tail: F(z) = e^z - e^2z / 2 + ... far below 0.
  const double e = std::exp(-30.0);
  EXPECT_NEAR(linkcdf(linkkind::cloglog, -30), e - e * e / 2, 1e-15 * e);
}

// Hamilton, Russo and Thurston (1977), their data set 1A: five
// concentrations, 0/20, 0/20, 0/20, 1/19, 20/20.  The estimates 43.89
// (no trim) and 44.16 (5 %, 10 %, 20 %) and the limits 42.37-45.47 (no
// trim) and 41.92-46.52 (5 %) are those of the US EPA's trimmed
// Spearman-Karber program at z = 2 (level 0.9545), which applies the 1978
// correction; the EPA program prints no limits at 10 % and 20 %.
spearmaninput hamilton1a(double trim, double level) {
  return {{15.54, 20.47, 27.92, 35.98, 55.52},
          {20, 20, 20, 19, 20},
          {0, 0, 0, 1, 20},
          0,
          0,
          trim,
          level};
}

const double twosigma = 0.9544997361036416; // 2 Phi(2) - 1

TEST(Spearman, Hamilton1AUntrimmed) {
  spearmanresult r{};
  ASSERT_EQ(spearmankarber(hamilton1a(0, twosigma), r), spearmanstatus::ok);
  EXPECT_NEAR(r.estimate, 43.89, 0.005);
  EXPECT_EQ(r.intervals, 2); // L = x_3, U = x_5
  EXPECT_NEAR(r.z, 2, 1e-12);
  ASSERT_TRUE(r.limits);
  EXPECT_NEAR(dose(r.lowlimitlog), 42.37, 0.005);
  EXPECT_NEAR(dose(r.highlimitlog), 45.47, 0.005);
  // No trim: L = x_3 exactly, a = 0, and the two forms agree.
  EXPECT_FALSE(r.epadiffers);
  EXPECT_EQ(r.epavariance, r.variance);
}

// At 5 % the trimmed range spans exactly two dose intervals with L inside
// the first: here the EPA's form and the exact delta method part.
TEST(Spearman, Hamilton1AFivePercentBothVariances) {
  spearmanresult r{};
  ASSERT_EQ(spearmankarber(hamilton1a(0.05, twosigma), r), spearmanstatus::ok);
  EXPECT_NEAR(r.estimate, 44.16, 0.01);
  EXPECT_EQ(r.intervals, 2);
  ASSERT_TRUE(r.epadiffers);
  EXPECT_NEAR(dose(r.epalowlimitlog), 41.92, 0.005);
  EXPECT_NEAR(dose(r.epahighlimitlog), 46.52, 0.005);
  EXPECT_LT(r.variance, r.epavariance);
}

// At 10 % and 20 % both ends fall in the last interval: the estimate is
// the dose where the joined fractions reach 0.5.
TEST(Spearman, Hamilton1AHeavierTrims) {
  for (double trim : {0.1, 0.2}) {
    spearmanresult r{};
    ASSERT_EQ(spearmankarber(hamilton1a(trim, twosigma), r),
              spearmanstatus::ok);
    EXPECT_NEAR(r.estimate, 44.16, 0.01);
    EXPECT_EQ(r.intervals, 1);
    const double x4 = std::log10(35.98);
    const double x5 = std::log10(55.52);
    const double p4 = 1.0 / 19;
    EXPECT_NEAR(r.logestimate, x4 + (0.5 - p4) / (1 - p4) * (x5 - x4), 1e-14);
  }
}

// The delta-method variance against a numerical derivative of the
// estimate in each smoothed fraction: an independent computation of the
// exact form, at seeded random data and trims.
TEST(Spearman, VarianceIsDeltaMethod) {
  std::mt19937_64 random(1977);
  std::uniform_real_distribution<double> unit(0, 1);
  int checked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int k = 3 + static_cast<int>(unit(random) * 5);
    spearmaninput in{};
    double x = 1;
    double p = 0;
    for (int i = 0; i < k; ++i) {
      x *= 1.2 + unit(random);
      p = std::min(1.0, p + unit(random) * 0.5);
      in.dose.push_back(x);
      in.total.push_back(20);
      in.dead.push_back(static_cast<int>(std::lround(p * 20)));
    }
    in.level = 0.95;
    in.trim = -1;
    spearmanresult r{};
    if (spearmankarber(in, r) != spearmanstatus::ok) {
      continue;
    }
    in.trim = std::min(0.45, r.trim + 0.01 + unit(random) * 0.2);
    if (spearmankarber(in, r) != spearmanstatus::ok || r.pooled) {
      continue;
    }
    // mu as a function of the fractions: recomputed from doses with
    // fractional deaths is not possible through the integer interface, so
    // the derivative is taken on the piecewise-linear mean directly.
    auto mean = [&r](const std::vector<double> &q) {
      const double a = r.trim;
      const std::vector<double> &xs = r.logdose;
      // L and U and the integral of x dF on [L, U], by fine quadrature.
      double sum = 0;
      const int steps = 200000;
      const double lo = xs.front();
      const double hi = xs.back();
      double prevf = a;
      double prevx = lo;
      for (int s = 0; s <= steps; ++s) {
        const double t = lo + (hi - lo) * s / steps;
        std::size_t j = 0;
        while (j + 2 < xs.size() && t > xs[j + 1]) {
          ++j;
        }
        const double w = (t - xs[j]) / (xs[j + 1] - xs[j]);
        const double f = std::clamp(q[j] + w * (q[j + 1] - q[j]), a, 1 - a);
        sum += (f - prevf) * (t + prevx) / 2;
        prevf = f;
        prevx = t;
      }
      return sum / (1 - 2 * a);
    };
    double variance = 0;
    for (std::size_t i = 0; i < r.adjusted.size(); ++i) {
      const double pi = r.adjusted[i];
      if (pi <= 0 || pi >= 1) {
        continue;
      }
      const double h = 1e-4;
      std::vector<double> up = r.adjusted;
      std::vector<double> down = r.adjusted;
      up[i] += h;
      down[i] -= h;
      const double d = (mean(up) - mean(down)) / (2 * h);
      variance += d * d * pi * (1 - pi) / r.total[i];
    }
    EXPECT_NEAR(r.variance, variance, 1e-3 * variance + 1e-9);
    ++checked;
    if (checked == 20) {
      break;
    }
  }
  EXPECT_GE(checked, 10);
}

// Smoothing pools the violators and Abbott's formula corrects by the
// control; the smallest trim is then max(p_1, 1 - p_k).
TEST(Spearman, PoolsViolatorsAndCorrectsByControl) {
  spearmaninput in{
      {1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {2, 4, 3, 8, 9}, 10, 1, -1, 0.95};
  spearmanresult r{};
  ASSERT_EQ(spearmankarber(in, r), spearmanstatus::ok);
  EXPECT_TRUE(r.pooled);
  EXPECT_DOUBLE_EQ(r.smoothed[1], 0.35);
  EXPECT_DOUBLE_EQ(r.smoothed[2], 0.35);
  EXPECT_DOUBLE_EQ(r.control, 0.1);
  EXPECT_DOUBLE_EQ(r.adjusted[0], (0.2 - 0.1) / 0.9);
  EXPECT_DOUBLE_EQ(r.adjusted[4], (0.9 - 0.1) / 0.9);
  EXPECT_TRUE(r.trimautomatic);
  // p_1 = 1 - p_5 = 1/9 here, up to rounding.
  EXPECT_NEAR(r.trimneeded, 1.0 / 9, 1e-15);
  EXPECT_DOUBLE_EQ(r.trim, r.trimneeded);
  in.trim = 0.05;
  EXPECT_EQ(spearmankarber(in, r), spearmanstatus::trimtoosmall);
  EXPECT_NEAR(r.trimneeded, 1.0 / 9, 1e-15);
}

TEST(Spearman, Refusals) {
  struct refusal {
    spearmaninput in;
    spearmanstatus want;
  };
  const refusal cases[] = {
      {{{1}, {10}, {5}, 0, 0, 0, 0.95}, spearmanstatus::toofew},
      {{{1, 1}, {10, 10}, {0, 10}, 0, 0, 0, 0.95}, spearmanstatus::toofew},
      {{{1, 2}, {10, 10}, {0, 10}, 5, 5, 0, 0.95}, spearmanstatus::controlall},
      {{{1, 2}, {10, 10}, {0, 10}, 0, 0, 0.5, 0.95}, spearmanstatus::badtrim},
      {{{1, 2}, {10, 10}, {0, 10}, 0, 0, 0, 1}, spearmanstatus::badlevel},
      {{{1, 2}, {10, 10}, {1, 10}, 0, 0, 0, 0.95},
       spearmanstatus::trimtoosmall},
      {{{1, 2}, {10, 10}, {0, 4}, 0, 0, -1, 0.95}, spearmanstatus::noestimate},
      {{{1, 2}, {10, 10}, {0, 11}, 0, 0, 0, 0.95}, spearmanstatus::badinput},
      {{{0, 2}, {10, 10}, {0, 10}, 0, 0, 0, 0.95}, spearmanstatus::badinput},
  };
  for (const refusal &c : cases) {
    spearmanresult r{};
    EXPECT_EQ(spearmankarber(c.in, r), c.want);
    EXPECT_EQ(r.status, c.want);
    EXPECT_STRNE(spearmanwhy(c.want), "");
  }
}

// All or none: the estimate exists (the geometric mean of the two doses
// between which the fraction jumps) but the variance is 0: no limits.
TEST(Spearman, JumpHasEstimateWithoutLimits) {
  spearmanresult r{};
  ASSERT_EQ(
      spearmankarber(
          {{1, 2, 4, 8}, {10, 10, 10, 10}, {0, 0, 10, 10}, 0, 0, 0, 0.95}, r),
      spearmanstatus::ok);
  EXPECT_NEAR(r.estimate, std::sqrt(8.0), 1e-12);
  EXPECT_FALSE(r.limits);
}

// Kaerber's method on the worked example of a Russian veterinary
// toxicology textbook (Russian Agricultural Academy library,
// elib.cnshb.ru/books/free/0090/90283, p. 197): doses 2000 to 8000 mg/kg
// by 1000, ten animals each, 0 2 4 5 6 8 10 dead; z = 1, 3, 4.5, 5.5, 7,
// 9; sum z d = 30000 and LD50 = 8000 - 30000 / 10 = 5000 mg/kg.  The book's
// standard error (318.6, from k = 0.66 and LD16, LD84 of another method)
// is not Gaddum's for Kaerber; the error here is checked by hand instead:
// LD16 = 2000 + 0.16 / 0.2 * 1000 = 2800, LD84 = 7000 + 0.04 / 0.2 * 1000
// = 7200, sigma = 2200, S = sqrt(0.564 * 2200 * 1000 / 10) = 352.2499.
TEST(Karber, TextbookExample) {
  karberresult r{};
  ASSERT_EQ(karber({{2000, 3000, 4000, 5000, 6000, 7000, 8000},
                    {10, 10, 10, 10, 10, 10, 10},
                    {0, 2, 4, 5, 6, 8, 10},
                    0,
                    0,
                    0.95},
                   r),
            karberstatus::ok);
  const std::vector<double> z{1, 3, 4.5, 5.5, 7, 9};
  EXPECT_EQ(r.meandead, z);
  EXPECT_DOUBLE_EQ(r.sumzd, 30000);
  EXPECT_DOUBLE_EQ(r.ld100, 8000);
  EXPECT_DOUBLE_EQ(r.ld50, 5000);
  EXPECT_DOUBLE_EQ(r.ld16, 2800);
  EXPECT_DOUBLE_EQ(r.ld84, 7200);
  EXPECT_NEAR(r.se, 352.2499, 5e-5);
  EXPECT_NEAR(r.low, 5000 - 1.959964 * 352.2499, 1e-3);
  EXPECT_TRUE(r.lowpositive);
}

// Kaerber's sum is the Spearman-Kaerber mean on the arithmetic dose scale:
// at seeded random monotone data that run from 0 to all dead, the two
// agree (an independent computation of the estimate).
TEST(Karber, AgreesWithSpearmanMeanOnDoses) {
  std::mt19937_64 random(1931);
  std::uniform_int_distribution<int> step(0, 4);
  for (int trial = 0; trial < 50; ++trial) {
    const int m = 10;
    karberinput in{{}, {}, {}, 0, 0, 0.95};
    int dead = 0;
    double d = 5;
    for (;;) {
      in.dose.push_back(d);
      in.total.push_back(m);
      in.dead.push_back(dead);
      if (dead == m) {
        break;
      }
      dead = std::min(m, dead + step(random));
      d += 5;
    }
    if (in.dose.size() < 2) {
      continue;
    }
    karberresult r{};
    ASSERT_EQ(karber(in, r), karberstatus::ok);
    double mean = 0;
    for (std::size_t i = 0; i + 1 < in.dose.size(); ++i) {
      mean += (in.dead[i + 1] - in.dead[i]) / static_cast<double>(m) *
              (in.dose[i] + in.dose[i + 1]) / 2;
    }
    EXPECT_NEAR(r.ld50, mean, 1e-9 * mean);
  }
}

TEST(Karber, RefusesWhatTheConditionsExclude) {
  struct refusal {
    karberinput in;
    karberstatus want;
  };
  const refusal cases[] = {
      {{{1}, {10}, {10}, 0, 0, 0.95}, karberstatus::toofew},
      {{{1, 2, 3}, {10, 9, 10}, {0, 5, 10}, 0, 0, 0.95},
       karberstatus::unequalgroups},
      {{{1, 2, 4}, {10, 10, 10}, {0, 5, 10}, 0, 0, 0.95},
       karberstatus::unequalintervals},
      {{{1, 2, 3}, {10, 10, 10}, {1, 5, 10}, 0, 0, 0.95},
       karberstatus::notfromzero},
      {{{1, 2, 3}, {10, 10, 10}, {0, 5, 9}, 0, 0, 0.95},
       karberstatus::nottoall},
      {{{1, 2, 3, 4}, {10, 10, 10, 10}, {0, 6, 5, 10}, 0, 0, 0.95},
       karberstatus::deathsfall},
      {{{1, 2, 3}, {10, 10, 10}, {0, 5, 10}, 10, 1, 0.95},
       karberstatus::controldeaths},
      {{{1, 2, 2}, {10, 10, 10}, {0, 5, 10}, 0, 0, 0.95},
       karberstatus::repeateddose},
      {{{1, 2, 3}, {10, 10, 10}, {0, 5, 10}, 0, 0, 0}, karberstatus::badlevel},
      {{{1, -2, 3}, {10, 10, 10}, {0, 5, 10}, 0, 0, 0.95},
       karberstatus::badinput},
  };
  for (const refusal &c : cases) {
    karberresult r{};
    EXPECT_EQ(karber(c.in, r), c.want);
    EXPECT_STRNE(karberwhy(c.want), "");
  }
  // Decimal doses are equally spaced although 0.3 - 0.2 != 0.2 - 0.1.
  karberresult r{};
  EXPECT_EQ(karber({{0.1, 0.2, 0.3}, {6, 6, 6}, {0, 3, 6}, 0, 0, 0.95}, r),
            karberstatus::ok);
  EXPECT_NEAR(r.ld50, 0.2, 1e-15);
}

// Table 1 of Litchfield and Wilcoxon (1949), entries as printed: 0.3 at 1
// %, 9.4 at 37 % in the 0 % column, 90.5 at 63 % in the 100 % column, 10.5
// at 49 %; between entries linear.
TEST(Litchfield, TableOne) {
  EXPECT_DOUBLE_EQ(litchfieldzero(1), 0.3);
  EXPECT_DOUBLE_EQ(litchfieldzero(37), 9.4);
  EXPECT_DOUBLE_EQ(litchfieldhundred(63), 90.5);
  EXPECT_DOUBLE_EQ(litchfieldhundred(99), 99.7);
  EXPECT_DOUBLE_EQ(litchfieldzero(49), 10.5);
  EXPECT_DOUBLE_EQ(litchfieldzero(70), 10.5);
  EXPECT_DOUBLE_EQ(litchfieldzero(0.5), 0.15);
  EXPECT_NEAR(litchfieldzero(16.5), (4.9 + 5.2) / 2, 1e-15);
  for (int step = 0; step < 396; ++step) {
    const double e = 0.5 + 0.25 * step; // 0.5 to 99.25
    EXPECT_LE(litchfieldzero(e), litchfieldzero(e + 0.25));
    EXPECT_NEAR(litchfieldhundred(100 - e), 100 - litchfieldzero(e),
                0.1 + 1e-12);
  }
}

litchfieldinput adamsvignette() {
  return {{0.0625, 0.125, 0.25, 0.5, 1, 2, 3},
          {8, 8, 8, 8, 8, 8, 8},
          {1, 4, 4, 7, 8, 8, 8},
          0,
          0,
          0.95};
}

// The example of the automated form's own guide (Adams et al. 2016, the
// LW1949 vignette): doses 0.0625 to 3, eight animals each, 1 4 4 7 8 8 8
// affected.  Step A drops the third 100 % group (dose 3), leaving K = 6
// and 4 degrees of freedom; the published line is probit = 1.726888 +
// 2.280443 log10 dose, ED50 = 10^(-1.726888 / 2.280443) = 0.17490.  That
// program smooths Table 1 by a fitted curve and divides each chi-square
// term by the smaller of E and n - E (its chi-square: 1.017); here Table 1
// is interpolated and the terms are Pearson's E (100 - E), so the line
// differs slightly: ED50 within 0.5 %, slope within 2 %.
TEST(Litchfield, AutomatedFormExample) {
  litchfieldresult r{};
  ASSERT_EQ(litchfield(adamsvignette(), r), litchfieldstatus::ok);
  EXPECT_FALSE(r.groups[6].kept);
  EXPECT_EQ(r.kept, 6);
  EXPECT_EQ(r.df, 4);
  EXPECT_NEAR(r.ed50, 0.17490, 0.005 * 0.17490);
  EXPECT_NEAR(r.slope, 2.280443, 0.02 * 2.280443);
  EXPECT_FALSE(r.heterogeneous);
  // Steps D and E from the line, by hand: S from ED16 and ED84, N' the
  // animals expected at 16 to 84 %, f = S^(2.77 z / 1.96 / sqrt N').
  EXPECT_NEAR(r.s, (r.ed84 / r.ed50 + r.ed50 / r.ed16) / 2, 1e-15 * r.s);
  int nprime = 0;
  for (const litchfieldgroup &g : r.groups) {
    nprime += g.kept && g.expected >= 16 && g.expected <= 84 ? g.total : 0;
  }
  EXPECT_EQ(r.nprime, nprime);
  EXPECT_NEAR(r.fed50, std::pow(r.s, 2.77 * r.z / 1.96 / std::sqrt(nprime)),
              1e-12);
  EXPECT_NEAR(r.low * r.high, r.ed50 * r.ed50, 1e-12);
  EXPECT_DOUBLE_EQ(r.ratio, 2 / 0.0625);
}

// The line minimises the chi-square: no nearby line has a smaller one.
// The chi-square of a line, from the groups a fit reports: written out
// again from the paper's steps B and C.
double lwchisquare(const litchfieldresult &r, double m, double b) {
  double sum = 0;
  double animals = 0;
  int k = 0;
  for (const litchfieldgroup &g : r.groups) {
    if (!g.kept) {
      continue;
    }
    const double e =
        100 * linkcdf(linkkind::probit, b * (std::log10(g.dose) - m));
    double o = g.observed;
    if (g.dead == 0 || g.dead == g.total) {
      if (e < 0.01 || e > 99.99) {
        continue;
      }
      o = g.dead == 0 ? litchfieldzero(e) : litchfieldhundred(e);
    }
    sum += (o - e) * (o - e) / (e * (100 - e));
    animals += g.total;
    ++k;
  }
  return sum * animals / k;
}

TEST(Litchfield, LineMinimisesChiSquare) {
  litchfieldresult best{};
  ASSERT_EQ(litchfield(adamsvignette(), best), litchfieldstatus::ok);
  EXPECT_NEAR(lwchisquare(best, best.loged50, best.slope), best.chisquare,
              1e-12);
  for (double dm : {-1e-3, 0.0, 1e-3}) {
    for (double db : {-1e-3, 0.0, 1e-3}) {
      EXPECT_GE(lwchisquare(best, best.loged50 + dm, best.slope * (1 + db)) +
                    1e-12,
                best.chisquare);
    }
  }
}

// The least chi-square can lie on an edge, where a 0 % or 100 % group left
// out of the sum would come back into it.  Here (doses 1 to 490, 100 % at
// dose 2 between groups of 1 % and 0.7 %) it does: the line leaves the
// dose-2 group just outside 0.01 %.  Over seeded data sets, many of them as
// contrary as this one, the line is the same whatever the order of the
// groups and the unit of the doses, to 1e-10 (the rounding of the doses in
// other units stands for another system's exp and erfc: the simplex alone
// differs by 1e-8), and no line near it, nor any line along the edge of a
// group left out, has a smaller chi-square.
TEST(Litchfield, LeastChiSquareOnAnEdge) {
  std::vector<litchfieldinput> sets = {{{1, 2, 4, 20, 490},
                                        {439, 4, 749, 193, 4},
                                        {4, 4, 5, 46, 0},
                                        0,
                                        0,
                                        0.95}};
  std::mt19937 random(425);
  while (sets.size() < 300) {
    const int k = std::uniform_int_distribution<int>(4, 7)(random);
    double d = std::pow(10.0, std::uniform_real_distribution<>(-2, 3)(random));
    const double ratio = std::uniform_real_distribution<>(1.2, 5)(random);
    const double ld50 = d * std::pow(ratio, k / 2.0);
    const double slope = std::uniform_real_distribution<>(0.5, 8)(random);
    const bool contrary = std::bernoulli_distribution(0.4)(random);
    litchfieldinput in{{}, {}, {}, 0, 0, 0.95};
    for (int i = 0; i < k; ++i, d *= ratio) {
      const int n = std::uniform_int_distribution<int>(2, 60)(random);
      const double p =
          contrary ? std::uniform_real_distribution<>(0, 1)(random)
                   : linkcdf(linkkind::probit, slope * std::log10(d / ld50));
      in.dose.push_back(d);
      in.total.push_back(n);
      in.dead.push_back(std::binomial_distribution<int>(n, p)(random));
    }
    sets.push_back(in);
  }
  int fitted = 0;
  int onedge = 0;
  for (const litchfieldinput &in : sets) {
    litchfieldresult r{};
    if (litchfield(in, r) != litchfieldstatus::ok) {
      continue;
    }
    ++fitted;
    SCOPED_TRACE(testing::Message() << "first dose " << in.dose[0] << ", dead "
                                    << testing::PrintToString(in.dead));
    litchfieldinput other = in;
    std::reverse(other.dose.begin(), other.dose.end());
    std::reverse(other.total.begin(), other.total.end());
    std::reverse(other.dead.begin(), other.dead.end());
    for (double &x : other.dose) {
      x *= 10;
    }
    litchfieldresult s{};
    ASSERT_EQ(litchfield(other, s), litchfieldstatus::ok);
    EXPECT_NEAR(s.loged50, r.loged50 + 1, 1e-10 * (1 + std::fabs(r.loged50)));
    EXPECT_NEAR(s.slope, r.slope, 1e-10 * r.slope);
    // A line through two partial groups fits them exactly: a chi-square of
    // rounding errors.
    EXPECT_NEAR(s.chisquare, r.chisquare, 1e-10 * r.chisquare + 1e-12);

    const double least = r.chisquare * (1 - 1e-9) - 1e-12;
    for (double dm : {-1e-3, 0.0, 1e-3}) {
      for (double db : {-1e-3, 0.0, 1e-3}) {
        EXPECT_GE(lwchisquare(r, r.loged50 + dm / r.slope, r.slope * (1 + db)),
                  least);
      }
    }
    // Along the edge of each group left out, both ways from the line.
    for (const litchfieldgroup &g : r.groups) {
      if (!g.kept || g.inchisquare) {
        continue;
      }
      const double x = std::log10(g.dose);
      const double z = r.slope * (x - r.loged50);
      const double e = 100 * linkcdf(linkkind::probit, z);
      if (std::fabs(e - 0.01) < 1e-6 || std::fabs(e - 99.99) < 1e-6) {
        ++onedge;
      }
      for (double db : {-1e-2, -1e-3, 1e-3, 1e-2}) {
        const double b = r.slope * (1 + db);
        EXPECT_GE(lwchisquare(r, x - z / b, b), least);
      }
    }
  }
  // Enough of both kinds for the checks to mean something.
  EXPECT_GT(fitted, 150);
  EXPECT_GE(onedge, 3);
}

// Martin's rotenone data (Finney, Probit Analysis, 1971): the maximum
// likelihood probit gives LD50 4.8455 with limits 4.3645-5.3544; the
// Litchfield-Wilcoxon line, an approximation to it, lies within 1 % and
// its cruder limits (4.28-5.53) within 4 %.  An independent check, not a
// published LW figure.
TEST(Litchfield, NearTheProbitOnRotenone) {
  litchfieldresult r{};
  ASSERT_EQ(litchfield({{10.2, 7.7, 5.1, 3.8, 2.6},
                        {50, 49, 46, 48, 50},
                        {44, 42, 24, 16, 6},
                        49,
                        0,
                        0.95},
                       r),
            litchfieldstatus::ok);
  EXPECT_NEAR(r.ed50, 4.8455, 0.01 * 4.8455);
  EXPECT_NEAR(r.low, 4.3645, 0.04 * 4.3645);
  EXPECT_NEAR(r.high, 5.3544, 0.04 * 5.3544);
  EXPECT_EQ(r.df, 3);
}

// Where the chi-square is significant the factors take t on K - 2 df and
// the spread sqrt(chi2 / (df N')).
TEST(Litchfield, HeterogeneousFactors) {
  litchfieldresult r{};
  ASSERT_EQ(litchfield({{1, 2, 4, 8, 16, 32},
                        {20, 20, 20, 20, 20, 20},
                        {1, 12, 3, 17, 8, 19},
                        0,
                        0,
                        0.95},
                       r),
            litchfieldstatus::ok);
  ASSERT_TRUE(r.heterogeneous);
  const double spread = std::sqrt(r.chisquare / (r.df * r.nprime));
  EXPECT_NEAR(r.fed50, std::pow(r.s, 1.4 * r.t * spread), 1e-12);
  EXPECT_NEAR(r.fs, std::pow(r.a, 5.1 * r.t * (r.kept - 1) * spread / r.kept),
              1e-12);
}

TEST(Litchfield, Refusals) {
  struct refusal {
    litchfieldinput in;
    litchfieldstatus want;
  };
  const refusal cases[] = {
      {{{1, 2, 4}, {10, 10, 10}, {0, 5, 10}, 0, 0, 0.95},
       litchfieldstatus::fewpartial},
      {{{1, 2, 4}, {10, 10, 10}, {2, 5, 8}, 10, 1, 0.95},
       litchfieldstatus::controldeaths},
      {{{1, 2, 2}, {10, 10, 10}, {2, 5, 8}, 0, 0, 0.95},
       litchfieldstatus::repeateddose},
      {{{1, 2, 4}, {10, 10, 10}, {2, 5, 8}, 0, 0, 1.5},
       litchfieldstatus::badlevel},
      {{{1, 2, 4}, {10, 10, 0}, {2, 5, 0}, 0, 0, 0.95},
       litchfieldstatus::badinput},
      // Effects that fall with the dose: the least chi-square at a flat line.
      {{{1, 2, 4}, {10, 10, 10}, {8, 5, 2}, 0, 0, 0.95},
       litchfieldstatus::flatline},
  };
  for (const refusal &c : cases) {
    litchfieldresult r{};
    EXPECT_EQ(litchfield(c.in, r), c.want);
    EXPECT_STRNE(litchfieldwhy(c.want), "");
  }
}

profileinput profiledata(const std::vector<double> &doses,
                         const std::vector<double> &total,
                         const std::vector<double> &dead, double p) {
  profileinput in{};
  in.link = linkkind::probit;
  for (double d : doses) {
    in.logdose.push_back(std::log10(d));
  }
  in.total = total;
  in.dead = dead;
  in.cestimated = true;
  in.p = p;
  in.scale = 0.05;
  in.level = 0.95;
  return in;
}

// Martin's rotenone data with its control of 49 (0 dead), C estimated:
// no profile-likelihood limits are published for it, but with some 240
// animals they must lie close to Finney's Fieller limits (Probit Analysis,
// 1971: LD50 4.8455, 4.3645-5.3544; LD90 9.761, 8.399-12.155): within 0.2 %
// for the LD50 and 1 % for the LD90, where the profile is more skewed.
TEST(Profile, RotenoneNearFieller) {
  profileinput in = profiledata({10.2, 7.7, 5.1, 3.8, 2.6},
                                {50, 49, 46, 48, 50}, {44, 42, 24, 16, 6}, 0.5);
  in.controltotal = 49;
  in.logstart = std::log10(4.8455);
  profileresult r = profilelimits(in);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(dose(r.logdose), 4.8455, 1e-4);
  EXPECT_NEAR(r.critical, 3.841459, 1e-6);
  ASSERT_TRUE(r.lowexists && r.highexists);
  EXPECT_NEAR(dose(r.lowlog), 4.3645, 0.002 * 4.3645);
  EXPECT_NEAR(dose(r.highlog), 5.3544, 0.002 * 5.3544);
  in.p = 0.9;
  in.logstart = std::log10(9.761);
  r = profilelimits(in);
  ASSERT_TRUE(r.ok && r.lowexists && r.highexists);
  EXPECT_NEAR(dose(r.logdose), 9.761, 1e-3);
  EXPECT_NEAR(dose(r.lowlog), 8.399, 0.01 * 8.399);
  EXPECT_NEAR(dose(r.highlog), 12.155, 0.01 * 12.155);
  // At the limits the profile deviance is the critical value.
  EXPECT_NEAR(2 * (r.maxloglik - profileloglik(in, r.highlog)), r.critical,
              1e-6);
}

// The profile at a fixed LDp against a brute-force maximum over a dense
// grid of slopes (C fixed at 0): an independent computation.
TEST(Profile, MaximumOverSlopeAgainstGrid) {
  profileinput in = profiledata({1, 2, 4, 8, 16}, {20, 20, 20, 20, 20},
                                {1, 6, 9, 15, 19}, 0.5);
  in.cestimated = false;
  in.cfixed = 0;
  for (double t : {0.3, 0.55, 0.8, 1.1}) {
    double best = -std::numeric_limits<double>::infinity();
    const double q = linkquantile(linkkind::probit, 0.5);
    for (int i = 0; i <= 100000; ++i) {
      const double b = 10.0 * i / 100000;
      double l = 0;
      for (std::size_t g = 0; g < in.logdose.size(); ++g) {
        const double eta = q + b * (in.logdose[g] - t);
        l += in.dead[g] * std::log(linkcdf(linkkind::probit, eta)) +
             (in.total[g] - in.dead[g]) *
                 std::log(linkupper(linkkind::probit, eta));
      }
      best = std::max(best, l);
    }
    EXPECT_NEAR(profileloglik(in, t), best, 1e-6) << t;
  }
}

// A shallow line: g >= 1 and Fieller's limits do not exist (the fit gives
// LD50 23.47 with b = 0.58); the profile has a lower limit, and no upper
// one, since even the flat line at P <= 0.5 stays within the critical
// deviance.  And where the data hardly depart from flat, neither limit.
TEST(Profile, LimitsWhereFiellersFail) {
  profileinput in =
      profiledata({1, 2, 4, 8}, {10, 10, 10, 10}, {2, 3, 3, 4}, 0.5);
  in.logstart = std::log10(23.4697);
  profileresult r = profilelimits(in);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(dose(r.logdose), 23.4697, 1e-3);
  EXPECT_TRUE(r.lowexists);
  EXPECT_FALSE(r.highexists);
  EXPECT_LT(dose(r.lowlog), 8);
  in = profiledata({1, 2, 4, 8}, {4, 4, 4, 4}, {1, 2, 2, 3}, 0.5);
  in.logstart = std::log10(2.82843);
  r = profilelimits(in);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.lowexists);
  EXPECT_FALSE(r.highexists);
}

// With heterogeneity the deviance is divided by h and compared with
// F(1, df): F(1, 3) at 0.95 is 10.128.
TEST(Profile, HeterogeneityUsesF) {
  profileinput in = profiledata({1, 2, 4, 8, 16}, {20, 20, 20, 20, 20},
                                {1, 6, 9, 15, 19}, 0.5);
  in.logstart = std::log10(3.5);
  const profileresult plain = profilelimits(in);
  in.heterogeneous = true;
  in.h = 2;
  in.df = 3;
  const profileresult wide = profilelimits(in);
  ASSERT_TRUE(plain.ok && wide.ok && plain.lowexists && wide.lowexists);
  EXPECT_NEAR(wide.critical, 10.12796, 1e-5);
  EXPECT_LT(wide.lowlog, plain.lowlog);
  EXPECT_NEAR(2 * (wide.maxloglik - profileloglik(in, wide.lowlog)) / 2,
              wide.critical, 1e-6);
}

// Bliss (1935), beetles and carbon disulphide, as in Dobson, An
// Introduction to Generalized Linear Models (2nd ed., 2002, Table 7.3):
// the logistic model has b0 = -60.72, b1 = 34.27 and deviance 11.23, the
// extreme value (cloglog) model -39.57, 22.04 and 3.45, on log10 dose.
// Here the likelihood of each link is maximised through the profile (C =
// 0): the LD50 is -b0 / b1 for the logit and (log log 2 - b0) / b1 for the
// cloglog, and the deviance is 2 (l_saturated - l_max).
TEST(Profile, BeetlesUnderLogitAndCloglog) {
  const std::vector<double> x{1.6907, 1.7242, 1.7552, 1.7842,
                              1.8113, 1.8369, 1.8610, 1.8839};
  const std::vector<double> n{59, 60, 62, 56, 63, 59, 62, 60};
  const std::vector<double> r{6, 13, 18, 28, 52, 53, 61, 60};
  double saturated = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double p = r[i] / n[i];
    saturated += (r[i] > 0 ? r[i] * std::log(p) : 0) +
                 (n[i] > r[i] ? (n[i] - r[i]) * std::log(1 - p) : 0);
  }
  struct published {
    linkkind link;
    double b0;
    double b1;
    double deviance;
  };
  const published models[] = {{linkkind::logit, -60.72, 34.27, 11.23},
                              {linkkind::cloglog, -39.57, 22.04, 3.45},
                              {linkkind::probit, -34.94, 19.73, 10.12}};
  for (const published &m : models) {
    SCOPED_TRACE(linkname(m.link));
    profileinput in{};
    in.link = m.link;
    in.logdose = x;
    in.total = n;
    in.dead = r;
    in.cestimated = false;
    in.p = 0.5;
    in.level = 0.95;
    in.scale = 0.01;
    const double ld50 = (linkquantile(m.link, 0.5) - m.b0) / m.b1;
    in.logstart = ld50;
    const profileresult fit = profilelimits(in);
    ASSERT_TRUE(fit.ok);
    // The published coefficients have four figures: the LD50 from them is
    // good to about 2e-4 in log10 dose.
    EXPECT_NEAR(fit.logdose, ld50, 2e-4);
    EXPECT_NEAR(2 * (saturated - fit.maxloglik), m.deviance, 0.005);
  }
}

// The methods on the reader's data: the control group pooled by the
// reader is the control of each method; a refusal has a reason and no
// figures.
TEST(Methods, RunOnReaderData) {
  probitdata d{};
  d.groups = {{15.54, 20, 0},
              {20.47, 20, 0},
              {27.92, 20, 0},
              {35.98, 19, 1},
              {55.52, 20, 20}};
  methodoutcome out = probitmethodrun(d, probitmethod::sk, -1, 0.95);
  ASSERT_TRUE(out.ok) << out.why;
  EXPECT_NEAR(out.ld50, 43.89, 0.005);
  EXPECT_NE(out.report.find("Hamilton"), std::string::npos);
  EXPECT_NE(out.json.find("\"spearman_karber\""), std::string::npos);
  out = probitmethodrun(d, probitmethod::tsk, 0.05, 0.95);
  ASSERT_TRUE(out.ok);
  EXPECT_NE(out.report.find("EPA"), std::string::npos);
  out = probitmethodrun(d, probitmethod::lw, -1, 0.95);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.why.find("частичной"), std::string::npos);
  EXPECT_TRUE(out.report.empty() && out.json.empty());
  d.controltotal = 10;
  d.controldead = 3;
  out = probitmethodrun(d, probitmethod::karber, -1, 0.95);
  EXPECT_FALSE(out.ok);
  // With 3 of 10 dead in the control, Abbott's formula takes 1/19 to 0: the
  // fractions jump from 0 to 1 between the last two doses.
  out = probitmethodrun(d, probitmethod::sk, -1, 0.95);
  ASSERT_TRUE(out.ok);
  EXPECT_NEAR(out.ld50, std::sqrt(35.98 * 55.52), 1e-9);
  EXPECT_NE(out.report.find("Пределов нет"), std::string::npos);
  probitmethod m{};
  EXPECT_TRUE(probitmethodparse("auto", m));
  EXPECT_EQ(m, probitmethod::automatic);
  EXPECT_FALSE(probitmethodparse("spearman", m));
}

// The fit over the three links on Bliss's beetles, against Dobson (2002,
// Table 7.3): coefficients to the two decimals printed there, deviances
// 10.12, 11.23, 3.45; the comparison picks the cloglog by AIC, and LDp
// uses F^-1 of each link (the logit's LD50 is -a / b).
TEST(Models, BeetlesFittedUnderEachLink) {
  const double x[] = {1.6907, 1.7242, 1.7552, 1.7842,
                      1.8113, 1.8369, 1.8610, 1.8839};
  const int n[] = {59, 60, 62, 56, 63, 59, 62, 60};
  const int r[] = {6, 13, 18, 28, 52, 53, 61, 60};
  probitdata d{};
  for (int i = 0; i < 8; ++i) {
    d.groups.push_back({dose(x[i]), n[i], r[i]});
  }
  struct published {
    linkkind link;
    double a;
    double b;
    double deviance;
  };
  const published models[] = {{linkkind::probit, -34.94, 19.73, 10.12},
                              {linkkind::logit, -60.72, 34.27, 11.23},
                              {linkkind::cloglog, -39.57, 22.04, 3.45}};
  for (const published &m : models) {
    SCOPED_TRACE(linkname(m.link));
    probitfit f{};
    ASSERT_EQ(probitestimate(d, probitcontrol::estimate, 0.95, f, m.link),
              probitstatus::ok);
    EXPECT_EQ(f.link, m.link);
    EXPECT_NEAR(f.a, m.a, 0.005);
    EXPECT_NEAR(f.b, m.b, 0.005);
    EXPECT_NEAR(f.deviance, m.deviance, 0.005);
    const probitld ld50 = probitlethal(f, 0.5);
    EXPECT_NEAR(ld50.logdose, (linkquantile(m.link, 0.5) - f.a) / f.b, 1e-14);
  }
  const modelcomparison c = probitcompare(d, probitcontrol::estimate, 0.95);
  ASSERT_EQ(c.best, 2);
  for (const modelsummary &s : c.models) {
    EXPECT_EQ(s.parameters, 2);
    EXPECT_DOUBLE_EQ(s.aic, -2 * s.fit.loglik + 4);
  }
  EXPECT_NE(comparisonjson(c).find("\"best_by_aic\": \"cloglog\""),
            std::string::npos);
}

// The program's profile limits are those of the profile module for the
// same model, and reach the chi-square(1) quantile at both ends.
TEST(Models, ProfileOfAFittedModel) {
  probitdata d{};
  d.groups = {{10.2, 50, 44},
              {7.7, 49, 42},
              {5.1, 46, 24},
              {3.8, 48, 16},
              {2.6, 50, 6}};
  d.controltotal = 49;
  probitfit f{};
  ASSERT_EQ(
      probitestimate(d, probitcontrol::estimate, 0.95, f, linkkind::logit),
      probitstatus::ok);
  const profileresult pr = probitprofile(d, probitcontrol::estimate, f, 0.5);
  ASSERT_TRUE(pr.ok && pr.lowexists && pr.highexists);
  EXPECT_NEAR(pr.logdose, probitlethal(f, 0.5).logdose, 1e-7);
  EXPECT_LT(pr.lowlog, pr.logdose);
  EXPECT_GT(pr.highlog, pr.logdose);
  const std::string table = profilereport(d, probitcontrol::estimate, f);
  EXPECT_NE(table.find("профилю"), std::string::npos);
}

// Groups of one dose are pooled before anything else: the same estimate
// as the pooled data, and the report says so.  Two doses repeated leave
// fewer doses than groups by two, which the search for the trimmed range
// must not read past.
TEST(Spearman, RepeatedDosesPooled) {
  spearmanresult split{};
  ASSERT_EQ(spearmankarber({{4, 1, 2, 2, 8, 1},
                            {10, 5, 6, 4, 10, 5},
                            {6, 0, 1, 2, 10, 0},
                            0,
                            0,
                            -1,
                            0.95},
                           split),
            spearmanstatus::ok);
  spearmanresult pooled{};
  ASSERT_EQ(spearmankarber(
                {{1, 2, 4, 8}, {10, 10, 10, 10}, {0, 3, 6, 10}, 0, 0, -1, 0.95},
                pooled),
            spearmanstatus::ok);
  EXPECT_TRUE(split.repeated);
  EXPECT_FALSE(pooled.repeated);
  EXPECT_EQ(split.total, pooled.total);
  EXPECT_DOUBLE_EQ(split.logestimate, pooled.logestimate);
  EXPECT_DOUBLE_EQ(split.variance, pooled.variance);
}

// Seeded random experiments through every method: each either refuses
// with a reason or gives finite figures in the right order (the estimate
// between its limits, inside the doses where the method cannot leave
// them).
TEST(Methods, RandomDataGiveOrderedFiniteFiguresOrAReason) {
  std::mt19937_64 random(16);
  std::uniform_int_distribution<int> groups(2, 8);
  std::uniform_int_distribution<int> size(1, 30);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 400; ++trial) {
    const int k = groups(random);
    std::vector<double> doses;
    std::vector<int> total;
    std::vector<int> dead;
    double d = 0.01 + unit(random);
    const double step = 0.1 + unit(random) * 2;
    const int m = size(random);
    const bool equal = unit(random) < 0.5;
    for (int i = 0; i < k; ++i) {
      doses.push_back(d);
      d = equal ? d + step : d * (1.2 + unit(random));
      const int n = equal ? m : size(random);
      total.push_back(n);
      const double p = std::clamp(unit(random) * 1.4 - 0.2 + 0.1 * i, 0.0, 1.0);
      dead.push_back(static_cast<int>(std::lround(p * n)));
    }
    const int controltotal = unit(random) < 0.5 ? 0 : size(random);
    const int controldead = controltotal > 0 && unit(random) < 0.3 ? 1 : 0;
    const double lo = *std::min_element(doses.begin(), doses.end());
    const double hi = *std::max_element(doses.begin(), doses.end());

    spearmanresult s{};
    if (spearmankarber(
            {doses, total, dead, controltotal, controldead, -1, 0.95}, s) ==
        spearmanstatus::ok) {
      EXPECT_TRUE(std::isfinite(s.logestimate) && std::isfinite(s.se));
      EXPECT_GE(s.estimate, lo * (1 - 1e-12));
      EXPECT_LE(s.estimate, hi * (1 + 1e-12));
      EXPECT_LE(s.lowlog, s.logestimate + 1e-12);
      EXPECT_GE(s.highlog, s.logestimate - 1e-12);
      EXPECT_GE(s.epavariance, 0);
      if (s.limits) {
        EXPECT_LT(s.lowlimitlog, s.logestimate);
        EXPECT_GT(s.highlimitlog, s.logestimate);
      }
    } else {
      EXPECT_STRNE(spearmanwhy(s.status), "");
    }

    litchfieldresult l{};
    if (litchfield({doses, total, dead, controltotal, controldead, 0.95}, l) ==
        litchfieldstatus::ok) {
      EXPECT_TRUE(std::isfinite(l.ed50) && l.ed50 > 0);
      EXPECT_TRUE(std::isfinite(l.chisquare) && l.chisquare >= 0);
      EXPECT_LT(l.ed16, l.ed50);
      EXPECT_GT(l.ed84, l.ed50);
      if (l.limits) {
        EXPECT_LT(l.low, l.ed50);
        EXPECT_GT(l.high, l.ed50);
        EXPECT_LT(l.slow, l.s);
        EXPECT_GT(l.shigh, l.s);
      }
    } else {
      EXPECT_STRNE(litchfieldwhy(l.status), "");
    }

    karberresult c{};
    if (karber({doses, total, dead, controltotal, controldead, 0.95}, c) ==
        karberstatus::ok) {
      EXPECT_GE(c.ld50, lo);
      EXPECT_LE(c.ld50, c.ld100);
      EXPECT_TRUE(std::isfinite(c.se) && c.se >= 0);
      EXPECT_LE(c.ld16, c.ld84);
    } else {
      EXPECT_STRNE(karberwhy(c.status), "");
    }
  }
}

// Seeded random experiments under each link: where the fit has an LD50,
// the profile's maximum is at it or the report can say it is not, and any
// limit that exists lies on its side of the maximum.
TEST(Models, RandomProfilesBracketTheirMaximum) {
  std::mt19937_64 random(1988);
  std::uniform_int_distribution<int> groups(3, 7);
  std::uniform_int_distribution<int> size(5, 40);
  std::uniform_real_distribution<double> unit(0, 1);
  int profiled = 0;
  for (int trial = 0; trial < 60; ++trial) {
    probitdata d{};
    const int k = groups(random);
    double dose = 1;
    for (int i = 0; i < k; ++i) {
      const int n = size(random);
      const double p =
          std::clamp(0.15 * i + unit(random) * 0.4 - 0.1, 0.0, 1.0);
      d.groups.push_back({dose, n, static_cast<int>(std::lround(p * n))});
      dose *= 1.5 + unit(random);
    }
    if (unit(random) < 0.5) {
      d.controltotal = size(random);
      d.controldead = static_cast<int>(unit(random) * 3);
    }
    const linkkind link = links[trial % 3];
    probitfit f{};
    if (probitestimate(d, probitcontrol::estimate, 0.95, f, link) !=
        probitstatus::ok) {
      continue;
    }
    const profileresult pr = probitprofile(d, probitcontrol::estimate, f, 0.5);
    ASSERT_TRUE(pr.ok);
    EXPECT_TRUE(std::isfinite(pr.maxloglik));
    EXPECT_GE(pr.maxloglik, f.loglik - 1e-6);
    if (pr.lowexists) {
      EXPECT_LT(pr.lowlog, pr.logdose);
    }
    if (pr.highexists) {
      EXPECT_GT(pr.highlog, pr.logdose);
    }
    ++profiled;
  }
  EXPECT_GE(profiled, 20);
}

} // namespace
