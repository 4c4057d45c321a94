// The packed self-decrypting program: the header the packer (stub_compress.cpp)
// writes in front of the compressed program and the loader
// (packed_loader.cpp) reads. Byte table: docs/formats/packed-stub.md.
// Usable without the C++ library: the loader is built without one.
#pragma once

#include <stdint.h>

namespace vaultine::stub::packed {

// "VLTPACK2": the header's first eight bytes.
constexpr unsigned char kMagic[8] = {'V', 'L', 'T', 'P', 'A', 'C', 'K', '2'};
// magic, program size, part count: three 8-byte fields, then one entry per
// part.
constexpr uint64_t kHeaderSize = 24;
// A part's entry: where its bytes go in the program, how many there are,
// the size of its brotli stream and the XXH3-64 hash of its bytes. The
// streams follow the last entry in the parts' order. The parts are decoded
// at the same time, one per thread.
constexpr uint64_t kPartEntrySize = 32;
constexpr uint64_t kMaxParts = 8;
// Where the loader's own image starts; the program it carries must lie
// wholly below it (both the packer and the loader check).
constexpr uint64_t kLoaderBase = 0x10000000;

inline uint64_t readU64(const unsigned char* p) {
  uint64_t value = 0;
  for (int k = 7; k >= 0; --k) value = value << 8 | p[k];
  return value;
}

}  // namespace vaultine::stub::packed
