// One engine operation from start to finish. The order of the steps and of
// the events is part of the contract with the batches; see
// docs/formats/verifying.md for the bytes.
#include "crypto/kv_engine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <unistd.h>

#include "crypto/keystream.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/integer_text.h"
#include "platform/paths.h"

namespace vaultine::crypto {
namespace {

std::string& defaultPasswordSlot() {
  static std::string value = "qirex";
  return value;
}

int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

std::string zeroPadded(std::size_t value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return digits;
}

// Bytes up to the first zero byte.
std::string_view upToZero(const uint8_t* data, std::size_t size) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  return {reinterpret_cast<const char*>(data), end ? static_cast<std::size_t>(end - data) : size};
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The output of an operation. A new file is created in place; an existing
// file that may be overwritten is replaced atomically at the end, so a failed
// operation leaves it as it was. Whatever this object created is removed
// unless the output is committed.
class Output {
 public:
  ~Output() { discard(); }

  // Returns false with `error` set when the output cannot be opened.
  bool openNew(const std::string& path, std::string& error) {
    if (!file_.createNew(path)) {
      error = file_.errorText();
      return false;
    }
    created_ = path;
    return true;
  }

  bool openReplacing(const std::string& path, std::string& error) {
    // Holding the old file open and locked keeps another operation (or this
    // one, reading the same file under another name) from using it.
    if (!target_.openWrite(path)) {
      error = target_.errorText();
      return false;
    }
    std::random_device random;
    const std::string folder = platform::extractFilePath(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp = folder + ".vaultine-" + std::to_string(random()) + ".tmp";
      if (file_.createNew(temp)) {
        created_ = temp;
        replaces_ = path;
        return true;
      }
    }
    error = file_.errorText();
    target_.close();
    return false;
  }

  int64_t write(const void* data, std::size_t size) { return file_.write(data, size); }

  // Makes the output final; `durable` flushes it to the device first.
  bool commit(bool durable, std::string& error) {
    if ((durable || !replaces_.empty()) && !file_.flush()) {
      error = file_.errorText();
      return false;
    }
    if (!file_.close()) {
      error = file_.errorText();
      return false;
    }
    if (!replaces_.empty()) {
      if (!platform::replaceFile(created_, replaces_, &error)) return false;
      target_.close();
    }
    created_.clear();
    return true;
  }

  void discard() {
    file_.close();
    target_.close();
    if (!created_.empty()) ::unlink(created_.c_str());
    created_.clear();
  }

  const std::string& errorText() const { return file_.errorText(); }

 private:
  platform::File file_;
  platform::File target_;
  std::string created_;
  std::string replaces_;
};

}  // namespace

const std::string& defaultEnginePassword() { return defaultPasswordSlot(); }
void setDefaultEnginePassword(const std::string& value) { defaultPasswordSlot() = value; }

KVFileEngine::KVFileEngine(bool verifying, int32_t defaultTir)
    : verifying_(verifying),
      password_(defaultEnginePassword()),
      tir_(defaultTir),
      host_(&platform::nullHost()) {}

void KVFileEngine::setPassword(const std::string& value) {
  password_ = platform::truncateCharacters(value, kMaxTextLength);
}

class KVFileEngine::Operation {
 public:
  explicit Operation(KVFileEngine& engine)
      : e_(engine),
        keystream_(platform::toCodePageBytes(engine.password_),
                   static_cast<uint32_t>(engine.tir_)) {
    e_.lastError_ = EngineError::None;
    e_.lastErrorText_.clear();
    e_.writtenFile_.clear();
  }

