// Fuzzes the strong engine's Decrypt: the header and stream parse, the
// bounds on the stored Argon2id cost and name length, and the stored-name
// checks. The first input byte picks the mode:
//   odd:  the rest is the encrypted file as it is;
//   even: the rest is [name length][name][data], sealed here into a file
//         with a valid key (so the fuzzer reaches the name checks and the
//         data loop), then bit 1 of the mode byte swaps the last tag to
//         "message" and bit 2 appends a stray byte.
// Decrypt must never crash, never allocate from a size read off the file,
// and never write outside the output folder. Raw files whose stored
// Argon2id cost is within the reader's bounds but above 4 passes or 64 MiB
// are skipped: deriving such a key is allowed, only too slow to fuzz (the
// bounds themselves are tested in tests/crypto).
#include <sodium.h>

#include <cstring>
#include <vector>

#include "crypto/kvcrypt_s.h"
#include "fuzz_support.h"

using namespace vaultine;

namespace {

constexpr uint64_t kOps = 1;
constexpr uint64_t kMem = 8192;
constexpr const char* kPassword = "secret";

void putLe(std::vector<uint8_t>& out, uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An independent writer of the format, with a fixed salt so that the key
// is derived once per process.
std::vector<uint8_t> seal(const uint8_t* data, std::size_t size, uint8_t mode) {
  static uint8_t key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
  static const bool derived = crypto_pwhash(key, sizeof key, kPassword, std::strlen(kPassword),
                                            std::vector<uint8_t>(crypto_pwhash_SALTBYTES).data(),
                                            kOps, kMem, crypto_pwhash_ALG_ARGON2ID13) == 0;
  if (!derived) std::abort();
  const std::size_t nameSize = size > 0 ? std::min<std::size_t>(data[0], size - 1) : 0;
  const uint8_t* name = data + (size > 0 ? 1 : 0);
  const uint8_t* plain = name + nameSize;
  const std::size_t plainSize = size - (size > 0 ? 1 : 0) - nameSize;

  std::vector<uint8_t> out(crypto::strong::kMagic, crypto::strong::kMagic + 7);
  out.push_back(crypto::strong::kVersion);
  out.push_back(crypto_pwhash_ALG_ARGON2ID13);
  putLe(out, kOps, 8);
  putLe(out, kMem, 8);
  out.resize(out.size() + crypto_pwhash_SALTBYTES, 0);
  crypto_secretstream_xchacha20poly1305_state state;
  out.resize(out.size() + crypto_secretstream_xchacha20poly1305_HEADERBYTES);
  crypto_secretstream_xchacha20poly1305_init_push(
      &state, out.data() + out.size() - crypto_secretstream_xchacha20poly1305_HEADERBYTES, key);
  putLe(out, nameSize + crypto_secretstream_xchacha20poly1305_ABYTES, 4);
  const std::size_t prefix = out.size();
  out.resize(prefix + nameSize + crypto_secretstream_xchacha20poly1305_ABYTES);
  crypto_secretstream_xchacha20poly1305_push(&state, out.data() + prefix, nullptr, name, nameSize,
                                             out.data(), prefix,
                                             crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
  const std::size_t at = out.size();
  out.resize(at + plainSize + crypto_secretstream_xchacha20poly1305_ABYTES);
  crypto_secretstream_xchacha20poly1305_push(
      &state, out.data() + at, nullptr, plain, plainSize, nullptr, 0,
      (mode & 2) ? crypto_secretstream_xchacha20poly1305_TAG_MESSAGE
                 : crypto_secretstream_xchacha20poly1305_TAG_FINAL);
  if (mode & 4) out.push_back(0);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::Scratch scratch;
  // One engine for the process: it keeps its key while the stored cost and
  // salt stay the same, which keeps the fuzzer fast.
  static crypto::TKVCryptS engine;
  if (size < 1 || sodium_init() < 0) return 0;
  scratch.reset();
  const fuzz::fs::path input = scratch.in() / "file.vlt";
  if (data[0] & 1) {
    if (size > 25) {
      uint64_t ops = 0, mem = 0;
      for (int i = 7; i >= 0; --i) {
        ops = (ops << 8) | data[1 + 9 + i];
        mem = (mem << 8) | data[1 + 17 + i];
      }
      if (ops > 4 && ops <= crypto::strong::kMaxOpsLimit) return 0;
      if (mem > (uint64_t{64} << 20) && mem <= crypto::strong::kMaxMemLimit) return 0;
    }
    fuzz::writeBytes(input, data + 1, size - 1);
  } else {
    const std::vector<uint8_t> file = seal(data + 1, size - 1, data[0]);
    fuzz::writeBytes(input, file.data(), file.size());
  }
  engine.setPassword(kPassword);
  engine.setInFile(input.string());
  engine.setOutFile((scratch.out() / "plain").string());
  engine.setOverwrite(true);
  engine.setRenameOnDecrypt(true);
  engine.Decrypt();
  scratch.requireNothingOutside();
  return 0;
}
