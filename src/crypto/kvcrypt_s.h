// TKVCryptS: the strong file engine. Its files are authenticated encryption
// (XChaCha20-Poly1305) under a key derived from the password with Argon2id;
// a wrong password, a changed byte, a cut or an extended file are all found
// and leave no output. Large files are sealed and opened on every core.
// Same properties, events and event order as TKVCrypt; Tir and Verif mean
// nothing to it. Format: docs/strong-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/kv_engine.h"

namespace vaultine::crypto {

namespace detail {
class SecureBytes;
class StrongKeys;
class WorkQueue;
}  // namespace detail

// The format's fixed parts (docs/strong-format.md).
namespace strong {
inline constexpr char kMagic[] = "VLTSTRG";  // the first 7 bytes of every file
inline constexpr std::size_t kMagicSize = 7;
inline constexpr uint8_t kVersion = 2;              // byte 7 of new files; 1 is still read
inline constexpr std::size_t kHeaderSize = 65;      // magic to the stream header
inline constexpr std::size_t kPrefixSize = 69;      // the header and the name message length
inline constexpr std::size_t kChunkSize = 1 << 20;  // plain bytes per data message
inline constexpr std::size_t kMaxNameSize = 64 * 1024;
// The largest cost this program writes, and so the largest a reader
// accepts: a file asking for more was not made here, and is refused before
// anything is allocated or derived.
inline constexpr uint64_t kMaxOpsLimit = 4;
inline constexpr uint64_t kMaxMemLimit = uint64_t{1} << 30;
// What the refusal says.
inline constexpr const char* kTooCostly =
    "The file asks for more work than Vaultine allows; it was not made by Vaultine";
}  // namespace strong

// What a password check found. Failed says nothing about the password: the
// check could not be made (Argon2id was refused its memory).
enum class PasswordCheck { Accepted, Refused, Failed };

class TKVCryptS : public KVFileEngine {
 public:
  TKVCryptS();
  ~TKVCryptS() override;

  void Crypt() override;
  void Decrypt() override;
  // Also wipes the keys kept in this batch.
  void forgetSecrets() override;

  // How many times this engine (with those sharing its keys) has run
  // Argon2id: once per batch and password for writing, and once per batch
  // for the files of one batch read.
  uint64_t KeyDerivations() const;
  // Makes this engine use `other`'s kept keys, for the engines a batch runs
  // side by side on several threads: one derivation serves them all, and
  // `other`'s forgetSecrets() wipes them.
  void shareKeysOf(const TKVCryptS& other) { keys_ = other.keys_; }

  // Also the Argon2id cost of new files.
  void copySettingsFrom(const KVFileEngine& other) override;
  // Also the stand-alone password check of the file written.
  EngineOutcome outcome() const override;
  void adoptOutcome(const EngineOutcome& outcome) override;

  // A stand-alone file's password check: "$vltstrg$" and the base64 of the
  // header and name message of the last file this engine encrypted (empty
  // before the first). It costs a guesser the files' own key derivation.
  std::string lastPasswordCheck() const;
  // Accepted when Password() opens such a check. The key that opened it is
  // kept for the files of this batch, so reading them derives nothing more.
  [[nodiscard]] PasswordCheck checkPassword(std::string_view check);

  // The Argon2id cost of new files (a reader takes it from the file). Kept
  // within what a reader accepts.
  uint64_t OpsLimit() const { return opsLimit_; }
  void setOpsLimit(uint64_t value);
  std::size_t MemLimit() const { return memLimit_; }  // bytes
  void setMemLimit(std::size_t value);

 private:
  class Job;
  friend class Job;

  uint64_t opsLimit_;
  std::size_t memLimit_;
  // The keys of this batch: the one derived for writing under a salt this
  // engine drew itself, and a few that opened the header of a file read.
  // forgetSecrets() wipes them at the end of every batch.
  std::shared_ptr<detail::StrongKeys> keys_;
  // The key of the file being read or written: a kept key's copy or one
  // derived for it. Locked once per engine rather than once per file (a
  // locked allocation costs several system calls); wiped after each file.
  std::unique_ptr<detail::SecureBytes> fileKey_;
  // Seal and open the chunks of large files; kept for the whole batch.
  std::unique_ptr<detail::WorkQueue> workers_;
  std::vector<uint8_t> lastCheck_;  // header and sealed name of the last file written
};

// True when the first bytes are the strong format's magic (any version).
[[nodiscard]] bool hasStrongMagic(const uint8_t* data, std::size_t size);
// Reads the first bytes of the file; false when it cannot be read.
[[nodiscard]] bool isStrongFile(const std::string& path);
// A crypto_pwhash_str (Argon2id, libsodium's INTERACTIVE cost: 2 passes,
// 64 MiB, a fraction of a second) verifier of the password (code-page
// bytes); empty on failure. Compatibility stand-alone files carry it as
// their title.
[[nodiscard]] std::string strongVerifier(std::string_view password);
// True when the text is such a verifier ("$argon2id$" prefix).
[[nodiscard]] bool isStrongVerifier(std::string_view text);
// crypto_pwhash_str_verify; Refused for a wrong password or a malformed verifier (also one whose
// cost is outside what a reader of files accepts).
[[nodiscard]] PasswordCheck checkStrongVerifier(std::string_view verifier,
                                                const std::string& password);
// True when the text is a password check of strong files ("$vltstrg$"
// prefix; TKVCryptS::checkPassword checks it).
[[nodiscard]] bool isStrongPasswordCheck(std::string_view text);

namespace testing {
// Lowers the Argon2id cost of new engines and of strongVerifier to the
// library's minimum so that tests run fast; false restores the defaults.
void setStrongTestLimits(bool on);
// The version new files are written in (2; 1 to write files of the first
// version for reading tests and comparisons).
void setStrongWriteVersion(uint8_t version);
}  // namespace testing

}  // namespace vaultine::crypto
