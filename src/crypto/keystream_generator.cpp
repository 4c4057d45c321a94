// Generator jump-ahead, clock seeding and the shared instance.
#include "crypto/keystream_generator.h"

#include <chrono>

namespace vaultine::crypto {

// Builds the map by square-and-multiply over the bits of steps: power holds the map for 2^k draws
// and is folded into result when bit k is set. For steps = 2, bit 0 is clear and power becomes
// (a², a + 1); bit 1 then folds it in, giving x → a²·x + a + 1, two draws. Zero steps gives the
// identity (1, 0).
AffineStep generatorJump(uint64_t steps) {
  // Square-and-multiply on affine maps: (a2,c2)∘(a1,c1) = (a2·a1, a2·c1 + c2).
  AffineStep result{1u, 0u};
  AffineStep power{KeystreamGenerator::kMultiplier, KeystreamGenerator::kIncrement};
  while (steps != 0) {
    if (steps & 1u) {
      result = {power.multiplier * result.multiplier,
                power.multiplier * result.increment + power.increment};
    }
    power = {power.multiplier * power.multiplier,
             power.multiplier * power.increment + power.increment};
    steps >>= 1;
  }
  return result;
}

void KeystreamGenerator::skip(uint64_t steps) { state_ = generatorJump(steps).apply(state_); }

void KeystreamGenerator::Randomize() {
  using namespace std::chrono;
  const auto now = system_clock::now().time_since_epoch();
  // Wraps at one day, so the seed always lies in 0..86399999.
  const auto msOfDay = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
  state_ = static_cast<uint32_t>(msOfDay);
}

KeystreamGenerator& sharedGenerator() {
  // Built on the first call only, and seeded from the clock at that moment.
  static KeystreamGenerator generator = [] {
    KeystreamGenerator g;
    g.Randomize();
    return g;
  }();
  return generator;
}

}  // namespace vaultine::crypto
