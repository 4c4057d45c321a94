// The keys a strong engine keeps within one batch, so that Argon2id runs
// once per batch and not once per file: the key it derived for writing
// under a salt it drew itself, and a few keys that have opened the header of
// a file it read. Everything is in locked memory and wiped by wipe(), which
// the end of every batch calls. Internal to src/crypto.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "crypto/strong_header.h"

namespace vaultine::crypto::detail {

class StrongKeys {
 public:
  // Read keys kept at once; the least recently used one makes room.
  static constexpr std::size_t kReadKeys = 4;

  // The writing key for this password and cost (its salt in `salt`), or null.
  const uint8_t* forWriting(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                            uint8_t* salt) const;
  // A kept key for a header with this salt and cost, or null. The caller
  // still authenticates the header with it: a forged file that copies a
  // salt fails there.
  const uint8_t* forReading(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                            const uint8_t* salt);

  // Room for a new writing key, in place of the old one; null without memory.
  uint8_t* prepareWriting(std::size_t passwordSize);
  // Keeps the key now in prepareWriting()'s room as the writing key.
  void keepWriting(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                   const uint8_t* salt);
  // Keeps a copy of `key`, which has just opened a header with this salt
  // and cost. Never used for writing.
  void keepForReading(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                      const uint8_t* salt, const uint8_t* key);

  void wipe();

 private:
  struct Slot {
    std::unique_ptr<SecureBytes> key;
    std::unique_ptr<SecureBytes> password;
    std::size_t passwordSize = 0;
    uint64_t ops = 0;
    std::size_t mem = 0;
    std::array<uint8_t, kSaltSize> salt{};
    bool valid = false;
    uint64_t used = 0;  // for the least-recently-used choice

    uint8_t* prepare(std::size_t size);
    void keep(const PasswordBytes& password, uint64_t ops, std::size_t mem, const uint8_t* salt);
    bool matches(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                 const uint8_t* salt) const;
    void wipe();
  };

  Slot writing_;
  std::array<Slot, kReadKeys> reading_;
  uint64_t clock_ = 0;
};

}  // namespace vaultine::crypto::detail
