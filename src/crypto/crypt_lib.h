// TCryptLib: the string cipher the main window keeps some of its own message
// texts in. A text becomes upper-case hexadecimal digits under a password of
// at most 12 characters and two integer keys: a byte-wise XOR with a
// generator keystream whose key byte is chained through the cipher text,
// then a pseudo-random transposition of each 32768-byte chunk.
//
// Texts are byte strings (the code-page bytes of a message). Unlike the file
// engines this component reports failures as CryptLibError exceptions.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/keystream_generator.h"

namespace vaultine::crypto {

class CryptLibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The values a new TCryptLib starts with. They protect nothing by themselves
// (every user sets its own keys), so they are settings rather than constants.
struct CryptLibDefaults {
  std::string password;  // six decimal digits
  int32_t addKey;        // four decimal digits
  int32_t multKey;       // four decimal digits
};
const CryptLibDefaults& cryptLibDefaults();
void setCryptLibDefaults(const CryptLibDefaults& value);

class TCryptLib {
 public:
  static constexpr std::size_t kMaxPasswordLength = 12;  // characters
  static constexpr std::size_t kChunkSize = 32768;       // bytes per block

  TCryptLib();

  const std::string& Password() const { return password_; }
  // More than 12 characters: empties Password and throws
  // "TCryptLib.Password is too long".
  void setPassword(const std::string& value);
  int32_t AddKey() const { return addKey_; }
  // 0: stores 1 and throws "TCryptLib.AddKey is too big".
  void setAddKey(int32_t value);
  int32_t MultKey() const { return multKey_; }
  // 0: stores 1 and throws "TCryptLib.MultKey is too big".
  void setMultKey(int32_t value);
  // Kept for stored definitions; no operation reads them.
  bool Compression() const { return compression_; }
  void setCompression(bool value) { compression_ = value; }
  const std::string& Infile() const { return infile_; }
  void setInfile(const std::string& value) { infile_ = value; }
  const std::string& Outfile() const { return outfile_; }
  void setOutfile(const std::string& value) { outfile_ = value; }
  std::function<void(TCryptLib&)> OnBadPassword;  // never raised

  // Plain bytes to cipher text, two upper-case hexadecimal digits per byte.
  std::string EncryptToHex(std::string_view text);
  // Cipher text (either case) back to the plain bytes; a lone last digit is
  // ignored. Throws "TCryptLib: decrypting error - not hexlook string" when
  // a pair of characters is not a hexadecimal number.
  std::string DecryptFromHex(std::string_view hex);

  // The steps of one call, public for the known-answer tests: KeySetup
  // starts a call, then each chunk goes through EncryptBlock or DecryptBlock
  // (n at most kChunkSize).
  void KeySetup();
  void EncryptBlock(uint8_t* buffer, std::size_t n);
  void DecryptBlock(uint8_t* buffer, std::size_t n);

 private:
  void makeTransposition(std::size_t n);
  uint8_t nextMask();

  std::string password_;
  int32_t addKey_;
  int32_t multKey_;
  bool compression_ = true;
  std::string infile_;
  std::string outfile_;

  uint32_t key2_ = 0;
  uint32_t key3_ = 0;
  KeystreamGenerator generator_;
  std::vector<uint16_t> table_;  // partner positions of one chunk, 1-based
};

}  // namespace vaultine::crypto
