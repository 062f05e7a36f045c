// SPDX-License-Identifier: MIT
// The probit plot of several series: each series' points and its own line
// (the separate-lines fit), told apart by colour and marker, with a legend
// beside the frame.  The axes are those of the single plot: log dose
// across, the probit scale up, 0 % and 100 % hollow on the edges.
#include "common/messages.h"
#include "probit/compare.h"
#include "probit/format.h"
#include "probit/series.h"
#include "probit/svgparts.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct frame {
  double x0, x1; // log dose at the left and right edges
  double y0, y1; // deviates at the bottom and top
  double left = 80, top = 40, width = 560, height = 380;
  [[nodiscard]] double px(double x) const {
    return left + (x - x0) / (x1 - x0) * width;
  }
  [[nodiscard]] double py(double y) const {
    return top + (y1 - y) / (y1 - y0) * height;
  }
};

std::string pt(double v) { return fixed(v, 2); }

// Colours that stay apart for colour-blind readers (Okabe and Ito), and
// markers; series i takes colour i mod 7 and marker i mod 6, so the first
// 42 series differ in at least one.
constexpr const char *colours[] = {"#0072b2", "#d55e00", "#009e73", "#cc79a7",
                                   "#e69f00", "#56b4e9", "#000000"};
constexpr int markers = 6;

std::string marker(int kind, double x, double y, const char *colour,
                   bool hollow) {
  const std::string fill = hollow ? "white" : colour;
  const std::string style =
      "fill=\"" + fill + "\" stroke=\"" + colour + "\" stroke-width=\"1.5\"";
  constexpr double r = 5;
  switch (kind) {
  case 0:
    return "<circle cx=\"" + pt(x) + "\" cy=\"" + pt(y) + "\" r=\"" + pt(r) +
           "\" " + style + "/>\n";
  case 1:
    return "<rect x=\"" + pt(x - r) + "\" y=\"" + pt(y - r) + "\" width=\"" +
           pt(2 * r) + "\" height=\"" + pt(2 * r) + "\" " + style + "/>\n";
  case 2:
    return "<polygon points=\"" + pt(x) + "," + pt(y - r - 1) + " " +
           pt(x - r - 1) + "," + pt(y + r) + " " + pt(x + r + 1) + "," +
           pt(y + r) + "\" " + style + "/>\n";
  case 3:
    return "<polygon points=\"" + pt(x) + "," + pt(y - r - 1) + " " +
           pt(x + r + 1) + "," + pt(y) + " " + pt(x) + "," + pt(y + r + 1) +
           " " + pt(x - r - 1) + "," + pt(y) + "\" " + style + "/>\n";
  case 4:
    return "<polygon points=\"" + pt(x) + "," + pt(y + r + 1) + " " +
           pt(x - r - 1) + "," + pt(y - r) + " " + pt(x + r + 1) + "," +
           pt(y - r) + "\" " + style + "/>\n";
  default:
    return "<path d=\"M" + pt(x - r) + "," + pt(y - r) + " L" + pt(x + r) +
           "," + pt(y + r) + " M" + pt(x - r) + "," + pt(y + r) + " L" +
           pt(x + r) + "," + pt(y - r) + "\" stroke=\"" + colour +
           "\" stroke-width=\"2.5\" fill=\"none\"/>\n";
  }
}

} // namespace

