// The keystream of one engine operation: a generator seeded from the
// password, the keystream range `Tir` and the password position b. One
// sequence runs through a whole file, header and data alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crypto/keystream_generator.h"
#include "crypto/keystream_kernels.h"
#include "platform/secrets.h"

namespace vaultine::crypto {

// 1000 plus the sum of the password bytes, in 32-bit arithmetic.
int32_t ComputeSeed(std::string_view passwordBytes);

class Keystream {
 public:
  // Seeds the generator and sets b to the first password byte. An empty
  // password adds no password byte.
  Keystream(std::string_view passwordBytes, uint32_t tir);
  // The repeated password lives in guarded, locked pages, wiped when it goes
  // (copies too: a copy has pages of its own).
  ~Keystream();
  Keystream(const Keystream&) = default;
  Keystream& operator=(const Keystream&) = default;

  uint8_t AddKeystream(uint8_t byte);
  uint8_t SubtractKeystream(uint8_t byte);

  // The same steps over a buffer, byte by byte in order.
  void encipher(uint8_t* data, std::size_t size) { apply(true, data, size); }
  void decipher(uint8_t* data, std::size_t size) { apply(false, data, size); }

  // Forces a kernel (tests and benchmarks compare them).
  void setKernelPath(KernelPath path) { path_ = path; }

  uint32_t generatorState() const { return state_; }
  // The 1-based password position b.
  std::size_t passwordPosition() const { return position_ + 1; }

 private:
  static constexpr std::size_t kChunk = 4096;
  // Ample for the frames of the kernels apply() calls.
  static constexpr std::size_t kStackSpill = 4096;
  uint8_t step(uint8_t byte, bool encipher);
  void apply(bool encipher, uint8_t* data, std::size_t size);

  uint32_t state_;
  uint32_t tir_;
  std::size_t length_;
  std::size_t position_ = 0;
  // The password repeated so that any run of kChunk bytes from any
  // position can be read without wrapping.
  platform::SecretBytes pattern_;
  KernelPath path_;
};

}  // namespace vaultine::crypto
