// A deliberately plain encrypter of both file formats, byte by byte, kept
// apart from the engine so that tests can check the engine's output (and
// build forged files) against it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vaultine::test {

class ReferenceKeystream {
 public:
  ReferenceKeystream(const std::string& passwordBytes, uint32_t tir);
  uint8_t shift();
  std::string add(const std::string& plain);

 private:
  uint32_t state_;
  uint32_t tir_;
  std::string password_;
  std::size_t b_ = 0;
};

// The encrypted file for `data` stored under `name`; no verification text
// selects the non-verifying format.
std::string referenceEncrypt(const std::string& passwordBytes, uint32_t tir,
                             const std::string& nameBytes,
                             const std::optional<std::string>& verifBytes, const std::string& data);

}  // namespace vaultine::test
