// SPDX-License-Identifier: MIT
// qaro-probit: the maximum-likelihood probit analysis of the data qaro
// reads, with the QARO estimate beside it.
//   qaro-probit [--json] [--svg FILE] [--level L] [--control=estimate|observed]
//               [--html FILE] [--route R --unit U [--exposure H]]
//               [--lang ru|en] [--decimal-comma] [--time T]
//               [--reference NAME] [--ratio-at P]
//               [--summary [--csv] [--jobs N]] [FILE...]
// One run: the options into one struct, the data through the reader (a file
// or standard input), the fit, then the plot, the report or JSON.  Every way
// out goes through fail(), which writes one message on standard error, and
// every write is checked.  Several series (a series column, or several
// files) go to the comparison (probit/comparerun.h), --summary to the batch
// rows (probit/compare.h); one series is analysed as it always was.
#include "probit/run.h"

#include "common/decimal.h"
#include "common/encoding.h"
#include "common/messages.h"
#include "common/number.h"
#include "common/sha256.h"
#include "common/version.h"
#include "probit/comparerun.h"
#include "probit/fit.h"
#include "probit/html.h"
#include "probit/input.h"
#include "probit/links.h"
#include "probit/methods.h"
#include "probit/models.h"
#include "probit/report.h"
#include "probit/reportoptions.h"
#include "probit/series.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

const char *help() {
  return tr(
      "Использование: qaro-probit [параметры] [ФАЙЛ...]\n"
      "Пробит-анализ методом максимального правдоподобия (Finney, 1971) и\n"
      "оценка QARO по тем же опытам.  Данные читаются из ФАЙЛА или, без него\n"
      "и при ФАЙЛЕ \"-\", из стандартного ввода: файл для qaro (число опытов,\n"
      "затем доза, общее число животных и число погибших каждого опыта),\n"
      "таблица по опыту в строке (доза, всего, погибло; # - комментарий) или\n"
      "CSV с разделителем \",\" \";\" или табуляцией.  Доза 0 означает\n"
      "контрольную группу.  Несколько серий: первый столбец называет серию\n"
      "(серия, доза, всего, погибло) или несколько ФАЙЛОВ, по серии в каждом.\n"
      "\n"
      "  --json               вывести результаты в JSON\n"
      "  --svg ФАЙЛ           записать пробит-график в ФАЙЛ (SVG)\n"
      "  --title ТЕКСТ        заголовок графика, по умолчанию имя файла "
      "данных\n"
      "  --level L            уровень доверия пределов, по умолчанию 0.95\n"
      "  --control=estimate   естественная смертность по методу максимального\n"
      "                       правдоподобия (по умолчанию)\n"
      "  --control=observed   естественная смертность равна доле в контроле\n"
      "  --model=M            модель: probit (по умолчанию), logit, cloglog "
      "или\n"
      "                       all (все три и сравнение по AIC)\n"
      "  --limits=fieller     пределы по Fieller (по умолчанию)\n"
      "  --limits=profile     пределы по профилю правдоподобия\n"
      "  --method=sk          метод Спирмена-Кербера\n"
      "  --method=tsk         усечённый метод Спирмена-Кербера (--trim A)\n"
      "  --method=auto        модель, а где у неё нет пределов LD50 - tsk\n"
      "  --method=lw          метод Литчфилда-Уилкоксона\n"
      "  --method=karber      метод Кербера\n"
      "  --trim A             усечение для tsk, 0 <= A < 0.5; без него -\n"
      "                       наименьшее, при котором оценка существует\n"
      "  --html ФАЙЛ          записать отчёт для дела исследования в ФАЙЛ "
      "(HTML)\n"
      "  --route ПУТЬ         классы опасности LD50 по GHS и ГОСТ "
      "12.1.007-76:\n"
      "                       oral, dermal, inhalation-gas, inhalation-vapour\n"
      "                       или inhalation-dust; вместе с --unit\n"
      "  --unit ЕДИНИЦА       единица доз: mg/kg, ppmV, mg/l или mg/m3\n"
      "  --exposure Ч         время вдыхания в часах, по умолчанию 4\n"
      "  --lang ru|en         язык текстов, по умолчанию по локали\n"
      "  --decimal-comma      десятичная запятая в отчёте и на странице HTML\n"
      "  --time ВРЕМЯ         время расчёта на странице HTML, например\n"
      "                       2026-12-23T14:05:09Z (по умолчанию текущее)\n"
      "  --reference ИМЯ      эталон для сравнения серий, по умолчанию первая\n"
      "  --ratio-at P         отношения ЛДp при P %, по умолчанию 50\n"
      "  --summary            по строке на серию вместо отчётов\n"
      "  --csv                строки --summary в CSV (с --json - JSON Lines)\n"
      "  --jobs N             потоков для --summary, по умолчанию по числу "
      "ядер\n"
      "  --help               эта справка\n"
      "  --version            версия программы\n"
      "\n"
      "Код завершения: 0 - готово (у каждой серии есть оценка),\n"
      "1 - оценку получить нельзя (хотя бы для одной серии), 2 - ошибка\n"
      "в параметрах или в данных, 3 - не удалось вывести результаты или\n"
      "недостаточно памяти.\n");
}

