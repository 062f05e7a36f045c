#include "report.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

std::string fixed(double v, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v,
                               std::chars_format::fixed, decimals);
  return {buf, r.ptr};
}

// A number to six significant digits, trailing zeros kept ("59.0000"), in
// the "C" locale; exponent form far from 1.
std::string num(double v) {
  constexpr int digits = 6;
  if (v == 0) {
    return "0";
  }
  const int order = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  if (order < -4 || order >= digits) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v,
                                 std::chars_format::scientific, digits - 1);
    return {buf, r.ptr};
  }
  const int decimals = digits - 1 - order;
  std::string t = fixed(v, decimals);
  // Rounding may carry into a new digit: 9.999996 becomes "10.00000".
  int significant = 0;
  bool leading = true;
  for (char c : t) {
    leading = leading && (c < '1' || c > '9');
    significant += !leading && c >= '0' && c <= '9' ? 1 : 0;
  }
  if (significant > digits && decimals > 0) {
    t = fixed(v, decimals - 1);
  }
  return t;
}

// A label: as few digits as say it.
std::string label(double v) {
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return {buf, r.ptr};
}

// A figure for JSON: ten significant digits, far beyond what the data
// support, and the same on every platform (the C libraries' exp, log and
// erfc differ in the last bits, and the fit with them).
std::string exact(double v) {
  if (!std::isfinite(v)) {
    return "null";
  }
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
  return {buf, r.ptr};
}

std::size_t width(std::string_view s) {
  std::size_t w = 0;
  for (char c : s) {
    w += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return w;
}

std::string right(std::string_view s, std::size_t w) {
  const std::size_t n = width(s);
  return std::string(n < w ? w - n : 0, ' ') + std::string(s);
}

std::string left(std::string_view s, std::size_t w) {
  const std::size_t n = width(s);
  return std::string(s) + std::string(n < w ? w - n : 0, ' ');
}

std::string qarotext(const probitqaro &q) {
  return "QARO=" + fixed(q.line.ld50, 6);
}

const char *qarowhy(qaroresult r) {
  switch (r) {
  case qaroresult::ok:
    return "";
  case qaroresult::nospread:
    return "во всех опытах одно и то же значение пробита";
  case qaroresult::noslope:
    return "значения пробита в опытах почти совпадают";
  case qaroresult::overflow:
    return "оценка больше наибольшего представимого числа";
  case qaroresult::underflow:
    return "оценка меньше наименьшего представимого положительного числа";
  }
  return "";
}

bool extremes(const probitdata &data) {
  return std::any_of(
      data.groups.begin(), data.groups.end(),
      [](const probitgroup &g) { return g.dead == 0 || g.dead == g.total; });
}

double se(const probitfit &fit, int i) { return std::sqrt(fit.cov[i][i]); }

} // namespace

probitqaro probitqaroestimate(const probitdata &data) {
  std::vector<double> dose;
  std::vector<double> part;
  for (const probitgroup &g : data.groups) {
    dose.push_back(g.dose);
    part.push_back(static_cast<double>(g.dead) / static_cast<double>(g.total));
  }
  probitqaro q{};
  q.result = qaroestimate(static_cast<int>(dose.size()), dose.data(),
                          part.data(), q.line);
  return q;
}

const char *probitwhy(probitstatus status) {
  switch (status) {
  case probitstatus::ok:
    return "";
  case probitstatus::toofew:
    return "нужны хотя бы две группы с дозой больше 0";
  case probitstatus::nospread:
    return "у всех групп одна и та же доза или одна и та же доля погибших, "
           "наклон прямой не определён";
  case probitstatus::separated:
    return "доли погибших переходят от 0 к 1 без промежуточных значений: "
           "функция правдоподобия не имеет конечного максимума";
  case probitstatus::noconverge:
    return "максимум функции правдоподобия не найден: данные не определяют "
           "прямую (так бывает, когда доли погибших скачком переходят от "
           "естественной смертности к 100 %)";
  case probitstatus::controlall:
    return "в контрольной группе погибли все животные";
  }
  return "";
}

