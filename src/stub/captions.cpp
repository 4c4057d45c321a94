// Plain forms of the scrambled texts.
#include "stub/captions.h"

namespace vaultine::stub {

std::string ScrambledText::plain() const { return crypto::scrambleCaption(stored, key); }

void ScrambledText::loadInto(crypto::TCryptLabel& label) const {
  label.loadFromDefinition(stored, key);
}

}  // namespace vaultine::stub