// Every character the texts use: the texts are converted only to a
// character set that holds them all.
constexpr const char *alphabet[] = {
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"};

struct runoutput {
  const qaroio *io;
  encoding enc;
};

// Text of the program, UTF-8, converted to the user's character set.
bool writetext(runoutput &o, const std::string &utf8) {
  const std::string text = encode(o.enc, utf8);
  return o.io->writefn(o.io->writectx, text.data(), text.size());
}

// JSON: UTF-8 whatever the locale.
bool writeutf8(runoutput &o, const std::string &utf8) {
  return o.io->writefn(o.io->writectx, utf8.data(), utf8.size());
}

// Why the run ends, UTF-8: before, the argument as the user typed it where
// there is one (quoted as qaro quotes typed tokens: at most 4 quotechars
// characters, made safe for the terminal), after.
struct refusal {
  std::string before;
  std::string_view typed;
  std::string after;
};

// "qaro-probit: " and the message on standard error.  If even that write
// fails there is no one left to tell.
void tell(runoutput &o, const refusal &why) {
  constexpr std::size_t shown = 4 * quotechars;
  const std::string text = encode(o.enc, "qaro-probit: " + why.before) +
                           (why.typed.data() != nullptr
                                ? encodequote(o.enc, why.typed.substr(0, shown),
                                              why.typed.size() > shown)
                                : std::string()) +
                           encode(o.enc, why.after + "\n");
  o.io->errorfn(o.io->errorctx, text.data(), text.size());
}

// The one way out with a message.
int fail(runoutput &o, int status, const refusal &why) {
  tell(o, why);
  return status;
}

int fail(runoutput &o, int status, const std::string &utf8) {
  return fail(o, status, refusal{utf8, {}, ""});
}

int outputfailed(runoutput &o) {
  return fail(o, probitoutputfailed, tr("не удалось вывести результаты"));
}

struct probitoptions {
  bool help = false;
  bool version = false;
  bool json = false;
  const char *svgpath = nullptr;  // null: no plot
  const char *title = nullptr;    // null: the data file's name
  const char *datapath = nullptr; // null: standard input
  double level = 0.95;
  probitcontrol control = probitcontrol::estimate;
  probitreportoptions report;
  linkkind link = linkkind::probit;
  bool allmodels = false; // --model=all
  bool profile = false;   // --limits=profile
  probitmethod method = probitmethod::model;
  double trim = -1; // --trim; negative: the smallest that works
  bool trimgiven = false;
  bool modelgiven = false;   // --model given at all
  bool controlgiven = false; // --control given at all
  // Several series: the files after the first (null: standard input), the
  // reference series, the p of the lethal-dose ratios, and the batch rows.
  std::vector<const char *> morepaths;
  bool stdinused = false;
  const char *reference = nullptr;
  double ratiop = 0.5;
  bool summary = false;
  bool csv = false;
  int jobs = 0; // --summary's threads; 0 where not given: one a core
};

// The most --jobs takes: beyond the cores of any machine it would run on.
constexpr int mostjobs = 256;

// --jobs: a whole number of threads from 1 to mostjobs.
bool takejobs(std::string_view text, int &jobs, refusal &why) {
  int n = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 1 ||
      n > mostjobs) {
    why = {tr("--jobs: нужно целое число потоков от 1 до 256, а не \""), text,
           "\""};
    return false;
  }
  jobs = n;
  return true;
}

// --summary's threads where --jobs is not given: one a core.
int defaultjobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(
      std::clamp(cores, 1U, static_cast<unsigned>(mostjobs)));
}

// The p of the lethal-dose ratios, in percent, strictly between 0 and 100.
bool takeratio(std::string_view text, double &p, refusal &why) {
  numbererror error = numbererror::none;
  double percent = 0;
  if (!parsedecimal(text, percent, error) || !(percent > 0 && percent < 100)) {
    why = {tr("--ratio-at: нужен процент смертности между 0 и 100, а не \""),
           text, "\""};
    return false;
  }
  p = percent / 100;
  return true;
}

// The plot's title: the user's, or the data file's name without its
// folders; none for standard input.  Typed text, so made safe as a typed
// token is (control characters and bytes that are not UTF-8 shown as "?",
// at most 4 quotechars characters): the plot is UTF-8 XML.
std::string plottitle(const probitoptions &opts) {
  std::string_view title;
  if (opts.title != nullptr) {
    title = opts.title;
  } else if (opts.datapath != nullptr) {
    const std::string_view path = opts.datapath;
    const std::size_t slash = path.find_last_of("/\\");
    title = slash == std::string_view::npos ? path : path.substr(slash + 1);
  }
  constexpr std::size_t shown = 4 * quotechars;
  return title.empty() ? std::string()
                       : encodequote(encoding{}, title.substr(0, shown),
                                     title.size() > shown);
}

// The confidence level of the limits: a number in the grammar of every
// other number the programs read, that fills the whole text.
bool parselevel(std::string_view text, double &level) {
  numbererror why = numbererror::none;
  return parsedecimal(text, level, why);
}

// The level, or false with why not: the limits need the quantile of
// (1 + level) / 2, which is infinite where that rounds to 1.
bool takelevel(std::string_view text, double &level, refusal &why) {
  if (!parselevel(text, level) || !(level > 0 && level < 1)) {
    why = {tr("уровень доверия должен быть числом между 0 и 1, а не \""), text,
           "\""};
    return false;
  }
  if (!((1 + level) / 2 < 1)) {
    why = {tr("уровень доверия \""), text,
           tr("\" так близок к 1, что пределы бесконечны")};
    return false;
  }
  return true;
}

