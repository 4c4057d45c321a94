// Plain reference encrypter for the engine tests.
#include "reference_cipher.h"

#include <cstdio>

namespace vaultine::test {

// The seed is 1000 plus the sum of the password bytes, wrapping at 2^32.
ReferenceKeystream::ReferenceKeystream(const std::string& passwordBytes, uint32_t tir)
    : state_(1000), tir_(tir), password_(passwordBytes) {
  for (unsigned char c : passwordBytes) state_ += c;
}

uint8_t ReferenceKeystream::shift() {
  // A linear congruential step modulo 2^32.
  state_ = state_ * 134775813u + 1u;
  // The draw is the high half of state × tir, so it lies in [0, tir).
  const auto r = static_cast<uint32_t>((uint64_t{state_} * tir_) >> 32);
  uint8_t p = 0;
  // With an empty password nothing is added and b_ never moves.
  if (!password_.empty()) {
    p = static_cast<uint8_t>(password_[b_]);
    b_ = (b_ + 1) % password_.size();
  }
  // Only the low byte of draw + password byte is kept.
  return static_cast<uint8_t>(r + p);
}

std::string ReferenceKeystream::add(const std::string& plain) {
  std::string out = plain;
  for (auto& c : out) c = static_cast<char>(static_cast<uint8_t>(c) + shift());
  return out;
}

std::string referenceEncrypt(const std::string& passwordBytes, uint32_t tir,
                             const std::string& nameBytes,
                             const std::optional<std::string>& verifBytes,
                             const std::string& data) {
  ReferenceKeystream ks(passwordBytes, tir);
  char digits[8];
  // The name length is written as three zero-padded digits, e.g. 14 → "014". It is enciphered
  // together with the name as one keystream run.
  std::snprintf(digits, sizeof digits, "%03zu", nameBytes.size());
  std::string out = ks.add(digits + nameBytes);
  if (verifBytes) {
    // The verification field uses five digits and continues the same keystream.
    std::snprintf(digits, sizeof digits, "%05zu", verifBytes->size());
    out += ks.add(digits + *verifBytes);
  }
  for (std::size_t start = 0; start < data.size(); start += 100000) {
    const std::string block = data.substr(start, 100000);
    // Only the first size % 65536 bytes of each 100000-byte block are enciphered. The plain rest
    // does not advance the keystream.
    const std::size_t ciphered = block.size() % 65536;
    out += ks.add(block.substr(0, ciphered)) + block.substr(ciphered);
  }
  return out;
}

}  // namespace vaultine::test
