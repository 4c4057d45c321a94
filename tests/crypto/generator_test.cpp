// Known answers of the generator: every file format depends on them.
#include "crypto/keystream_generator.h"

#include <gtest/gtest.h>

namespace vaultine::crypto {
namespace {

// Each draw first steps state = state × 134775813 + 1 and then returns (state × range) >> 32. From
// 0: state 1 gives draw 0, then state 134775814 gives 13477581400 >> 32 = 3.
TEST(KeystreamGenerator, StatesAndDrawsFromSeedZero) {
  KeystreamGenerator g;
  g.SetSeed(0);
  EXPECT_EQ(g.Random(100), 0u);
  EXPECT_EQ(g.state(), 1u);
  EXPECT_EQ(g.Random(100), 3u);
  EXPECT_EQ(g.state(), 134775814u);
  EXPECT_EQ(g.Random(100), 86u);
  EXPECT_EQ(g.state(), 3698175007u);
}

// 1000 is the seed of an empty password (see ComputeSeed("") in the keystream tests).
TEST(KeystreamGenerator, EmptyPasswordSeedDraws) {
  KeystreamGenerator g;
  g.SetSeed(1000);
  const uint32_t states[] = {1631826825u, 3006080430u, 1690268775u};
  const uint32_t draws[] = {97, 179, 100};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.Random(256), draws[i]);
    EXPECT_EQ(g.state(), states[i]);
  }
}

TEST(KeystreamGenerator, RangeZeroStillAdvancesAndNegativeRangeIsUnsigned) {
  KeystreamGenerator g;
  g.SetSeed(0);
  // A range of 0 always draws 0 but still steps the state.
  EXPECT_EQ(g.Random(0), 0u);
  EXPECT_EQ(g.state(), 1u);

  KeystreamGenerator a, b;
  a.SetSeed(12345);
  b.SetSeed(12345);
  EXPECT_EQ(a.Random(static_cast<uint32_t>(-2)), b.Random(4294967294u));
  // A signed seed keeps its bit pattern: −1 becomes 0xFFFFFFFF.
  g.SetSeed(int32_t{-1});
  EXPECT_EQ(g.state(), 0xFFFFFFFFu);
}

// The distances cover 0, the 64 boundary, a large count and one past the 2^32 period.
TEST(KeystreamGenerator, JumpAheadMatchesSteppingForManyDistances) {
  for (uint64_t steps : {0ull, 1ull, 2ull, 63ull, 64ull, 100000ull, 4294967297ull}) {
    KeystreamGenerator stepped, jumped;
    stepped.SetSeed(uint32_t{987654321});
    jumped.SetSeed(uint32_t{987654321});
    if (steps < 1000000) {
      for (uint64_t i = 0; i < steps; ++i) stepped.Random(1);
    } else {
      // The period is 2^32: 2^32 + 1 steps equal one step.
      stepped.Random(1);
    }
    // skip(steps) must leave the same state as that many single draws.
    jumped.skip(steps);
    EXPECT_EQ(jumped.state(), stepped.state()) << steps << " steps";
  }
}

}  // namespace
}  // namespace vaultine::crypto
