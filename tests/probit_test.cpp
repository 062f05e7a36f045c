// SPDX-License-Identifier: MIT
// qaro-probit's analysis against published figures, its three input forms,
// its input errors and the data it cannot estimate from.
#include "memrun.h"
#include "probit/fit.h"
#include "probit/format.h"
#include "probit/input.h"
#include "probit/report.h"
#include "probit/svgparts.h"
#include "qaro/qaro.h"

#include <boost/math/distributions/normal.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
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

probitfit fitted(const probitdata &d, probitcontrol c = probitcontrol::estimate,
                 double level = 0.95) {
  probitfit f{};
  EXPECT_EQ(probitestimate(d, c, level, f), probitstatus::ok);
  return f;
}

double dose(double logdose) { return std::pow(10.0, logdose); }

// Martin (1942), rotenone on Macrosiphoniella sanborni, as analysed in
// Finney, Probit Analysis (3rd ed., 1971): dose in mg/l, a control at 0.
const char *const rotenone = "10.2 50 44\n7.7 49 42\n5.1 46 24\n"
                             "3.8 48 16\n2.6 50 6\n0 49 0\n";

// Bliss (1935), beetles and carbon disulphide, as in Dobson, An
// Introduction to Generalized Linear Models (probit model, log10 dose).
std::string beetles() {
  const double x[] = {1.6907, 1.7242, 1.7552, 1.7842,
                      1.8113, 1.8369, 1.8610, 1.8839};
  const int n[] = {59, 60, 62, 56, 63, 59, 62, 60};
  const int r[] = {6, 13, 18, 28, 52, 53, 61, 60};
  std::string text;
  for (int i = 0; i < 8; ++i) {
    char row[80];
    std::snprintf(row, sizeof row, "%.17g %d %d\n", dose(x[i]), n[i], r[i]);
    text += row;
  }
  return text;
}

// Finney's figures are given to four or five significant digits.
void near4(double got, double want) {
  EXPECT_NEAR(got, want, 0.5e-4 * std::fabs(want) + 1e-12) << want;
}

TEST(Probit, RotenoneAsFinney) {
  const probitdata d = read(rotenone);
  const probitfit f = fitted(d);
  EXPECT_EQ(f.c, 0);
  EXPECT_TRUE(f.cboundary);
  EXPECT_EQ(f.df, 3);
  EXPECT_NEAR(f.pearson, 1.729, 0.0005);
  EXPECT_NEAR(f.deviance, 1.739, 0.0005);
  EXPECT_FALSE(f.heterogeneous);
  EXPECT_NEAR(f.critical, 1.959964, 1e-6);
  const probitld ld50 = probitlethal(f, 0.5);
  ASSERT_TRUE(ld50.limits);
  near4(dose(ld50.logdose), 4.8455);
  near4(dose(ld50.lowlog), 4.3645);
  near4(dose(ld50.highlog), 5.3544);
  const probitld ld90 = probitlethal(f, 0.9);
  ASSERT_TRUE(ld90.limits);
  EXPECT_NEAR(dose(ld90.logdose), 9.761, 0.0005);
  EXPECT_NEAR(dose(ld90.lowlog), 8.399, 0.0005);
  EXPECT_NEAR(dose(ld90.highlog), 12.155, 0.0005);
}

TEST(Probit, BeetlesAsDobson) {
  const probitfit f = fitted(read(beetles()));
  EXPECT_NEAR(f.a, -34.94, 0.005);
  EXPECT_NEAR(f.b, 19.73, 0.005);
  // chi-square 9.51 on 6 df, p = 0.147 < 0.15: the limits use t.
  EXPECT_EQ(f.df, 6);
  EXPECT_TRUE(f.heterogeneous);
  EXPECT_NEAR(f.critical, 2.446912, 1e-6);
}

// The same experiments in each form give the same analysis.
TEST(Probit, InputFormsAgree) {
  const std::string forms[] = {
      "# rotenone\n\n10.2 50 44\n7.7\t49\t42 # tabs and blanks\n5.1 46 24\n"
      "3.8 48 16\n2.6 50 6\n0 49 0\n",
      "dose,total,dead\r\n10.2,50,44\r\n7.7,49,42\r\n5.1,46,24\r\n3.8,48,16\r\n"
      "2.6,50,6\r\n0,49,0\r\n",
      "\"Доза\";\"Всего\";\"Погибло\"\n10,2;50;44\n7,7;49;42\n5,1;46;24\n"
      "3,8;48;16\n2,6;50;6\n0;49;0\n",
      "10,2\t50\t44\n7,7\t49\t42\n5,1\t46\t24\n3,8\t48\t16\n2,"
      "6\t50\t6\n0\t49\t0\n",
  };
  const char *const names[] = {"table", "csv", "csv", "csv"};
  const probitfit want = fitted(read(rotenone));
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    SCOPED_TRACE(forms[i]);
    const probitdata d = read(forms[i]);
    EXPECT_STREQ(d.form, names[i]);
    EXPECT_EQ(d.groups.size(), 5U);
    EXPECT_EQ(d.controltotal, 49);
    const probitfit f = fitted(d);
    EXPECT_EQ(f.a, want.a);
    EXPECT_EQ(f.b, want.b);
    EXPECT_EQ(f.pearson, want.pearson);
  }
  // qaro's form has no control group (qaro asks again for a dose of 0): it
  // gives the groups of the other forms.
  const probitdata q =
      read("5\n10.2 50 44 7.7 49 42\n5.1 46 24 3.8 48 16 2.6 50 6\n");
  EXPECT_STREQ(q.form, "qaro");
  const probitdata t = read(rotenone);
  ASSERT_EQ(q.groups.size(), t.groups.size());
  for (std::size_t i = 0; i < q.groups.size(); ++i) {
    EXPECT_EQ(q.groups[i].dose, t.groups[i].dose);
    EXPECT_EQ(q.groups[i].total, t.groups[i].total);
    EXPECT_EQ(q.groups[i].dead, t.groups[i].dead);
  }
}

