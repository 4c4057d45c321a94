// The command-line programs' own texts in the desktop's language, without
// Qt: a table per language maps each source text (the text as the program
// writes it) to its translation. The language is the first of LANGUAGE's
// list (gettext's "fr:en" form), else LC_ALL, LC_MESSAGES or LANG, that has
// a table; with none, the source texts are shown.
//
// Wrap only what a person reads. Stored values (settings keys, file names,
// registry entries) and format texts (dates, sizes, file-format fields)
// never go through tr().
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vaultine::platform {

struct TranslatedText {
  std::string_view source;
  std::string_view text;
};

// `source` in the user's language; `source` itself when untranslated.
std::string tr(std::string_view source);
// tr(source) with %1, %2, ... %9 replaced by `args`, which are inserted as
// they are (names and numbers are never translated).
std::string tr(std::string_view source, std::initializer_list<std::string_view> args);

// The language tr() uses ("fr", "en"), or "" for the source texts; read
// from the environment once.
const std::string& messageLanguage();
// The choice itself, from the values of LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG (null when unset).
std::string pickMessageLanguage(const char* language, const char* lcAll, const char* lcMessages,
                                const char* lang);

// The tables, one per language (translation_fr.cpp, translation_en.cpp).
std::span<const TranslatedText> frenchTexts();
std::span<const TranslatedText> englishTexts();

}  // namespace vaultine::platform