std::string comparesvg(const std::vector<probitseries> &series,
                       const comparefit &separate) {
  const boost::math::normal unit;
  frame p{};
  p.y1 = boost::math::quantile(unit, 0.995);
  p.y0 = -p.y1;
  double lo = 1e300;
  double hi = -1e300;
  for (const probitseries &s : series) {
    for (const probitgroup &g : s.data.groups) {
      lo = std::min(lo, std::log10(g.dose));
      hi = std::max(hi, std::log10(g.dose));
    }
  }
  const double pad = std::max(0.15 * (hi - lo), 0.05);
  p.x0 = lo - pad;
  p.x1 = hi + pad;
  const double frameright = p.left + p.width;
  const double framebottom = p.top + p.height;
  constexpr double rowheight = 18;
  const double legendbottom =
      p.top + rowheight * static_cast<double>(series.size() + 1);
  const double height = std::max(framebottom + 60, legendbottom + 20);

  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"" +
       pt(height) + "\" viewBox=\"0 0 900 " + pt(height) +
       "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  s += std::string("<title>") + tr("Пробит-анализ нескольких серий") +
       "</title>\n";
  s += "<rect width=\"900\" height=\"" + pt(height) + "\" fill=\"white\"/>\n";
  s += "<defs><clipPath id=\"frame\"><rect x=\"" + pt(p.left) + "\" y=\"" +
       pt(p.top) + "\" width=\"" + pt(p.width) + "\" height=\"" + pt(p.height) +
       "\"/></clipPath></defs>\n";

  // Grid and axes, as in the single plot.
  s += "<g stroke=\"#dddddd\" fill=\"none\">\n";
  std::string labels;
  for (double pct :
       {1.0, 5.0, 10.0, 20.0, 30.0, 50.0, 70.0, 80.0, 90.0, 95.0, 99.0}) {
    const double y = p.py(boost::math::quantile(unit, pct / 100));
    s += "<line x1=\"" + pt(p.left) + "\" y1=\"" + pt(y) + "\" x2=\"" +
         pt(frameright) + "\" y2=\"" + pt(y) + "\"/>\n";
    labels += "<text x=\"" + pt(p.left - 6) + "\" y=\"" + pt(y + 4) +
              "\" text-anchor=\"end\">" + label(pct) + "</text>\n";
  }
  for (const dosetick &t : doseticks(p.x0, p.x1)) {
    s += "<line x1=\"" + pt(p.px(t.logdose)) + "\" y1=\"" + pt(p.top) +
         "\" x2=\"" + pt(p.px(t.logdose)) + "\" y2=\"" + pt(framebottom) +
         "\"/>\n";
    labels += "<text x=\"" + pt(p.px(t.logdose)) + "\" y=\"" +
              pt(framebottom + 18) + "\" text-anchor=\"middle\">" +
              label(t.dose) + "</text>\n";
  }
  s += "</g>\n" + labels;
  s += "<rect x=\"" + pt(p.left) + "\" y=\"" + pt(p.top) + "\" width=\"" +
       pt(p.width) + "\" height=\"" + pt(p.height) +
       "\" fill=\"none\" stroke=\"black\"/>\n";
  s += "<text x=\"" + pt(p.left + p.width / 2) + "\" y=\"" +
       pt(framebottom + 40) + "\" text-anchor=\"middle\">" +
       tr("Доза (логарифмическая шкала)") + "</text>\n";
  s += "<text transform=\"translate(24," + pt(p.top + p.height / 2) +
       ") rotate(-90)\" text-anchor=\"middle\">" +
       tr("Погибло, % (шкала пробитов)") + "</text>\n";

  // Each series: its line, its points (corrected for its natural
  // mortality), and its row of the legend.
  const double legendx = frameright + 20;
  s += "<text x=\"" + pt(legendx) + "\" y=\"" + pt(p.top + 4) +
       "\" font-weight=\"bold\">" + tr("Серии") + "</text>\n";
  for (std::size_t i = 0; i < series.size(); ++i) {
    const char *colour = colours[i % std::size(colours)];
    const int kind = static_cast<int>(i % markers);
    const double a = separate.a[i];
    const double b = separate.b[i];
    const double c = separate.c[i];
    s += "<g>\n";
    s += "<line clip-path=\"url(#frame)\" x1=\"" + pt(p.px((p.y0 - a) / b)) +
         "\" y1=\"" + pt(p.py(p.y0)) + "\" x2=\"" + pt(p.px((p.y1 - a) / b)) +
         "\" y2=\"" + pt(p.py(p.y1)) + "\" stroke=\"" + colour +
         "\" stroke-width=\"2\"/>\n";
    for (const probitgroup &g : series[i].data.groups) {
      double f = static_cast<double>(g.dead) / g.total;
      f = c > 0 ? (f - c) / (1 - c) : f;
      const double x = p.px(std::log10(g.dose));
      if (f <= 0 || f >= 1) {
        s += marker(kind, x, f <= 0 ? framebottom : p.top, colour, true);
      } else {
        const double y = std::clamp(boost::math::quantile(unit, f), p.y0, p.y1);
        s += marker(kind, x, p.py(y), colour, false);
      }
    }
    const double ly = p.top + rowheight * static_cast<double>(i + 1) + 4;
    s += "<line x1=\"" + pt(legendx) + "\" y1=\"" + pt(ly) + "\" x2=\"" +
         pt(legendx + 30) + "\" y2=\"" + pt(ly) + "\" stroke=\"" + colour +
         "\" stroke-width=\"2\"/>\n";
    s += marker(kind, legendx + 15, ly, colour, false);
    s += "<text x=\"" + pt(legendx + 38) + "\" y=\"" + pt(ly + 4) + "\">" +
         xmlescaped(seriesclean(series[i].name)) + "</text>\n";
    s += "</g>\n";
  }
  s += "<text x=\"" + pt(legendx) + "\" y=\"" + pt(legendbottom + 8) +
       "\" font-size=\"11\">" + tr("полые: 0 % или 100 %") + "</text>\n";
  s += "</svg>\n";
  return s;
}
