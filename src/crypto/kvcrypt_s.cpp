// The strong engine's operation: Argon2id for the key, the secret stream
// for the name and the data, and the shared file-handling steps of
// engine_job.h around them. The bytes are described in docs/strong-format.md.
#include "crypto/kvcrypt_s.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "crypto/engine_job.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace vaultine::crypto {
namespace {

constexpr std::size_t kKeySize = crypto_secretstream_xchacha20poly1305_KEYBYTES;
constexpr std::size_t kSaltSize = crypto_pwhash_argon2id_SALTBYTES;
constexpr std::size_t kStreamHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr std::size_t kTagSize = crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr uint8_t kAlgorithm = crypto_pwhash_argon2id_ALG_ARGON2ID13;
constexpr uint8_t kTagMessage = crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
constexpr uint8_t kTagFinal = crypto_secretstream_xchacha20poly1305_TAG_FINAL;
constexpr uint64_t kMinOpsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
constexpr uint64_t kMinMemLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;

// Offsets in the file header.
constexpr std::size_t kVersionAt = 7;
constexpr std::size_t kAlgorithmAt = 8;
constexpr std::size_t kOpsAt = 9;
constexpr std::size_t kMemAt = 17;
constexpr std::size_t kSaltAt = 25;
constexpr std::size_t kStreamHeaderAt = 41;
constexpr std::size_t kNameLengthAt = 65;
static_assert(kStreamHeaderAt + kStreamHeaderSize == strong::kHeaderSize);
static_assert(kNameLengthAt + 4 == strong::kPrefixSize);
static_assert(kSaltAt + kSaltSize == kStreamHeaderAt);

std::atomic<bool> testLimits{false};

uint64_t defaultOpsLimit() {
  return testLimits ? kMinOpsLimit : uint64_t{crypto_pwhash_argon2id_OPSLIMIT_MODERATE};
}
std::size_t defaultMemLimit() {
  return testLimits ? kMinMemLimit : std::size_t{crypto_pwhash_argon2id_MEMLIMIT_MODERATE};
}
uint64_t verifierOpsLimit() {
  return testLimits ? kMinOpsLimit : uint64_t{crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE};
}
std::size_t verifierMemLimit() {
  return testLimits ? kMinMemLimit : std::size_t{crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

// sodium_init() once for the process; thread-safe through the static.
bool sodiumReady() {
  static const bool ready = ::sodium_init() >= 0;
  return ready;
}

void putLe(uint8_t* at, uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint64_t getLe(const uint8_t* at, std::size_t bytes) {
  uint64_t value = 0;
  for (std::size_t i = bytes; i-- > 0;) value = (value << 8) | at[i];
  return value;
}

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
  explicit PasswordBytes(const std::string& password)
      : bytes_(platform::toCodePageBytes(password)) {}
  ~PasswordBytes() { ::sodium_memzero(bytes_.data(), bytes_.size()); }
  PasswordBytes(const PasswordBytes&) = delete;
  PasswordBytes& operator=(const PasswordBytes&) = delete;

  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

// Runs one task at a time on a second thread, started on first use and
// joined by the destructor. When no thread can be started the task runs at
// once on the caller's thread.
class SideThread {
 public:
  SideThread() = default;
  ~SideThread() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;

  // Call wait() before the next run().
  void run(std::function<void()> task) {
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { loop(); });
      } catch (const std::system_error&) {
        task();
        return;
      }
    }
    {
      const std::lock_guard lock(mutex_);
      task_ = std::move(task);
    }
    wake_.notify_all();
  }

  void wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !task_; });
  }

  // wait() for at most `time`; true when the task is done.
  bool waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, time, [this] { return !task_; });
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || task_; });
      if (stop_) return;
      lock.unlock();
      task_();
      lock.lock();
      task_ = nullptr;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()> task_;
  bool stop_ = false;
  std::thread thread_;
};

// Keeps a file descriptor for isStrongFile; no lock, it only peeks.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// The last key derived for writing, with what it was derived from. Its
// secure memory is taken only once the library has started.
class TKVCryptS::KeyCache {
 public:
  // The kept key when it was derived from these inputs (any salt when
  // `salt` is null); null otherwise.
  const uint8_t* find(const PasswordBytes& password, uint64_t ops, std::size_t mem,
                      const uint8_t* salt) const {
    return matches(password, ops, mem, salt) ? key_->data() : nullptr;
  }
  const uint8_t* salt() const { return salt_.data(); }