TEST(Probit, InputErrorsNameLineAndField) {
  struct {
    const char *text;
    int line;
    int field;
    const char *says;
  } const cases[] = {
      {"", 0, 0, "нет данных"},
      {"# nothing\n\n", 0, 0, "нет данных"},
      {"10 10 2\n20 ten 5\n", 2, 2, "\"ten\" не является целым числом"},
      {"10 10 2\nx 10 5\n", 2, 1, "\"x\" не является числом"},
      {"10 10 2\n20 10 11\n", 2, 3, "от 0 до общего числа"},
      {"10 10 2\n20 0 0\n", 2, 2, "не меньшим 1"},
      {"10 10 2\n-1 10 5\n", 2, 1, "не меньше 0"},
      {"10 10 2\n20 10\n", 2, 0, "три поля"},
      {"10 10 2\n20 10 5 7\n", 2, 4, "три поля"},
      {"10 10 2\nnan 10 5\n", 2, 1, "не является числом"},
      {"10,10,2\n20,10,5.5\n", 2, 3, "не является целым"},
      {"10,5,10,2\n", 1, 4, "три поля"},
      {"3\n10 10 2\n20 10 5\n", 3, 0, "кончились"},
      {"2\n10 10 2\n20 10 5\n7\n", 4, 0, "лишние"},
      // qaro asks again for the total, and the input ends.
      {"2\n10 10 2\n20 -4 5\n", 3, 0, "кончились"},
      {"0 10 1\n", 0, 0, "нет ни одной группы"},
  };
  for (const auto &c : cases) {
    probitdata d{};
    probitinputerror e{};
    EXPECT_FALSE(probitread(c.text, d, e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.field, c.field) << c.text;
    EXPECT_NE(e.message.find(c.says), std::string::npos)
        << c.text << " -> " << e.message;
  }
}

TEST(Probit, WhatCannotBeEstimated) {
  struct {
    const char *text;
    probitstatus status;
  } const cases[] = {
      {"10 10 5\n", probitstatus::toofew},
      {"10 10 5\n0 10 1\n", probitstatus::toofew},
      {"10 10 2\n10 20 9\n", probitstatus::nospread},
      {"10 10 5\n20 10 5\n40 20 10\n", probitstatus::nospread},
      {"1 10 0\n2 10 0\n4 10 10\n8 10 10\n", probitstatus::separated},
      {"1 10 0\n2 10 4\n4 10 10\n", probitstatus::separated},
      {"1 10 10\n2 10 0\n", probitstatus::separated},
      {"1 10 2\n2 10 6\n0 10 10\n", probitstatus::controlall},
  };
  for (const auto &c : cases) {
    probitfit f{};
    EXPECT_EQ(probitestimate(read(c.text), probitcontrol::estimate, 0.95, f),
              c.status)
        << c.text;
  }
}

// A natural mortality between 0 and 1: estimated, or fixed at the control
// group's fraction; Abbott's formula puts LD50 where the mortality beyond
// the natural one is one half.
TEST(Probit, NaturalMortality) {
  const probitdata d =
      read("1 40 8\n2 40 13\n4 40 22\n8 40 31\n16 40 37\n0 40 4\n");
  const probitfit est = fitted(d, probitcontrol::estimate);
  EXPECT_TRUE(est.cestimated);
  EXPECT_GT(est.c, 0.0);
  EXPECT_LT(est.c, 0.3);
  EXPECT_GT(est.cov[2][2], 0.0);
  const probitfit obs = fitted(d, probitcontrol::observed);
  EXPECT_FALSE(obs.cestimated);
  EXPECT_EQ(obs.c, 0.1);
  // At LD50 the fitted mortality is C + (1 - C) / 2.
  const probitld ld = probitlethal(obs, 0.5);
  EXPECT_NEAR(obs.a + obs.b * ld.logdose, 0.0, 1e-12);
}

// Fisher scoring with the expected information overshot here by a factor
// near 2 and swung between two points, never meeting its stop test, until
// a step to the top of the parabola along the direction was added.
TEST(Probit, ScoringDoesNotSwing) {
  const probitdata d =
      read("32.524519659249385 80 3\n35.71161357842715 37 1\n"
           "150.60864850566324 75 70\n165.60748104722165 51 49\n"
           "0 46 2\n");
  for (probitcontrol c : {probitcontrol::estimate, probitcontrol::observed}) {
    const probitfit f = fitted(d, c);
    EXPECT_LT(f.iterations, 100);
    // The steep slope the data show.
    EXPECT_GT(f.b, 5.0);
    EXPECT_LT(f.b, 10.0);
  }
}

// Where the slope is not significantly different from 0 (g >= 1) the
// fiducial limits do not exist.
TEST(Probit, LimitsThatDoNotExist) {
  const probitfit f =
      fitted(read("1 10 4\n2 10 6\n"), probitcontrol::estimate, 0.99);
  EXPECT_FALSE(probitlethal(f, 0.5).limits);
  const probitfit wide = fitted(read(rotenone), probitcontrol::estimate, 0.5);
  EXPECT_TRUE(probitlethal(wide, 0.5).limits);
}

// The QARO figure beside the analysis is qaro's own line, digit for digit.
TEST(Probit, QaroFigureIsQaros) {
  for (const std::string &data : {std::string(rotenone), beetles()}) {
    const probitdata d = read(data);
    std::string dialogue = std::to_string(d.groups.size()) + "\n";
    for (const probitgroup &g : d.groups) {
      char row[80];
      std::snprintf(row, sizeof row, "%.17g %d %d\n", g.dose, g.total, g.dead);
      dialogue += row;
    }
    memrun run;
    run.input = dialogue;
    ASSERT_EQ(startqaro(run), qarodone);
    const std::string &out = run.out;
    const std::string report = probitreport(d, probitcontrol::estimate,
                                            fitted(d), probitqaroestimate(d));
    const std::string line = out.substr(out.rfind("QARO="));
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

// An independent reference fit (checked against a second program on the
// same data) puts this maximum inside: C = 0.0099, Pearson's chi-square
// 1.58 on 2 df, LD50 0.666 (0.600-0.739).  It was once reported as C = 0
// "на границе 0" with chi-square 15.2: the log-likelihood left the control
// term out at C = 0, and C once at 0 never left it.
const char *const mortalityinside = "0 87 0\n0.138333 110 2\n0.415 110 17\n"
                                    "1.245 110 101\n907.604 110 110\n";

TEST(Probit, NaturalMortalityInsideItsBound) {
  const probitdata d = read(mortalityinside);
  const probitfit f = fitted(d);
  EXPECT_TRUE(f.cestimated);
  EXPECT_FALSE(f.cboundary);
  EXPECT_NEAR(f.c, 0.0099, 0.00005);
  EXPECT_NEAR(f.pearson, 1.58, 0.005);
  // Four groups with doses and the control; a, b and C estimated.
  EXPECT_EQ(f.df, 2);
  const probitld ld50 = probitlethal(f, 0.5);
  ASSERT_TRUE(ld50.limits);
  EXPECT_NEAR(dose(ld50.logdose), 0.666, 0.0005);
  EXPECT_NEAR(dose(ld50.lowlog), 0.600, 0.0005);
  EXPECT_NEAR(dose(ld50.highlog), 0.739, 0.0005);
  // Pearson's chi-square counts the control group, whose C was estimated.
  double pearson = 0;
  for (std::size_t i = 0; i < d.groups.size(); ++i) {
    const double n = d.groups[i].total;
    const double p = f.expected[i];
    if (p < 1) {
      pearson += std::pow(d.groups[i].dead - n * p, 2) / (n * p * (1 - p));
    }
  }
  const double nc = d.controltotal;
  pearson += std::pow(d.controldead - nc * f.c, 2) / (nc * f.c * (1 - f.c));
  EXPECT_NEAR(f.pearson, pearson, 1e-9);
  // The control group's term stays in the likelihood at C = 0: with deaths
  // there, C = 0 is impossible.
  EXPECT_EQ(probitloglik(read("1 10 2\n2 10 5\n4 10 8\n0 10 1\n"), f.a, f.b, 0),
            -std::numeric_limits<double>::infinity());
}

// Where the fractions step from the natural level to 100 % (or back), the
// likelihood rises without end as the line steepens: no estimate, and the
// message names the step.
TEST(Probit, NoFiniteMaximum) {
  // Fractions near the control's, not at it, below the step: no group fits
  // the limit exactly, and the scoring has to notice it is climbing
  // towards it.
  const char *const nearlevel =
      "0.01362147414 57 6\n0.06774781607 91 12\n0.336950798 52 6\n"
      "1.675859782 75 22\n8.335062642 78 78\n41.45529954 103 103\n"
      "206.1822369 54 54\n0 30 5\n";
  struct {
    const char *text;
    probitcontrol control;
    const char *says;
  } const cases[] = {
      {"0 50 10\n1 20 19\n2 20 20\n4 20 20\n", probitcontrol::estimate,
       "от естественной смертности (C = 0.200000) к 100 % у дозы 1:"},
      {"0 50 10\n1 20 19\n2 20 20\n4 20 20\n8 20 20\n", probitcontrol::estimate,
       "к 100 % у дозы 1:"},
      {"0 50 10\n1 20 19\n2 20 20\n4 20 20\n", probitcontrol::observed,
       "к 100 % у дозы 1:"},
      {"1 10 1\n2 10 1\n4 10 10\n0 10 1\n", probitcontrol::estimate,
       "(C = 0.100000) к 100 % между дозами 2 и 4 без промежуточных"},
      {"1 10 1\n2 10 1\n4 10 10\n0 10 1\n", probitcontrol::observed,
       "между дозами 2 и 4 без промежуточных"},
      {"1 10 0\n2 10 0\n4 10 10\n8 10 10\n", probitcontrol::estimate,
       "от 0 к 100 % между дозами 2 и 4 без промежуточных"},
      // The one intermediate group sits at the step.
      {"1 10 0\n2 10 4\n4 10 10\n", probitcontrol::estimate,
       "от 0 к 100 % у дозы 2:"},
      {"1 10 10\n2 10 0\n", probitcontrol::estimate, "от 100 % к 0 между"},
      {"1 10 10\n2 10 10\n4 10 2\n8 10 1\n0 20 2\n", probitcontrol::estimate,
       "от 100 % к естественной смертности (C = 0.100000) у дозы 4:"},
      // Above the natural level only at the highest dose, no group at 100 %.
      {"1 20 2\n2 20 2\n4 20 3\n0 20 4\n", probitcontrol::estimate,
       "доля погибших выше естественной смертности (C = 0.133333) только у "
       "наибольшей дозы 4;"},
      {nearlevel, probitcontrol::estimate,
       "(C = 0.126087) к 100 % у дозы 1.67586:"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    probitfit f{};
    ASSERT_EQ(probitestimate(read(c.text), c.control, 0.95, f),
              probitstatus::separated);
    // Stopped as soon as the likelihood came within rounding of the limit,
    // not after the scoring had run on towards it.
    EXPECT_LT(f.iterations, 100);
    const std::string why = probitwhy(probitstatus::separated, f);
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_NE(why.find("не имеет конечного максимума"), std::string::npos);
    if (f.jump.atjump > 0) {
      EXPECT_EQ(why.find("без промежуточных"), std::string::npos) << why;
    }
  }
}

// A steep line that the data do define is a maximum, however steep.
TEST(Probit, SteepLineThatIsAMaximum) {
  const probitfit f = fitted(read("1 10 3\n1.0001 10 7\n1000 10 10\n"));
  EXPECT_GT(f.b, 1e4);
  EXPECT_NEAR(dose(probitlethal(f, 0.5).logdose), 1.00005, 1e-5);
}

// A line nearly flat, with one dose 20 decades beyond the others: started
// at slope 1 the fractions of the low doses sat at the floor of the
// probabilities, the information there vanished, and the start itself was
// reported as the maximum (b = 1.00000 with no standard errors, status 0).
// The fit must move to the maximum, the same for the doses divided by 10.
TEST(Probit, FlatLineFarFromItsStart) {
  const std::string rows[] = {"102 52 1",
                              "100 2 1",
                              "50 1117 2",
                              "50 2 2",
                              "5.5555555555555555e23 5550 40",
                              "2100 49 0"};
  std::string text;
  std::string tenth;
  for (const std::string &row : rows) {
    text += row + "\n";
    std::istringstream in(row);
    double d = 0;
    std::string rest;
    in >> d;
    std::getline(in, rest);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d / 10);
    tenth += buf + rest + "\n";
  }
  const probitfit f = fitted(read(text));
  const probitfit g = fitted(read(tenth));
  EXPECT_NEAR(f.b, 0.00617957, 1e-7);
  EXPECT_NEAR(g.b, f.b, 1e-9);
  EXPECT_NEAR(g.a, f.a + f.b, 1e-8); // lg(dose / 10) = lg(dose) - 1
  EXPECT_GT(f.cov[0][0], 0);
  EXPECT_GT(f.cov[1][1], 0);
}

// A group of half a billion animals with 4 dead just below a dose that
// kills half: from the empirical line the scoring could not climb (every
// step lost), and the data were refused as having no maximum, while the
// same doses times 10 were fitted.  The scoring starts again from a steeper
// line; both give the same lethal doses.
TEST(Probit, SteepLineFromAnotherStart) {
  const std::string text =
      "10.2 50 44\n7.7 49 42\n5.1 46 24\n3.8 48 16\n4.6 503276749 4\n";
  const std::string times10 =
      "102 50 44\n77 49 42\n51 46 24\n38 48 16\n46 503276749 4\n";
  const probitfit f = fitted(read(text));
  const probitfit g = fitted(read(times10));
  EXPECT_NEAR(probitlethal(g, 0.5).logdose, probitlethal(f, 0.5).logdose + 1,
              1e-7);
}

// Fits at the floor of rounding, each once refused at one scale of its
// doses and fitted at the other (both found by fuzzing):
//   - 8.3 million animals with no deaths beside groups of 110: log(1 - P)
//     of a P near 1e-5 rounded in the likelihood's ninth digit, below
//     which the scoring could not climb, and stopped short of the maximum;
//   - a line whose steps the information judges 50 times too long: a
//     halved step that left the likelihood the same to its last bit ended
//     the search, though a shorter step still gained.
// Both scales must give a fit, with the same lethal doses: Newton's last
// steps reach the maximum itself, so they agree to 1e-9.
TEST(Probit, FitsAtTheFloorOfRoundingAtEveryScale) {
  const char *const cases[] = {
      "0 87 0\n13 8333055 0\n0.416 110 15\n1.241 110 101\n902450 110 109\n"
      "190.71 56100 110\n",
      "0.01362147414 57 6\n0.06774 41457 6\n0.06774781607 91 12\n"
      "0.336950798 52 6\n136758369507982147414 57 6\n0.06774414 57 6\n"
      "0.0677470798 52 6\n136758369107982 78 78\n206.18223 78 78\n"
      "206.1822369 54 54\n0 30 5\n"};
  for (const char *text : cases) {
    std::istringstream rows(text);
    std::string times10;
    for (std::string row; std::getline(rows, row);) {
      std::istringstream in(row);
      double d = 0;
      std::string rest;
      in >> d;
      std::getline(in, rest);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", d * 10);
      times10 += buf + rest + "\n";
    }
    const probitfit f = fitted(read(text));
    const probitfit g = fitted(read(times10));
    EXPECT_NEAR(probitlethal(g, 0.5).logdose, probitlethal(f, 0.5).logdose + 1,
                1e-9)
        << text;
  }
}

// "при 1 степени свободы", "при 3 степенях": the numeral agrees; two groups
// leave no degree of freedom for the chi-square.
TEST(Probit, ReportOfDegreesOfFreedom) {
  struct {
    const char *text;
    const char *says;
    const char *never;
  } const cases[] = {
      {"1 40 6\n2 40 18\n4 40 30\n", "при 1 степени свободы", "степенях"},
      {rotenone, "при 3 степенях свободы", "степени свободы"},
      {"1 10 4\n2 10 6\n",
       "Две группы: степеней свободы для критерия "
       "хи-квадрат нет",
       "Хи-квадрат Пирсона"},
  };
  for (const auto &c : cases) {
    const probitdata d = read(c.text);
    const probitfit f = fitted(d);
    const std::string r =
        probitreport(d, probitcontrol::estimate, f, probitqaroestimate(d));
    EXPECT_NE(r.find(c.says), std::string::npos) << r;
    EXPECT_EQ(r.find(c.never), std::string::npos) << r;
  }
  // The two groups fit exactly; a deviance of -3e-14 is rounding.
  const probitfit two = fitted(read("1 10 4\n2 10 6\n"));
  EXPECT_EQ(two.df, 0);
  EXPECT_GE(two.deviance, 0.0);
  EXPECT_LT(two.deviance, 1e-9);
}

// The note on 0 % and 100 % groups, which QARO and the likelihood treat
// differently, appears exactly where there are such groups.
TEST(Probit, NoteOnGroupsAtZeroOrAll) {
  const char *const note = "Группы с долей 0 % или 100 %";
  for (const std::string &text : {std::string(rotenone), beetles()}) {
    const probitdata d = read(text);
    const std::string r = probitreport(d, probitcontrol::estimate, fitted(d),
                                       probitqaroestimate(d));
    const bool extreme =
        std::any_of(d.groups.begin(), d.groups.end(), [](const probitgroup &g) {
          return g.dead == 0 || g.dead == g.total;
        });
    EXPECT_EQ(r.find(note) != std::string::npos, extreme) << r;
  }
}

// JSON's standard error of C is C's own, from the covariance; null where C
// was not estimated.
TEST(Probit, JsonStandardErrorOfC) {
  const probitdata d =
      read("1 40 8\n2 40 13\n4 40 22\n8 40 31\n16 40 37\n0 40 4\n");
  const probitfit est = fitted(d, probitcontrol::estimate);
  const std::string j =
      probitjson(d, probitcontrol::estimate, est, probitqaroestimate(d));
  EXPECT_NE(j.find("\"at_bound\": false, \"se\": " +
                   tendigits(std::sqrt(est.cov[2][2])) + "}"),
            std::string::npos)
      << j;
  const probitfit obs = fitted(d, probitcontrol::observed);
  const std::string jo =
      probitjson(d, probitcontrol::observed, obs, probitqaroestimate(d));
  EXPECT_NE(jo.find("\"at_bound\": false, \"se\": null}"), std::string::npos)
      << jo;
}

// Six significant digits, and a rounding that carries into a new digit
// gives up a decimal.
TEST(Probit, NumbersToSixDigits) {
  struct {
    double v;
    const char *text;
  } const cases[] = {
      {9.999996, "10.0000"}, {9.999994, "9.99999"}, {0.0999999996, "0.100000"},
      {59, "59.0000"},       {-4.8455, "-4.84550"}, {1.5e-7, "1.50000e-07"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(sixdigits(c.v), c.text) << c.v;
  }
}

// The likelihood's supremum where the line steepens or flattens without
// end, found by brute force, independently of the fit: every split of the
// doses into a side at the natural level C, at most one dose between, and
// a side at 100 % (all dead there, or the split is impossible), each way
// round; C, where estimated, by golden-section search (the likelihood of
// a split is concave in C).
double supremumbybruteforce(const probitdata &d, probitcontrol control) {
  std::vector<double> doses;
  for (const probitgroup &g : d.groups) {
    doses.push_back(g.dose);
  }
  std::sort(doses.begin(), doses.end());
  doses.erase(std::unique(doses.begin(), doses.end()), doses.end());
  const bool cfree = control == probitcontrol::estimate && d.controltotal > 0;
  const double cfixed =
      d.controltotal > 0 ? double(d.controldead) / d.controltotal : 0;
  const auto binom = [](double n, double r, double p) {
    return (r > 0 ? r * std::log(p) : 0) +
           (n > r ? (n - r) * std::log1p(-p) : 0);
  };
  double best = -std::numeric_limits<double>::infinity();
  const int m = static_cast<int>(doses.size());
  for (int rising = 0; rising < 2; ++rising) {
    // Split s: 2 j is "below dose j", 2 j + 1 "at dose j".
    for (int s = 0; s <= 2 * m; ++s) {
      double nl = d.controltotal;
      double rl = d.controldead;
      double nat = 0;
      double rat = 0;
      bool possible = true;
      for (const probitgroup &g : d.groups) {
        const int j = static_cast<int>(
            std::lower_bound(doses.begin(), doses.end(), g.dose) -
            doses.begin());
        const int pos = rising != 0 ? 2 * j + 1 : 2 * (m - 1 - j) + 1;
        if (pos < s) {
          nl += g.total;
          rl += g.dead;
        } else if (pos == s) {
          nat += g.total;
          rat += g.dead;
        } else if (g.dead < g.total) {
          possible = false;
        }
      }
      if (!possible) {
        continue;
      }
      const auto at = [&](double c) {
        return binom(nl, rl, c) +
               (nat > 0 ? binom(nat, rat, std::max(rat / nat, c)) : 0);
      };
      double c = cfixed;
      if (cfree) {
        double lo = 0;
        double hi = 1;
        for (int it = 0; it < 200; ++it) {
          const double m1 = lo + (hi - lo) * 0.381966;
          const double m2 = hi - (hi - lo) * 0.381966;
          if (at(m1) < at(m2)) {
            lo = m1;
          } else {
            hi = m2;
          }
        }
        c = at(0) >= at(lo) ? 0 : lo;
      }
      best = std::max(best, at(c));
    }
  }
  return best;
}

// The inverse of the leading k x k block of m (Gauss-Jordan, no pivoting:
// m is a covariance, positive definite).
bool inverse(const double m[3][3], double inv[3][3], int k) {
  double a[3][6] = {};
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      a[i][j] = m[i][j];
    }
    a[i][k + i] = 1;
  }
  for (int c = 0; c < k; ++c) {
    if (!(a[c][c] > 0)) {
      return false;
    }
    const double pivot = a[c][c];
    for (int j = 0; j < 2 * k; ++j) {
      a[c][j] /= pivot;
    }
    for (int r = 0; r < k; ++r) {
      if (r != c) {
        const double f = a[r][c];
        for (int j = 0; j < 2 * k; ++j) {
          a[r][j] -= f * a[c][j];
        }
      }
    }
  }
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      inv[i][j] = a[i][k + j];
    }
  }
  return true;
}