// --model, --limits, --method and --trim: their value into opts, or false
// with the message.
bool takechoice(std::string_view name, const char *value, probitoptions &opts,
                refusal &why) {
  const std::string_view v = value != nullptr ? value : "";
  if (name == "--model") {
    opts.modelgiven = true;
    if (v == "probit" || v == "logit" || v == "cloglog") {
      opts.link = v == "probit"  ? linkkind::probit
                  : v == "logit" ? linkkind::logit
                                 : linkkind::cloglog;
      opts.allmodels = false;
      return true;
    }
    if (v == "all") {
      opts.allmodels = true;
      return true;
    }
    why = v.empty() ? refusal{tr("после --model нужно probit, logit, cloglog "
                                 "или all"),
                              {},
                              ""}
                    : refusal{tr("--model: нужно probit, logit, cloglog или "
                                 "all, а не \""),
                              v, "\""};
    return false;
  }
  if (name == "--limits") {
    if (v == "fieller" || v == "profile") {
      opts.profile = v == "profile";
      return true;
    }
    why = v.empty()
              ? refusal{tr("после --limits нужно fieller или profile"), {}, ""}
              : refusal{tr("--limits: нужно fieller или profile, а не \""), v,
                        "\""};
    return false;
  }
  if (name == "--method") {
    if (!v.empty() && probitmethodparse(std::string(v), opts.method)) {
      return true;
    }
    why = v.empty()
              ? refusal{tr("после --method нужно sk, tsk, auto, lw или "
                           "karber"),
                        {},
                        ""}
              : refusal{tr("--method: нужно sk, tsk, auto, lw или karber, "
                           "а не \""),
                        v, "\""};
    return false;
  }
  double a = 0;
  if (v.empty() || !parselevel(v, a) || !(a >= 0 && a < 0.5)) {
    why = {tr("--trim: нужна доля усечения от 0 до 0.5 (не включая 0.5), а "
              "не \""),
           v, "\""};
    return false;
  }
  opts.trim = a;
  opts.trimgiven = true;
  return true;
}

// The command line into opts; false with the message when it is wrong.
// An option's value follows it ("--svg plot.svg") or an equals sign
// ("--svg=plot.svg"); "-" is standard input; after "--" every argument is
// a file.
bool parseoptions(int argc, const char *const *argv, probitoptions &opts,
                  refusal &why) {
  bool optionsended = false;
  bool havedata = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsended || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      // Each file is a series (or holds several): standard input once.
      const char *path = arg == "-" && !optionsended ? nullptr : argv[i];
      if (path == nullptr) {
        if (opts.stdinused) {
          why = {tr("стандартный ввод можно указать только один раз"), {}, ""};
          return false;
        }
        opts.stdinused = true;
      }
      if (havedata) {
        opts.morepaths.push_back(path);
      } else {
        opts.datapath = path;
      }
      havedata = true;
      continue;
    }
    if (arg == "--") {
      optionsended = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    bool reportvalue = false;
    const bool reportoption = probitreportoption(name, reportvalue);
    const bool takesvalue = name == "--svg" || name == "--title" ||
                            name == "--level" || name == "--control" ||
                            name == "--model" || name == "--limits" ||
                            name == "--method" || name == "--trim" ||
                            name == "--reference" || name == "--ratio-at" ||
                            name == "--jobs" || (reportoption && reportvalue);
    if (!takesvalue) {
      if (equals != std::string_view::npos &&
          (name == "--help" || name == "--version" || name == "--json" ||
           name == "--summary" || name == "--csv" || reportoption)) {
        why = {fill(tr("параметр %1 не принимает значения"), {name}), {}, ""};
        return false;
      }
      if (reportoption) {
        probitoptionrefusal refused;
        probitreporttake(name, nullptr, opts.report, refused);
        continue;
      }
      if (arg == "--help") {
        opts.help = true;
        return true;
      }
      if (arg == "--version") {
        opts.version = true;
        return true;
      }
      if (arg == "--json") {
        opts.json = true;
        continue;
      }
      if (arg == "--summary") {
        opts.summary = true;
        continue;
      }
      if (arg == "--csv") {
        opts.csv = true;
        continue;
      }
      why = {tr("неизвестный параметр \""), arg,
             tr("\"; справка: qaro-probit --help")};
      return false;
    }
    // The next argument is the value, unless it is another option: then
    // the value is missing ("--svg --json"), and is said to be.
    const char *value = nullptr;
    if (equals != std::string_view::npos) {
      value = argv[i] + equals + 1;
    } else if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
      value = argv[++i];
    }
    if (reportoption) {
      probitoptionrefusal refused;
      if (!probitreporttake(name, value, opts.report, refused)) {
        why = {refused.before, refused.typed, refused.after};
        return false;
      }
    } else if (name == "--svg") {
      if (value == nullptr || *value == '\0') {
        why = {tr("после --svg нужно имя файла для графика"), {}, ""};
        return false;
      }
      opts.svgpath = value;
    } else if (name == "--title") {
      if (value == nullptr) {
        why = {tr("после --title нужен заголовок графика"), {}, ""};
        return false;
      }
      opts.title = value;
    } else if (name == "--level") {
      if (value == nullptr || *value == '\0') {
        why = {
            tr("после --level нужен уровень доверия, например 0.95"), {}, ""};
        return false;
      }
      if (!takelevel(value, opts.level, why)) {
        return false;
      }
    } else if (name == "--reference") {
      if (value == nullptr || *value == '\0') {
        why = {tr("после --reference нужно имя серии-эталона"), {}, ""};
        return false;
      }
      opts.reference = value;
    } else if (name == "--jobs") {
      if (value == nullptr || *value == '\0') {
        why = {tr("после --jobs нужно число потоков, например 4"), {}, ""};
        return false;
      }
      if (!takejobs(value, opts.jobs, why)) {
        return false;
      }
    } else if (name == "--ratio-at") {
      if (value == nullptr || *value == '\0') {
        why = {tr("после --ratio-at нужен процент смертности, например 50"),
               {},
               ""};
        return false;
      }
      if (!takeratio(value, opts.ratiop, why)) {
        return false;
      }
    } else if (name == "--model" || name == "--limits" || name == "--method" ||
               name == "--trim") {
      if (!takechoice(name, value, opts, why)) {
        return false;
      }
    } else {
      const std::string_view how = value != nullptr ? value : "";
      if (how == "estimate") {
        opts.control = probitcontrol::estimate;
        opts.controlgiven = true;
      } else if (how == "observed") {
        opts.control = probitcontrol::observed;
        opts.controlgiven = true;
      } else {
        why = how.empty() ? refusal{tr("после --control нужно estimate "
                                       "или observed"),
                                    {},
                                    ""}
                          : refusal{tr("--control: нужно estimate или "
                                       "observed, а не \""),
                                    how, "\""};
        return false;
      }
    }
  }
  probitoptionrefusal refused;
  if (!probitreportcheck(opts.report, refused)) {
    why = {refused.before, refused.typed, refused.after};
    return false;
  }
  return true;
}