  // Room for a new key, in place of the kept one; null without memory.
  uint8_t* prepare(std::size_t passwordSize) {
    wipe();
    key_ = std::make_unique<SecureBytes>(kKeySize);
    password_ = std::make_unique<SecureBytes>(std::max<std::size_t>(passwordSize, 1));
    return key_->ok() && password_->ok() ? key_->data() : nullptr;
  }
  // Keeps the key now in prepare()'s room as the one for these inputs.
  void keep(const PasswordBytes& password, uint64_t ops, std::size_t mem, const uint8_t* salt) {
    std::memcpy(password_->data(), password.data(), password.size());
    passwordSize_ = password.size();
    ops_ = ops;
    mem_ = mem;
    std::memcpy(salt_.data(), salt, kSaltSize);
    valid_ = true;
  }

  // The library wipes the secure memory as it frees it.
  void wipe() {
    valid_ = false;
    key_.reset();
    password_.reset();
    passwordSize_ = 0;
    ::sodium_memzero(salt_.data(), salt_.size());
  }

 private:
  bool matches(const PasswordBytes& password, uint64_t ops, std::size_t mem,
               const uint8_t* salt) const {
    return valid_ && ops == ops_ && mem == mem_ && passwordSize_ == password.size() &&
           (password.size() == 0 ||
            ::sodium_memcmp(password_->data(), password.data(), password.size()) == 0) &&
           (salt == nullptr || std::memcmp(salt, salt_.data(), kSaltSize) == 0);
  }

  std::unique_ptr<SecureBytes> key_;
  std::unique_ptr<SecureBytes> password_;
  std::size_t passwordSize_ = 0;
  uint64_t ops_ = 0;
  std::size_t mem_ = 0;
  std::array<uint8_t, kSaltSize> salt_{};
  bool valid_ = false;
};

class TKVCryptS::Job : public detail::EngineJob {
 public:
  explicit Job(TKVCryptS& engine) : EngineJob(engine), s_(engine) {}

  void crypt() {
    if (!sodiumReady()) return fail(EngineError::KeyFailed, "The crypto library did not start");
    if (s_.RenameOnCrypt()) pickFreeName();
    if (!openOutput()) return;
    if (!openInput()) return;

    const std::string name = platform::toCodePageBytes(platform::extractFileName(s_.InFile()));
    const PasswordBytes password(s_.Password());
    const uint64_t ops = s_.opsLimit_;
    const std::size_t mem = s_.memLimit_;
    // The key this batch derived for writing with this password, or a new
    // one under a salt of our own.
    std::array<uint8_t, kSaltSize> salt{};
    const uint8_t* key = s_.keys_->find(password, ops, mem, nullptr);
    if (key) {
      std::memcpy(salt.data(), s_.keys_->salt(), kSaltSize);
    } else {
      ::randombytes_buf(salt.data(), salt.size());
      uint8_t* room = s_.keys_->prepare(password.size());
      if (!room) return keyFailed();
      const Derived derived = derive(room, password, ops, mem, salt.data());
      if (derived == Derived::Stopped) return stop();
      if (derived == Derived::Failed) return keyFailed();
      s_.keys_->keep(password, ops, mem, salt.data());
      key = room;
    }

    std::vector<uint8_t> prefix(strong::kPrefixSize + name.size() + kTagSize);
    std::memcpy(prefix.data(), strong::kMagic, strong::kMagicSize);
    prefix[kVersionAt] = strong::kVersion;
    prefix[kAlgorithmAt] = kAlgorithm;
    putLe(&prefix[kOpsAt], ops, 8);
    putLe(&prefix[kMemAt], mem, 8);
    std::memcpy(&prefix[kSaltAt], salt.data(), kSaltSize);
    ::crypto_secretstream_xchacha20poly1305_init_push(&state_, &prefix[kStreamHeaderAt], key);
    putLe(&prefix[kNameLengthAt], name.size() + kTagSize, 4);
    ::crypto_secretstream_xchacha20poly1305_push(&state_, &prefix[strong::kPrefixSize], nullptr,
                                                 reinterpret_cast<const uint8_t*>(name.data()),
                                                 name.size(), prefix.data(), strong::kPrefixSize,
                                                 kTagMessage);
    if (output_.write(prefix.data(), prefix.size()) != static_cast<int64_t>(prefix.size())) {
      return writeFailed();
    }

    if (!pumpChunks(true, 0)) return;
    finish();
  }

