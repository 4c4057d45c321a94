// English texts of the command-line programs: their source texts are
// English already, so this table carries only the few French texts of the
// original design that they may show.
#include "platform/translation.h"

namespace vaultine::platform {
namespace {

constexpr TranslatedText kEnglish[] = {
    {"Confirme ?", "Confirm?"},
};

}  // namespace

std::span<const TranslatedText> englishTexts() { return kEnglish; }

}  // namespace vaultine::platform