// Random experiments as they come: 3 to 10 doses, 5 to 200 animals, a
// control group in 40 % of them (with natural mortality in most), a
// quarter heterogeneous (a random shift of each group's deviate).
probitdata randomdata(std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> groups(3, 10);
  std::uniform_int_distribution<int> animals(5, 200);
  std::normal_distribution<double> normal(0, 1);
  const int k = groups(rng);
  const double first = -2 + 4 * unit(rng);
  const double spacing = 0.05 + 0.5 * unit(rng);
  const double slope = 0.5 + 6 * unit(rng);
  const double ld50 = first + spacing * (k - 1) * unit(rng);
  const bool control = unit(rng) < 0.4;
  const double c = control && unit(rng) < 0.7 ? 0.3 * unit(rng) : 0;
  const double spread = unit(rng) < 0.25 ? 0.7 : 0;
  probitdata d{};
  d.form = "table";
  for (int i = 0; i < k; ++i) {
    const double x = first + spacing * i;
    const double eta = slope * (x - ld50) + spread * normal(rng);
    const double p = c + (1 - c) * 0.5 * std::erfc(-eta / std::sqrt(2.0));
    const int n = animals(rng);
    std::binomial_distribution<int> dead(n, p);
    d.groups.push_back({std::pow(10.0, x), n, dead(rng)});
  }
  if (control) {
    d.controltotal = animals(rng);
    std::binomial_distribution<int> dead(d.controltotal, c);
    d.controldead = dead(rng);
  }
  return d;
}

