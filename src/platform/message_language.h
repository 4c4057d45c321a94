// The desktop's language for the programs that show their texts without Qt
// (vaultine-cli, vlt-stub), and the look-up in a program's own tables: each
// program keeps a table per language that maps each source text (the text
// as the program writes it) to its translation, so that a program carries
// only its own texts.
//
// The language is the first of LANGUAGE's list (gettext's "fr:en" form),
// else LC_ALL, LC_MESSAGES or LANG, that is one of ours; with none, the
// source texts are shown.
//
// Wrap only what a person reads. Stored values (settings keys, file names,
// registry entries) and format texts (dates, sizes, file-format fields)
// are never translated.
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

// A program's tables; a source text missing from a table is shown as it is.
struct MessageTables {
  std::span<const TranslatedText> french;
  std::span<const TranslatedText> english;
};

// The language the texts are shown in ("fr", "en"), or "" for the source
// texts; read from the environment once.
const std::string& messageLanguage();
// The choice itself, from the values of LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG (null when unset).
std::string pickMessageLanguage(const char* language, const char* lcAll, const char* lcMessages,
                                const char* lang);

// `source` from `tables` in messageLanguage(); `source` itself when
// untranslated.
std::string_view translated(const MessageTables& tables, std::string_view source);
// The table of messageLanguage() in `tables`; empty for the source texts.
std::span<const TranslatedText> tableInUse(const MessageTables& tables);
// `text` with %1, %2, ... %9 replaced by `args`, which are inserted as they
// are (names and numbers are never translated).
std::string withArguments(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace vaultine::platform
