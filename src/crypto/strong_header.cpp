// Parsing the strong header and opening its name message (both versions).
#include "crypto/strong_header.h"

#include <cstring>

#include "platform/codepage.h"

namespace vaultine::crypto::detail {

// The static local runs sodium_init() once, on the first call from any thread; a negative result
// is kept as false and never retried.
bool sodiumReady() {
  static const bool ready = ::sodium_init() >= 0;
  return ready;
}

// Writes the low `bytes` bytes of value, least significant first: value 0x0102 with bytes 2 gives
// 02 01. Bits above those bytes are dropped.
void putLe(uint8_t* at, uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads from the last byte down, shifting each earlier byte in below it, so it inverts putLe;
// `bytes` above 8 would shift out the high bytes.
uint64_t getLe(const uint8_t* at, std::size_t bytes) {
  uint64_t value = 0;
  for (std::size_t i = bytes; i-- > 0;) value = (value << 8) | at[i];
  return value;
}

HeaderCheck parseHeader(const Prefix& prefix, Header& header, const char*& why) {
  auto damaged = [&why](const char* text) {
    why = text;
    return HeaderCheck::Damaged;
  };
  if (!hasStrongMagic(prefix.data(), prefix.size())) return damaged("not a strong file");
  header.version = prefix[kVersionAt];
  if (header.version != 1 && header.version != 2) return damaged("unknown version");
  if (prefix[kAlgorithmAt] != kArgon2id) return damaged("unknown key derivation");
  const uint64_t ops = getLe(&prefix[kOpsAt], 8);
  const uint64_t mem = getLe(&prefix[kMemAt], 8);
  // The cost ceiling is tested before anything else about cost or name length, so an over-costly
  // file gets its own outcome and the kTooCostly text rather than a generic damage message.
  if (ops > strong::kMaxOpsLimit || mem > strong::kMaxMemLimit) {
    why = strong::kTooCostly;
    return HeaderCheck::TooCostly;
  }
  if (ops < kMinOpsLimit || mem < kMinMemLimit) return damaged("key derivation cost out of range");
  header.ops = ops;
  header.mem = static_cast<std::size_t>(mem);
  header.salt = &prefix[kSaltAt];
  // In version 2 the 8 bytes after the 16-byte nonce prefix must be zero; in version 1 they are
  // part of the 24-byte stream header and are not checked.
  if (header.version == 2 && getLe(&prefix[kReservedAt], 8) != 0) return damaged("reserved bytes");
  header.sealedName = static_cast<std::size_t>(getLe(&prefix[kNameLengthAt], 4));
  // The plain name must be at least one byte and at most kMaxNameSize: with a 16-byte tag,
  // sealedName must be 17 to 65552.
  if (header.sealedName <= header.tag() ||
      header.sealedName > strong::kMaxNameSize + header.tag()) {
    return damaged("name length");
  }
  return HeaderCheck::Good;
}

// Layout: 16 nonce-prefix bytes from the header, the index in 7 little-endian bytes, then the flag
// in the last byte, so a name message and data chunks never share a nonce.
std::array<uint8_t, 24> chunkNonce(const uint8_t* prefix, uint64_t index, uint8_t flag) {
  std::array<uint8_t, 24> nonce{};
  std::memcpy(nonce.data(), prefix + kNonceAt, kNoncePrefixSize);
  putLe(&nonce[kNoncePrefixSize], index, 7);
  nonce[23] = flag;
  return nonce;
}

PasswordBytes::PasswordBytes(std::string_view password)
    : bytes_(platform::toCodePageBytes(password)) {}

PasswordBytes::~PasswordBytes() { ::sodium_memzero(bytes_.data(), bytes_.size()); }

bool openName(const Prefix& prefix, const Header& header, const uint8_t* sealed, const uint8_t* key,
              crypto_secretstream_xchacha20poly1305_state& stream, std::string& rawName) {
  // The plain name is the sealed length minus its tag.
  rawName.assign(header.sealedName - header.tag(), '\0');
  auto* plain = reinterpret_cast<uint8_t*>(rawName.data());
  if (header.version == 1) {
    uint8_t tag = 0;
    // Version 1 pulls the name as the stream's first message, with all 69 prefix bytes as
    // additional data, so any changed header byte fails; a final tag is refused, since data must
    // follow.
    return ::crypto_secretstream_xchacha20poly1305_init_pull(&stream, &prefix[kNonceAt], key) ==
               0 &&
           ::crypto_secretstream_xchacha20poly1305_pull(&stream, plain, nullptr, &tag, sealed,
                                                        header.sealedName, prefix.data(),
                                                        prefix.size()) == 0 &&
           tag == kTagMessage;
  }
  // Version 2 seals the name on its own under index 0 and the name flag, again with the whole
  // prefix as additional data.
  const auto nonce = chunkNonce(prefix.data(), 0, kFlagName);
  return ::crypto_aead_xchacha20poly1305_ietf_decrypt(plain, nullptr, nullptr, sealed,
                                                      header.sealedName, prefix.data(),
                                                      prefix.size(), nonce.data(), key) == 0;
}

}  // namespace vaultine::crypto::detail