// The reported maximum is one: its score is 0 inside the bounds, C's
// points out of them on the bound C = 0, no point nearby in (a, b, C) is
// higher, and it beats every limit at infinity.  A refusal comes exactly
// where a limit at infinity is as high as the fit can reach.  The order of
// the groups and the scale of the doses change nothing.
TEST(Probit, MaximumOverRandomData) {
  std::mt19937_64 rng(20261223);
  int fits = 0;
  int refusals = 0;
  int bounds = 0;
  for (int set = 0; set < 600; ++set) {
    const probitdata d = randomdata(rng);
    for (probitcontrol control :
         {probitcontrol::estimate, probitcontrol::observed}) {
      if (control == probitcontrol::observed && d.controltotal == 0) {
        continue;
      }
      SCOPED_TRACE(testing::Message()
                   << "set " << set << " control " << int(control));
      probitfit f{};
      const probitstatus status = probitestimate(d, control, 0.95, f);
      ASSERT_TRUE(status == probitstatus::ok ||
                  status == probitstatus::separated ||
                  status == probitstatus::nospread ||
                  status == probitstatus::controlall)
          << int(status);
      const double supremum = supremumbybruteforce(d, control);

      // The same groups in another order, the doses ten times larger.
      probitdata moved = d;
      std::shuffle(moved.groups.begin(), moved.groups.end(), rng);
      for (probitgroup &g : moved.groups) {
        g.dose *= 10;
      }
      probitfit g{};
      ASSERT_EQ(probitestimate(moved, control, 0.95, g), status);

      if (status == probitstatus::separated) {
        ++refusals;
        ASSERT_TRUE(std::isfinite(supremum));
        EXPECT_GE(supremum, f.loglik - 1e-9 * std::fabs(f.loglik));
        EXPECT_NEAR(f.supremum, supremum, 1e-9 * std::fabs(supremum));
        continue;
      }
      if (status != probitstatus::ok) {
        continue;
      }
      ++fits;
      const double ll = probitloglik(d, f.a, f.b, f.c);
      EXPECT_NEAR(ll, f.loglik, 1e-9 * std::fabs(ll));
      EXPECT_GT(ll, supremum);
      EXPECT_GE(f.deviance, 0.0);

      const double se[3] = {std::sqrt(f.cov[0][0]), std::sqrt(f.cov[1][1]),
                            f.cestimated ? std::sqrt(f.cov[2][2]) : 0.01};
      const auto at = [&](const double t[3]) {
        return probitloglik(d, t[0], t[1], t[2]);
      };
      // Score 0 inside: by central differences, each step small against
      // the parameter's standard error given the others (a and b are
      // closely correlated: a step in one alone is far longer, in the
      // likelihood's own measure, than its marginal standard error says);
      // then the scoring step this score asks for, in standard errors.
      const int free = f.cestimated ? 3 : 2;
      double precision[3][3] = {};
      ASSERT_TRUE(inverse(f.cov, precision, free));
      double score[3] = {0, 0, 0};
      for (int i = 0; i < free; ++i) {
        const double h = 1e-4 / std::sqrt(precision[i][i]);
        double up[3] = {f.a, f.b, f.c};
        double down[3] = {f.a, f.b, f.c};
        up[i] += h;
        down[i] -= std::min(h, i == 2 ? f.c : h);
        score[i] = (at(up) - at(down)) / (up[i] - down[i]);
      }
      for (int i = 0; i < free; ++i) {
        double step = 0;
        for (int j = 0; j < free; ++j) {
          step += f.cov[i][j] * score[j];
        }
        EXPECT_LT(std::fabs(step) / se[i], 2e-5) << "parameter " << i;
      }
      // On the bound: C's maximum at 0 only without control deaths, and the
      // likelihood falls as C leaves 0.
      if (f.cboundary) {
        ++bounds;
        EXPECT_EQ(f.c, 0.0);
        EXPECT_EQ(d.controldead, 0);
        for (double h : {1e-10, 1e-7, 1e-4}) {
          const double t[3] = {f.a, f.b, h};
          EXPECT_LE(at(t), ll + 1e-12 * std::fabs(ll)) << h;
        }
      }
      // No point nearby is higher.
      const bool cmoves = f.cestimated || f.cboundary;
      for (double scale : {1e-3, 1e-2, 0.1, 1.0}) {
        for (int da = -1; da <= 1; ++da) {
          for (int db = -1; db <= 1; ++db) {
            for (int dc = cmoves ? -1 : 0; dc <= (cmoves ? 1 : 0); ++dc) {
              const double t[3] = {
                  f.a + da * scale * se[0], f.b + db * scale * se[1],
                  std::clamp(f.c + dc * scale * se[2], 0.0, 0.999)};
              EXPECT_LE(at(t), ll + 1e-10 * std::fabs(ll))
                  << scale << " " << da << " " << db << " " << dc;
            }
          }
        }
      }
      // Order and scale: the lethal doses ten times larger, to well below
      // the printed precision (six digits).
      for (double p : {0.1, 0.5, 0.9}) {
        const probitld one = probitlethal(f, p);
        const probitld other = probitlethal(g, p);
        // Six digits are 2e-7 of a log10 dose; the limits move as much
        // more as 1 / (1 - g) says (they run off to infinity as g -> 1).
        const auto near = [](double v) { return 1e-7 * (1 + std::fabs(v)); };
        EXPECT_NEAR(other.logdose, one.logdose + 1, near(one.logdose));
        ASSERT_EQ(other.limits, one.limits);
        if (one.limits) {
          const double h = f.heterogeneous ? f.heterogeneity : 1;
          const double fieller =
              f.critical * f.critical * f.cov[1][1] * h / (f.b * f.b);
          EXPECT_NEAR(other.lowlog, one.lowlog + 1,
                      near(one.lowlog) / (1 - fieller));
          EXPECT_NEAR(other.highlog, one.highlog + 1,
                      near(one.highlog) / (1 - fieller));
        }
      }
      EXPECT_NEAR(g.pearson, f.pearson, 1e-6 * (1 + f.pearson));
      EXPECT_EQ(g.cboundary, f.cboundary);
    }
  }
  // The properties were put to the test on each kind of outcome.
  EXPECT_GT(fits, 300);
  EXPECT_GT(refusals, 10);
  EXPECT_GT(bounds, 10);
}

