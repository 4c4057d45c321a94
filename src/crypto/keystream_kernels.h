// Bulk keystream kernels. One transformed byte k is shifted by
// (low byte of Random(Tir)) + password byte; the generator is serial, but the
// state n steps ahead is a^n·s + c_n, so 32 lanes, each 32 steps apart, run
// side by side and the compiler turns the lane loop into vector code.
// Every path gives the same bytes as the plain one; the fastest the CPU
// supports is chosen at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vaultine::crypto {

enum class KernelPath { Plain, Portable, Avx2, Avx512 };

const char* kernelPathName(KernelPath path);
// Paths this CPU can run, plain first.
std::vector<KernelPath> availableKernelPaths();
// The path used unless one is forced.
KernelPath bestKernelPath();

// Transforms `size` bytes of `data` in place. `state` is the generator state
// before the first draw and is advanced by `size` draws. `pattern` holds the
// password byte for each data byte (pattern[i] for data[i]).
void applyKeystream(KernelPath path, bool encipher, uint32_t& state, uint32_t tir,
                    const uint8_t* pattern, uint8_t* data, std::size_t size);

}  // namespace vaultine::crypto
