// Scrambled-caption transform and key rules.
#include "crypto/crypt_label.h"

#include <utility>

#include "crypto/keystream_generator.h"

namespace vaultine::crypto {

// XOR is its own inverse, so a second pass restores the text. For example, 'A' (0x41) at index 0
// with key 0x10 gives 0x41^0x01^0x10 = 0x50, and 0x50^0x01^0x10 = 0x41. The & 0xFF keeps positions
// past 255 in one byte.
std::string scrambleCaption(std::string_view text, uint8_t key) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto code = static_cast<unsigned char>(out[i]);
    out[i] = static_cast<char>(((i + 1) ^ code ^ key) & 0xFF);
  }
  return out;
}

TCryptLabel::TCryptLabel() { NewRandomKey(); }

void TCryptLabel::NewRandomKey() { key_ = static_cast<uint8_t>(sharedGenerator().Random(254) + 1); }

std::string TCryptLabel::EncryptCaption(std::string_view text) const {
  return scrambleCaption(text, key_);
}

// Decryption is the same transform as encryption.
std::string TCryptLabel::DecryptCaption(std::string_view text) const {
  return scrambleCaption(text, key_);
}

void TCryptLabel::setCaption(std::string_view text) {
  if (text.empty()) NewRandomKey();
  std::string scrambled = EncryptCaption(text);
  // A zero appears where (i+1) XOR code XOR key is 0; the stored caption stops there.
  const auto zero = scrambled.find('\0');
  if (zero != std::string::npos) scrambled.resize(zero);
  caption_ = std::move(scrambled);
  if (OnChanged) OnChanged(*this);
}

// Unlike setCaption, this raises no OnChanged.
void TCryptLabel::loadFromDefinition(std::string_view scrambledCaption, uint8_t key) {
  caption_ = std::string(scrambledCaption);
  key_ = key;
}

}  // namespace vaultine::crypto
