// The strong engine's operation: Argon2id for the key, then the name and the
// data sealed either as one secret stream (version 1, read only) or chunk by
// chunk on every core (version 2, written), with the shared file-handling
// steps of engine_job.h around them. The bytes are described in
// docs/strong-format.md.
#include "crypto/kvcrypt_s.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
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
#include "crypto/strong_header.h"
#include "crypto/strong_keys.h"
#include "crypto/work_queue.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace vaultine::crypto {
namespace {

using namespace detail;

constexpr std::string_view kCheckPrefix = "$vltstrg$";
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;

std::atomic<bool> testLimits{false};
std::atomic<uint8_t> writeVersion{2};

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

bool deriveKey(uint8_t* key, const PasswordBytes& password, uint64_t ops, std::size_t mem,
               const uint8_t* salt) {
  return ::crypto_pwhash(key, kKeySize, password.data(), password.size(), salt, ops, mem,
                         kArgon2id) == 0;
}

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

class TKVCryptS::Job : public detail::EngineJob {
 public:
  explicit Job(TKVCryptS& engine) : EngineJob(engine), s_(engine) {}

  void crypt() {
    if (!sodiumReady()) return fail(EngineError::KeyFailed, "The crypto library did not start");
    const auto storedName = platform::toStoredName(platform::extractFileName(s_.InFile()));
    if (!storedName) {
      return fail(EngineError::NameRefused,
                  quoted(s_.InFile()) + ": " + platform::kNameNotStorable);
    }
    if (s_.RenameOnCrypt()) pickFreeName();
    if (!openOutput()) return;
    if (!openInput(true)) return;

    const std::string& name = *storedName;
    const PasswordBytes password(s_.Password());
    const uint64_t ops = s_.opsLimit_;
    const std::size_t mem = s_.memLimit_;
    // The key this batch derived for writing with this password, or a new
    // one under a salt of our own. A salt read from a file never serves here.
    std::array<uint8_t, kSaltSize> salt{};
    key_ = nullptr;
    uint8_t* key = fileKey();
    if (key == nullptr) return keyFailed();
    if (!s_.keys_->forWriting(password, ops, mem, salt.data(), key)) {
      // Engines of this batch on other threads wait here and then find it.
      const auto deriving = s_.keys_->deriving();
      if (!s_.keys_->forWriting(password, ops, mem, salt.data(), key)) {
        ::randombytes_buf(salt.data(), salt.size());
        const Derived derived = derive(key, password, ops, mem, salt.data());
        if (derived == Derived::Stopped) return stop();
        if (derived == Derived::Failed) return keyFailed();
        s_.keys_->keepWriting(password, ops, mem, salt.data(), key);
      }
    }
    key_ = key;

    version_ = writeVersion;
    const std::size_t tag = version_ == 1 ? kStreamTag : kChunkTag;
    std::vector<uint8_t> start(strong::kPrefixSize + name.size() + tag);
    std::memcpy(start.data(), strong::kMagic, strong::kMagicSize);
    start[kVersionAt] = version_;
    start[kAlgorithmAt] = kArgon2id;
    putLe(&start[kOpsAt], ops, 8);
    putLe(&start[kMemAt], mem, 8);
    std::memcpy(&start[kSaltAt], salt.data(), kSaltSize);
    putLe(&start[kNameLengthAt], name.size() + tag, 4);
    const auto* plainName = reinterpret_cast<const uint8_t*>(name.data());
    uint8_t* sealedName = &start[strong::kPrefixSize];
    if (version_ == 1) {
      ::crypto_secretstream_xchacha20poly1305_init_push(&state_, &start[kNonceAt], key);
      ::crypto_secretstream_xchacha20poly1305_push(&state_, sealedName, nullptr, plainName,
                                                   name.size(), start.data(), strong::kPrefixSize,
                                                   kTagMessage);
    } else {
      ::randombytes_buf(&start[kNonceAt], kNoncePrefixSize);
      std::memcpy(header_.data(), start.data(), header_.size());
      const auto nonce = chunkNonce(start.data(), 0, kFlagName);
      ::crypto_aead_xchacha20poly1305_ietf_encrypt(sealedName, nullptr, plainName, name.size(),
                                                   start.data(), strong::kPrefixSize, nullptr,
                                                   nonce.data(), key);
    }
    if (output_.write(start.data(), start.size()) != static_cast<int64_t>(start.size())) {
      return writeFailed();
    }
    // What a stand-alone file of this batch checks a password against.
    s_.lastCheck_.assign(start.begin(), start.end());

    if (!(version_ == 1 ? pumpStream(true, 0) : pumpChunks(true, 0))) return;
    finish();
  }

