// Picks the language of the command-line texts and looks them up.
#include "platform/translation.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace vaultine::platform {
namespace {

std::span<const TranslatedText> tableOf(std::string_view language) {
  if (language == "fr") return frenchTexts();
  if (language == "en") return englishTexts();
  return {};
}

// "fr_FR.UTF-8@euro" -> "fr"; "C" and "POSIX" have no language.
std::string languageCode(std::string_view locale) {
  const auto end = locale.find_first_of("_.@");
  std::string code(locale.substr(0, end));
  if (code == "C" || code == "POSIX") return {};
  return code;
}

bool hasTable(const std::string& code) { return !code.empty() && !tableOf(code).empty(); }

using Lookup = std::unordered_map<std::string_view, std::string_view>;

const Lookup& lookup() {
  static const Lookup table = [] {
    Lookup map;
    for (const TranslatedText& entry : tableOf(messageLanguage()))
      map.emplace(entry.source, entry.text);
    return map;
  }();
  return table;
}

}  // namespace

std::string pickMessageLanguage(const char* language, const char* lcAll, const char* lcMessages,
                                const char* lang) {
  // The locale in force: the first of these that is set and not empty.
  std::string locale;
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // LANGUAGE is a preference list, but gettext ignores it under the "C"
  // locale; so do we.
  if (language && *language && !languageCode(locale).empty()) {
    std::string_view list(language);
    while (!list.empty()) {
      const auto colon = list.find(':');
      const std::string code = languageCode(list.substr(0, colon));
      if (hasTable(code)) return code;
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  const std::string code = languageCode(locale);
  return hasTable(code) ? code : std::string();
}

const std::string& messageLanguage() {
  static const std::string language =
      pickMessageLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                          std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  return language;
}

std::string tr(std::string_view source) {
  const Lookup& table = lookup();
  const auto found = table.find(source);
  return std::string(found == table.end() ? source : found->second);
}

std::string tr(std::string_view source, std::initializer_list<std::string_view> args) {
  const std::string text = tr(source);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto index = static_cast<std::size_t>(text[i + 1] - '1');
      if (index < args.size()) {
        out += *(args.begin() + index);
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace vaultine::platform
