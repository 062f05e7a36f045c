// SPDX-License-Identifier: MIT
#include "common/messages.h"

#include "common/catalog.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

language current = language::russian;

bool set(const char *s) { return s != nullptr && *s != '\0'; }

// "C", "POSIX" and their variants ("C.UTF-8"): the locale without a
// language, in which gettext shows the original texts and ignores LANGUAGE.
bool plainlocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 ||
         name.rfind("POSIX.", 0) == 0;
}

// The language of one locale name or LANGUAGE entry ("en_GB.UTF-8", "ru");
// false where there is no catalog for it.
bool languageof(std::string_view name, language &lang) {
  const std::string_view code = name.substr(0, name.find_first_of("_.@"));
  if (code == "ru") {
    lang = language::russian;
    return true;
  }
  if (code == "en") {
    lang = language::english;
    return true;
  }
  return false;
}

struct index {
  std::unordered_map<std::string_view, const catalogentry *> byid;
};

index indexed(const catalog &c) {
  index i;
  for (std::size_t k = 0; k < c.size; ++k) {
    i.byid.emplace(c.entries[k].msgid, &c.entries[k]);
  }
  return i;
}

// Built on first use, once, whichever thread asks first (the batch looks
// texts up from several).
const index &indexof(const catalog &c) {
  static const index english = indexed(englishcatalog);
  static const index russian = indexed(russiancatalog);
  return &c == &englishcatalog ? english : russian;
}

const catalogentry *find(const catalog &c, const char *msgid) {
  const index &i = indexof(c);
  const auto it = i.byid.find(msgid);
  return it == i.byid.end() ? nullptr : it->second;
}

} // namespace

localesettings localeenvironment() {
  return {std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
          std::getenv("LC_MESSAGES"), std::getenv("LANG")};
}

language chooselanguage(const localesettings &s) {
  const char *locale = set(s.lcall)        ? s.lcall
                       : set(s.lcmessages) ? s.lcmessages
                       : set(s.lang)       ? s.lang
                                           : "C";
  if (plainlocale(locale)) {
    return language::russian;
  }
  language lang = language::russian;
  if (set(s.language)) {
    // The first entry with a catalog wins, as gettext takes it.
    std::string_view list = s.language;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      if (languageof(list.substr(0, colon), lang)) {
        return lang;
      }
      list = colon == std::string_view::npos ? std::string_view()
                                             : list.substr(colon + 1);
    }
  }
  return languageof(locale, lang) ? lang : language::russian;
}

bool parselanguage(std::string_view name, language &lang) {
  if (name == "ru") {
    lang = language::russian;
    return true;
  }
  if (name == "en") {
    lang = language::english;
    return true;
  }
  return false;
}

const char *languagecode(language lang) {
  return lang == language::english ? "en" : "ru";
}

void setlanguage(language lang) { current = lang; }

language currentlanguage() { return current; }

int pluralform(language lang, long n) {
  if (n < 0) {
    n = -n;
  }
  if (lang == language::english) {
    return n == 1 ? 0 : 1;
  }
  // Plural-Forms of po/ru.po: 1, 21, 31...; 2-4, 22-24...; the rest.
  if (n % 10 == 1 && n % 100 != 11) {
    return 0;
  }
  if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) {
    return 1;
  }
  return 2;
}

const char *tr(const char *russian) {
  if (current == language::russian) {
    return russian;
  }
  const catalogentry *e = find(englishcatalog, russian);
  return e != nullptr && e->forms[0] != nullptr ? e->forms[0] : russian;
}

const char *trn(const char *russiansingular, const char *russianplural,
                long n) {
  const int form = pluralform(current, n);
  const catalog &c =
      current == language::english ? englishcatalog : russiancatalog;
  const catalogentry *e = find(c, russiansingular);
  if (e != nullptr && e->forms[form] != nullptr) {
    return e->forms[form];
  }
  // Untranslated: the two Russian forms as given.
  return pluralform(language::russian, n) == 0 ? russiansingular
                                               : russianplural;
}

std::string fill(std::string_view text,
                 std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next >= '1' && next <= '9') {
        const auto k = static_cast<std::size_t>(next - '1');
        // A number with no argument stays as written, to be seen.
        if (k < args.size()) {
          out += *(args.begin() + k);
          ++i;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}