// Data no probit line fits (the fuzzer's: a chi-square of thousands) can
// give the likelihood maxima of either sign of the slope, and the path from
// a nearly flat empirical line reached one or the other as the doses were
// given or times 10.  The fit now reaches the higher at every scale: a
// slope of -0.70 (log-likelihood -597.74, where the other maximum, +0.28,
// has -631.34), and +6.66 (-537.58, against -0.78 at -704.66).
TEST(Probit, DataNoLineFitsHaveTheirHighestMaximumAtEveryScale) {
  struct fixture {
    const char *text;
    double slope;
    double loglik;
  };
  const fixture fixtures[] = {
      {"0.01362147414 57 6\n0.06774781607 91 12\n6336950798 52 6\n"
       "1.675789582 75 22\n8.3350624276 87 8\n41.4552995 10314 3\n"
       "206.1822369 54 54\n0 30 5\n",
       -0.699738, -597.743964},
      {"0.01362147414 57 6\n0.06774781607 91 12\n0.336950798 52 6\n"
       "1.675789582 75 22\n8.3350624276 87 8\n41.4552995 10314 3\n"
       "206.682224276 87 8\n41.4552995 10314 3\n206.1822369 54 54\n"
       "0 30 5\n",
       6.66280, -537.583906},
  };
  for (const fixture &x : fixtures) {
    SCOPED_TRACE(x.text);
    for (const double scale : {1.0, 10.0, 1000.0}) {
      probitdata d = read(x.text);
      for (probitgroup &g : d.groups) {
        g.dose *= scale;
      }
      const probitfit f = fitted(d);
      EXPECT_NEAR(f.b, x.slope, 1e-5 * std::fabs(x.slope)) << scale;
      EXPECT_NEAR(f.loglik, x.loglik, 1e-6) << scale;
    }
  }
}