std::string probitreport(const probitdata &data, probitcontrol control,
                         const probitfit &fit, const probitqaro &q) {
  std::string r;
  r += "Пробит-анализ методом максимального правдоподобия (Finney, 1971)\n\n";
  r += left("Доза", 16) + right("Всего", 8) + right("Погибло", 10) +
       right("Доля", 10) + right("Ожидаемая", 12) + "\n";
  for (std::size_t i = 0; i < data.groups.size(); ++i) {
    const probitgroup &g = data.groups[i];
    r += left(label(g.dose), 16) + right(std::to_string(g.total), 8) +
         right(std::to_string(g.dead), 10) +
         right(fixed(static_cast<double>(g.dead) / g.total, 4), 10) +
         right(fixed(fit.expected[i], 4), 12) + "\n";
  }
  if (data.controltotal > 0) {
    r += left("контроль", 16) + right(std::to_string(data.controltotal), 8) +
         right(std::to_string(data.controldead), 10) +
         right(fixed(static_cast<double>(data.controldead) / data.controltotal,
                     4),
               10) +
         right(fixed(fit.controlexpected, 4), 12) + "\n";
  }
  r += "\nПробит-прямая: Y = a + b lg(доза), Y - нормальное отклонение\n";
  r += "(пробит без прибавки 5); ожидаемая доля P = C + (1 - C) Ф(Y)\n\n";
  r += left("Параметр", 32) + right("Оценка", 12) + right("Ст. ошибка", 18) +
       "\n";
  r += left("a (свободный член)", 32) + right(num(fit.a), 12) +
       right(num(se(fit, 0)), 18) + "\n";
  r += left("b (наклон)", 32) + right(num(fit.b), 12) +
       right(num(se(fit, 1)), 18) + "\n";
  if (data.controltotal > 0) {
    std::string how;
    if (control == probitcontrol::observed) {
      how = "доля в контроле";
    } else if (fit.cboundary) {
      how = "на границе 0";
    } else {
      how = num(se(fit, 2));
    }
    r += left("C (естественная смертность)", 32) + right(num(fit.c), 12) +
         right(how, 18) + "\n";
  }
  r += "Ковариация a и b: " + num(fit.cov[0][1]) + "\n";
  r += "\n";

  if (fit.df > 0) {
    r += "Хи-квадрат Пирсона " + fixed(fit.pearson, 3) + " при " +
         std::to_string(fit.df) +
         " степенях свободы, p = " + fixed(fit.pvalue, 4) + "; девианс " +
         fixed(fit.deviance, 3) + "\n";
    r += "Гетерогенность h = " + fixed(fit.heterogeneity, 4);
    if (fit.heterogeneous) {
      r += " значима (p < 0.15): дисперсии умножены на h, пределы по "
           "распределению Стьюдента, t = " +
           fixed(fit.critical, 6) + "\n";
    } else {
      r += " незначима (p >= 0.15): пределы по нормальному распределению, "
           "z = " +
           fixed(fit.critical, 6) + "\n";
    }
  } else {
    r += "Две группы: степеней свободы для критерия хи-квадрат нет; пределы "
         "по нормальному распределению, z = " +
         fixed(fit.critical, 6) + "\n";
  }

  r += "\nЛетальные дозы и фидуциальные пределы (" + label(fit.level * 100) +
       " %)\n";
  r += right("p, %", 6) + right("Доза", 14) + right("Нижний предел", 16) +
       right("Верхний предел", 16) + "\n";
  for (double pct : probitpercents) {
    const probitld ld = probitlethal(fit, pct / 100);
    r += right(label(pct), 6) + right(num(std::pow(10.0, ld.logdose)), 14);
    if (ld.limits) {
      r += right(num(std::pow(10.0, ld.lowlog)), 16) +
           right(num(std::pow(10.0, ld.highlog)), 16) + "\n";
    } else {
      r += "   пределы не существуют (g >= 1)\n";
    }
  }

  r += "\nQARO, прежний метод (прямая без весов): ";
  if (q.result == qaroresult::ok) {
    r += qarotext(q) + "\n";
    if (extremes(data)) {
      r += "Группы с долей 0 % или 100 % входят в QARO с отклонениями -6.25 "
           "и 6.25,\nа в оценку максимального правдоподобия - по своему вкладу "
           "в функцию\nправдоподобия; поэтому оценки различаются.\n";
    }
  } else {
    r += std::string("вычислить нельзя: ") + qarowhy(q.result) + "\n";
  }
  if (data.controltotal > 0) {
    r += "Контрольная группа в QARO не входит; доли в QARO не исправлены по "
         "Abbott.\n";
  }
  return r;
}

