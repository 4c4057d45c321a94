// The self-decrypting program's texts in the desktop's language. The program
// keeps a small table of its own (stub_texts.cpp) rather than the
// command-line tool's, so that the static program carries only what it
// shows. The language is picked as for the other programs
// (platform/message_language.h); stored names, dates and sizes are never
// translated.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/message_language.h"

namespace vaultine::stub {

// `source` in the user's language; `source` itself when untranslated.
std::string tr(std::string_view source);
// tr(source) with %1, %2, ... put in as they are.
std::string tr(std::string_view source, std::initializer_list<std::string_view> args);

// A reason the archive component gives for a file it did not restore (its
// own English sentences, dest_folder.cpp), in the user's language, with the
// paths and the system's error text it holds put in as they are.
std::string componentReason(const std::string& reason);
// Those sentences, as the tables hold them (%1, %2 for what they hold).
std::span<const std::string_view> componentReasonTexts();

// The tables, one per language. The source texts are English, so the
// English table is empty.
std::span<const platform::TranslatedText> stubFrenchTexts();
std::span<const platform::TranslatedText> stubEnglishTexts();

}  // namespace vaultine::stub
