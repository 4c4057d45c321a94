// One engine operation from start to finish. The order of the steps and of
// the events is part of the contract with the batches; see
// docs/formats/verifying.md for the bytes.
#include "crypto/kv_engine.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "crypto/engine_job.h"
#include "crypto/keystream.h"
#include "platform/codepage.h"
#include "platform/integer_text.h"
#include "platform/paths.h"

namespace vaultine::crypto {
namespace {

// Function-local, so the default can be set before any engine exists. Each engine's constructor
// takes the value current at that time.
std::string& defaultPasswordSlot() {
  static std::string value = "qirex";
  return value;
}

// Left-pads with zeros up to width; a longer number is kept whole. For width 3, 7 gives "007" and
// 1234 gives "1234".
std::string zeroPadded(std::size_t value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return digits;
}

// Bytes up to the first zero byte.
std::string_view upToZero(const uint8_t* data, std::size_t size) {
  // With no zero byte, the whole span is returned.
  const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  return {reinterpret_cast<const char*>(data), end ? static_cast<std::size_t>(end - data) : size};
}

}  // namespace

const std::string& defaultEnginePassword() { return defaultPasswordSlot(); }
void setDefaultEnginePassword(const std::string& value) { defaultPasswordSlot() = value; }

KVFileEngine::KVFileEngine(bool verifying, int32_t defaultTir)
    : verifying_(verifying), tir_(defaultTir), host_(&platform::nullHost()) {
  password_.assign(defaultEnginePassword());
}

void KVFileEngine::setPassword(std::string_view value) {
  // The password is cut to kMaxTextLength characters first. The temporary copy is wiped once
  // password_ holds it.
  std::string kept = platform::truncateCharacters(value, kMaxTextLength);
  password_.assign(kept);
  platform::wipeBytes(kept.data(), kept.size());
}

void KVFileEngine::forgetSecrets() { password_.wipe(); }

// Events, host, stop check, flush group, folder cache and per-operation state (files, identity,
// opened input) stay as they are.
void KVFileEngine::copySettingsFrom(const KVFileEngine& other) {
  password_.assign(other.password_.view());
  overwrite_ = other.overwrite_;
  tir_ = other.tir_;
  deleteFileIn_ = other.deleteFileIn_;
  renameOnCrypt_ = other.renameOnCrypt_;
  renameOnDecrypt_ = other.renameOnDecrypt_;
  allowLinked_ = other.allowLinked_;
  verif_ = other.verif_;
  verifCheck_ = other.verifCheck_;
}

EngineOutcome KVFileEngine::outcome() const {
  // The strong engine's password check is left empty here.
  return {inFile_, outFile_, writtenFile_,     lastError_,          lastErrorText_,
          notice_, taille_,  progressTotal64_, progressPosition64_, {}};
}

void KVFileEngine::adoptOutcome(const EngineOutcome& outcome) {
  inFile_ = outcome.inFile;
  outFile_ = outcome.outFile;
  writtenFile_ = outcome.writtenFile;
  lastError_ = outcome.error;
  lastErrorText_ = outcome.errorText;
  notice_ = outcome.notice;
  taille_ = outcome.taille;
  progressTotal64_ = outcome.total;
  progressPosition64_ = outcome.position;
}

void KVFileEngine::raiseOutcome(bool overwrote) {
  // Events with no handler are skipped.
  const auto raise = [this](const NotifyEvent& event) {
    if (event) event(*this);
  };
  if (overwrote) raise(OnOverWrite);
  switch (lastError_) {
    case EngineError::None:
      raise(OnSuccess);
      break;
    case EngineError::BadPassword:
      raise(OnBadPassword);
      break;
    // A stopped operation raises nothing but OnFinish.
    case EngineError::Stopped:
      break;
    default:
      raise(OnError);
      break;
  }
  raise(OnFinish);
}

namespace {

// The keystream of a password; the code-page copy made on the way is wiped.
Keystream keystreamFor(std::string_view password, uint32_t tir) {
  // The code-page bytes are the form the seed and the repeated pattern are built from.
  std::string bytes = platform::toCodePageBytes(password);
  Keystream keystream(bytes, tir);
  platform::wipeBytes(bytes.data(), bytes.size());
  return keystream;
}

}  // namespace

class KVFileEngine::Operation : public detail::EngineJob {
 public:
  // The keystream is built once per operation from the password and Tir as they stand now. One
  // sequence then runs through the header and on into the data.
  explicit Operation(KVFileEngine& engine)
      : EngineJob(engine),
        e_(engine),
        keystream_(keystreamFor(engine.password_.view(), static_cast<uint32_t>(engine.tir_))) {}

