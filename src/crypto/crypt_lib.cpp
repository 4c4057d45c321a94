// The string cipher: key set-up, chained keystream, chunk transposition and
// the hexadecimal text form.
#include "crypto/crypt_lib.h"

#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace vaultine::crypto {
namespace {

CryptLibDefaults& defaultsSlot() {
  static CryptLibDefaults defaults{"461937", 2753, 5189};
  return defaults;
}

// Bytes past the end of the string count as zero. For example, a five-byte password gives key2_
// equal to its fifth byte alone and key3_ equal to 0.
uint32_t littleEndianWord(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t i = at + k;
    const uint32_t b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    value |= b << (8 * k);
  }
  return value;
}

// Accepts digits in either case. The -1 for any other character is what DecryptFromHex turns into
// its exception.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

const CryptLibDefaults& cryptLibDefaults() { return defaultsSlot(); }
void setCryptLibDefaults(const CryptLibDefaults& value) { defaultsSlot() = value; }

// table_ is sized once for a full chunk. A shorter last block fills and reads only its first n
// entries.
TCryptLib::TCryptLib()
    : password_(cryptLibDefaults().password),
      addKey_(cryptLibDefaults().addKey),
      multKey_(cryptLibDefaults().multKey),
      table_(kChunkSize) {}

void TCryptLib::setPassword(const std::string& value) {
  if (platform::characterCount(value) > kMaxPasswordLength) {
    password_.clear();
    throw CryptLibError("TCryptLib.Password is too long");
  }
  password_ = value;
}

void TCryptLib::setAddKey(int32_t value) {
  if (value == 0) {
    addKey_ = 1;
    throw CryptLibError("TCryptLib.AddKey is too big");
  }
  addKey_ = value;
}

void TCryptLib::setMultKey(int32_t value) {
  if (value == 0) {
    multKey_ = 1;
    throw CryptLibError("TCryptLib.MultKey is too big");
  }
  multKey_ = value;
}

void TCryptLib::KeySetup() {
  // Only the first twelve code-page bytes of the password matter: bytes 0–3 seed the generator,
  // 4–7 become key2_ and 8–11 become key3_. Every call must start here, so that encryption and
  // decryption begin from the same state.
  const std::string bytes = platform::toCodePageBytes(password_);
  generator_.SetSeed(littleEndianWord(bytes, 0));
  key2_ = littleEndianWord(bytes, 4);
  key3_ = littleEndianWord(bytes, 8);
}

void TCryptLib::makeTransposition(std::size_t n) {
  // Partners in 1..n-1 (1-based); n = 1 draws Random(0) and pairs with itself.
  const auto range = static_cast<uint32_t>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    table_[i] = static_cast<uint16_t>(generator_.Random(range) + 1);
  }
}

uint8_t TCryptLib::nextMask() {
  // XOR-folds the four bytes of key2_ into one and mixes in a generator draw. Since key2_ absorbs
  // each cipher byte, every mask depends on all earlier cipher bytes.
  const uint8_t x = static_cast<uint8_t>(key2_ ^ (key2_ >> 8) ^ (key2_ >> 16) ^ (key2_ >> 24));
  return static_cast<uint8_t>(x ^ generator_.Random(255));
}

void TCryptLib::EncryptBlock(uint8_t* buffer, std::size_t n) {
  if (n == 0) return;
  // The table is drawn before any mask in both directions. This keeps the generator's sequence of
  // draws identical for encryption and decryption.
  makeTransposition(n);
  const auto mult = static_cast<uint32_t>(multKey_);
  const auto add = static_cast<uint32_t>(addKey_);
  for (std::size_t i = 0; i < n; ++i) {
    buffer[i] ^= nextMask();
    // Chains on the cipher byte, not the plain one, with arithmetic wrapping mod 2^32. This is why
    // DecryptBlock saves c before unmasking.
    key2_ = (buffer[i] + key2_ + key3_) * mult + add;
  }
  for (std::size_t i = 0; i < n; ++i) std::swap(buffer[i], buffer[table_[i] - 1]);
}

void TCryptLib::DecryptBlock(uint8_t* buffer, std::size_t n) {
  if (n == 0) return;
  makeTransposition(n);
  // Each swap is its own inverse, so replaying the table's swaps in descending order undoes the
  // ascending pass of EncryptBlock.
  for (std::size_t i = n; i-- > 0;) std::swap(buffer[i], buffer[table_[i] - 1]);
  const auto mult = static_cast<uint32_t>(multKey_);
  const auto add = static_cast<uint32_t>(addKey_);
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t c = buffer[i];
    buffer[i] ^= nextMask();
    key2_ = (c + key2_ + key3_) * mult + add;
  }
}

std::string TCryptLib::EncryptToHex(std::string_view text) {
  KeySetup();
  std::string result;
  result.reserve(text.size() * 2);
  std::vector<uint8_t> work(kChunkSize);
  // key2_ and the generator carry over from chunk to chunk. Decryption therefore has to cut the
  // text at the same places, which it does with 2 * kChunkSize digits per chunk.
  for (std::size_t at = 0; at < text.size(); at += kChunkSize) {
    const std::size_t n = std::min(kChunkSize, text.size() - at);
    for (std::size_t i = 0; i < n; ++i) work[i] = static_cast<uint8_t>(text[at + i]);
    EncryptBlock(work.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      result.push_back(kHexDigits[work[i] >> 4]);
      result.push_back(kHexDigits[work[i] & 0x0F]);
    }
  }
  return result;
}

std::string TCryptLib::DecryptFromHex(std::string_view hex) {
  KeySetup();
  std::string result;
  result.reserve(hex.size() / 2);
  std::vector<uint8_t> work(kChunkSize);
  constexpr std::size_t kHexChunk = 2 * kChunkSize;
  for (std::size_t at = 0; at < hex.size(); at += kHexChunk) {
    // Integer division drops a lone last digit. For example, a 5-digit chunk gives n = 2, and its
    // fifth character is never read.
    const std::size_t n = std::min(kHexChunk, hex.size() - at) / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const int high = hexValue(hex[at + 2 * i]);
      const int low = hexValue(hex[at + 2 * i + 1]);
      if (high < 0 || low < 0) {
        throw CryptLibError("TCryptLib: decrypting error - not hexlook string");
      }
      work[i] = static_cast<uint8_t>(high * 16 + low);
    }
    DecryptBlock(work.data(), n);
    result.append(reinterpret_cast<const char*>(work.data()), n);
  }
  return result;
}

}  // namespace vaultine::crypto
