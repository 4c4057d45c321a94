// Operation keystream on top of the bulk kernels.
#include "crypto/keystream.h"

#include <algorithm>
#include <cstring>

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
      pattern_(length_ + kChunk),
      path_(bestKernelPath()) {
  if (length_ == 0) return;
  // The password, then the filled part copied after itself until full (a
  // keystream is made for every file of a batch).
  std::memcpy(pattern_.data(), passwordBytes.data(), std::min(length_, pattern_.size()));
  for (std::size_t filled = length_; filled < pattern_.size(); filled *= 2) {
    std::memcpy(pattern_.data() + filled, pattern_.data(),
                std::min(filled, pattern_.size() - filled));
  }
}

Keystream::~Keystream() {
  // The pattern wipes itself.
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
  // The kernels spill parts of the pattern onto this thread's stack; the
  // engine's threads may run on long after this keystream is gone.
  platform::wipeStackBelow(kStackSpill);
}

}  // namespace vaultine::crypto