  void crypt() {
    if (e_.renameOnCrypt_) pickFreeName();
    if (!openOutput()) return;
    buffer_.resize(kBlockSize + 1);
    if (!openInput()) return;

    std::string header = platform::toCodePageBytes(platform::extractFileName(e_.inFile_));
    header.insert(0, zeroPadded(header.size(), 3));
    if (e_.verifying_) {
      const std::string verif = platform::toCodePageBytes(e_.verif_);
      header += zeroPadded(verif.size(), 5);
      header += verif;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(header.data());
    keystream_.encipher(bytes, header.size());
    if (output_.write(bytes, header.size()) != static_cast<int64_t>(header.size())) {
      return fail(EngineError::WriteFailed,
                  "Cannot write " + quoted(e_.outFile_) + ": " + output_.errorText());
    }
    position_ = 0;
    if (!copyBlocks(true)) return;
    finish();
  }

  void decrypt() {
    buffer_.resize(kBlockSize + 1);
    if (!openInput()) return;
    auto storedName = readHeader();
    if (!storedName) return;
    if (e_.renameOnDecrypt_) e_.outFile_ = platform::extractFilePath(e_.outFile_) + *storedName;
    if (!openOutput()) return;
    position_ = headerLength_;
    if (!copyBlocks(false)) return;
    finish();
  }

 private:
  void raise(const NotifyEvent& event) {
    if (event) event(e_);
  }

  void fail(EngineError error, std::string text) {
    input_.close();
    output_.discard();
    buffer_.clear();
    buffer_.shrink_to_fit();
    e_.lastError_ = error;
    e_.lastErrorText_ = std::move(text);
    raise(error == EngineError::BadPassword ? e_.OnBadPassword : e_.OnError);
    raise(e_.OnFinish);
  }

  void badPassword(const char* why) {
    fail(EngineError::BadPassword, "Wrong password for " + quoted(e_.inFile_) + " (" + why + ")");
  }

  void pickFreeName() {
    const std::string folder = platform::extractFilePath(e_.outFile_);
    e_.outFile_ = folder + "Vl1.vlt";
    for (uint64_t n = 2; platform::pathExists(e_.outFile_); ++n) {
      e_.outFile_ = folder + "Vl" + std::to_string(n) + ".vlt";
    }
  }

  bool openOutput() {
    samePath_ = e_.inFile_ == e_.outFile_;
    if (samePath_) {
      if (platform::isReadOnly(e_.inFile_)) {
        fail(EngineError::InputReadOnly, quoted(e_.inFile_) + " is read-only");
        return false;
      }
      e_.outFile_ = platform::extractFilePath(e_.outFile_) + kSamePathTemporary;
    }
    std::string error;
    if (!platform::fileExists(e_.outFile_)) {
      if (!output_.openNew(e_.outFile_, error)) {
        fail(EngineError::CreateOutput, "Cannot create " + quoted(e_.outFile_) + ": " + error);
        return false;
      }
      return true;
    }
    if (!e_.overwrite_) {
      fail(EngineError::OutputExists, quoted(e_.outFile_) + " already exists");
      return false;
    }
    if (!output_.openReplacing(e_.outFile_, error)) {
      fail(EngineError::CreateOutput, "Cannot overwrite " + quoted(e_.outFile_) + ": " + error);
      return false;
    }
    raise(e_.OnOverWrite);
    return true;
  }

  bool openInput() {
    int64_t size = -1;
    if (input_.openRead(e_.inFile_)) size = input_.size();
    if (size < 0) {
      fail(EngineError::OpenInput, "Cannot read " + quoted(e_.inFile_) + ": " + input_.errorText());
      return false;
    }
    inputSize_ = size;
    e_.taille_ = total_ = saturate(size);
    return true;
  }

  // Reads and deciphers `size` header bytes, of which the first
  // (size mod 65536) are enciphered. False when the file ends first.
  bool readField(std::size_t size) {
    if (input_.read(buffer_.data(), size) != static_cast<int64_t>(size)) return false;
    keystream_.decipher(buffer_.data(), size % kCipheredPeriod);
    return true;
  }

  std::optional<int32_t> readLength(std::size_t digits) {
    if (!readField(digits)) return std::nullopt;
    auto value = platform::strToInt(upToZero(buffer_.data(), digits));
    if (!value || *value < 0) return std::nullopt;
    return value;
  }

  // Reads and checks the header; returns the stored name as text.
  std::optional<std::string> readHeader() {
    auto nameLength = readLength(3);
    if (!nameLength) return badPassword("name length"), std::nullopt;
    const auto n = static_cast<std::size_t>(*nameLength);
    headerLength_ = 3 + static_cast<int64_t>(n);
    if (headerLength_ > inputSize_ || !readField(n)) {
      return badPassword("truncated header"), std::nullopt;
    }
    const std::string_view rawName(reinterpret_cast<const char*>(buffer_.data()), n);
    std::string name = platform::fromCodePageBytes(rawName);
    if (name.empty() || name == "." || name == ".." || rawName.find('\0') != rawName.npos ||
        name.find('/') != std::string::npos) {
      return badPassword("stored name"), std::nullopt;
    }
    if (!e_.verifying_) return name;

    auto verifLength = readLength(5);
    if (!verifLength) return badPassword("verification length"), std::nullopt;
    const auto v = static_cast<std::size_t>(*verifLength);
    headerLength_ += 5 + static_cast<int64_t>(v);
    if (headerLength_ > inputSize_ || v > kBlockSize || !readField(v)) {
      return badPassword("truncated header"), std::nullopt;
    }
    const std::string_view stored = upToZero(buffer_.data(), v);
    if (e_.verifCheck_ ? !e_.verifCheck_(stored) : stored != platform::toCodePageBytes(e_.verif_)) {
      return badPassword("verification text"), std::nullopt;
    }
    return name;
  }

  bool copyBlocks(bool encipher) {
    for (;;) {
      e_.host_->processMessages();
      const int64_t n = input_.read(buffer_.data(), kBlockSize);
      if (n < 0) {
        fail(EngineError::ReadFailed,
             "Cannot read " + quoted(e_.inFile_) + ": " + input_.errorText());
        return false;
      }
      const auto count = static_cast<std::size_t>(n);
      const std::size_t ciphered = count % kCipheredPeriod;
      if (encipher) {
        keystream_.encipher(buffer_.data(), ciphered);
      } else {
        keystream_.decipher(buffer_.data(), ciphered);
      }
      const int64_t written = output_.write(buffer_.data(), count);
      position_ += n;
      if (e_.OnProgress) e_.OnProgress(e_, total_, saturate(position_));
      if (written != n) {
        fail(EngineError::WriteFailed,
             "Cannot write " + quoted(e_.outFile_) + ": " + output_.errorText());
        return false;
      }
      if (n == 0) return true;
    }
  }

  void finish() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    input_.close();
    std::string error;
    // The output must be on the disk before the input goes away.
    const bool durable = samePath_ || e_.deleteFileIn_;
    if (!output_.commit(durable, error)) {
      return fail(EngineError::WriteFailed, "Cannot write " + quoted(e_.outFile_) + ": " + error);
    }
    if (samePath_) {
      if (!platform::replaceFile(e_.outFile_, e_.inFile_, &error)) {
        ::unlink(e_.outFile_.c_str());
        return fail(EngineError::ReplaceFailed,
                    "Cannot replace " + quoted(e_.inFile_) + ": " + error);
      }
    } else if (e_.deleteFileIn_) {
      (void)platform::deleteFile(e_.inFile_);
    }
    e_.writtenFile_ = samePath_ ? e_.inFile_ : e_.outFile_;
    raise(e_.OnSuccess);
    raise(e_.OnFinish);
  }

  KVFileEngine& e_;
  Keystream keystream_;
  platform::File input_;
  Output output_;
  std::vector<uint8_t> buffer_;
  int64_t inputSize_ = 0;
  int64_t headerLength_ = 0;
  int64_t position_ = 0;
  int32_t total_ = 0;
  bool samePath_ = false;
};

void KVFileEngine::Crypt() { Operation(*this).crypt(); }
void KVFileEngine::Decrypt() { Operation(*this).decrypt(); }

}  // namespace vaultine::crypto
