// Operation keystream on top of the bulk kernels.
#include "crypto/keystream.h"

#include <algorithm>

#include "platform/secrets.h"

namespace vaultine::crypto {

int32_t ComputeSeed(std::string_view passwordBytes) {
  uint32_t seed = 1000;
  for (char c : passwordBytes) seed += static_cast<unsigned char>(c);
  return static_cast<int32_t>(seed);
}

Keystream::Keystream(std::string_view passwordBytes, uint32_t tir)
    : state_(static_cast<uint32_t>(ComputeSeed(passwordBytes))),
      tir_(tir),
      length_(passwordBytes.size()),
      pattern_(length_ + kChunk, 0),
      path_(bestKernelPath()) {
  if (length_ == 0) return;
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    pattern_[i] = static_cast<uint8_t>(passwordBytes[i % length_]);
  }
}

Keystream::~Keystream() {
  platform::wipeBytes(pattern_.data(), pattern_.size());
  platform::wipeBytes(&state_, sizeof state_);
}

uint8_t Keystream::step(uint8_t byte, bool encipher) {
  applyKeystream(KernelPath::Plain, encipher, state_, tir_, pattern_.data() + position_, &byte, 1);
  if (length_ != 0 && ++position_ == length_) position_ = 0;
  return byte;
}

uint8_t Keystream::AddKeystream(uint8_t byte) { return step(byte, true); }
uint8_t Keystream::SubtractKeystream(uint8_t byte) { return step(byte, false); }

void Keystream::apply(bool encipher, uint8_t* data, std::size_t size) {
  while (size != 0) {
    const std::size_t n = std::min(size, kChunk);
    applyKeystream(path_, encipher, state_, tir_, pattern_.data() + position_, data, n);
    if (length_ != 0) position_ = (position_ + n) % length_;
    data += n;
    size -= n;
  }
}

}  // namespace vaultine::crypto