  void decrypt() {
    if (!sodiumReady()) return fail(EngineError::KeyFailed, "The crypto library did not start");
    if (!openInput()) return;

    std::array<uint8_t, strong::kPrefixSize> prefix{};
    const int64_t got = input_.read(prefix.data(), prefix.size());
    if (got < 0) return readFailed();
    if (got != static_cast<int64_t>(prefix.size())) return damaged("too short");
    if (!hasStrongMagic(prefix.data(), prefix.size())) return damaged("not a strong file");
    if (prefix[kVersionAt] != strong::kVersion) return damaged("unknown version");
    if (prefix[kAlgorithmAt] != kAlgorithm) return damaged("unknown key derivation");
    const uint64_t ops = getLe(&prefix[kOpsAt], 8);
    const uint64_t mem = getLe(&prefix[kMemAt], 8);
    if (ops > strong::kMaxOpsLimit || mem > strong::kMaxMemLimit) {
      return fail(EngineError::Damaged, quoted(s_.InFile()) + ": " + strong::kTooCostly);
    }
    if (ops < kMinOpsLimit || mem < kMinMemLimit) {
      return damaged("key derivation cost out of range");
    }
    const auto sealedName = static_cast<std::size_t>(getLe(&prefix[kNameLengthAt], 4));
    if (sealedName <= kTagSize || sealedName > strong::kMaxNameSize + kTagSize) {
      return damaged("name length");
    }
    std::vector<uint8_t> sealed(sealedName);
    const int64_t nameGot = input_.read(sealed.data(), sealed.size());
    if (nameGot < 0) return readFailed();
    if (nameGot != static_cast<int64_t>(sealed.size())) return damaged("too short");

    // A key kept for writing serves only for its own salt; a salt read
    // from a file is derived for this file alone and never kept.
    const PasswordBytes password(s_.Password());
    const uint8_t* key =
        s_.keys_->find(password, ops, static_cast<std::size_t>(mem), &prefix[kSaltAt]);
    if (!key) {
      readKey_ = std::make_unique<SecureBytes>(kKeySize);
      if (!readKey_->ok()) return keyFailed();
      const Derived derived =
          derive(readKey_->data(), password, ops, static_cast<std::size_t>(mem), &prefix[kSaltAt]);
      if (derived == Derived::Stopped) return stop();
      if (derived == Derived::Failed) return keyFailed();
      key = readKey_->data();
    }
    if (::crypto_secretstream_xchacha20poly1305_init_pull(&state_, &prefix[kStreamHeaderAt], key) !=
        0) {
      return damaged("stream header");
    }
    std::string rawName(sealedName - kTagSize, '\0');
    uint8_t tag = 0;
    if (::crypto_secretstream_xchacha20poly1305_pull(
            &state_, reinterpret_cast<uint8_t*>(rawName.data()), nullptr, &tag, sealed.data(),
            sealed.size(), prefix.data(), prefix.size()) != 0 ||
        tag != kTagMessage) {
      return damaged("header or name");
    }
    const std::string name = platform::fromCodePageBytes(rawName);
    if (name.empty() || name == "." || name == ".." || rawName.find('\0') != std::string::npos ||
        name.find('/') != std::string::npos) {
      return incomplete("stored name");
    }
    if (s_.RenameOnDecrypt()) s_.setOutFile(platform::extractFilePath(s_.OutFile()) + name);
    if (!openOutput()) return;

    if (!pumpChunks(false, static_cast<int64_t>(strong::kPrefixSize + sealedName))) return;
    // The plain file goes in place only once it is complete and on the disk.
    finish();
  }

 private:
  enum class Derived { Done, Failed, Stopped };

  // Argon2id on the side thread, while this thread keeps the host's
  // messages running (the window stays responsive). A stop asked meanwhile
  // takes effect as soon as the derivation returns.
  Derived derive(uint8_t* key, const PasswordBytes& password, uint64_t ops, std::size_t mem,
                 const uint8_t* salt) {
    bool good = false;
    side_.run([&] {
      good = ::crypto_pwhash(key, kKeySize, password.data(), password.size(), salt, ops, mem,
                             kAlgorithm) == 0;
    });
    bool stopping = false;
    while (!side_.waitFor(std::chrono::milliseconds(20))) {
      if (stopping) {
        processHostMessages();
      } else {
        stopping = stopAsked();
      }
    }
    if (stopping || stopAsked()) return Derived::Stopped;
    return good ? Derived::Done : Derived::Failed;
  }