  void crypt() {
    // A name that would not come back exactly is refused before any output is opened.
    auto storedName = platform::toStoredName(platform::extractFileName(e_.inFile_));
    if (!storedName) {
      return fail(EngineError::NameRefused, quoted(e_.inFile_) + ": " + platform::kNameNotStorable);
    }
    if (e_.renameOnCrypt_) pickFreeName();
    if (!openOutput()) return;
    buffer_.resize(kBlockSize + 1);
    if (!openInput(true)) return;

    // Header layout: the stored name's length in three digits, then the name. The verifying format
    // adds the verification text's length in five digits, then the text. A name "a.txt" starts the
    // header as "005a.txt".
    std::string header = std::move(*storedName);
    header.insert(0, zeroPadded(header.size(), 3));
    if (e_.verifying_) {
      const std::string verif = platform::toCodePageBytes(e_.verif_);
      header += zeroPadded(verif.size(), 5);
      header += verif;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(header.data());
    keystream_.encipher(bytes, header.size());
    // The header goes out with the first block, in one write.
    lead_.assign(bytes, bytes + header.size());
    // When encrypting, data starts at input byte 0. position_ counts input bytes and bounds reads
    // at inputSize_.
    position_ = 0;
    if (!copyBlocks(true)) return;
    finish();
  }

  void decrypt() {
    buffer_.resize(kBlockSize + 1);
    if (!openInput()) return;
    // The header is read in one go with the start of the data (its fields
    // are a few bytes each).
    ahead_.resize(static_cast<std::size_t>(std::min<int64_t>(inputSize_, kReadAhead)));
    // A single read covers the header's small fields. readInput serves them from ahead_ before
    // touching the file.
    const int64_t got = input_.read(ahead_.data(), ahead_.size());
    ahead_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    // A failed read is met again, and reported, where it would have been.
    if (got < 0 && !input_.seek(0))
      return fail(EngineError::ReadFailed,
                  "Cannot read " + quoted(e_.inFile_) + ": " + input_.errorText());
    auto storedName = readHeader();
    if (!storedName) return;
    // For ReadStoredName the operation ends at the name, before any output is opened.
    if (nameOnly()) return nameFound(*storedName);
    if (e_.renameOnDecrypt_) e_.outFile_ = platform::extractFilePath(e_.outFile_) + *storedName;
    if (!openOutput()) return;
    // The header's bytes are already consumed, so copyBlocks reads only the rest, up to
    // inputSize_.
    position_ = headerLength_;
    if (!copyBlocks(false)) return;
    finish();
  }

 private:
  void releaseBuffers() override {
    buffer_.clear();
    buffer_.shrink_to_fit();
    lead_.clear();
    lead_.shrink_to_fit();
    ahead_.clear();
    ahead_.shrink_to_fit();
  }

  // Reads the input, the bytes read ahead first; the count, or -1.
  int64_t readInput(uint8_t* out, std::size_t size) {
    // Unused bytes of ahead_ go first, and only the remainder is read from the file. A failed file
    // read returns -1 even when ahead bytes were copied.
    std::size_t done = 0;
    if (aheadAt_ < ahead_.size()) {
      done = std::min(size, ahead_.size() - aheadAt_);
      std::memcpy(out, ahead_.data() + aheadAt_, done);
      aheadAt_ += done;
      if (done == size) return static_cast<int64_t>(done);
    }
    const int64_t n = input_.read(out + done, size - done);
    return n < 0 ? -1 : static_cast<int64_t>(done) + n;
  }

  void badPassword(const char* why) {
    fail(EngineError::BadPassword, "Wrong password for " + quoted(e_.inFile_) + " (" + why + ")");
  }

  // Reads and deciphers `size` header bytes, of which the first
  // (size mod 65536) are enciphered. False when the file ends first.
  bool readField(std::size_t size) {
    if (readInput(buffer_.data(), size) != static_cast<int64_t>(size)) return false;
    // Only size mod 65536 bytes are deciphered, which covers every header field read here, since
    // each stays below that.
    keystream_.decipher(buffer_.data(), size % kCipheredPeriod);
    return true;
  }

  std::optional<int32_t> readLength(std::size_t digits) {
    if (!readField(digits)) return std::nullopt;
    auto value = platform::strToInt(upToZero(buffer_.data(), digits));
    // A field that does not parse, or is negative, counts as a wrong password.
    if (!value || *value < 0) return std::nullopt;
    return value;
  }

  // Reads and checks the header; returns the stored name as text.
  std::optional<std::string> readHeader() {
    auto nameLength = readLength(3);
    // Each header failure is reported as a wrong password and yields no name.
    if (!nameLength) return badPassword("name length"), std::nullopt;
    const auto n = static_cast<std::size_t>(*nameLength);
    // Three digits plus n name bytes. This is checked against the file size before the name is
    // read.
    headerLength_ = 3 + static_cast<int64_t>(n);
    if (headerLength_ > inputSize_ || !readField(n)) {
      return badPassword("truncated header"), std::nullopt;
    }
    const std::string_view rawName(reinterpret_cast<const char*>(buffer_.data()), n);
    std::string name = platform::fromCodePageBytes(rawName);
    // A stored name that is empty, "." or "..", or that holds a zero byte or a slash, is taken as
    // a wrong password.
    if (name.empty() || name == "." || name == ".." || rawName.find('\0') != rawName.npos ||
        name.find('/') != std::string::npos) {
      return badPassword("stored name"), std::nullopt;
    }
    if (!e_.verifying_) return name;

    auto verifLength = readLength(5);
    if (!verifLength) return badPassword("verification length"), std::nullopt;
    const auto v = static_cast<std::size_t>(*verifLength);
    headerLength_ += 5 + static_cast<int64_t>(v);
    // The verification text must also fit in buffer_, which holds kBlockSize + 1 bytes.
    if (headerLength_ > inputSize_ || v > kBlockSize || !readField(v)) {
      return badPassword("truncated header"), std::nullopt;
    }
    // Bytes after a zero byte take no part in the comparison.
    const std::string_view stored = upToZero(buffer_.data(), v);
    // A caller's check, when set, replaces the plain comparison with the code-page bytes of
    // verif_.
    if (e_.verifCheck_ ? !e_.verifCheck_(stored) : stored != platform::toCodePageBytes(e_.verif_)) {
      return badPassword("verification text"), std::nullopt;
    }
    return name;
  }

  bool copyBlocks(bool encipher) {
    for (;;) {
      // Asked before each block; false ends the copy with no further write.
      if (!processMessages()) return false;
      // No read past the size the file had when opened: a file that grew
      // meanwhile fails the closing check all the same.
      const int64_t left = inputSize_ - position_;
      const int64_t n =
          left <= 0 ? 0
                    : readInput(buffer_.data(), static_cast<std::size_t>(std::min<int64_t>(
                                                    left, static_cast<int64_t>(kBlockSize))));
      if (n < 0) {
        fail(EngineError::ReadFailed,
             "Cannot read " + quoted(e_.inFile_) + ": " + input_.errorText());
        return false;
      }
      const auto count = static_cast<std::size_t>(n);
      // Only the first count mod 65536 bytes of a block are transformed, and the keystream
      // advances only by those. A full 100000-byte block has 34464 such bytes; the rest are
      // written as read.
      const std::size_t ciphered = count % kCipheredPeriod;
      if (encipher) {
        keystream_.encipher(buffer_.data(), ciphered);
      } else {
        keystream_.decipher(buffer_.data(), ciphered);
      }
      int64_t written = 0;
      if (lead_.empty()) {
        written = output_.write(buffer_.data(), count);
      } else {
        lead_.insert(lead_.end(), buffer_.begin(),
                     buffer_.begin() + static_cast<std::ptrdiff_t>(count));
        // The header rides with the first block. Its length is taken off the count written so the
        // result compares with n: a 12-byte header and a 100000-byte block give 100012 − 12.
        written =
            output_.write(lead_.data(), lead_.size()) - static_cast<int64_t>(lead_.size() - count);
        lead_.clear();
      }
      position_ += n;
      // Progress is reported even when the write then fails.
      progress(position_);
      if (written != n) {
        fail(EngineError::WriteFailed,
             "Cannot write " + quoted(e_.outFile_) + ": " + output_.errorText());
        return false;
      }
      // The loop ends on the read that returns nothing, after its empty write is checked. An empty
      // input thus still gets its header written.
      if (n == 0) return true;
    }
  }

  KVFileEngine& e_;
  Keystream keystream_;
  std::vector<uint8_t> buffer_;
  // Bytes written ahead of the next block (the header).
  std::vector<uint8_t> lead_;
  // Bytes read ahead of the header's fields, and how many were used.
  static constexpr int64_t kReadAhead = 4096;
  std::vector<uint8_t> ahead_;
  std::size_t aheadAt_ = 0;
  int64_t headerLength_ = 0;
  int64_t position_ = 0;
};

// Each call builds a fresh Operation, so the keystream and buffers last one operation only.
void KVFileEngine::Crypt() { Operation(*this).crypt(); }
void KVFileEngine::Decrypt() { Operation(*this).decrypt(); }

std::optional<std::string> KVFileEngine::ReadStoredName() {
  // Cleared first, so a header that fails to open leaves nullopt rather than an earlier name.
  // nameOnly_ makes Decrypt stop at the stored name.
  storedName_.reset();
  nameOnly_ = true;
  Decrypt();
  nameOnly_ = false;
  // Taken out, leaving storedName_ empty for the next call.
  return std::exchange(storedName_, std::nullopt);
}

}  // namespace vaultine::crypto