  void decrypt() {
    if (!sodiumReady()) return fail(EngineError::KeyFailed, "The crypto library did not start");
    if (!openInput()) return;

    Prefix prefix{};
    const int64_t got = input_.read(prefix.data(), prefix.size());
    if (got < 0) return readFailed();
    if (got != static_cast<int64_t>(prefix.size())) return headerDamaged("too short");
    Header header;
    const char* why = "";
    switch (parseHeader(prefix, header, why)) {
      case HeaderCheck::Good:
        break;
      case HeaderCheck::Damaged:
        return headerDamaged(why);
      case HeaderCheck::TooCostly:
        return fail(EngineError::Damaged, quoted(s_.InFile()) + ": " + strong::kTooCostly);
    }
    version_ = header.version;
    header_ = prefix;
    std::vector<uint8_t> sealed(header.sealedName);
    const int64_t nameGot = input_.read(sealed.data(), sealed.size());
    if (nameGot < 0) return readFailed();
    if (nameGot != static_cast<int64_t>(sealed.size())) return headerDamaged("too short");

    std::string rawName;
    switch (openHeader(prefix, header, sealed.data(), rawName)) {
      case Opened::Yes:
        break;
      case Opened::No:
        return wrongOrDamaged("header or name");
      case Opened::Stopped:
        return stop();
      case Opened::KeyFailed:
        return keyFailed();
    }
    const std::string name = platform::fromCodePageBytes(rawName);
    if (name.empty() || name == "." || name == ".." || rawName.find('\0') != std::string::npos ||
        name.find('/') != std::string::npos) {
      return incomplete("stored name");
    }
    if (nameOnly()) return nameFound(name);
    if (s_.RenameOnDecrypt()) s_.setOutFile(platform::extractFilePath(s_.OutFile()) + name);
    if (!openOutput()) return;

    const auto position = static_cast<int64_t>(strong::kPrefixSize + header.sealedName);
    if (!(version_ == 1 ? pumpStream(false, position) : pumpChunks(false, position))) return;
    // The plain file is named only once it is complete; finish() flushes it
    // first where it replaces a file or the encrypted file goes.
    finish();
  }

 private:
  enum class Derived { Done, Failed, Stopped };
  enum class Opened { Yes, No, Stopped, KeyFailed };

  // Opens the name message with a key kept in this batch for this salt and
  // cost, or with one derived for it, which is kept once it has opened.
  // A kept key that fails means the header is forged or damaged: deriving
  // again would give the same key.
  Opened openHeader(const Prefix& prefix, const Header& header, const uint8_t* sealed,
                    std::string& rawName) {
    const PasswordBytes password(s_.Password());
    uint8_t* key = fileKey();
    if (key == nullptr) return Opened::KeyFailed;
    const auto keptOpens = [&] {
      if (!openName(prefix, header, sealed, key, state_, rawName)) return Opened::No;
      key_ = key;
      return Opened::Yes;
    };
    if (s_.keys_->forReading(password, header.ops, header.mem, header.salt, key)) {
      return keptOpens();
    }
    // Engines of this batch on other threads wait here and then find it.
    const auto deriving = s_.keys_->deriving();
    if (s_.keys_->forReading(password, header.ops, header.mem, header.salt, key)) {
      return keptOpens();
    }
    const Derived derived = derive(key, password, header.ops, header.mem, header.salt);
    if (derived == Derived::Stopped) return Opened::Stopped;
    if (derived == Derived::Failed) return Opened::KeyFailed;
    if (!openName(prefix, header, sealed, key, state_, rawName)) return Opened::No;
    s_.keys_->keepForReading(password, header.ops, header.mem, header.salt, key);
    key_ = key;
    return Opened::Yes;
  }