std::string probitjson(const probitdata &data, probitcontrol control,
                       const probitfit &fit, const probitqaro &q) {
  std::string j = "{\n";
  j += "  \"program\": \"qaro-probit\",\n";
  j += std::string("  \"input_form\": \"") + data.form + "\",\n";
  j += "  \"groups\": [\n";
  for (std::size_t i = 0; i < data.groups.size(); ++i) {
    const probitgroup &g = data.groups[i];
    j += "    {\"dose\": " + exact(g.dose) +
         ", \"total\": " + std::to_string(g.total) +
         ", \"dead\": " + std::to_string(g.dead) +
         ", \"fraction\": " + exact(static_cast<double>(g.dead) / g.total) +
         ", \"expected\": " + exact(fit.expected[i]) + "}" +
         (i + 1 < data.groups.size() ? "," : "") + "\n";
  }
  j += "  ],\n";
  if (data.controltotal > 0) {
    j += "  \"control\": {\"total\": " + std::to_string(data.controltotal) +
         ", \"dead\": " + std::to_string(data.controldead) +
         ", \"fraction\": " +
         exact(static_cast<double>(data.controldead) / data.controltotal) +
         ", \"expected\": " + exact(fit.controlexpected) + "},\n";
  } else {
    j += "  \"control\": null,\n";
  }
  const char *method = data.controltotal == 0               ? "none"
                       : control == probitcontrol::observed ? "observed"
                                                            : "estimated";
  j += std::string("  \"natural_mortality\": {\"value\": ") + exact(fit.c) +
       ", \"method\": \"" + method +
       "\", \"at_bound\": " + (fit.cboundary ? "true" : "false") +
       ", \"se\": " + (fit.cestimated ? exact(se(fit, 2)) : "null") + "},\n";
  j += "  \"intercept\": {\"estimate\": " + exact(fit.a) +
       ", \"se\": " + exact(se(fit, 0)) + "},\n";
  j += "  \"slope\": {\"estimate\": " + exact(fit.b) +
       ", \"se\": " + exact(se(fit, 1)) + "},\n";
  const int k = fit.cestimated ? 3 : 2;
  j += "  \"covariance\": [";
  for (int r = 0; r < k; ++r) {
    j += r > 0 ? ", [" : "[";
    for (int c = 0; c < k; ++c) {
      j += (c > 0 ? ", " : "") + exact(fit.cov[r][c]);
    }
    j += "]";
  }
  j += "],\n";
  j += "  \"chi_square\": {\"pearson\": " + exact(fit.pearson) +
       ", \"deviance\": " + exact(fit.deviance) +
       ", \"df\": " + std::to_string(fit.df) +
       ", \"p\": " + (fit.df > 0 ? exact(fit.pvalue) : "null") + "},\n";
  j += std::string("  \"heterogeneity\": {\"factor\": ") +
       (fit.df > 0 ? exact(fit.heterogeneity) : "null") +
       ", \"significant\": " + (fit.heterogeneous ? "true" : "false") +
       ", \"distribution\": \"" + (fit.heterogeneous ? "t" : "normal") +
       "\", \"critical_value\": " + exact(fit.critical) + "},\n";
  j += "  \"level\": " + exact(fit.level) + ",\n";
  j += "  \"lethal_doses\": [\n";
  const std::size_t nld = std::size(probitpercents);
  for (std::size_t i = 0; i < nld; ++i) {
    const probitld ld = probitlethal(fit, probitpercents[i] / 100);
    j += "    {\"percent\": " + exact(probitpercents[i]) +
         ", \"dose\": " + exact(std::pow(10.0, ld.logdose)) + ", \"lower\": " +
         (ld.limits ? exact(std::pow(10.0, ld.lowlog)) : "null") +
         ", \"upper\": " +
         (ld.limits ? exact(std::pow(10.0, ld.highlog)) : "null") +
         ", \"limits_exist\": " + (ld.limits ? "true" : "false") + "}" +
         (i + 1 < nld ? "," : "") + "\n";
  }
  j += "  ],\n";
  if (q.result == qaroresult::ok) {
    j += "  \"qaro\": {\"value\": " + exact(q.line.ld50) + ", \"line\": \"" +
         qarotext(q) + "\", \"groups_at_0_or_100_percent\": " +
         (extremes(data) ? "true" : "false") + "}\n";
  } else {
    j += "  \"qaro\": {\"value\": null, \"line\": null, "
         "\"groups_at_0_or_100_percent\": " +
         std::string(extremes(data) ? "true" : "false") + "}\n";
  }
  j += "}\n";
  return j;
}