// Why a file could not be opened, read or written, in the words of the
// messages; the C library's own text for the rarer reasons.
std::string filereason(int error) {
  switch (error) {
  case ENOENT:
    return tr("нет такого файла");
  case EISDIR:
    return tr("это каталог, а не файл");
  case EACCES:
  case EPERM:
    return tr("нет прав доступа");
  case ENOSPC:
    return tr("нет места на устройстве");
  default:
    return std::strerror(error);
  }
}

bool isdirectory(const char *path) {
  struct stat info {};
  return stat(path, &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

// Both paths name one file (the plot would overwrite the data).
bool samefile(const char *a, const char *b) {
  struct stat infoa {};
  struct stat infob {};
  if (stat(a, &infoa) != 0 || stat(b, &infob) != 0) {
    return false;
  }
  // Windows has no inode numbers: there the names are compared.
  return infoa.st_ino != 0
             ? infoa.st_dev == infob.st_dev && infoa.st_ino == infob.st_ino
             : std::strcmp(a, b) == 0;
}

// The one way files are opened: fopen, with the reason in error where it
// fails.  A directory is refused by name on every system (fopen opens one
// for reading on Linux and refuses it as EACCES on Windows).
std::FILE *openfile(const char *path, const char *mode, int &error) {
  if (isdirectory(path)) {
    error = EISDIR;
    return nullptr;
  }
  errno = 0;
  std::FILE *const f = std::fopen(path, mode);
  error = f == nullptr ? (errno != 0 ? errno : EIO) : 0;
  return f;
}

struct inputfile {
  std::FILE *file;
  int error; // 0 while every read has succeeded
};

// A source of input whose bytes are kept as they pass, for the SHA-256 of
// the HTML report's audit trail.
struct keptinput {
  std::size_t (*readfn)(void *ctx, char *buf, std::size_t cap);
  void *ctx;
  std::string bytes;
};

std::size_t readkept(void *ctx, char *buf, std::size_t cap) {
  auto *k = static_cast<keptinput *>(ctx);
  const std::size_t n = k->readfn(k->ctx, buf, cap);
  k->bytes.append(buf, n);
  return n;
}

std::size_t readinputfile(void *ctx, char *buf, std::size_t cap) {
  auto *in = static_cast<inputfile *>(ctx);
  errno = 0;
  const std::size_t n = std::fread(buf, 1, cap, in->file);
  if (n == 0 && std::ferror(in->file) != 0) {
    in->error = errno != 0 ? errno : EIO;
  }
  return n;
}

// All of bytes into the file at path, closed; 0 or the reason it failed.
int writefile(const char *path, const std::string &bytes) {
  int error = 0;
  std::FILE *const f = openfile(path, "wb", error);
  if (f == nullptr) {
    return error;
  }
  errno = 0;
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
      std::fflush(f) == 0;
  error = written ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(f) != 0 && error == 0) {
    error = errno != 0 ? errno : EIO;
  }
  return error;
}

std::string inputrefusal(const char *path, const probitinputerror &err) {
  std::string where =
      path != nullptr ? std::string(path) + ": " : std::string();
  if (err.line > 0) {
    where += err.field > 0
                 ? fill(tr("строка %1, поле %2: "),
                        {std::to_string(err.line), std::to_string(err.field)})
                 : fill(tr("строка %1: "), {std::to_string(err.line)});
  }
  return where + err.message;
}

std::string inputrefusal(const probitoptions &opts,
                         const probitinputerror &err) {
  return inputrefusal(opts.datapath, err);
}

// The options of several series and of the batch rows that would have
// nothing to act on, refused rather than ignored.
bool seriescompatible(const probitoptions &opts, refusal &why) {
  const char *alone = nullptr;
  const bool probitonly = opts.link == linkkind::probit && !opts.allmodels &&
                          !opts.profile && opts.method == probitmethod::model;
  const bool reportonly =
      opts.report.htmlpath != nullptr || opts.report.hazard.given;
  if (opts.csv && !opts.summary) {
    alone = tr("--csv действует только с --summary");
  } else if (opts.jobs != 0 && !opts.summary) {
    alone = tr("--jobs действует только с --summary");
  } else if (opts.summary && opts.report.decimalcomma && !opts.csv) {
    alone = tr("с --summary десятичная запятая - только в CSV: добавьте --csv");
  } else if (opts.csv && opts.json) {
    alone = tr("--csv и --json нельзя указать вместе");
  } else if (opts.summary && opts.svgpath != nullptr) {
    alone = tr("с --summary график не строится: уберите --svg");
  } else if (opts.summary && opts.reference != nullptr) {
    alone = tr("с --summary серии не сравниваются: уберите --reference");
  } else if ((opts.summary || !opts.morepaths.empty()) && !probitonly) {
    alone = tr("--summary и сравнение серий делаются по пробит-модели: уберите "
               "--model, --limits и --method");
  } else if ((opts.summary || !opts.morepaths.empty()) && reportonly) {
    alone = tr("--html и --route - для отчёта об одной серии");
  }
  if (alone != nullptr) {
    why = {alone, {}, ""};
    return false;
  }
  return true;
}

// The options as given, for the HTML report's audit trail: every argument
// but the data file, an argument with a blank or a quote in quotes.
std::string optionsline(int argc, const char *const *argv,
                        const probitoptions &opts) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == opts.datapath) {
      continue;
    }
    const std::string_view arg = argv[i];
    line += line.empty() ? "" : " ";
    if (arg.find_first_of(" \t\"'") == std::string_view::npos && !arg.empty()) {
      line += arg;
    } else {
      line += '\'';
      for (const char c : arg) {
        line += c == '\'' ? std::string("'\\''") : std::string(1, c);
      }
      line += '\'';
    }
  }
  return line;
}

