// Plain, portable and vector-extension keystream kernels, and the dispatch.
#include "crypto/keystream_kernels.h"

#include "crypto/keystream_generator.h"

namespace vaultine::crypto {
namespace {

// Lanes per group. Lane j starts at the state j+1 draws after the entry state and jumps kLanes
// draws per group.
constexpr int kLanes = 32;

// The upper 32 bits of state × tir, as in KeystreamGenerator::Random, cut to their low byte; with
// tir 256 this is the top byte of state.
inline uint8_t drawByte(uint32_t state, uint32_t tir) {
  return static_cast<uint8_t>((static_cast<uint64_t>(state) * tir) >> 32);
}

// The reference path. It advances the state before each draw, exactly as Random does, then adds
// (or subtracts) draw plus password byte modulo 256. The state written back is the one after the
// last draw.
void plainKernel(bool encipher, uint32_t& state, uint32_t tir, const uint8_t* pattern,
                 uint8_t* data, std::size_t size) {
  uint32_t s = state;
  for (std::size_t i = 0; i < size; ++i) {
    s = s * KeystreamGenerator::kMultiplier + KeystreamGenerator::kIncrement;
    const uint8_t shift = static_cast<uint8_t>(drawByte(s, tir) + pattern[i]);
    data[i] = static_cast<uint8_t>(encipher ? data[i] + shift : data[i] - shift);
  }
  state = s;
}

// Lane loop shared by the portable and the vector paths; each path compiles
// it for its own instruction set.
template <bool kEncipher>
[[gnu::always_inline]] inline void laneKernel(uint32_t& state, uint32_t tir,
                                              const uint8_t* __restrict pattern,
                                              uint8_t* __restrict data, std::size_t size) {
  const std::size_t groups = size / kLanes;
  // Under 32 bytes there is no full group, so the serial loop does the work.
  if (groups == 0) {
    plainKernel(kEncipher, state, tir, pattern, data, size);
    return;
  }
  uint32_t lanes[kLanes];
  uint32_t s = state;
  // Lane j gets the state after j+1 draws, the one the serial loop would use for data[j].
  for (int j = 0; j < kLanes; ++j) {
    s = s * KeystreamGenerator::kMultiplier + KeystreamGenerator::kIncrement;
    lanes[j] = s;
  }
  // Each lane then moves 32 draws per group, so lane j serves bytes j, j+32, j+64 and so on.
  const AffineStep jump = generatorJump(kLanes);
  const uint32_t a = jump.multiplier;
  const uint32_t c = jump.increment;
  for (std::size_t g = 0; g < groups; ++g) {
    uint8_t* __restrict d = data + g * kLanes;
    const uint8_t* __restrict p = pattern + g * kLanes;
    for (int j = 0; j < kLanes; ++j) {
      const uint8_t shift = static_cast<uint8_t>(drawByte(lanes[j], tir) + p[j]);
      d[j] = static_cast<uint8_t>(kEncipher ? d[j] + shift : d[j] - shift);
      lanes[j] = lanes[j] * a + c;
    }
  }
  // The lanes now hold the next kLanes states: finish the tail with them.
  const std::size_t done = groups * kLanes;
  // Fewer than 32 bytes remain, and lane i−done already holds the state for byte i.
  for (std::size_t i = done; i < size; ++i) {
    const uint8_t shift = static_cast<uint8_t>(drawByte(lanes[i - done], tir) + pattern[i]);
    data[i] = static_cast<uint8_t>(kEncipher ? data[i] + shift : data[i] - shift);
  }
  // Recomputed from the entry state rather than read from a lane, so it equals size serial draws:
  // for size 70, the state after draw 70.
  state = generatorJump(size).apply(state);
}

void portableKernel(bool encipher, uint32_t& state, uint32_t tir, const uint8_t* pattern,
                    uint8_t* data, std::size_t size) {
  if (encipher) {
    laneKernel<true>(state, tir, pattern, data, size);
  } else {
    laneKernel<false>(state, tir, pattern, data, size);
  }
}

#if defined(__x86_64__)
// The same lane loop, compiled with AVX2 enabled so the compiler may vectorise it; running it
// needs a CPU that has AVX2.
[[gnu::target("avx2")]] void avx2Kernel(bool encipher, uint32_t& state, uint32_t tir,
                                        const uint8_t* pattern, uint8_t* data, std::size_t size) {
  if (encipher) {
    laneKernel<true>(state, tir, pattern, data, size);
  } else {
    laneKernel<false>(state, tir, pattern, data, size);
  }
}

// The same lane loop, compiled for the three AVX-512 extensions that availableKernelPaths probes
// for together.
[[gnu::target("avx512f,avx512bw,avx512vl")]] void avx512Kernel(bool encipher, uint32_t& state,
                                                               uint32_t tir, const uint8_t* pattern,
                                                               uint8_t* data, std::size_t size) {
  if (encipher) {
    laneKernel<true>(state, tir, pattern, data, size);
  } else {
    laneKernel<false>(state, tir, pattern, data, size);
  }
}
#endif

}  // namespace

const char* kernelPathName(KernelPath path) {
  switch (path) {
    case KernelPath::Plain:
      return "plain";
    case KernelPath::Portable:
      return "portable";
    case KernelPath::Avx2:
      return "avx2";
    case KernelPath::Avx512:
      return "avx512";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

std::vector<KernelPath> availableKernelPaths() {
  // Listed slowest first, so back() is the widest path the CPU reports.
  std::vector<KernelPath> paths{KernelPath::Plain, KernelPath::Portable};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) paths.push_back(KernelPath::Avx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl")) {
    paths.push_back(KernelPath::Avx512);
  }
#endif
  return paths;
}

KernelPath bestKernelPath() {
  // Probed once, on the first call. Later calls return the cached path.
  static const KernelPath best = availableKernelPaths().back();
  return best;
}

void applyKeystream(KernelPath path, bool encipher, uint32_t& state, uint32_t tir,
                    const uint8_t* pattern, uint8_t* data, std::size_t size) {
  switch (path) {
    case KernelPath::Plain:
      plainKernel(encipher, state, tir, pattern, data, size);
      return;
    case KernelPath::Portable:
      portableKernel(encipher, state, tir, pattern, data, size);
      return;
#if defined(__x86_64__)
    case KernelPath::Avx2:
      avx2Kernel(encipher, state, tir, pattern, data, size);
      return;
    case KernelPath::Avx512:
      avx512Kernel(encipher, state, tir, pattern, data, size);
      return;
#else
    // Off x86-64 the vector paths reach this default case and run the portable kernel.
    default:
      portableKernel(encipher, state, tir, pattern, data, size);
      return;
#endif
  }
}

}  // namespace vaultine::crypto