  // The data messages of both directions. While the side thread seals or
  // opens chunk k, this thread writes chunk k-1 and reads chunk k+1; the
  // events and the host's messages stay on this thread. `position` is the
  // input offset of the first chunk. False after fail().
  bool pumpChunks(bool sealing, int64_t position) {
    const std::size_t full = sealing ? strong::kChunkSize : strong::kChunkSize + kTagSize;
    for (auto& buffer : in_) buffer.resize(full);
    for (auto& buffer : out_) buffer.resize(strong::kChunkSize + kTagSize);
    if (!processMessages()) return false;
    int64_t n = input_.read(in_[0].data(), full);
    if (n < 0) return readFailed(), false;
    std::size_t pendingSize = 0;  // bytes of out_[k-1] still to write
    std::size_t pendingCount = 0;
    for (std::size_t k = 0;; ++k) {
      const std::size_t cur = k & 1;
      const auto count = static_cast<std::size_t>(n);
      // Every message but the last is full; a shorter one is the last.
      const bool last = count < full;
      if (!sealing && count < kTagSize) return incomplete("cut short"), false;
      bool good = false;
      auto work = [this, sealing, cur, count, last, &good] {
        good = sealing ? seal(cur, count, last) : open(cur, count, last);
      };
      if (k == 0 && last) {
        work();  // a small file: no thread
      } else {
        side_.run(work);
      }
      if (k > 0 && !writeChunk(1 - cur, pendingSize, pendingCount, position)) {
        side_.wait();
        return writeFailed(), false;
      }
      if (!last) {
        if (stopAsked()) {
          side_.wait();
          stop();
          return false;
        }
        n = input_.read(in_[1 - cur].data(), full);
      }
      side_.wait();
      if (!last && n < 0) return readFailed(), false;
      if (!good) return incomplete(last ? "last block" : "data"), false;
      pendingSize = sealing ? count + kTagSize : count - kTagSize;
      pendingCount = count;
      if (last) {
        if (!writeChunk(cur, pendingSize, pendingCount, position)) return writeFailed(), false;
        return true;
      }
    }
  }

  // Writes out_[index] and reports the input consumed; false when the write fell short.
  bool writeChunk(std::size_t index, std::size_t size, std::size_t consumed, int64_t& position) {
    const int64_t written = output_.write(out_[index].data(), size);
    position += static_cast<int64_t>(consumed);
    progress(position);
    return written == static_cast<int64_t>(size);
  }

  bool seal(std::size_t index, std::size_t count, bool last) {
    ::crypto_secretstream_xchacha20poly1305_push(&state_, out_[index].data(), nullptr,
                                                 in_[index].data(), count, nullptr, 0,
                                                 last ? kTagFinal : kTagMessage);
    return true;
  }

  bool open(std::size_t index, std::size_t count, bool last) {
    uint8_t tag = 0;
    return ::crypto_secretstream_xchacha20poly1305_pull(&state_, out_[index].data(), nullptr, &tag,
                                                        in_[index].data(), count, nullptr,
                                                        0) == 0 &&
           tag == (last ? kTagFinal : kTagMessage);
  }

  void releaseBuffers() override {
    side_.wait();
    for (auto* buffers : {&in_, &out_}) {
      for (auto& buffer : *buffers) {
        ::sodium_memzero(buffer.data(), buffer.size());
        buffer = {};
      }
    }
    ::sodium_memzero(&state_, sizeof state_);
    readKey_.reset();
  }

  // Before the header and the name authenticate, a wrong password and a
  // damaged file look the same.
  void damaged(const char* why) {
    fail(EngineError::BadPassword,
         "Wrong password for " + quoted(s_.InFile()) + ", or the file is damaged (" + why + ")");
  }
  // After they authenticated, the password was right: the rest of the file
  // is damaged, cut or was not written by this program.
  void incomplete(const char* why) {
    fail(EngineError::Damaged, quoted(s_.InFile()) + " is damaged or incomplete (" + why + ")");
  }
  void readFailed() {
    fail(EngineError::ReadFailed, "Cannot read " + quoted(s_.InFile()) + ": " + input_.errorText());
  }
  void writeFailed() {
    fail(EngineError::WriteFailed,
         "Cannot write " + quoted(s_.OutFile()) + ": " + output_.errorText());
  }
  void keyFailed() {
    fail(EngineError::KeyFailed, "Not enough memory to derive the key for " + quoted(s_.InFile()));
  }

