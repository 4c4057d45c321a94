// BLAKE2b-256 (libsodium's generic hash, no key) of bytes fed in pieces:
// the hash that seals the archive of a stand-alone file
// (exebuilder/seal_layout.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vaultine::crypto {

class Blake2b256 {
 public:
  static constexpr std::size_t kSize = 32;
  using Digest = std::array<uint8_t, kSize>;

  Blake2b256();
  ~Blake2b256();
  Blake2b256(const Blake2b256&) = delete;
  Blake2b256& operator=(const Blake2b256&) = delete;

  void update(const void* data, std::size_t size);
  // The hash of everything fed so far; the object is spent afterwards.
  Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vaultine::crypto
