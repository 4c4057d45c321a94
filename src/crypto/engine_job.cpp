// The shared steps of an engine operation. The order of the steps and of
// the events is part of the contract with the batches.
#include "crypto/engine_job.h"

#include <algorithm>
#include <limits>
#include <random>

#include <unistd.h>

#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::crypto::detail {
namespace {

int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

bool EngineOutput::createTemporary(const std::string& path) {
  std::random_device random;
  const std::string folder = platform::extractFilePath(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = folder + ".vaultine-" + std::to_string(random()) + ".tmp";
    if (file_.createNew(temp)) {
      created_ = temp;
      return true;
    }
  }
  return false;
}

bool EngineOutput::openNew(const std::string& path, bool viaTemporary, std::string& error) {
  if (viaTemporary) {
    if (!createTemporary(path)) {
      error = file_.errorText();
      return false;
    }
    renamesTo_ = path;
    return true;
  }
  if (!file_.createNew(path)) {
    error = file_.errorText();
    return false;
  }
  created_ = path;
  return true;
}

bool EngineOutput::openReplacing(const std::string& path, std::string& error) {
  // Holding the old file open and locked keeps another operation (or this
  // one, reading the same file under another name) from using it.
  if (!target_.openWrite(path)) {
    error = target_.errorText();
    return false;
  }
  if (!createTemporary(path)) {
    error = file_.errorText();
    target_.close();
    return false;
  }
  replaces_ = path;
  return true;
}

bool EngineOutput::commit(bool durable, std::string& error) {
  if ((durable || !replaces_.empty() || !renamesTo_.empty()) && !file_.flush()) {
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
  } else if (!renamesTo_.empty()) {
    // Something that appeared under the name meanwhile is not overwritten.
    if (!platform::moveFile(created_, renamesTo_, &error)) return false;
  }
  created_.clear();
  return true;
}

void EngineOutput::discard() {
  file_.close();
  target_.close();
  if (!created_.empty()) ::unlink(created_.c_str());
  created_.clear();
}

EngineJob::EngineJob(KVFileEngine& engine) : engine_(engine) {
  engine_.lastError_ = EngineError::None;
  engine_.lastErrorText_.clear();
  engine_.writtenFile_.clear();
}

void EngineJob::fail(EngineError error, std::string text) {
  input_.close();
  output_.discard();
  releaseBuffers();
  engine_.lastError_ = error;
  engine_.lastErrorText_ = std::move(text);
  raise(error == EngineError::BadPassword ? engine_.OnBadPassword : engine_.OnError);
  raise(engine_.OnFinish);
}

void EngineJob::pickFreeName() {
  const std::string folder = platform::extractFilePath(engine_.outFile_);
  engine_.outFile_ = folder + "Vl1.vlt";
  for (uint64_t n = 2; platform::pathExists(engine_.outFile_); ++n) {
    engine_.outFile_ = folder + "Vl" + std::to_string(n) + ".vlt";
  }
}

bool EngineJob::openOutput(bool viaTemporary) {
  samePath_ = engine_.inFile_ == engine_.outFile_;
  if (samePath_) {
    if (platform::isReadOnly(engine_.inFile_)) {
      fail(EngineError::InputReadOnly, quoted(engine_.inFile_) + " is read-only");
      return false;
    }
    engine_.outFile_ =
        platform::extractFilePath(engine_.outFile_) + KVFileEngine::kSamePathTemporary;
  }
  std::string error;
  if (!platform::fileExists(engine_.outFile_)) {
    if (!output_.openNew(engine_.outFile_, viaTemporary, error)) {
      fail(EngineError::CreateOutput, "Cannot create " + quoted(engine_.outFile_) + ": " + error);
      return false;
    }
    return true;
  }
  if (!engine_.overwrite_) {
    fail(EngineError::OutputExists, quoted(engine_.outFile_) + " already exists");
    return false;
  }
  if (!output_.openReplacing(engine_.outFile_, error)) {
    fail(EngineError::CreateOutput, "Cannot overwrite " + quoted(engine_.outFile_) + ": " + error);
    return false;
  }
  raise(engine_.OnOverWrite);
  return true;
}

bool EngineJob::openInput() {
  int64_t size = -1;
  if (input_.openRead(engine_.inFile_)) size = input_.size();
  if (size < 0) {
    fail(EngineError::OpenInput,
         "Cannot read " + quoted(engine_.inFile_) + ": " + input_.errorText());
    return false;
  }
  inputSize_ = size;
  engine_.taille_ = total_ = saturate(size);
  return true;
}

void EngineJob::processMessages() { engine_.host_->processMessages(); }

void EngineJob::progress(int64_t position) {
  engine_.progressTotal64_ = inputSize_;
  engine_.progressPosition64_ = position;
  if (engine_.OnProgress) engine_.OnProgress(engine_, total_, saturate(position));
}

void EngineJob::finish(bool durable) {
  releaseBuffers();
  input_.close();
  std::string error;
  // The output must be on the disk before the input goes away.
  durable = durable || samePath_ || engine_.deleteFileIn_;
  if (!output_.commit(durable, error)) {
    return fail(EngineError::WriteFailed,
                "Cannot write " + quoted(engine_.outFile_) + ": " + error);
  }
  if (samePath_) {
    if (!platform::replaceFile(engine_.outFile_, engine_.inFile_, &error)) {
      ::unlink(engine_.outFile_.c_str());
      return fail(EngineError::ReplaceFailed,
                  "Cannot replace " + quoted(engine_.inFile_) + ": " + error);
    }
  } else if (engine_.deleteFileIn_) {
    (void)platform::deleteFile(engine_.inFile_);
  }
  engine_.writtenFile_ = samePath_ ? engine_.inFile_ : engine_.outFile_;
  raise(engine_.OnSuccess);
  raise(engine_.OnFinish);
}

}  // namespace vaultine::crypto::detail