  // Argon2id on the side thread, while this thread keeps the host's
  // messages running (the window stays responsive). A stop asked meanwhile
  // takes effect as soon as the derivation returns.
  Derived derive(uint8_t* key, const PasswordBytes& password, uint64_t ops, std::size_t mem,
                 const uint8_t* salt) {
    s_.keys_->countDerivation();
    bool good = false;
    side_.run([&] { good = deriveKey(key, password, ops, mem, salt); });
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

  // One chunk of a version 2 file, read, sealed or opened in place, written.
  struct Slot {
    std::vector<uint8_t> bytes;
    std::size_t count = 0;  // bytes read
    uint64_t index = 0;
    bool last = false;
    bool busy = false;  // with a worker
    bool good = false;
    // Where a worker reads and writes it itself (files of several chunks).
    int64_t inAt = 0;
    int64_t outAt = 0;
    int readError = 0;
    int writeError = 0;
    bool cut = false;  // fewer bytes than the size found at the start
  };

  // Seals or opens slot `s` (on a worker, or here for a file of one chunk).
  bool work(Slot& s, bool sealing) const {
    const auto nonce = chunkNonce(header_.data(), s.index, s.last ? kFlagLastData : kFlagData);
    if (sealing) {
      ::crypto_aead_xchacha20poly1305_ietf_encrypt(s.bytes.data(), nullptr, s.bytes.data(), s.count,
                                                   nullptr, 0, nullptr, nonce.data(), key_);
      return true;
    }
    return ::crypto_aead_xchacha20poly1305_ietf_decrypt(s.bytes.data(), nullptr, nullptr,
                                                        s.bytes.data(), s.count, nullptr, 0,
                                                        nonce.data(), key_) == 0;
  }

  // A whole chunk on a worker: read at its offset, sealed or opened, written
  // at its offset. The reading and writing stay off this thread, so that
  // every core seals or opens instead of one of them copying.
  void transfer(Slot& s, bool sealing) {
    const int64_t got = input_.readAt(s.bytes.data(), s.count, s.inAt, s.readError);
    if (got < 0) return;
    if (static_cast<std::size_t>(got) != s.count) {
      s.cut = true;
      return;
    }
    if (!work(s, sealing)) return;
    const std::size_t size = sealing ? s.count + kChunkTag : s.count - kChunkTag;
    if (output_.file().writeAt(s.bytes.data(), size, s.outAt, s.writeError) ==
        static_cast<int64_t>(size)) {
      s.good = true;
    }
  }

  void post(Slot& s, bool sealing) {
    s.busy = true;
    s.good = false;
    s.readError = s.writeError = 0;
    s.cut = false;
    s_.workers_->post([this, &s, sealing] {
      transfer(s, sealing);
      {
        const std::lock_guard lock(slotsMutex_);
        s.busy = false;
      }
      slotDone_.notify_all();
    });
  }

  void waitFor(const Slot& s) {
    std::unique_lock lock(slotsMutex_);
    slotDone_.wait(lock, [&s] { return !s.busy; });
  }

  // Waits for every chunk still with a worker, before the buffers go.
  void drain() {
    for (const Slot& s : slots_) waitFor(s);
  }

  // The data chunks of version 2. The workers read, seal or open and write
  // whole chunks at their own offsets, up to two each at a time; this
  // thread hands them out in the file's order, reports the progress of the
  // chunks done in that order, and runs the host's messages. A file of one
  // chunk is done here without any thread. `position` is the input offset
  // of the first chunk. False after fail().
  bool pumpChunks(bool sealing, int64_t position) {
    const std::size_t full = sealing ? strong::kChunkSize : strong::kChunkSize + kChunkTag;
    if (!processMessages()) return false;
    // Bytes beyond the size found at the start are not read; finish()
    // refuses a file that changed meanwhile.
    const auto remaining = static_cast<uint64_t>(std::max<int64_t>(inputSize_ - position, 0));
    if (remaining < full) {
      // A small file takes a buffer of its own size, not a whole chunk: in
      // a batch of many small files, zeroing 1 MiB per file would cost more
      // than the file.
      const auto first = static_cast<std::size_t>(remaining);
      slots_.resize(1);
      Slot& s = slots_[0];
      s.bytes.resize(first + kChunkTag);
      const int64_t n = input_.read(s.bytes.data(), first);
      if (n < 0) return readFailed(), false;
      if (!sealing && static_cast<std::size_t>(n) < kChunkTag) {
        return incomplete("cut short"), false;
      }
      s.count = static_cast<std::size_t>(n);
      s.last = true;
      if (!work(s, sealing)) return incomplete("last block"), false;
      return writeSlot(s, sealing, position);
    }

    // Every chunk but the last is full; the last holds what is left, maybe
    // nothing (but its tag when opening).
    const uint64_t chunks = remaining / full + 1;
    const auto lastCount = static_cast<std::size_t>(remaining % full);
    if (!sealing && lastCount < kChunkTag) return incomplete("cut short"), false;
    const std::size_t outFull = sealing ? full + kChunkTag : full - kChunkTag;
    const int64_t inStart = position;
    const int64_t outStart = output_.file().position();
    if (outStart < 0) return writeFailed(), false;

    const std::size_t window = 2 * s_.workers_->threads() + 2;
    slots_.resize(window);
    for (Slot& slot : slots_) slot.bytes.resize(strong::kChunkSize + kChunkTag);
    uint64_t posted = 0, done = 0;
    int64_t outEnd = outStart;
    for (;;) {
      while (posted < chunks && posted - done < window) {
        Slot& next = slots_[posted % window];
        next.index = posted;
        next.last = posted + 1 == chunks;
        next.count = next.last ? lastCount : full;
        next.inAt = inStart + static_cast<int64_t>(posted * full);
        next.outAt = outStart + static_cast<int64_t>(posted * outFull);
        post(next, sealing);
        ++posted;
      }
      Slot& finished = slots_[done % window];
      waitFor(finished);
      if (!finished.good) {
        drain();
        if (finished.readError != 0) {
          input_.noteFailure(finished.readError);
          return readFailed(), false;
        }
        if (finished.cut) {
          return fail(EngineError::Changed,
                      quoted(s_.InFile()) + " " + platform::kChangedWhileRunning),
                 false;
        }
        if (finished.writeError != 0) {
          output_.file().noteFailure(finished.writeError);
          return writeFailed(), false;
        }
        return incomplete(finished.last ? "last block" : "data"), false;
      }
      position += static_cast<int64_t>(finished.count);
      outEnd = finished.outAt + static_cast<int64_t>(sealing ? finished.count + kChunkTag
                                                             : finished.count - kChunkTag);
      progress(position);
      ++done;
      if (finished.last) break;
      if (stopAsked()) {
        drain();
        stop();
        return false;
      }
    }
    // Whatever follows writes after the last chunk.
    if (!output_.file().seek(outEnd)) return writeFailed(), false;
    return true;
  }

  // Writes a sealed or opened chunk and reports the input consumed.
  bool writeSlot(const Slot& s, bool sealing, int64_t& position) {
    const std::size_t size = sealing ? s.count + kChunkTag : s.count - kChunkTag;
    const int64_t written = output_.write(s.bytes.data(), size);
    position += static_cast<int64_t>(s.count);
    progress(position);
    if (written != static_cast<int64_t>(size)) return writeFailed(), false;
    return true;
  }

  // The data messages of version 1 (one secret stream). While the side
  // thread seals or opens chunk k, this thread writes chunk k-1 and reads
  // chunk k+1; the events and the host's messages stay on this thread.
  // `position` is the input offset of the first chunk. False after fail().
  bool pumpStream(bool sealing, int64_t position) {
    const std::size_t full = sealing ? strong::kChunkSize : strong::kChunkSize + kStreamTag;
    for (auto& buffer : in_) buffer.resize(full);
    for (auto& buffer : out_) buffer.resize(strong::kChunkSize + kStreamTag);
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
      if (!sealing && count < kStreamTag) return incomplete("cut short"), false;
      bool good = false;
      auto work = [this, sealing, cur, count, last, &good] {
        good = sealing ? sealMessage(cur, count, last) : openMessage(cur, count, last);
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
      pendingSize = sealing ? count + kStreamTag : count - kStreamTag;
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

  bool sealMessage(std::size_t index, std::size_t count, bool last) {
    ::crypto_secretstream_xchacha20poly1305_push(&state_, out_[index].data(), nullptr,
                                                 in_[index].data(), count, nullptr, 0,
                                                 last ? kTagFinal : kTagMessage);
    return true;
  }

  bool openMessage(std::size_t index, std::size_t count, bool last) {
    uint8_t tag = 0;
    return ::crypto_secretstream_xchacha20poly1305_pull(&state_, out_[index].data(), nullptr, &tag,
                                                        in_[index].data(), count, nullptr,
                                                        0) == 0 &&
           tag == (last ? kTagFinal : kTagMessage);
  }

  void releaseBuffers() override {
    side_.wait();
    drain();
    for (auto* buffers : {&in_, &out_}) {
      for (auto& buffer : *buffers) {
        ::sodium_memzero(buffer.data(), buffer.size());
        buffer = {};
      }
    }
    for (Slot& slot : slots_) ::sodium_memzero(slot.bytes.data(), slot.bytes.size());
    slots_.clear();
    ::sodium_memzero(&state_, sizeof state_);
    key_ = nullptr;
    if (s_.fileKey_ && s_.fileKey_->ok()) ::sodium_memzero(s_.fileKey_->data(), kKeySize);
  }

  // The engine's room for this file's key; null without locked memory.
  uint8_t* fileKey() {
    if (!s_.fileKey_) s_.fileKey_ = std::make_unique<SecureBytes>(kKeySize);
    return s_.fileKey_->ok() ? s_.fileKey_->data() : nullptr;
  }

  // A header that cannot be one this program wrote (cut short, a version,
  // cost, reserved byte or name length it never writes) is damage whatever
  // the password.
  void headerDamaged(const char* why) {
    fail(EngineError::Damaged, quoted(s_.InFile()) + " is damaged (header: " + why + ")");
  }
  // Once the header parses, and before the name authenticates, a wrong
  // password and a damaged file look the same.
  void wrongOrDamaged(const char* why) {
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
  uint8_t version_ = 0;
  Prefix header_{};               // the file's first bytes: version 2 nonces come from them
  const uint8_t* key_ = nullptr;  // in the engine's fileKey_ once known
  crypto_secretstream_xchacha20poly1305_state state_{};
  // Version 1: two chunks in flight, in_[k % 2] is read while the other is worked on.
  std::array<std::vector<uint8_t>, 2> in_;
  std::array<std::vector<uint8_t>, 2> out_;
  // Version 2: the chunks in flight, in the file's order modulo their count.
  std::vector<Slot> slots_;
  std::mutex slotsMutex_;
  std::condition_variable slotDone_;
  SideThread side_;  // after the buffers and the key: joined before they go
};

TKVCryptS::TKVCryptS()
    : KVFileEngine(false, 0),
      opsLimit_(defaultOpsLimit()),
      memLimit_(defaultMemLimit()),
      keys_(std::make_shared<detail::StrongKeys>()),
      workers_(std::make_unique<detail::WorkQueue>()) {}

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
  fileKey_.reset();
  lastCheck_.clear();
}

uint64_t TKVCryptS::KeyDerivations() const { return keys_->derivations(); }

void TKVCryptS::copySettingsFrom(const KVFileEngine& other) {
  KVFileEngine::copySettingsFrom(other);
  if (const auto* strong = dynamic_cast<const TKVCryptS*>(&other)) {
    opsLimit_ = strong->opsLimit_;
    memLimit_ = strong->memLimit_;
  }
}

EngineOutcome TKVCryptS::outcome() const {
  EngineOutcome result = KVFileEngine::outcome();
  if (result.error == EngineError::None) result.passwordCheck = lastCheck_;
  return result;
}

void TKVCryptS::adoptOutcome(const EngineOutcome& outcome) {
  KVFileEngine::adoptOutcome(outcome);
  if (!outcome.passwordCheck.empty()) lastCheck_ = outcome.passwordCheck;
}

void TKVCryptS::Crypt() { Job(*this).crypt(); }
void TKVCryptS::Decrypt() { Job(*this).decrypt(); }

std::string TKVCryptS::lastPasswordCheck() const {
  if (lastCheck_.empty()) return {};
  std::string text(kCheckPrefix);
  std::vector<char> encoded(sodium_base64_ENCODED_LEN(lastCheck_.size(), kBase64));
  ::sodium_bin2base64(encoded.data(), encoded.size(), lastCheck_.data(), lastCheck_.size(),
                      kBase64);
  return text + encoded.data();
}

PasswordCheck TKVCryptS::checkPassword(std::string_view check) {
  if (!sodiumReady() || !isStrongPasswordCheck(check)) return PasswordCheck::Refused;
  check.remove_prefix(kCheckPrefix.size());
  // Bounded before anything is decoded or derived: a header, the longest
  // name message, and nothing else.
  constexpr std::size_t kMost = strong::kPrefixSize + strong::kMaxNameSize + kStreamTag;
  if (check.size() > sodium_base64_ENCODED_LEN(kMost, kBase64)) return PasswordCheck::Refused;
  std::vector<uint8_t> bytes(check.size());
  std::size_t size = 0;
  if (::sodium_base642bin(bytes.data(), bytes.size(), check.data(), check.size(), nullptr, &size,
                          nullptr, kBase64) != 0 ||
      size < strong::kPrefixSize) {
    return PasswordCheck::Refused;
  }
  Prefix prefix{};
  std::memcpy(prefix.data(), bytes.data(), prefix.size());
  Header header;
  const char* why = "";
  if (parseHeader(prefix, header, why) != HeaderCheck::Good ||
      size != strong::kPrefixSize + header.sealedName) {
    return PasswordCheck::Refused;
  }
  const uint8_t* sealed = bytes.data() + strong::kPrefixSize;
  const PasswordBytes password(Password());
  crypto_secretstream_xchacha20poly1305_state stream{};
  std::string rawName;
  bool opened = false;
  SecureBytes key(kKeySize);
  if (!key.ok()) return PasswordCheck::Failed;
  bool derived = true;
  if (keys_->forReading(password, header.ops, header.mem, header.salt, key.data())) {
    opened = openName(prefix, header, sealed, key.data(), stream, rawName);
  } else {
    keys_->countDerivation();
    derived = deriveKey(key.data(), password, header.ops, header.mem, header.salt);
    opened = derived && openName(prefix, header, sealed, key.data(), stream, rawName);
    if (opened) keys_->keepForReading(password, header.ops, header.mem, header.salt, key.data());
  }
  ::sodium_memzero(&stream, sizeof stream);
  ::sodium_memzero(rawName.data(), rawName.size());
  if (!derived) return PasswordCheck::Failed;
  return opened ? PasswordCheck::Accepted : PasswordCheck::Refused;
}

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

std::string strongVerifier(std::string_view password) {
  if (!sodiumReady()) return {};
  const PasswordBytes bytes(password);
  std::array<char, crypto_pwhash_argon2id_STRBYTES> out{};
  if (::crypto_pwhash_str_alg(out.data(), bytes.data(), bytes.size(), verifierOpsLimit(),
                              verifierMemLimit(), kArgon2id) != 0) {
    return {};
  }
  return std::string(out.data());
}

bool isStrongPasswordCheck(std::string_view text) { return text.starts_with(kCheckPrefix); }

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
// forged verifier cannot make us allocate or compute without bound; its
// memory in `memKiB`.
bool verifierCostIsSane(std::string_view text, uint64_t& memKiB) {
  constexpr std::string_view lead = "$argon2id$v=19$m=";
  if (!text.starts_with(lead)) return false;
  text.remove_prefix(lead.size());
  uint64_t ops = 0, lanes = 0;
  if (!readNumber(text, ',', memKiB) || !text.starts_with("t=")) return false;
  text.remove_prefix(2);
  if (!readNumber(text, ',', ops) || !text.starts_with("p=")) return false;
  text.remove_prefix(2);
  if (!readNumber(text, '$', lanes)) return false;
  return memKiB <= strong::kMaxMemLimit / 1024 && ops >= kMinOpsLimit &&
         ops <= strong::kMaxOpsLimit && lanes == 1;
}

// Whether `bytes` of memory can be had at all (the address space allows
// them): the library reports an Argon2id that could not get its memory as
// a mismatch, and this tells the two apart after a refusal.
bool memoryObtainable(uint64_t bytes) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  ::munmap(block, bytes);
  return true;
}

}  // namespace

PasswordCheck checkStrongVerifier(std::string_view verifier, const std::string& password) {
  if (!sodiumReady() || !isStrongVerifier(verifier) ||
      verifier.size() >= crypto_pwhash_argon2id_STRBYTES ||
      verifier.find('\0') != std::string_view::npos) {
    return PasswordCheck::Refused;
  }
  uint64_t memKiB = 0;
  if (!verifierCostIsSane(verifier, memKiB)) return PasswordCheck::Refused;
  const std::string text(verifier);
  const PasswordBytes bytes(password);
  if (::crypto_pwhash_str_verify(text.c_str(), bytes.data(), bytes.size()) == 0) {
    return PasswordCheck::Accepted;
  }
  return memoryObtainable(memKiB * 1024) ? PasswordCheck::Refused : PasswordCheck::Failed;
}

namespace testing {
void setStrongTestLimits(bool on) { testLimits = on; }
void setStrongWriteVersion(uint8_t version) { writeVersion = version == 1 ? 1 : 2; }
}  // namespace testing

}  // namespace vaultine::crypto
