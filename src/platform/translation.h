// The command-line tool's texts in the desktop's language: tr() looks a
// source text up in the tool's own tables (translation_fr.cpp,
// translation_en.cpp); message_language.h says how the language is picked
// and what is never translated.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/message_language.h"

namespace vaultine::platform {

// `source` in the user's language; `source` itself when untranslated.
std::string tr(std::string_view source);
// tr(source) with %1, %2, ... %9 replaced by `args`, which are inserted as
// they are (names and numbers are never translated).
std::string tr(std::string_view source, std::initializer_list<std::string_view> args);

// A text that another part of the program made (the batch model's reasons
// and reports, the engines' and the archive's errors), as tr() would show
// it: whole, else by the table's pattern that it fits (%1, %2 standing for
// the names and reasons filled in, which are looked up in turn, so that a
// reason after a file name is translated too). Unknown texts come back as
// they are.
std::string trReport(std::string_view text);

// The tables, one per language.
std::span<const TranslatedText> frenchTexts();
std::span<const TranslatedText> englishTexts();
// The French of the texts that trReport() meets (English ones need none).
std::span<const TranslatedText> frenchReportTexts();

}  // namespace vaultine::platform
