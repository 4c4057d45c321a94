// Fuzzes TCryptLib::DecryptFromHex: any text either decrypts or throws
// CryptLibError, and a successful decryption encrypts back to the same
// digits (upper case, without a lone last digit).
#include <cctype>
#include <cstdlib>

#include "crypto/crypt_lib.h"
#include "fuzz_support.h"

using namespace vaultine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view hex = fuzz::asText(data, size);
  crypto::TCryptLib lib;
  std::string plain;
  try {
    plain = lib.DecryptFromHex(hex);
  } catch (const crypto::CryptLibError&) {
    return 0;
  }
  if (plain.size() != hex.size() / 2) std::abort();
  crypto::TCryptLib again;
  std::string expected(hex.substr(0, plain.size() * 2));
  for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (again.EncryptToHex(plain) != expected) std::abort();
  return 0;
}
