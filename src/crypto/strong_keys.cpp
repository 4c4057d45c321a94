// The strong engine's kept keys.
#include "crypto/strong_keys.h"

#include <algorithm>
#include <cstring>

namespace vaultine::crypto::detail {

uint8_t* StrongKeys::Slot::prepare(std::size_t size) {
  wipe();
  key = std::make_unique<SecureBytes>(kKeySize);
  password = std::make_unique<SecureBytes>(std::max<std::size_t>(size, 1));
  return key->ok() && password->ok() ? key->data() : nullptr;
}

void StrongKeys::Slot::keep(const PasswordBytes& from, uint64_t costOps, std::size_t costMem,
                            const uint8_t* saltBytes) {
  std::memcpy(password->data(), from.data(), from.size());
  passwordSize = from.size();
  ops = costOps;
  mem = costMem;
  std::memcpy(salt.data(), saltBytes, kSaltSize);
  valid = true;
}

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

const uint8_t* StrongKeys::forWriting(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                                      uint8_t* salt) const {
  if (!writing_.matches(password, ops, mem, nullptr)) return nullptr;
  std::memcpy(salt, writing_.salt.data(), kSaltSize);
  return writing_.key->data();
}

const uint8_t* StrongKeys::forReading(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                                      const uint8_t* salt) {
  if (writing_.matches(password, ops, mem, salt)) return writing_.key->data();
  for (Slot& slot : reading_) {
    if (slot.matches(password, ops, mem, salt)) {
      slot.used = ++clock_;
      return slot.key->data();
    }
  }
  return nullptr;
}

uint8_t* StrongKeys::prepareWriting(std::size_t passwordSize) {
  return writing_.prepare(passwordSize);
}

void StrongKeys::keepWriting(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                             const uint8_t* salt) {
  writing_.keep(password, ops, mem, salt);
}

void StrongKeys::keepForReading(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                                const uint8_t* salt, const uint8_t* key) {
  if (forReading(password, ops, mem, salt)) return;
  Slot& slot = *std::min_element(
      reading_.begin(), reading_.end(),
      [](const Slot& a, const Slot& b) { return a.valid != b.valid ? !a.valid : a.used < b.used; });
  if (uint8_t* room = slot.prepare(password.size())) {
    std::memcpy(room, key, kKeySize);
    slot.keep(password, ops, mem, salt);
    slot.used = ++clock_;
  } else {
    slot.wipe();
  }
}

void StrongKeys::wipe() {
  writing_.wipe();
  for (Slot& slot : reading_) slot.wipe();
  clock_ = 0;
}

}  // namespace vaultine::crypto::detail