// The JSON with the hazard classes as its last member, where a route is
// given; as it is otherwise.
std::string withhazard(std::string json, const probitfit &fit,
                       const probithazard &hazard) {
  const std::size_t end = json.rfind("\n}");
  if (!hazard.given || end == std::string::npos) {
    return json;
  }
  json.insert(end, ",\n  " + probitclassesjson(fit, hazard));
  return json;
}

// Options that contradict each other are refused, not silently ignored.
bool compatible(const probitoptions &opts, refusal &why) {
  const bool lineless = opts.method != probitmethod::model &&
                        opts.method != probitmethod::automatic;
  if (opts.trimgiven && opts.method != probitmethod::tsk) {
    why = {tr("--trim относится только к --method=tsk"), {}, ""};
    return false;
  }
  if (lineless && opts.svgpath != nullptr) {
    why = {fill(tr("--method=%1 не строит прямой: графика нет (--svg)"),
                {probitmethodname(opts.method)}),
           {},
           ""};
    return false;
  }
  if (opts.method == probitmethod::automatic && opts.svgpath != nullptr) {
    why = {tr("с --method=auto график не строится: метод может оказаться без "
              "прямой"),
           {},
           ""};
    return false;
  }
  if (lineless && (opts.allmodels || opts.profile ||
                   opts.link != linkkind::probit || opts.modelgiven)) {
    why = {fill(tr("--model и --limits относятся к модели, а --method=%1 "
                   "прямой не строит"),
                {probitmethodname(opts.method)}),
           {},
           ""};
    return false;
  }
  if (lineless && opts.controlgiven) {
    why = {fill(tr("--control относится к модели; --method=%1 учитывает "
                   "контроль по-своему (sk и tsk - поправкой Аббота по доле "
                   "в контроле, lw и karber требуют контроля без погибших)"),
                {probitmethodname(opts.method)}),
           {},
           ""};
    return false;
  }
  return true;
}

// One input, opened and read far enough to tell its form.
struct source {
  const char *path; // null: standard input
  inputfile in;
  peekedinput peek;
};

// Opens path (or standard input) and peeks at it; false, with the message
// given, where the file cannot be opened.
bool opensource(runoutput &o, const char *path, source &s) {
  s.path = path;
  s.in = inputfile{nullptr, 0};
  if (path == nullptr) {
    peekopen(s.peek, o.io->readfn, o.io->readctx);
    return true;
  }
  s.in.file = openfile(path, "rb", s.in.error);
  if (s.in.file == nullptr) {
    return false;
  }
  peekopen(s.peek, readinputfile, &s.in);
  return true;
}

void closesource(source &s) {
  if (s.in.file != nullptr) {
    std::fclose(s.in.file);
    s.in.file = nullptr;
  }
}

// The name of a series that has a file of its own.
std::string sourcename(const char *path) {
  return path != nullptr ? path : "-";
}

int readfailed(runoutput &o, const source &s) {
  return fail(o, probitbadusage,
              fill(tr("не удаётся прочитать файл %1: %2"),
                   {sourcename(s.path), filereason(s.in.error)}));
}

// What qaro would have asked again for, in a file made for it.
void tellnotes(runoutput &o, const char *path, const probitdata &data) {
  for (const probitinputerror &passed : data.notes) {
    tell(o, {inputrefusal(path, passed), {}, ""});
  }
  if (data.notesbeyond > 0) {
    tell(o, {fill(tr("ещё %1 таких значений пропущено, они здесь не показаны"),
                  {std::to_string(data.notesbeyond)}),
             {},
             ""});
  }
}

// Every series of one source appended to series; false with the status.
bool readsource(runoutput &o, source &s, std::vector<probitseries> &series,
                int &status) {
  probitinputerror err{};
  bool read = true;
  if (seriesmany(s.peek.head)) {
    seriesreader r{};
    seriesopen(r, readpeeked, &s.peek);
    probitseries one{};
    seriesresult got = seriesresult::end;
    const std::size_t before = series.size();
    while ((got = seriesnext(r, one, err)) == seriesresult::series) {
      series.push_back(std::move(one));
    }
    read = got == seriesresult::end;
    // A header and nothing after it.
    if (read && series.size() == before) {
      read = false;
      err = probitinputerror{0, 0, tr("нет данных")};
    }
  } else {
    probitseries one{sourcename(s.path), {}};
    read = probitread(readpeeked, &s.peek, one.data, err);
    if (read) {
      tellnotes(o, s.path, one.data);
      series.push_back(std::move(one));
    }
  }
  if (s.in.error != 0) {
    status = readfailed(o, s);
    return false;
  }
  if (!read) {
    status = fail(o, probitbadusage, inputrefusal(s.path, err));
    return false;
  }
  return true;
}

struct summaryout {
  runoutput *o;
  bool encodeit; // text rows in the user's character set; CSV, JSON UTF-8
};

bool writesummary(void *ctx, const char *data, std::size_t size) {
  auto *s = static_cast<summaryout *>(ctx);
  const std::string block(data, size);
  return s->encodeit ? writetext(*s->o, block) : writeutf8(*s->o, block);
}

