// SPDX-License-Identifier: MIT
// Litchfield and Wilcoxon's "simplified method of evaluating dose-effect
// experiments" (J. Pharmacol. Exp. Ther. 96 (1949) 99-113), with formulas
// in place of its graph paper and nomograms, as the method's automated
// form does it (Adams, Slaght and Boogaard, "An automated approach to
// Litchfield and Wilcoxon's evaluation of dose-effect experiments using the
// R package LW1949", Environ. Toxicol. Chem. 35 (2016) 3058-3061):
//
//   A. Groups sorted by dose; of the groups with 0 % effect only the two
//      with the largest doses are kept, of those with 100 % the two with
//      the smallest.
//   B. For a line E = Phi(b (log10 dose - m)) each group has an expected
//      effect E.  A 0 % or 100 % group whose E is below 0.01 % or above
//      99.99 % is left out of the chi-square; the others have their 0 or
//      100 replaced by the corrected value of the paper's Table 1 for their
//      E (linear interpolation between its whole-percent entries; below 1 %
//      the line from 0 to the 1 % entry; 0 % groups at no more than the
//      table's 10.5 %, 100 % groups at no less than 89.5 %).
//   C. chi-square = (N / K) sum (O - E)^2 / (E (100 - E)), in percent, over
//      the K groups of N animals in it (the paper's nomogram 1 and its
//      "multiply by the animals per dose"), on K - 2 degrees of freedom.
//      The paper draws the line by eye and checks it by this chi-square;
//      here the line is the one that minimises it (Nelder-Mead, then
//      along the edges where a group left out would come back into the
//      sum: the least chi-square often lies on one; then at the root of
//      its derivative, which rounding does not blur).
//   D. ED16, ED50, ED84 from the line; the slope function
//          S = (ED84 / ED50 + ED50 / ED16) / 2;
//      N' the animals in groups whose expected effect lies from 16 to 84 %;
//          f_ED50 = S^(2.77 / sqrt(N')),  limits ED50 * f and ED50 / f.
//   E. R the ratio of the largest dose kept to the smallest, K the groups
//      kept, A = 10^(1.1 (log10 S)^2 / log10 R) (nomogram 3),
//          f_S = A^(10 (K - 1) / (K sqrt(N'))),  limits S * f_S, S / f_S.
//   F. Where the chi-square is significant (p < 0.05), the factors become
//          f_ED50 = S^(1.4 t sqrt(chi2 / (df N'))),
//          f_S = A^(5.1 t (K - 1) sqrt(chi2 / (df N')) / K),
//      t Student's on df = K - 2.
// The paper's constants hold at 95 %: 2.77 = 1.96 sqrt 2 and 10 = 5.1 * 1.96.
// At another level the 1.96 in them is replaced by the normal quantile of
// that level (and t is taken at the level).
//
// Conditions, refused by name: at least two groups with a partial effect
// (with fewer, lines ever steeper make the chi-square ever smaller and it
// has no minimum), no deaths in the control (the method has no correction
// for natural mortality), and a line that rises by at least half a probit
// across the doses (effects that do not rise with the dose put the least
// chi-square at a flat line, whose ED50 lies anywhere).
#ifndef QARO_PROBIT_LITCHFIELD_H
#define QARO_PROBIT_LITCHFIELD_H

#include <vector>

struct litchfieldinput {
  std::vector<double> dose; // above 0, all different, in any order
  std::vector<int> total;
  std::vector<int> dead;
  int controltotal; // 0: no control group
  int controldead;
  double level;
};

enum class litchfieldstatus {
  ok,
  badinput,      // sizes differ, a count or a dose out of its range
  repeateddose,  // two groups share a dose
  fewpartial,    // fewer than two groups with a partial effect
  controldeaths, // deaths in the control group
  badlevel,      // level outside (0, 1)
  nominimum,     // the chi-square has no minimum at a finite, rising line
  flatline,      // the least chi-square is at a line that hardly rises
};

struct litchfieldgroup {
  double dose;
  int total;
  int dead;
  double observed;     // percent
  bool kept;           // step A
  bool inchisquare;    // step B: kept and E within 0.01 % to 99.99 %
  double expected;     // percent, from the line
  double corrected;    // the observed percent, or Table 1's value for 0 / 100
  double contribution; // (O - E)^2 / (E (100 - E)), per animal
};

struct litchfieldresult {
  litchfieldstatus status;
  std::vector<litchfieldgroup> groups; // sorted by dose
  double loged50;                      // m of the line
  double slope;                        // b, probits per log10 dose
  double chisquare;
  int df;
  double pvalue;
  bool heterogeneous; // p < 0.05
  double ed16;
  double ed50;
  double ed84;
  double s; // slope function
  int nprime;
  int kept; // K of step E
  double level;
  double z;    // normal quantile of the level
  double t;    // Student's t on df (heterogeneous only)
  bool limits; // false where N' = 0
  double fed50;
  double low;
  double high;
  double ratio; // R
  double a;     // A of nomogram 3
  double fs;
  double slow;
  double shigh;
};

litchfieldstatus litchfield(const litchfieldinput &input,
                            litchfieldresult &result);

// Table 1 of the paper: the corrected value (percent) of a 0 % group whose
// expected effect is e percent, and of a 100 % group.
double litchfieldzero(double e);
double litchfieldhundred(double e);

const char *litchfieldwhy(litchfieldstatus status); // Russian, UTF-8

#endif
