// Picks the language of the texts shown without Qt and looks them up in a
// program's tables. Kept apart from the command-line tool's tables so that
// vlt-stub links this without carrying them.
#include "platform/message_language.h"

#include <cstdlib>
#include <string>

namespace vaultine::platform {
namespace {

// The languages every program has a table for.
bool isOurs(const std::string& code) { return code == "fr" || code == "en"; }

// "fr_FR.UTF-8@euro" -> "fr"; "C" and "POSIX" have no language.
std::string languageCode(std::string_view locale) {
  const auto end = locale.find_first_of("_.@");
  std::string code(locale.substr(0, end));
  if (code == "C" || code == "POSIX") return {};
  return code;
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
      if (isOurs(code)) return code;
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  const std::string code = languageCode(locale);
  return isOurs(code) ? code : std::string();
}

const std::string& messageLanguage() {
  static const std::string language =
      pickMessageLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                          std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  return language;
}

std::span<const TranslatedText> tableInUse(const MessageTables& tables) {
  const std::string& language = messageLanguage();
  if (language == "fr") return tables.french;
  if (language == "en") return tables.english;
  return {};
}

std::string_view translated(const MessageTables& tables, std::string_view source) {
  const std::span<const TranslatedText> table = tableInUse(tables);
  // The tables hold a few hundred texts at most: a scan is quick enough
  // and costs no memory.
  for (const TranslatedText& entry : table) {
    if (entry.source == source) return entry.text;
  }
  return source;
}

std::string withArguments(std::string_view text, std::initializer_list<std::string_view> args) {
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