// --summary: a row per series as each is read, from every input in turn.
// The exit status is 0 only where every series has its estimate.
int runsummary(runoutput &o, const probitoptions &opts) {
  summaryout out{&o, !opts.csv && !opts.json};
  summarywriter w{};
  w.format = opts.json  ? summaryformat::jsonl
             : opts.csv ? summaryformat::csv
                        : summaryformat::text;
  w.decimalcomma = opts.report.decimalcomma;
  w.control = opts.control;
  w.level = opts.level;
  w.writefn = writesummary;
  w.ctx = &out;
  w.jobs = opts.jobs != 0 ? opts.jobs : defaultjobs();
  summarybegin(w);
  std::vector<const char *> paths = {opts.datapath};
  paths.insert(paths.end(), opts.morepaths.begin(), opts.morepaths.end());
  for (const char *path : paths) {
    source s{};
    if (!opensource(o, path, s)) {
      summaryend(w);
      return readfailed(o, s);
    }
    probitinputerror err{};
    bool read = true;
    if (seriesmany(s.peek.head)) {
      // Streamed: no names are kept, so a name that comes back is a row of
      // its own.
      seriesreader r{};
      seriesopen(r, readpeeked, &s.peek, false);
      probitseries one{};
      seriesresult got = seriesresult::end;
      long series = 0;
      while ((got = seriesnext(r, one, err)) == seriesresult::series) {
        ++series;
        if (!summaryadd(w, one.name, one.data)) {
          closesource(s);
          return outputfailed(o);
        }
      }
      read = got == seriesresult::end;
      // A header and nothing after it.
      if (read && series == 0) {
        read = false;
        err = probitinputerror{0, 0, tr("нет данных")};
      }
    } else {
      probitdata data{};
      read = probitread(readpeeked, &s.peek, data, err);
      if (read && !summaryadd(w, sourcename(path), data)) {
        closesource(s);
        return outputfailed(o);
      }
    }
    closesource(s);
    if (s.in.error != 0 || !read) {
      // The rows so far stand; the message says where the input stopped.
      if (!summaryend(w)) {
        return outputfailed(o);
      }
      return s.in.error != 0 ? readfailed(o, s)
                             : fail(o, probitbadusage, inputrefusal(path, err));
    }
  }
  if (!summaryend(w)) {
    return outputfailed(o);
  }
  if (w.estimated < w.rows) {
    return fail(
        o, probitnoestimate,
        fill(trn("оценки нет у %1 из %2 серии", "оценки нет у %1 из %2 серий",
                 static_cast<long>(w.rows)),
             {std::to_string(w.rows - w.estimated), std::to_string(w.rows)}));
  }
  return probitdone;
}

// Several series: each analysed, then compared.  The exit status is 0 only
// where every series has its estimate and the comparison was made.
int runseveral(runoutput &o, const probitoptions &opts,
               std::vector<probitseries> &series) {
  if (opts.link != linkkind::probit || opts.allmodels || opts.profile ||
      opts.method != probitmethod::model) {
    return fail(o, probitbadusage,
                tr("сравнение серий делается по пробит-модели: уберите "
                   "--model, --limits и --method"));
  }
  for (std::size_t i = 0; i < series.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (series[i].name == series[j].name) {
        return fail(o, probitbadusage,
                    "серия " + seriesquoted(series[i].name) +
                        " встречается дважды: у серий должны быть разные "
                        "имена");
      }
    }
  }
  if (opts.reference != nullptr && comparefind(series, opts.reference) < 0) {
    return fail(o, probitbadusage,
                refusal{"--reference: эталона \"", opts.reference,
                        "\" нет среди серий"});
  }
  compareoptions how{};
  how.control = opts.control;
  how.level = opts.level;
  how.reference = opts.reference != nullptr ? opts.reference : "";
  how.ratiop = opts.ratiop;
  how.json = opts.json;
  how.svg = opts.svgpath != nullptr;
  const compareoutcome r = comparerunseries(series, how);
  for (const std::string &line : r.refusals) {
    tell(o, {line, {}, ""});
  }
  if (opts.svgpath != nullptr && !r.svg.empty()) {
    const int error = writefile(opts.svgpath, r.svg);
    if (error != 0) {
      return fail(o, probitoutputfailed,
                  fill(tr("не удаётся записать файл %1: %2"),
                       {opts.svgpath, filereason(error)}));
    }
  }
  const bool written =
      opts.json ? writeutf8(o, r.text)
                : writetext(o, opts.report.decimalcomma ? decimalcommas(r.text)
                                                        : r.text);
  if (!written) {
    return outputfailed(o);
  }
  return r.allestimated ? probitdone : probitnoestimate;
}

// The refusal, then what can still be said: the QARO estimate.
int refused(runoutput &o, const probitoptions &opts, const probitdata &data,
            const probitqaro &q, const std::string &because) {
  fail(o, probitnoestimate, fill(tr("оценку получить нельзя: %1"), {because}));
  const bool written =
      opts.json ? writeutf8(o, probitjsonrefused(data, because.c_str(), q))
                : writetext(o, probitqarosection(data, q, false));
  return written ? probitnoestimate : outputfailed(o);
}

// The JSON of a run by a method that fits no line.
std::string methodjson(const probitdata &data, const methodoutcome &m,
                       const std::string &autowhy) {
  std::string j = "{\n  \"program\": \"qaro-probit\",\n";
  j += std::string("  \"input_form\": \"") + data.form + "\",\n";
  if (!autowhy.empty()) {
    j += "  \"method_choice\": {\"requested\": \"auto\", \"used\": "
         "\"tsk\", \"reason\": \"" +
         autowhy + "\"},\n";
  }
  j += "  \"method\": " + m.json + "\n}\n";
  return j;
}

// One more key at the end of a JSON object that ends in "}\n".
std::string jsonappend(const std::string &json, const std::string &key,
                       const std::string &value) {
  const std::size_t close = json.rfind('}');
  std::string head = json.substr(0, close);
  while (!head.empty() && head.back() == '\n') {
    head.pop_back();
  }
  return head + ",\n  \"" + key + "\": " + value + "\n}\n";
}

