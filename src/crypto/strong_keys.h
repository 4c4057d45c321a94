// The keys strong engines keep within one batch, so that Argon2id runs once
// per batch and not once per file: the key derived for writing under a salt
// drawn here, and a few keys that have opened the header of a file read.
// Everything is in locked memory and wiped by wipe(), which the end of every
// batch calls. Several engines of one batch (one per thread) may share one
// StrongKeys: every call is safe from any thread, a key is handed out as a
// copy that stays valid whatever another thread keeps or wipes meanwhile,
// and deriving() lets them run one derivation where they all need it.
// Internal to src/crypto.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "crypto/strong_header.h"

namespace vaultine::crypto::detail {

class StrongKeys {
 public:
  // Read keys kept at once; the least recently used one makes room.
  static constexpr std::size_t kReadKeys = 4;

  // Copies the writing key for this password and cost into `key` (kKeySize
  // bytes) and its salt into `salt`; false when there is none.
  [[nodiscard]] bool forWriting(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                                uint8_t* salt, uint8_t* key) const;
  // Copies a kept key for a header with this salt and cost into `key`;
  // false when there is none. The caller still authenticates the header
  // with it: a forged file that copies a salt fails there.
  [[nodiscard]] bool forReading(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                                const uint8_t* salt, uint8_t* key);

  // Keeps `key`, derived under `salt` (drawn for writing), as the writing
  // key, in place of the old one.
  void keepWriting(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                   const uint8_t* salt, const uint8_t* key);
  // Keeps a copy of `key`, which has just opened a header with this salt
  // and cost. Never used for writing.
  void keepForReading(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                      const uint8_t* salt, const uint8_t* key);

  // Held from a failed look-up to keeping the derived key: another engine
  // sharing these keys waits, looks again and finds the key.
  [[nodiscard]] std::unique_lock<std::mutex> deriving() {
    return std::unique_lock<std::mutex>(deriving_);
  }
  // Argon2id runs counted by the engines sharing these keys (never reset).
  void countDerivation() { ++derivations_; }
  uint64_t derivations() const { return derivations_; }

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

    // Keeps `keyBytes` for this password, cost and salt; false (and wiped)
    // without locked memory.
    bool keep(const PasswordBytes& password, uint64_t ops, std::size_t mem, const uint8_t* salt,
              const uint8_t* keyBytes);
    bool matches(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                 const uint8_t* salt) const;
    void wipe();
  };
  // Finds a read or writing key; mutex_ held.
  const Slot* find(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                   const uint8_t* salt);

  mutable std::mutex mutex_;
  std::mutex deriving_;
  Slot writing_;
  std::array<Slot, kReadKeys> reading_;
  uint64_t clock_ = 0;
  std::atomic<uint64_t> derivations_{0};
};

}  // namespace vaultine::crypto::detail