// The report's table: groups by dose, each with its expected number dead
// and its share of Pearson's chi-square, the shares adding up to it.
// With C estimated the likelihood may have several maxima (C on its bound
// 0 and a line through the low doses, or C inside with a steeper line),
// and the fit must report the highest.  An independent profile: for each C
// on a grid, the best line with C fixed there (the fit with C observed
// from a control of 10^6 animals at that fraction, the control's term
// replaced by the real one).  No C on the grid may beat the reported fit.
// Among these seeded sets are four that a start inside (0, 1) alone leaves
// at a lower maximum, and one that scoring lost, reported as having none.
TEST(Probit, HighestOfSeveralMaxima) {
  const char *const fixtures[] = {
      "9.84367 25 5\n15.9285 14 3\n25.7748 23 10\n41.7074 35 27\n"
      "67.4889 16 16\n109.207 20 20\n0 12 0\n",
      "8.35748 33 3\n12.1 23 4\n17.5185 10 1\n25.3634 26 16\n"
      "36.7213 37 35\n53.1653 40 39\n0 25 0\n",
      "0.730619 35 3\n1.4973 15 1\n3.06849 25 7\n6.28841 36 27\n"
      "12.8872 11 10\n26.4104 15 15\n0 35 0\n",
      "0.264684 11 2\n0.810189 14 2\n2.47996 20 6\n7.59106 13 7\n"
      "23.236 16 15\n71.1244 11 11\n0 20 0\n",
      "0.186993 17 4\n0.456988 42 10\n1.11682 19 4\n2.72938 17 7\n"
      "6.67028 34 29\n16.3014 12 12\n0 16 0\n",
  };
  std::vector<probitdata> sets;
  for (const char *text : fixtures) {
    probitdata d{};
    probitinputerror e{};
    ASSERT_TRUE(probitread(text, d, e));
    sets.push_back(d);
  }
  std::mt19937_64 rng(99);
  while (sets.size() < 300) {
    probitdata d = randomdata(rng);
    if (d.controltotal > 0) {
      sets.push_back(d);
    }
  }
  for (std::size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "set " << i);
    const probitdata &d = sets[i];
    probitfit f{};
    const probitstatus status =
        probitestimate(d, probitcontrol::estimate, 0.95, f);
    if (i < std::size(fixtures)) {
      ASSERT_EQ(status, probitstatus::ok);
    }
    double best = -std::numeric_limits<double>::infinity();
    double bestc = 0;
    constexpr int huge = 1000000;
    for (int step = 0; step <= 150; ++step) {
      probitdata fixed = d;
      fixed.controltotal = huge;
      fixed.controldead = step * huge / 250;
      const double c = static_cast<double>(fixed.controldead) / huge;
      probitfit g{};
      if (probitestimate(fixed, probitcontrol::observed, 0.95, g) !=
          probitstatus::ok) {
        continue;
      }
      const double profile =
          g.loglik - binomialloglik(huge, fixed.controldead, c, 1 - c) +
          binomialloglik(d.controltotal, d.controldead, c, 1 - c);
      if (profile > best) {
        best = profile;
        bestc = c;
      }
    }
    if (status == probitstatus::ok) {
      EXPECT_GE(f.loglik, best - 1e-7 * std::fabs(best))
          << "C " << f.c << ", a higher likelihood at C " << bestc;
    } else if (std::isfinite(best)) {
      // No finite maximum: no C on the grid reaches above the limit.
      EXPECT_LE(best, f.supremum + 1e-7 * std::fabs(best))
          << "refused, yet C " << bestc << " beats the limit";
    }
  }
}

// Near the maximum the steps are Newton's, on the observed information
// written out from the derivatives of each link: they converge
// quadratically: a median of 5 steps over these data, where scoring alone
// takes 10 under the complementary log-log.  A slip in any second
// derivative leaves the fit right (the maximum is checked above) but slow
// (a sign in the logit's: a median of 15): the steps it takes tell.
TEST(Probit, NewtonConvergesNearTheMaximum) {
  for (const linkkind link :
       {linkkind::probit, linkkind::logit, linkkind::cloglog}) {
    SCOPED_TRACE(linkname(link));
    std::mt19937_64 rng(7);
    std::vector<int> steps;
    for (int set = 0; set < 300; ++set) {
      const probitdata d = randomdata(rng);
      probitfit f{};
      if (probitestimate(d, probitcontrol::estimate, 0.95, f, link) ==
          probitstatus::ok) {
        steps.push_back(f.iterations);
      }
    }
    ASSERT_GT(steps.size(), 200U);
    std::sort(steps.begin(), steps.end());
    const int median = steps[steps.size() / 2];
    EXPECT_LE(median, 6);
  }
}

