// The 32-bit linear congruential generator behind every cipher of the
// program. Its arithmetic is part of every file format: state × 134775813 + 1
// modulo 2^32, and a draw in a range is the upper 32 bits of state × range.
#pragma once

#include <cstdint>

namespace vaultine::crypto {

class KeystreamGenerator {
 public:
  static constexpr uint32_t kMultiplier = 134775813u;  // 0x08088405
  static constexpr uint32_t kIncrement = 1u;

  // The value is taken as its unsigned bit pattern.
  void SetSeed(int32_t value) { state_ = static_cast<uint32_t>(value); }
  void SetSeed(uint32_t value) { state_ = value; }

  // Advances once and scales the new state into 0..range-1 (0 for range 0).
  uint32_t Random(uint32_t range) {
    state_ = state_ * kMultiplier + kIncrement;
    return static_cast<uint32_t>((static_cast<uint64_t>(state_) * range) >> 32);
  }

  // Seeds from the UTC clock: milliseconds since midnight.
  void Randomize();

  // Moves the state `steps` draws ahead without drawing.
  void skip(uint64_t steps);

  uint32_t state() const { return state_; }

 private:
  uint32_t state_ = 0;
};

// The state map x -> a·x + c after `steps` generator steps.
struct AffineStep {
  uint32_t multiplier;
  uint32_t increment;
  uint32_t apply(uint32_t x) const { return x * multiplier + increment; }
};
AffineStep generatorJump(uint64_t steps);

// The process-wide generator for incidental random numbers (never an
// operation's keystream). User-interface thread only.
KeystreamGenerator& sharedGenerator();

}  // namespace vaultine::crypto
