// SPDX-License-Identifier: MIT
#include "probit/report.h"

#include "common/messages.h"

#include "probit/format.h"
#include "probit/shared.h"
#include "probit/svgparts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The plot: log dose across, the probit scale up (the deviate on the left,
// the probit Y + 5 on the right, as in Finney's figures).
struct plot {
  double x0, x1; // log dose at the left and right edges of the frame
  double y0, y1; // deviates at the bottom and top
  double left = 80, top = 150, width = 540, height = 380;
  double px(double x) const { return left + (x - x0) / (x1 - x0) * width; }
  double py(double y) const { return top + (y1 - y) / (y1 - y0) * height; }
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

constexpr double canvaswidth = 700;
constexpr double canvasheight = 610;
constexpr double pointradius = 5;
// The width of a character of the 12-pixel labels, for placing them.
constexpr double charwidth = 6.8;

std::string pt(double v) { return fixed(v, 2); }

struct box {
  double x0, y0, x1, y1;
};

bool overlaps(const box &a, const box &b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

} // namespace

std::string probitsvg(const probitdata &data, const probitfit &fit,
                      const probitqaro &q, const std::string &title) {
  plot p{};
  // Fractions from 0.5 % to 99.5 %; 0 % and 100 % are drawn on the edges.
  p.y1 = linkquantile(fit.link, 0.995);
  p.y0 = linkquantile(fit.link, 0.005);
  double lo = 1e300;
  double hi = -1e300;
  for (const probitgroup &g : data.groups) {
    lo = std::min(lo, std::log10(g.dose));
    hi = std::max(hi, std::log10(g.dose));
  }
  const double pad = std::max(0.15 * (hi - lo), 0.05);
  p.x0 = lo - pad;
  p.x1 = hi + pad;

  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
       label(canvaswidth) + "\" height=\"" + label(canvasheight) +
       "\" viewBox=\"0 0 " + label(canvaswidth) + " " + label(canvasheight) +
       "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  const std::string heading =
      title.empty() ? std::string(tr("Пробит-анализ")) : xmlescaped(title);
  s += "<title>" + heading + "</title>\n";
  s += "<rect width=\"" + label(canvaswidth) + "\" height=\"" +
       label(canvasheight) + "\" fill=\"white\"/>\n";
  s += "<text x=\"" + pt(canvaswidth / 2) +
       "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\" "
       "font-weight=\"bold\">" +
       heading + "</text>\n";
  s += "<defs><clipPath id=\"frame\"><rect x=\"" + pt(p.left) + "\" y=\"" +
       pt(p.top) + "\" width=\"" + pt(p.width) + "\" height=\"" + pt(p.height) +
       "\"/></clipPath></defs>\n";

  // The fiducial band: the limits of the log dose for each fraction.
  std::string upper;
  std::string lower;
  for (int i = 0; i <= 200; ++i) {
    const double y = p.y0 + (p.y1 - p.y0) * i / 200;
    const probitld ld = probitlethal(fit, linkcdf(fit.link, y));
    if (ld.limits) {
      lower += pt(p.px(ld.lowlog)) + "," + pt(p.py(y)) + " ";
      upper = pt(p.px(ld.highlog)) + "," + pt(p.py(y)) + " " + upper;
    }
  }
  const bool band = !lower.empty();
  if (band) {
    s += "<polygon clip-path=\"url(#frame)\" fill=\"#cfe0f5\" stroke=\"none\" "
         "points=\"" +
         lower + upper + "\"/>\n";
  }

  // Grid and axes: percent on the left, probits on the right.
  s += "<g stroke=\"#dddddd\" fill=\"none\">\n";
  std::string labels;
  for (double pct :
       {1.0, 5.0, 10.0, 20.0, 30.0, 50.0, 70.0, 80.0, 90.0, 95.0, 99.0}) {
    const double y = p.py(linkquantile(fit.link, pct / 100));
    s += "<line x1=\"" + pt(p.left) + "\" y1=\"" + pt(y) + "\" x2=\"" +
         pt(p.right()) + "\" y2=\"" + pt(y) + "\"/>\n";
    labels += "<text x=\"" + pt(p.left - 6) + "\" y=\"" + pt(y + 4) +
              "\" text-anchor=\"end\">" + label(pct) + "</text>\n";
  }
  for (int probit = 3; probit <= 7; ++probit) {
    const double y = p.py(probit - 5);
    labels += "<line x1=\"" + pt(p.right()) + "\" y1=\"" + pt(y) + "\" x2=\"" +
              pt(p.right() + 5) + "\" y2=\"" + pt(y) +
              "\" stroke=\"black\"/>\n";
    labels += "<text x=\"" + pt(p.right() + 8) + "\" y=\"" + pt(y + 4) + "\">" +
              std::to_string(probit) + "</text>\n";
  }
  for (const dosetick &t : doseticks(p.x0, p.x1)) {
    s += "<line x1=\"" + pt(p.px(t.logdose)) + "\" y1=\"" + pt(p.top) +
         "\" x2=\"" + pt(p.px(t.logdose)) + "\" y2=\"" + pt(p.bottom()) +
         "\"/>\n";
    labels += "<text x=\"" + pt(p.px(t.logdose)) + "\" y=\"" +
              pt(p.bottom() + 18) + "\" text-anchor=\"middle\">" +
              label(t.dose) + "</text>\n";
  }
  s += "</g>\n";
  s += labels;
  s += "<rect x=\"" + pt(p.left) + "\" y=\"" + pt(p.top) + "\" width=\"" +
       pt(p.width) + "\" height=\"" + pt(p.height) +
       "\" fill=\"none\" stroke=\"black\"/>\n";
  s += "<text x=\"" + pt(p.left + p.width / 2) + "\" y=\"" +
       pt(p.bottom() + 40) + "\" text-anchor=\"middle\">" +
       tr("Доза (логарифмическая шкала)") + "</text>\n";
  const std::string ytitle =
      fit.c > 0 ? tr("Погибло сверх естественной смертности, % (шкала "
                     "пробитов)")
                : tr("Погибло, % (шкала пробитов)");
  s += "<text transform=\"translate(24," + pt(p.top + p.height / 2) +
       ") rotate(-90)\" text-anchor=\"middle\">" + ytitle + "</text>\n";
  s += "<text transform=\"translate(" + pt(canvaswidth - 30) + "," +
       pt(p.top + p.height / 2) + ") rotate(90)\" text-anchor=\"middle\">" +
       tr("Пробит (Y + 5)") + "</text>\n";

  // The lines: maximum likelihood solid, QARO dashed.
  auto segment = [&](double xa, double ya, double xb, double yb,
                     const char *style) {
    s += "<line clip-path=\"url(#frame)\" x1=\"" + pt(p.px(xa)) + "\" y1=\"" +
         pt(p.py(ya)) + "\" x2=\"" + pt(p.px(xb)) + "\" y2=\"" + pt(p.py(yb)) +
         "\" " + style + "/>\n";
  };
  segment((p.y0 - fit.a) / fit.b, p.y0, (p.y1 - fit.a) / fit.b, p.y1,
          "stroke=\"#1f4e9c\" stroke-width=\"2\"");
  if (q.result == qaroresult::ok) {
    const auto qx = [&q](double y) {
      return q.line.xmean + q.line.regr * (y - q.line.ymean);
    };
    segment(qx(p.y0), p.y0, qx(p.y1), p.y1,
            "stroke=\"#b03a2e\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  }

  // The observed fractions, corrected for natural mortality by Abbott's
  // formula (f - C) / (1 - C): exactly 0 or 1 drawn hollow on the edges;
  // below the natural level (corrected below 0) as a triangle pointing
  // down on the bottom edge; the rest at their probit.
  std::vector<box> taken;
  bool hollow = false;
  bool belowlevel = false;
  for (std::size_t i : bydose(data)) {
    const probitgroup &g = data.groups[i];
    const double f = static_cast<double>(g.dead) / g.total;
    const double corrected = fit.c > 0 ? (f - fit.c) / (1 - fit.c) : f;
    const double x = p.px(std::log10(g.dose));
    double y = 0;
    // Exactly at the natural level (C = 0 and no deaths, or the fraction
    // equal to a C fixed from the control group): corrected to 0.
    const bool atlevel = corrected == 0.0;
    if (g.dead == g.total || atlevel) {
      y = g.dead == g.total ? p.top : p.bottom();
      hollow = true;
      s += "<circle class=\"group\" cx=\"" + pt(x) + "\" cy=\"" + pt(y) +
           "\" r=\"5\" fill=\"white\" stroke=\"black\" "
           "stroke-width=\"1.5\"/>\n";
    } else if (corrected < 0) {
      y = p.bottom();
      belowlevel = true;
      s += "<path class=\"below\" d=\"M" + pt(x - 5) + "," + pt(y - 4) + " L" +
           pt(x + 5) + "," + pt(y - 4) + " L" + pt(x) + "," + pt(y + 4) +
           " Z\" fill=\"#555555\"/>\n";
    } else {
      const double probit =
          std::clamp(linkquantile(fit.link, corrected), p.y0, p.y1);
      y = p.py(probit);
      s += "<circle class=\"group\" cx=\"" + pt(x) + "\" cy=\"" + pt(y) +
           "\" r=\"5\" fill=\"black\"/>\n";
    }
    taken.push_back(
        {x - pointradius, y - pointradius, x + pointradius, y + pointradius});
  }

  // LD50 with its limits, the label where it hides no point.
  const probitld ld50 = probitlethal(fit, 0.5);
  const double lx = p.px(ld50.logdose);
  if (lx >= p.left && lx <= p.right()) {
    const double ly = p.py(0);
    s += "<line x1=\"" + pt(lx) + "\" y1=\"" + pt(ly) + "\" x2=\"" + pt(lx) +
         "\" y2=\"" + pt(p.bottom()) +
         "\" stroke=\"#1f4e9c\" stroke-dasharray=\"2 3\"/>\n";
    std::string text = "LD50 = " + sixdigits(std::pow(10.0, ld50.logdose));
    if (ld50.limits) {
      text += " (" + sixdigits(std::pow(10.0, ld50.lowlog)) + " - " +
              sixdigits(std::pow(10.0, ld50.highlog)) + ")";
    }
    const double w = static_cast<double>(width(text)) * charwidth;
    // Right and left of the line, above and below the point, further out
    // step by step, until a place is free.
    bool placed = false;
    box chosen{lx + 6, ly - 20, lx + 6 + w, ly - 6};
    for (int away = 0; away < 12 && !placed; ++away) {
      const double dy = 14.0 * away;
      // First the two quarters the line does not cross: below on the
      // right and above on the left of a rising line.
      const box rightbelow{lx + 6, ly + 6 + dy, lx + 6 + w, ly + 20 + dy};
      const box leftabove{lx - 6 - w, ly - 20 - dy, lx - 6, ly - 6 - dy};
      const box rightabove{lx + 6, ly - 20 - dy, lx + 6 + w, ly - 6 - dy};
      const box leftbelow{lx - 6 - w, ly + 6 + dy, lx - 6, ly + 20 + dy};
      const box candidates[] = {
          fit.b > 0 ? rightbelow : rightabove,
          fit.b > 0 ? leftabove : leftbelow,
          fit.b > 0 ? rightabove : rightbelow,
          fit.b > 0 ? leftbelow : leftabove,
      };
      for (const box &c : candidates) {
        const bool inside = c.x0 >= p.left + 2 && c.x1 <= p.right() - 2 &&
                            c.y0 >= p.top + 2 && c.y1 <= p.bottom() - 2;
        const bool free =
            std::none_of(taken.begin(), taken.end(),
                         [&c](const box &b) { return overlaps(b, c); });
        if (inside && free) {
          chosen = c;
          placed = true;
          break;
        }
      }
    }
    s += "<text class=\"ld50\" x=\"" + pt(chosen.x0) + "\" y=\"" +
         pt(chosen.y1 - 3) + "\" fill=\"#1f4e9c\">" + text + "</text>\n";
  }

  // Legend, above the frame, a line each.
  s += "<g font-size=\"11\">\n";
  double keyy = 44;
  auto key = [&](const char *style, const std::string &text) {
    if (style == nullptr) {
      // Text alone.
    } else if (std::string(style) == "hollow") {
      s += "<circle cx=\"" + pt(p.left + 15) + "\" cy=\"" + pt(keyy) +
           "\" r=\"4\" fill=\"white\" stroke=\"black\" "
           "stroke-width=\"1.5\"/>\n";
    } else if (std::string(style) == "below") {
      s += "<path d=\"M" + pt(p.left + 10) + "," + pt(keyy - 4) + " L" +
           pt(p.left + 20) + "," + pt(keyy - 4) + " L" + pt(p.left + 15) + "," +
           pt(keyy + 4) + " Z\" fill=\"#555555\"/>\n";
    } else if (std::string(style) == "point") {
      s += "<circle cx=\"" + pt(p.left + 15) + "\" cy=\"" + pt(keyy) +
           "\" r=\"4\" fill=\"black\"/>\n";
    } else {
      s += "<line x1=\"" + pt(p.left) + "\" y1=\"" + pt(keyy) + "\" x2=\"" +
           pt(p.left + 30) + "\" y2=\"" + pt(keyy) + "\" " + style + "/>\n";
    }
    s += "<text x=\"" + pt(p.left + 36) + "\" y=\"" + pt(keyy + 4) + "\">" +
         text + "</text>\n";
    keyy += 16;
  };
  key("stroke=\"#1f4e9c\" stroke-width=\"2\"",
      band ? fill(fit.heterogeneous
                      ? tr("максимальное правдоподобие, фидуциальная полоса "
                           "%1 % (расширена с учётом h)")
                      : tr("максимальное правдоподобие, фидуциальная полоса "
                           "%1 %"),
                  {label(fit.level * 100)})
           : std::string(tr("максимальное правдоподобие (фидуциальные "
                            "пределы не существуют)")));
  if (q.result == qaroresult::ok) {
    key("stroke=\"#b03a2e\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"",
        tr("QARO (прямая без весов)"));
  }
  key("point", fit.c > 0 ? tr("опыт: доля погибших, исправленная по Abbott")
                         : tr("опыт: доля погибших"));
  if (hollow) {
    key("hollow", fit.c > 0
                      ? tr("исправленная доля 0 % или 100 %: на краю графика")
                      : tr("доля 0 % или 100 %: на краю графика"));
  }
  if (belowlevel) {
    key("below", tr("доля ниже естественной смертности: на нижнем краю"));
  }
  if (data.controltotal > 0) {
    key(nullptr, fill(tr("контроль: погибло %1 из %2; естественная "
                         "смертность C = %3"),
                      {std::to_string(data.controldead),
                       std::to_string(data.controltotal), sixdigits(fit.c)}));
  }
  if (fit.c > 0) {
    key(nullptr, tr("доли исправлены по Abbott: (доля - C) / (1 - C)"));
  }
  s += "</g>\n</svg>\n";
  return s;
}