namespace {

// The plot: log dose across, the probit scale up.
struct plot {
  double x0, x1; // log dose at the left and right edges of the frame
  double y0, y1; // deviates at the bottom and top
  double left = 80, top = 70, width = 560, height = 380;
  double px(double x) const { return left + (x - x0) / (x1 - x0) * width; }
  double py(double y) const { return top + (y1 - y) / (y1 - y0) * height; }
};

std::string pt(double v) { return fixed(v, 2); }

} // namespace

std::string probitsvg(const probitdata &data, const probitfit &fit,
                      const probitqaro &q) {
  const boost::math::normal unit;
  plot p{};
  // Fractions from 0.5 % to 99.5 %; 0 % and 100 % are drawn on the edges.
  p.y1 = boost::math::quantile(unit, 0.995);
  p.y0 = -p.y1;
  double lo = 1e300;
  double hi = -1e300;
  for (const probitgroup &g : data.groups) {
    lo = std::min(lo, std::log10(g.dose));
    hi = std::max(hi, std::log10(g.dose));
  }
  const double pad = std::max(0.15 * (hi - lo), 0.05);
  p.x0 = lo - pad;
  p.x1 = hi + pad;
  const double frameright = p.left + p.width;
  const double framebottom = p.top + p.height;

  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"700\" height=\"520\" "
       "viewBox=\"0 0 700 520\" font-family=\"sans-serif\" font-size=\"12\">\n";
  s += "<title>Пробит-анализ: доля погибших животных и доза</title>\n";
  s += "<rect width=\"700\" height=\"520\" fill=\"white\"/>\n";
  s += "<defs><clipPath id=\"frame\"><rect x=\"" + pt(p.left) + "\" y=\"" +
       pt(p.top) + "\" width=\"" + pt(p.width) + "\" height=\"" + pt(p.height) +
       "\"/></clipPath></defs>\n";

  // The fiducial band: the limits of the log dose for each fraction.
  std::string upper;
  std::string lower;
  for (int i = 0; i <= 200; ++i) {
    const double y = p.y0 + (p.y1 - p.y0) * i / 200;
    const probitld ld = probitlethal(fit, boost::math::cdf(unit, y));
    if (ld.limits) {
      lower += pt(p.px(ld.lowlog)) + "," + pt(p.py(y)) + " ";
      upper = pt(p.px(ld.highlog)) + "," + pt(p.py(y)) + " " + upper;
    }
  }
  if (!lower.empty()) {
    s += "<polygon clip-path=\"url(#frame)\" fill=\"#cfe0f5\" stroke=\"none\" "
         "points=\"" +
         lower + upper + "\"/>\n";
  }

  // Grid and axes.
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
  // Doses 1, 2, 5 times powers of ten within the frame, or every digit
  // where the doses span less than a decade and a half.
  const std::vector<double> steps =
      p.x1 - p.x0 < 1.5 ? std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                        : std::vector<double>{1, 2, 5};
  for (int e = static_cast<int>(std::floor(p.x0)) - 1; e <= std::ceil(p.x1);
       ++e) {
    for (double m : steps) {
      const double x = std::log10(m) + e;
      if (x < p.x0 || x > p.x1) {
        continue;
      }
      s += "<line x1=\"" + pt(p.px(x)) + "\" y1=\"" + pt(p.top) + "\" x2=\"" +
           pt(p.px(x)) + "\" y2=\"" + pt(framebottom) + "\"/>\n";
      labels += "<text x=\"" + pt(p.px(x)) + "\" y=\"" + pt(framebottom + 18) +
                "\" text-anchor=\"middle\">" + label(m * std::pow(10.0, e)) +
                "</text>\n";
    }
  }
  s += "</g>\n";
  s += labels;
  s += "<rect x=\"" + pt(p.left) + "\" y=\"" + pt(p.top) + "\" width=\"" +
       pt(p.width) + "\" height=\"" + pt(p.height) +
       "\" fill=\"none\" stroke=\"black\"/>\n";
  s += "<text x=\"" + pt(p.left + p.width / 2) + "\" y=\"" +
       pt(framebottom + 40) +
       "\" text-anchor=\"middle\">Доза (логарифмическая "
       "шкала)</text>\n";
  s += "<text transform=\"translate(24," + pt(p.top + p.height / 2) +
       ") rotate(-90)\" text-anchor=\"middle\">Погибло, % (шкала "
       "пробитов)</text>\n";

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

  // The observed fractions, corrected for natural mortality; 0 % and
  // 100 % on the edges, drawn hollow.
  for (const probitgroup &g : data.groups) {
    double f = static_cast<double>(g.dead) / g.total;
    f = fit.c > 0 ? (f - fit.c) / (1 - fit.c) : f;
    const double x = p.px(std::log10(g.dose));
    if (f <= 0 || f >= 1) {
      const double y = f <= 0 ? framebottom : p.top;
      s +=
          "<circle cx=\"" + pt(x) + "\" cy=\"" + pt(y) +
          "\" r=\"5\" fill=\"white\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    } else {
      const double y = std::clamp(boost::math::quantile(unit, f), p.y0, p.y1);
      s += "<circle cx=\"" + pt(x) + "\" cy=\"" + pt(p.py(y)) +
           "\" r=\"5\" fill=\"black\"/>\n";
    }
  }

  // LD50.
  const probitld ld50 = probitlethal(fit, 0.5);
  const double lx = p.px(ld50.logdose);
  if (lx >= p.left && lx <= frameright) {
    s += "<line x1=\"" + pt(lx) + "\" y1=\"" + pt(p.py(0)) + "\" x2=\"" +
         pt(lx) + "\" y2=\"" + pt(framebottom) +
         "\" stroke=\"#1f4e9c\" stroke-dasharray=\"2 3\"/>\n";
    s += "<text x=\"" + pt(lx + 6) + "\" y=\"" + pt(p.py(0) - 8) +
         "\" fill=\"#1f4e9c\">LD50 = " + num(std::pow(10.0, ld50.logdose)) +
         "</text>\n";
  }

  // Legend, above the frame, a line each.
  s += "<g font-size=\"11\">\n";
  auto key = [&](double y, const char *style, const std::string &text) {
    if (style != nullptr) {
      s += "<line x1=\"" + pt(p.left) + "\" y1=\"" + pt(y) + "\" x2=\"" +
           pt(p.left + 30) + "\" y2=\"" + pt(y) + "\" " + style + "/>\n";
    } else {
      s +=
          "<circle cx=\"" + pt(p.left + 15) + "\" cy=\"" + pt(y) +
          "\" r=\"4\" fill=\"white\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    }
    s += "<text x=\"" + pt(p.left + 36) + "\" y=\"" + pt(y + 4) + "\">" + text +
         "</text>\n";
  };
  key(14, "stroke=\"#1f4e9c\" stroke-width=\"2\"",
      "максимальное правдоподобие, фидуциальная полоса " +
          label(fit.level * 100) + " %");
  key(32, "stroke=\"#b03a2e\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"",
      "QARO (прямая без весов)");
  key(50, nullptr, "доля 0 % или 100 %: на краю графика");
  s += "</g>\n</svg>\n";
  return s;
}