TEST(Probit, ReportTableByDose) {
  const probitdata d = read(mortalityinside);
  const probitfit f = fitted(d);
  double sum = f.controlcontribution;
  for (std::size_t i = 0; i < d.groups.size(); ++i) {
    const double n = d.groups[i].total;
    const double p = f.expected[i];
    const double want =
        p < 1 ? std::pow(d.groups[i].dead - n * p, 2) / (n * p * (1 - p)) : 0;
    EXPECT_NEAR(f.contribution[i], want, 1e-9);
    sum += f.contribution[i];
  }
  EXPECT_NEAR(sum, f.pearson, 1e-12);
  // Rotenone is given from the highest dose down; the report goes up.
  const probitdata r = read(rotenone);
  const std::string text = probitreport(r, probitcontrol::estimate, fitted(r),
                                        probitqaroestimate(r));
  EXPECT_LT(text.find("\n2.6 "), text.find("\n10.2 "));
  EXPECT_NE(text.find("\n2.6                50        6   0.1200     0.1273"
                      "           6.37       0.024\n"),
            std::string::npos)
      << text;
}

// The standard error of log10 LD50 by the delta method is, where g is
// small (a low level), the half-width of Fieller's limits over z: an
// independent second computation of it.
TEST(Probit, StandardErrorOfLogLd50) {
  const probitfit f = fitted(read(rotenone), probitcontrol::estimate, 0.2);
  const probitld ld = probitlethal(f, 0.5);
  ASSERT_TRUE(ld.limits);
  EXPECT_NEAR((ld.highlog - ld.lowlog) / (2 * f.critical), ld.logse,
              0.002 * ld.logse);
  EXPECT_EQ(ld.plainlogse, ld.logse);
  // Heterogeneous: widened by the square root of h.
  const probitfit b = fitted(read(beetles()));
  const probitld wide = probitlethal(b, 0.5);
  EXPECT_NEAR(wide.logse, wide.plainlogse * std::sqrt(b.heterogeneity), 1e-15);
}

// What the report says about the figures it prints: widened limits and
// both standard errors where h is applied, Abbott's scale where C > 0, and
// lethal doses beyond the doses tested.
TEST(Probit, ReportSaysWhatTheFiguresAre) {
  const char *const widened = "Пределы расширены с учётом h";
  const char *const abbott = "сверх естественной (поправка Abbott)";
  const char *const beyond = "вне диапазона испытанных доз";
  struct {
    std::string text;
    bool widened;
    bool abbott;
    const char *says;
  } const cases[] = {
      {rotenone, false, false, "* вне диапазона испытанных доз (2.6 - 10.2)"},
      {beetles(), true, false, "ст. ошибка 0.00380334 (с учётом h 0.00478914)"},
      {mortalityinside, false, true, "lg LD50 = -0.176275, ст. ошибка"},
      // A shallow line: LD50 far beyond the doses.
      {"1 100 1\n2 100 2\n4 100 2\n", false, false, beyond},
  };
  for (const auto &c : cases) {
    const probitdata d = read(c.text);
    const std::string r = probitreport(d, probitcontrol::estimate, fitted(d),
                                       probitqaroestimate(d));
    EXPECT_EQ(r.find(widened) != std::string::npos, c.widened) << r;
    EXPECT_EQ(r.find(abbott) != std::string::npos, c.abbott) << r;
    EXPECT_NE(r.find(c.says), std::string::npos) << r;
  }
}

// The figures of the plot, read back from the SVG: each group's point at
// the probit of its fraction corrected by Abbott's formula, hollow only
// where that is exactly 0 or 1, a triangle on the edge below the natural
// level; the legend names a band only where there is one.
struct svgpoint {
  double cx;
  double cy;
  bool hollow;
};

std::vector<svgpoint> svgpoints(const std::string &svg) {
  std::vector<svgpoint> points;
  const std::string mark = "<circle class=\"group\" cx=\"";
  for (std::size_t at = svg.find(mark); at != std::string::npos;
       at = svg.find(mark, at + 1)) {
    svgpoint p{};
    const char *s = svg.c_str() + at + mark.size();
    char *end = nullptr;
    p.cx = std::strtod(s, &end);
    p.cy = std::strtod(std::strstr(end, "cy=\"") + 4, &end);
    p.hollow = std::string(end, std::strchr(end, '>')).find("white") !=
               std::string::npos;
    points.push_back(p);
  }
  return points;
}

TEST(Probit, PlotPointsCorrectedByAbbott) {
  // Frame of the plot: top 150, height 380, deviates +-2.5758 (0.5 % to
  // 99.5 %).
  const double top = 150;
  const double height = 380;
  const double edge = 2.5758293035489004;
  const auto cy = [&](double deviate) {
    return top + (edge - deviate) / (2 * edge) * height;
  };
  // C fixed at the control's 10 %: 8/40 is 1/9 beyond it.
  const probitdata d =
      read("1 40 8\n2 40 13\n4 40 22\n8 40 31\n16 40 37\n0 40 4\n");
  const probitfit f = fitted(d, probitcontrol::observed);
  const std::string svg = probitsvg(d, f, probitqaroestimate(d), "Опыт <1>");
  const std::vector<svgpoint> points = svgpoints(svg);
  ASSERT_EQ(points.size(), 5U);
  const int dead[] = {8, 13, 22, 31, 37};
  for (std::size_t i = 0; i < 5; ++i) {
    const double corrected = (dead[i] / 40.0 - 0.1) / 0.9;
    const double deviate =
        boost::math::quantile(boost::math::normal(), corrected);
    EXPECT_NEAR(points[i].cy, cy(deviate), 0.006) << i;
    EXPECT_FALSE(points[i].hollow);
  }
  EXPECT_NE(svg.find("<title>Опыт &lt;1&gt;</title>"), std::string::npos);
  EXPECT_NE(svg.find("контроль: погибло 4 из 40"), std::string::npos);
  EXPECT_NE(svg.find("исправлены по Abbott"), std::string::npos);
  EXPECT_NE(svg.find("фидуциальная полоса 95 %"), std::string::npos);

  // A group below the natural level is not a 0 % point; 100 % is.
  const probitdata below =
      read("1 40 6\n2 40 9\n4 40 20\n8 40 34\n16 40 40\n32 40 40\n0 40 8\n");
  const probitfit fb = fitted(below);
  ASSERT_GT(fb.c, 0.15);
  const std::string sb = probitsvg(below, fb, probitqaroestimate(below));
  const std::vector<svgpoint> pb = svgpoints(sb);
  ASSERT_EQ(pb.size(), 5U);
  EXPECT_NE(sb.find("<path class=\"below\""), std::string::npos);
  for (std::size_t i = 0; i < pb.size(); ++i) {
    EXPECT_EQ(pb[i].hollow, i >= 3) << i;
  }
  EXPECT_NEAR(pb[3].cy, top, 1e-9);

  // No limits, no band.
  const probitfit flat =
      fitted(read("1 10 4\n2 10 6\n"), probitcontrol::estimate, 0.99);
  const std::string sf =
      probitsvg(read("1 10 4\n2 10 6\n"), flat,
                probitqaroestimate(read("1 10 4\n2 10 6\n")));
  EXPECT_EQ(sf.find("фидуциальная полоса"), std::string::npos);
  EXPECT_EQ(sf.find("<polygon"), std::string::npos);
}

