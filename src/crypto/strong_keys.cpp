// The strong engines' kept keys.
#include "crypto/strong_keys.h"

#include <algorithm>
#include <cstring>

namespace vaultine::crypto::detail {

// The slot is wiped first, so a failed allocation leaves it invalid rather than half-filled; the
// password buffer gets at least one byte even for an empty password.
bool StrongKeys::Slot::keep(const PasswordBytes& from, uint64_t costOps, std::size_t costMem,
                            const uint8_t* saltBytes, const uint8_t* keyBytes) {
  wipe();
  key = std::make_unique<SecureBytes>(kKeySize);
  password = std::make_unique<SecureBytes>(std::max<std::size_t>(from.size(), 1));
  if (!key->ok() || !password->ok()) {
    wipe();
    return false;
  }
  std::memcpy(key->data(), keyBytes, kKeySize);
  std::memcpy(password->data(), from.data(), from.size());
  passwordSize = from.size();
  ops = costOps;
  mem = costMem;
  std::memcpy(salt.data(), saltBytes, kSaltSize);
  valid = true;
  return true;
}

// Sizes are compared before the bytes, and the password bytes with sodium_memcmp; a null salt
// matches any kept salt, which lets forWriting find its key before it knows the salt.
bool StrongKeys::Slot::matches(const PasswordBytes& from, uint64_t costOps, std::size_t costMem,
                               const uint8_t* saltBytes) const {
  return valid && ops == costOps && mem == costMem && passwordSize == from.size() &&
         (from.size() == 0 || ::sodium_memcmp(password->data(), from.data(), from.size()) == 0) &&
         (saltBytes == nullptr || std::memcmp(saltBytes, salt.data(), kSaltSize) == 0);
}

// The library wipes the locked memory as it frees it.
void StrongKeys::Slot::wipe() {
  valid = false;
  key.reset();
  password.reset();
  passwordSize = 0;
  ops = 0;
  mem = 0;
  ::sodium_memzero(salt.data(), salt.size());
}

// The writing slot is tried first and gets no stamp; a matching read slot gets a new clock value,
// which keeps it from being replaced next.
const StrongKeys::Slot* StrongKeys::find(const PasswordBytes& password, uint64_t ops,
                                         std::size_t mem, const uint8_t* salt) {
  if (writing_.matches(password, ops, mem, salt)) return &writing_;
  for (Slot& slot : reading_) {
    if (slot.matches(password, ops, mem, salt)) {
      slot.used = ++clock_;
      return &slot;
    }
  }
  return nullptr;
}

bool StrongKeys::forWriting(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                            uint8_t* salt, uint8_t* key) const {
  const std::lock_guard lock(mutex_);
  // Any kept salt is accepted here, and it is copied out so the new file is written under the salt
  // its key was derived with.
  if (!writing_.matches(password, ops, mem, nullptr)) return false;
  std::memcpy(salt, writing_.salt.data(), kSaltSize);
  std::memcpy(key, writing_.key->data(), kKeySize);
  return true;
}

bool StrongKeys::forReading(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                            const uint8_t* salt, uint8_t* key) {
  const std::lock_guard lock(mutex_);
  const Slot* slot = find(password, ops, mem, salt);
  if (slot == nullptr) return false;
  std::memcpy(key, slot->key->data(), kKeySize);
  return true;
}

void StrongKeys::keepWriting(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                             const uint8_t* salt, const uint8_t* key) {
  const std::lock_guard lock(mutex_);
  (void)writing_.keep(password, ops, mem, salt, key);
}

void StrongKeys::keepForReading(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                                const uint8_t* salt, const uint8_t* key) {
  const std::lock_guard lock(mutex_);
  // A key already kept is not kept twice.
  if (find(password, ops, mem, salt) != nullptr) return;
  // Empty slots sort before kept ones, and among kept ones the oldest stamp wins: with stamps 3,
  // 5, 2 and 7 the slot stamped 2 is replaced.
  Slot& slot = *std::min_element(
      reading_.begin(), reading_.end(),
      [](const Slot& a, const Slot& b) { return a.valid != b.valid ? !a.valid : a.used < b.used; });
  // When keep fails the slot stays wiped and keeps its old stamp.
  if (slot.keep(password, ops, mem, salt, key)) slot.used = ++clock_;
}

void StrongKeys::wipe() {
  const std::lock_guard lock(mutex_);
  writing_.wipe();
  for (Slot& slot : reading_) slot.wipe();
  // With every slot invalid, the clock restarts for the next batch.
  clock_ = 0;
}

}  // namespace vaultine::crypto::detail
