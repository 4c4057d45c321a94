// French texts of the command-line programs. Each source text is written
// exactly as the program writes it (its %1, %2 kept in the translation).
#include "platform/translation.h"

namespace vaultine::platform {
namespace {

constexpr TranslatedText kFrench[] = {
    {"unknown option '%1'", "option inconnue « %1 »"},
    {"%1 takes no value", "%1 ne prend pas de valeur"},
    {"Try 'vaultine-cli %1 --help'.", "Essayez « vaultine-cli %1 --help »."},
};

}  // namespace

std::span<const TranslatedText> frenchTexts() { return kFrench; }

}  // namespace vaultine::platform
