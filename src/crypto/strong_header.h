// The strong format's header and name message, shared by the engine, the
// stand-alone password check and the key cache: parsing and bounding the 69
// first bytes, and sealing and opening the name message of both versions.
// Internal to src/crypto; the bytes are described in docs/strong-format.md.
#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/kvcrypt_s.h"

namespace vaultine::crypto::detail {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kSaltSize = crypto_pwhash_argon2id_SALTBYTES;
inline constexpr uint8_t kArgon2id = crypto_pwhash_argon2id_ALG_ARGON2ID13;
inline constexpr uint64_t kMinOpsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
inline constexpr uint64_t kMinMemLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;

// Version 1: one secret stream for the name and the data.
inline constexpr std::size_t kStreamTag = crypto_secretstream_xchacha20poly1305_ABYTES;
inline constexpr uint8_t kTagMessage = crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
inline constexpr uint8_t kTagFinal = crypto_secretstream_xchacha20poly1305_TAG_FINAL;
// Version 2: every chunk sealed on its own (XChaCha20-Poly1305).
inline constexpr std::size_t kChunkTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
inline constexpr std::size_t kNoncePrefixSize = 16;
inline constexpr uint8_t kFlagData = 0;
inline constexpr uint8_t kFlagLastData = 1;
inline constexpr uint8_t kFlagName = 2;

// Offsets in the header.
inline constexpr std::size_t kVersionAt = 7;
inline constexpr std::size_t kAlgorithmAt = 8;
inline constexpr std::size_t kOpsAt = 9;
inline constexpr std::size_t kMemAt = 17;
inline constexpr std::size_t kSaltAt = 25;
inline constexpr std::size_t kNonceAt = 41;  // v1: the stream header; v2: the nonce prefix
inline constexpr std::size_t kReservedAt = kNonceAt + kNoncePrefixSize;  // v2: zero
inline constexpr std::size_t kNameLengthAt = 65;
static_assert(kNonceAt + crypto_secretstream_xchacha20poly1305_HEADERBYTES == strong::kHeaderSize);
static_assert(kNameLengthAt + 4 == strong::kPrefixSize);
static_assert(kSaltAt + kSaltSize == kNonceAt);

using Prefix = std::array<uint8_t, strong::kPrefixSize>;

// sodium_init() once for the process.
bool sodiumReady();

void putLe(uint8_t* at, uint64_t value, std::size_t bytes);
uint64_t getLe(const uint8_t* at, std::size_t bytes);

// What the 69 first bytes say, once they have been checked.
struct Header {
  uint8_t version = 0;
  uint64_t ops = 0;
  std::size_t mem = 0;
  const uint8_t* salt = nullptr;  // into the parsed bytes
  std::size_t sealedName = 0;     // L
  // Tag bytes of the name message and of each data chunk.
  std::size_t tag() const { return version == 1 ? kStreamTag : kChunkTag; }
};

enum class HeaderCheck { Good, Damaged, TooCostly };

// Checks magic, version, key derivation, cost and name length; `why` names
// the first fault. Nothing is derived or allocated before this passes.
HeaderCheck parseHeader(const Prefix& prefix, Header& header, const char*& why);

// The version 2 nonce of chunk `index` (or of the name message).
std::array<uint8_t, 24> chunkNonce(const uint8_t* prefix, uint64_t index, uint8_t flag);

// Bytes in memory the library locks and wipes when they are freed.
class SecureBytes {
 public:
  explicit SecureBytes(std::size_t size)
      : data_(static_cast<uint8_t*>(::sodium_malloc(size))), size_(size) {}
  ~SecureBytes() {
    if (data_) ::sodium_free(data_);
  }
  SecureBytes(const SecureBytes&) = delete;
  SecureBytes& operator=(const SecureBytes&) = delete;

  bool ok() const { return data_ != nullptr; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  uint8_t* data_;
  std::size_t size_;
};

// A copy of the password's code-page bytes, wiped when it goes.
class PasswordBytes {
 public:
  explicit PasswordBytes(std::string_view password);
  ~PasswordBytes();
  PasswordBytes(const PasswordBytes&) = delete;
  PasswordBytes& operator=(const PasswordBytes&) = delete;

  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

// Opens the name message `sealed` (header.sealedName bytes) with `key`.
// Version 1 leaves `stream` ready for the data messages. False when it does
// not open: a wrong password or a damaged header.
bool openName(const Prefix& prefix, const Header& header, const uint8_t* sealed, const uint8_t* key,
              crypto_secretstream_xchacha20poly1305_state& stream, std::string& rawName);

}  // namespace vaultine::crypto::detail