// The dose axis of both plots: every digit across less than a decade and
// a half, 1, 2, 5 across less than three and a half, the powers of ten
// beyond (where 1, 2, 5 would crowd the labels).
TEST(Plot, DoseTicks) {
  struct range {
    double x0, x1;
    std::vector<double> doses;
  };
  const range ranges[] = {
      {0.3, 1.2, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {-1, 1.5, {0.1, 0.2, 0.5, 1, 2, 5, 10, 20}},
      {-2, 2, {0.01, 0.1, 1, 10, 100}},
  };
  for (const range &r : ranges) {
    const std::vector<dosetick> ticks = doseticks(r.x0, r.x1);
    ASSERT_EQ(ticks.size(), r.doses.size()) << r.x0 << " " << r.x1;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_DOUBLE_EQ(ticks[i].dose, r.doses[i]);
      EXPECT_DOUBLE_EQ(ticks[i].logdose, std::log10(r.doses[i]));
    }
  }
  EXPECT_EQ(xmlescaped("a<b>&\"c\"\x01"), "a&lt;b&gt;&amp;&quot;c&quot; ");
}

// The same groups in another order, or the doses rescaled, give the same
// answer: once the sums over the groups followed their order, and this
// gave LD50 1.956052 as given, 1.952091 reordered.  It has no finite
// maximum (the fractions below the step lie under the control's, which
// the model cannot follow), so the same refusal each time.
TEST(Probit, OrderAndScaleChangeNothing) {
  const char *const rows[] = {"0.01362147414 57 6\n", "0.06774781607 91 12\n",
                              "0.336950798 52 6\n",   "1.675859782 75 22\n",
                              "8.335062642 78 78\n",  "41.45529954 103 103\n",
                              "206.1822369 54 54\n",  "0 30 5\n"};
  std::string given;
  std::string reversed;
  for (const char *row : rows) {
    given += row;
    reversed = row + reversed;
  }
  probitdata scaled = read(given);
  for (probitgroup &g : scaled.groups) {
    g.dose *= 10;
  }
  for (const probitdata &d : {read(given), read(reversed), scaled}) {
    probitfit f{};
    EXPECT_EQ(probitestimate(d, probitcontrol::estimate, 0.95, f),
              probitstatus::separated);
  }
  // A fit: rotenone reversed and in tenths of its doses, LD50 the same to
  // the digits printed.
  const probitfit want = fitted(read(rotenone));
  std::string text = rotenone;
  probitdata tenths = read(text);
  std::reverse(tenths.groups.begin(), tenths.groups.end());
  for (probitgroup &g : tenths.groups) {
    g.dose /= 10;
  }
  const probitfit got = fitted(tenths);
  for (double p : {0.01, 0.5, 0.99}) {
    EXPECT_EQ(sixdigits(dose(probitlethal(got, p).logdose) * 10),
              sixdigits(dose(probitlethal(want, p).logdose)));
    EXPECT_EQ(sixdigits(dose(probitlethal(got, p).highlog) * 10),
              sixdigits(dose(probitlethal(want, p).highlog)));
  }
}

// Where the maximum in C lies on its bound, scoring only creeps towards it
// (the control group's information n / (C (1 - C)) grows as C falls) and
// once stopped at C = 4e-10 "inside", with a score for C far from 0; C
// = 7.8e-14 with a standard error of 6.6e-8 was reported that way.  The
// bound's condition puts it at 0, in a few steps from each start (the
// profile over C included), where the creep took thousands.
TEST(Probit, NaturalMortalityOnItsBound) {
  const probitdata d = read(
      "0.014249779894784527 183 6\n0.017355251271845701 135 8\n"
      "0.02113750169707139 198 42\n0.025744022428445097 76 22\n"
      "0.031354447668151306 23 18\n0.038187559512401201 134 109\n0 56 0\n");
  const probitfit f = fitted(d);
  EXPECT_TRUE(f.cboundary);
  EXPECT_FALSE(f.cestimated);
  EXPECT_EQ(f.c, 0.0);
  EXPECT_LT(f.iterations, 100);
  // The likelihood falls as C leaves 0.
  const double ll = probitloglik(d, f.a, f.b, 0);
  EXPECT_LT(probitloglik(d, f.a, f.b, 1e-9), ll);
}

// The LD50 label hides no point: its box, as the plot reckons text (6.8
// pixels a character, 14 high), misses every group's circle.
TEST(Probit, PlotLabelHidesNoPoint) {
  // The last: groups just beyond LD50 and just under 50 %, where the
  // label's first place (right of the line, below the point) is taken.
  for (const std::string &text :
       {std::string(rotenone), beetles(), std::string(mortalityinside),
        std::string("1 50 5\n2 50 18\n3 50 24\n3.5 50 24\n4 50 23\n"
                    "8 50 45\n")}) {
    const probitdata d = read(text);
    const std::string svg = probitsvg(d, fitted(d), probitqaroestimate(d));
    const std::string mark = "<text class=\"ld50\" x=\"";
    const std::size_t at = svg.find(mark);
    ASSERT_NE(at, std::string::npos);
    char *end = nullptr;
    const double x = std::strtod(svg.c_str() + at + mark.size(), &end);
    const double y = std::strtod(std::strstr(end, "y=\"") + 3, &end);
    const std::size_t open = svg.find('>', at) + 1;
    const std::string label = svg.substr(open, svg.find('<', open) - open);
    EXPECT_NE(label.find(" - "), std::string::npos) << label; // its limits
    const double right = x + static_cast<double>(width(label)) * 6.8;
    for (const svgpoint &p : svgpoints(svg)) {
      const bool apart = p.cx + 5 <= x || p.cx - 5 >= right ||
                         p.cy + 5 <= y - 11 || p.cy - 5 >= y + 3;
      EXPECT_TRUE(apart) << label << " at " << x << "," << y << " point "
                         << p.cx << "," << p.cy;
    }
  }
}

// JSON carries the lethal doses on the log scale with their standard
// errors, and says which lie beyond the doses tested.
TEST(Probit, JsonLethalDoses) {
  const probitdata d = read(rotenone);
  const probitfit f = fitted(d);
  const std::string j =
      probitjson(d, probitcontrol::estimate, f, probitqaroestimate(d));
  const probitld ld50 = probitlethal(f, 0.5);
  EXPECT_NE(
      j.find("{\"percent\": 50, \"dose\": " + tendigits(dose(ld50.logdose)) +
             ", \"log10_dose\": " + tendigits(ld50.logdose) +
             ", \"se_log10\": " + tendigits(ld50.plainlogse) +
             ", \"se_log10_widened\": null, \"se_dose\": " +
             tendigits(dose(ld50.logdose) * std::log(10.0) * ld50.plainlogse) +
             ", \"se_dose_widened\": null, \"outside_tested_range\": "
             "false"),
      std::string::npos)
      << j;
  EXPECT_NE(j.find("{\"percent\": 1, "), std::string::npos);
  EXPECT_NE(j.find("\"outside_tested_range\": true"), std::string::npos);
  EXPECT_NE(j.find("\"doses_tested\": {\"lowest\": 2.6, \"highest\": 10.2}"),
            std::string::npos);
}

} // namespace