  TKVCryptS& s_;
  crypto_secretstream_xchacha20poly1305_state state_{};
  // Two chunks in flight: in_[k % 2] is read while the other is worked on.
  std::array<std::vector<uint8_t>, 2> in_;
  std::array<std::vector<uint8_t>, 2> out_;
  std::unique_ptr<SecureBytes> readKey_;  // the key of a file being read
  SideThread side_;                       // after the buffers and the key: joined before they go
};

TKVCryptS::TKVCryptS()
    : KVFileEngine(false, 0),
      opsLimit_(defaultOpsLimit()),
      memLimit_(defaultMemLimit()),
      keys_(std::make_unique<KeyCache>()) {}

TKVCryptS::~TKVCryptS() = default;

void TKVCryptS::setOpsLimit(uint64_t value) {
  opsLimit_ = std::clamp(value, kMinOpsLimit, strong::kMaxOpsLimit);
}

void TKVCryptS::setMemLimit(std::size_t value) {
  memLimit_ = static_cast<std::size_t>(
      std::clamp(static_cast<uint64_t>(value), kMinMemLimit, strong::kMaxMemLimit));
}

void TKVCryptS::forgetSecrets() {
  KVFileEngine::forgetSecrets();
  keys_->wipe();
}

void TKVCryptS::Crypt() { Job(*this).crypt(); }
void TKVCryptS::Decrypt() { Job(*this).decrypt(); }

bool hasStrongMagic(const uint8_t* data, std::size_t size) {
  return size >= strong::kMagicSize + 1 &&
         std::memcmp(data, strong::kMagic, strong::kMagicSize) == 0;
}

bool isStrongFile(const std::string& path) {
  // Only a regular file, never through a link, never blocking on a pipe.
  const Descriptor file{
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY)};
  if (file.fd < 0) return false;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::array<uint8_t, strong::kMagicSize + 1> head{};
  std::size_t done = 0;
  while (done < head.size()) {
    const ssize_t n = ::read(file.fd, head.data() + done, head.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return hasStrongMagic(head.data(), done);
}

std::string strongVerifier(const std::string& password) {
  if (!sodiumReady()) return {};
  const PasswordBytes bytes(password);
  std::array<char, crypto_pwhash_argon2id_STRBYTES> out{};
  if (::crypto_pwhash_str_alg(out.data(), bytes.data(), bytes.size(), verifierOpsLimit(),
                              verifierMemLimit(), kAlgorithm) != 0) {
    return {};
  }
  return std::string(out.data());
}

bool isStrongVerifier(std::string_view text) {
  return text.starts_with(crypto_pwhash_argon2id_STRPREFIX);
}

namespace {

// Reads "<digits><end>" at `text`; advances past `end`.
bool readNumber(std::string_view& text, char end, uint64_t& value) {
  const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || next == text.data() || next == text.data() + text.size() ||
      *next != end) {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(next - text.data()) + 1);
  return true;
}

// The verifier's cost within what a file reader accepts, so that a
// forged verifier cannot make us allocate or compute without bound.
bool verifierCostIsSane(std::string_view text) {
  constexpr std::string_view lead = "$argon2id$v=19$m=";
  if (!text.starts_with(lead)) return false;
  text.remove_prefix(lead.size());
  uint64_t memKiB = 0, ops = 0, lanes = 0;
  if (!readNumber(text, ',', memKiB) || !text.starts_with("t=")) return false;
  text.remove_prefix(2);
  if (!readNumber(text, ',', ops) || !text.starts_with("p=")) return false;
  text.remove_prefix(2);
  if (!readNumber(text, '$', lanes)) return false;
  return memKiB <= strong::kMaxMemLimit / 1024 && ops >= kMinOpsLimit &&
         ops <= strong::kMaxOpsLimit && lanes == 1;
}

}  // namespace

bool checkStrongVerifier(std::string_view verifier, const std::string& password) {
  if (!sodiumReady() || !isStrongVerifier(verifier) ||
      verifier.size() >= crypto_pwhash_argon2id_STRBYTES ||
      verifier.find('\0') != std::string_view::npos || !verifierCostIsSane(verifier)) {
    return false;
  }
  const std::string text(verifier);
  const PasswordBytes bytes(password);
  return ::crypto_pwhash_str_verify(text.c_str(), bytes.data(), bytes.size()) == 0;
}

namespace testing {
void setStrongTestLimits(bool on) { testLimits = on; }
}  // namespace testing

}  // namespace vaultine::crypto