int run(runoutput &o, int argc, const char *const *argv) {
  probitoptions opts;
  refusal why;
  if (!parseoptions(argc, argv, opts, why)) {
    return fail(o, probitbadusage, why);
  }
  if (!opts.help && !opts.version &&
      (!compatible(opts, why) || !seriescompatible(opts, why))) {
    return fail(o, probitbadusage, why);
  }
  if (opts.help || opts.version) {
    const bool written = writetext(o, opts.help ? std::string(help())
                                                : std::string("qaro-probit ") +
                                                      qaroversion + "\n");
    return written ? probitdone : outputfailed(o);
  }

  if (opts.summary) {
    return runsummary(o, opts);
  }
  for (const char *path : opts.morepaths) {
    if (opts.svgpath != nullptr && path != nullptr &&
        samefile(opts.svgpath, path)) {
      return fail(
          o, probitbadusage,
          fill(tr("график не будет записан поверх файла данных %1"), {path}));
    }
  }
  if (opts.svgpath != nullptr && opts.datapath != nullptr &&
      samefile(opts.svgpath, opts.datapath)) {
    return fail(o, probitbadusage,
                fill(tr("график не будет записан поверх файла данных %1"),
                     {opts.datapath}));
  }
  const char *const htmlpath = opts.report.htmlpath;
  if (htmlpath != nullptr && opts.datapath != nullptr &&
      samefile(htmlpath, opts.datapath)) {
    return fail(o, probitbadusage,
                fill(tr("отчёт не будет записан поверх файла данных %1"),
                     {opts.datapath}));
  }
  if (htmlpath != nullptr && opts.svgpath != nullptr &&
      (std::strcmp(htmlpath, opts.svgpath) == 0 ||
       samefile(htmlpath, opts.svgpath))) {
    return fail(o, probitbadusage,
                fill(tr("отчёт и график не могут быть записаны в один файл %1"),
                     {htmlpath}));
  }

  probitdata data{};
  probitinputerror err{};
  bool read = false;
  // The input's bytes are kept only for the HTML report's SHA-256.
  keptinput kept{nullptr, nullptr, {}};
  auto readfrom = [&](std::size_t (*readfn)(void *, char *, std::size_t),
                      void *ctx) {
    if (htmlpath == nullptr) {
      return probitread(readfn, ctx, data, err);
    }
    kept.readfn = readfn;
    kept.ctx = ctx;
    return probitread(readkept, &kept, data, err);
  };
  source first{};
  if (!opensource(o, opts.datapath, first)) {
    return readfailed(o, first);
  }
  if (!opts.morepaths.empty() || seriesmany(first.peek.head)) {
    // Several series: each analysed, then compared.  One series with a
    // name column is the single analysis below.
    if (htmlpath != nullptr || opts.report.hazard.given) {
      closesource(first);
      return fail(o, probitbadusage,
                  "--html и --route - для отчёта об одной серии");
    }
    std::vector<probitseries> series;
    int status = probitdone;
    read = readsource(o, first, series, status);
    closesource(first);
    for (std::size_t i = 0; read && i < opts.morepaths.size(); ++i) {
      source more{};
      if (!opensource(o, opts.morepaths[i], more)) {
        return readfailed(o, more);
      }
      read = readsource(o, more, series, status);
      closesource(more);
    }
    if (!read) {
      return status;
    }
    if (series.size() > 1) {
      return runseveral(o, opts, series);
    }
    if (opts.reference != nullptr && series[0].name != opts.reference) {
      return fail(o, probitbadusage,
                  refusal{"--reference: эталона \"", opts.reference,
                          "\" нет среди серий"});
    }
    data = std::move(series[0].data);
  } else {
    read = readfrom(readpeeked, &first.peek);
    closesource(first);
    if (first.in.error != 0) {
      return readfailed(o, first);
    }
    if (!read) {
      return fail(o, probitbadusage, inputrefusal(opts, err));
    }
    if (opts.reference != nullptr) {
      return fail(o, probitbadusage,
                  "--reference: в данных одна серия, сравнивать не с чем");
    }
  }
  // What qaro would have asked again for, in a file made for it: the data
  // differ from the text, and the user is told where.
  for (const probitinputerror &passed : data.notes) {
    tell(o, {inputrefusal(opts, passed), {}, ""});
  }
  if (data.notesbeyond > 0) {
    tell(o, {fill(tr("ещё %1 таких значений пропущено, они здесь не показаны"),
                  {std::to_string(data.notesbeyond)}),
             {},
             ""});
  }

  const probitqaro q = probitqaroestimate(data);
  probithtmloptions html{};
  if (htmlpath != nullptr) {
    html.audit = {opts.datapath != nullptr ? opts.datapath : "",
                  sha256hex(kept.bytes), optionsline(argc, argv, opts),
                  probittime(opts.report.timegiven ? opts.report.time
                                                   : std::time(nullptr))};
    html.hazard = opts.report.hazard;
    html.decimalcomma = opts.report.decimalcomma;
  }
  auto writehtml = [&](const std::string &page) {
    const int error = writefile(htmlpath, page);
    if (error != 0) {
      fail(o, probitoutputfailed,
           fill(tr("не удаётся записать файл %1: %2"),
                {htmlpath, filereason(error)}));
    }
    return error == 0;
  };
  // The refusal, with the HTML page that says it where one is asked for.
  auto refuse = [&](const std::string &because) {
    if (htmlpath != nullptr &&
        !writehtml(probithtmlrefused(data, because, q, html))) {
      tell(o, {fill(tr("оценку получить нельзя: %1"), {because}), {}, ""});
      return probitoutputfailed;
    }
    return refused(o, opts, data, q, because);
  };
  if (opts.method != probitmethod::model &&
      opts.method != probitmethod::automatic) {
    // A method that fits no line: its report, or why it refuses.
    if (htmlpath != nullptr || opts.report.hazard.given) {
      return fail(o, probitbadusage,
                  fill(tr("--html и --route относятся к модели, а "
                          "--method=%1 прямой не строит"),
                       {probitmethodname(opts.method)}));
    }
    const methodoutcome m =
        probitmethodrun(data, opts.method, opts.trim, opts.level);
    if (!m.ok) {
      return refused(o, opts, data, q, m.why);
    }
    const bool written = opts.json ? writeutf8(o, methodjson(data, m, ""))
                                   : writetext(o, opts.report.decimalcomma
                                                      ? decimalcommas(m.report)
                                                      : m.report);
    return written ? probitdone : outputfailed(o);
  }
  probitfit fit{};
  modelcomparison comparison{};
  probitstatus status = probitstatus::ok;
  if (opts.allmodels) {
    comparison = probitcompare(data, opts.control, opts.level);
    const int shown = comparison.best >= 0 ? comparison.best : 0;
    fit = comparison.models[shown].fit;
    status = comparison.models[shown].status;
  } else {
    status = probitestimate(data, opts.control, opts.level, fit, opts.link);
  }
  std::string choice; // under --method=auto: which method and why
  if (opts.method == probitmethod::automatic) {
    const char *model = linkname(fit.link);
    if (status == probitstatus::ok && probitlethal(fit, 0.5).limits) {
      choice = fill(tr("Метод выбран автоматически: модель %1 дала LD50 с "
                       "пределами.\n\n"),
                    {model});
    } else {
      const std::string reason =
          status != probitstatus::ok
              ? probitwhy(status, fit)
              : std::string(tr("у LD50 нет пределов Fieller (g >= 1)"));
      const methodoutcome m =
          probitmethodrun(data, probitmethod::tsk, -1, opts.level);
      if (!m.ok) {
        return refuse(fill(tr("модель %1: %2; %3"), {model, reason, m.why}));
      }
      if (htmlpath != nullptr || opts.report.hazard.given) {
        return fail(o, probitbadusage,
                    fill(tr("--html и --route относятся к модели, а "
                            "--method=%1 прямой не строит"),
                         {"tsk"}));
      }
      const std::string autowhy =
          fill(tr("модель %1 не дала LD50 с пределами: %2"), {model, reason});
      const bool written =
          opts.json ? writeutf8(o, methodjson(data, m, autowhy))
                    : writetext(o, fill(tr("Метод выбран автоматически: "
                                           "модель %1 не дала LD50 с "
                                           "пределами\n(%2),\nпоэтому "
                                           "применён усечённый метод "
                                           "Спирмена-Кербера.\n\n"),
                                        {model, reason}) +
                                       (opts.report.decimalcomma
                                            ? decimalcommas(m.report)
                                            : m.report));
      return written ? probitdone : outputfailed(o);
    }
  }
  if (status != probitstatus::ok) {
    return refuse(probitwhy(status, fit));
  }
  if (opts.svgpath != nullptr) {
    const int error =
        writefile(opts.svgpath, probitsvg(data, fit, q, plottitle(opts)));
    if (error != 0) {
      return fail(o, probitoutputfailed,
                  fill(tr("не удаётся записать файл %1: %2"),
                       {opts.svgpath, filereason(error)}));
    }
  }
  if (htmlpath != nullptr &&
      !writehtml(probithtml(data, opts.control, fit, q,
                            probitsvg(data, fit, q, plottitle(opts)), html))) {
    return probitoutputfailed;
  }
  std::string text;
  if (opts.json) {
    text = probitjson(data, opts.control, fit, q);
    text = jsonappend(text, "limits_method",
                      opts.profile ? "\"profile\"" : "\"fieller\"");
    if (opts.profile) {
      text = jsonappend(text, "profile_limits",
                        profilejson(data, opts.control, fit));
    }
    if (opts.allmodels) {
      text = jsonappend(text, "comparison", comparisonjson(comparison));
    }
    if (opts.method == probitmethod::automatic) {
      text = jsonappend(text, "method_choice",
                        "{\"requested\": \"auto\", \"used\": \"model\"}");
    }
    text = withhazard(text, fit, opts.report.hazard);
  } else {
    text = choice + probitreport(data, opts.control, fit, q);
    if (opts.profile) {
      text += profilereport(data, opts.control, fit);
    }
    if (opts.allmodels) {
      text += "\n" + comparisonreport(comparison);
    }
    if (opts.report.decimalcomma) {
      text = decimalcommas(text);
    }
    text +=
        probitclassestext(fit, opts.report.hazard, opts.report.decimalcomma);
  }
  const bool written = opts.json ? writeutf8(o, text) : writetext(o, text);
  return written ? probitdone : outputfailed(o);
}

// A message after an exception, with what it says if anything: that too
// may find no storage.
int failsafely(runoutput &o, const char *utf8, const char *what) noexcept {
  try {
    return fail(o, probitoutputfailed,
                what != nullptr ? std::string(utf8) + ": " + what : utf8);
  } catch (...) {
    return probitoutputfailed;
  }
}

} // namespace

int qaroprobit(const qaroio &io, int argc, const char *const *argv) {
  runoutput o{&io, {}};
  int status = probitoutputfailed;
  try {
    // Before any message: --lang, or the locale's language.
    setlanguage(probitlanguage(argc, argv, localeenvironment()));
    encodingopen(o.enc, io.codeset, alphabet);
    status = run(o, argc, argv);
  } catch (const std::bad_alloc &) {
    status =
        failsafely(o, tr("недостаточно памяти для данных опытов"), nullptr);
  } catch (const std::exception &e) {
    status = failsafely(o, tr("внутренняя ошибка"), e.what());
  } catch (...) {
    status = failsafely(o, tr("внутренняя ошибка"), nullptr);
  }
  encodingclose(o.enc);
  return status;
}
