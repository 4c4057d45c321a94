// The shared steps of an engine operation. The order of the steps and of
// the events is part of the contract with the batches.
//
// Every output is written nameless in its target folder and named only
// once it is complete; an output that replaces a file, or whose input is
// deleted, is on the disk before that happens (flushed on its own, or by
// the engine's flush group, which then takes the step). The input is read
// through its folder's descriptor, and it is deleted or replaced only while
// its name still refers to the file that was read.
#include "crypto/engine_job.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::crypto::detail {
namespace {

int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// Output files take the permission bits of the file they come from; set-id
// bits never pass.
mode_t outputMode(const struct stat& input) { return input.st_mode & 0777; }

bool sameContentStamp(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

bool EngineOutput::open(const std::string& path, bool replacing, std::string& error,
                        const platform::FileIdentity& replaced, platform::FolderCache* folders) {
  name_ = platform::namePart(path);
  replacing_ = replacing;
  replaced_ = replaced;
  if (replacing && !target_.openWrite(path)) {
    error = target_.errorText();
    return false;
  }
  if (folders != nullptr) {
    const platform::Folder* folder = folders->open(platform::folderPart(path), error);
    if (folder == nullptr) return false;
    if (!file_.create(*folder)) {
      error = file_.errorText();
      return false;
    }
    return true;
  }
  if (!file_.create(platform::folderPart(path))) {
    error = file_.errorText();
    return false;
  }
  return true;
}

bool EngineOutput::commit(mode_t mode, const platform::FileIdentity* expected, std::string& error,
                          bool flush) {
  if (expected == nullptr && replacing_ && replaced_.known()) expected = &replaced_;
  const bool published =
      file_.publish(name_, mode, replacing_ || expected != nullptr, expected, flush);
  target_.close();
  if (!published) error = file_.errorText();
  return published;
}

void EngineOutput::handOver(platform::FlushGroup::Replacement& replacement) {
  replacement.output = std::move(file_);
  replacement.target = std::move(target_);
  replacement.name = name_;
  if (replacing_) replacement.replaced = replaced_;
}

EngineJob::EngineJob(KVFileEngine& engine) : engine_(engine) {
  engine_.kept_.reset();
  engine_.lastError_ = EngineError::None;
  engine_.lastErrorText_.clear();
  engine_.writtenFile_.clear();
  engine_.notice_.clear();
  engine_.progressTotal64_ = engine_.progressPosition64_ = 0;
  expectedIn_ = std::exchange(engine_.expectedIn_, {});
  if (engine_.openedInput_.isOpen()) {
    input_ = std::move(engine_.openedInput_);
    inputGiven_ = true;
    givenMode_ = engine_.openedMode_;
  }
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

void EngineJob::stop() {
  input_.close();
  output_.discard();
  releaseBuffers();
  engine_.lastError_ = EngineError::Stopped;
  engine_.lastErrorText_ = "stopped";
  raise(engine_.OnFinish);
}

void EngineJob::nameFound(std::string name) {
  input_.close();
  output_.discard();
  releaseBuffers();
  engine_.storedName_ = std::move(name);
  raise(engine_.OnFinish);
}

void EngineJob::pickFreeName() {
  const std::string folder = platform::extractFilePath(engine_.outFile_);
  engine_.outFile_ = folder + "Vl1.vlt";
  for (uint64_t n = 2; platform::pathExists(engine_.outFile_); ++n) {
    engine_.outFile_ = folder + "Vl" + std::to_string(n) + ".vlt";
  }
}

void EngineJob::settle(const std::string& path) {
  if (engine_.flushGroup_ != nullptr && engine_.flushGroup_->waitsOn(path)) {
    engine_.flushGroup_->close();
  }
}

bool EngineJob::openOutput() {
  if (engine_.OnNaming && !engine_.OnNaming(engine_, engine_.outFile_)) {
    stop();
    return false;
  }
  samePath_ = !inputGiven_ && engine_.inFile_ == engine_.outFile_;
  settle(engine_.outFile_);
  std::string error;
  if (samePath_) {
    if (platform::isReadOnly(engine_.inFile_)) {
      fail(EngineError::InputReadOnly, quoted(engine_.inFile_) + " is read-only");
      return false;
    }
    // The output is nameless until it takes InFile's place; OutFile keeps
    // the temporary's traditional name for the events, and a "___.~--" left
    // by an older release is neither used nor in the way.
    engine_.outFile_ =
        platform::extractFilePath(engine_.outFile_) + KVFileEngine::kSamePathTemporary;
    if (!output_.open(engine_.inFile_, false, error, {}, engine_.folders_)) {
      fail(EngineError::CreateOutput, "Cannot create " + quoted(engine_.outFile_) + ": " + error);
      return false;
    }
    return true;
  }
  const bool taken = engine_.folders_ != nullptr ? engine_.folders_->exists(engine_.outFile_)
                                                 : platform::pathExists(engine_.outFile_);
  if (!taken) {
    if (!output_.open(engine_.outFile_, false, error, {}, engine_.folders_)) {
      fail(EngineError::CreateOutput, "Cannot create " + quoted(engine_.outFile_) + ": " + error);
      return false;
    }
    return true;
  }
  // The entry under the name now is the one the question (or Overwrite) is
  // about; the finished output replaces only that file.
  platform::FileIdentity existing;
  {
    platform::Folder folder;
    struct stat st {};
    if (folder.open(platform::folderPart(engine_.outFile_)) &&
        folder.statEntry(platform::namePart(engine_.outFile_), st)) {
      existing = platform::identityOf(st);
    }
  }
  if (!engine_.overwrite_ &&
      !(engine_.OnAskOverwrite && engine_.OnAskOverwrite(engine_, engine_.outFile_))) {
    fail(EngineError::OutputExists, quoted(engine_.outFile_) + " already exists");
    return false;
  }
  if (platform::isDirectory(engine_.outFile_) || platform::isReadOnly(engine_.outFile_)) {
    fail(EngineError::CreateOutput,
         "Cannot overwrite " + quoted(engine_.outFile_) + ": " +
             (platform::isDirectory(engine_.outFile_) ? "Is a directory" : "Permission denied"));
    return false;
  }
  if (!output_.open(engine_.outFile_, true, error, existing, engine_.folders_)) {
    fail(EngineError::CreateOutput, "Cannot overwrite " + quoted(engine_.outFile_) + ": " + error);
    return false;
  }
  raise(engine_.OnOverWrite);
  return true;
}

bool EngineJob::openGivenInput() {
  if (!input_.status(inputStat_) || !S_ISREG(inputStat_.st_mode) || !input_.seek(0)) {
    fail(EngineError::OpenInput,
         "Cannot read " + quoted(engine_.inFile_) + ": " +
             (input_.errorText().empty() ? std::string("not a file") : input_.errorText()));
    return false;
  }
  // The output's mode is the one the caller gave, not the copy's own.
  inputStat_.st_mode = (inputStat_.st_mode & ~mode_t{07777}) | (givenMode_ & 07777);
  inputSize_ = inputStat_.st_size;
  engine_.taille_ = total_ = saturate(inputSize_);
  return true;
}

bool EngineJob::openInput(bool plaintext) {
  if (inputGiven_) return openGivenInput();
  const std::string& path = engine_.inFile_;
  settle(path);
  int64_t size = -1;
  std::string folderError;
  const platform::Folder* cached =
      engine_.folders_ != nullptr ? engine_.folders_->open(platform::folderPart(path), folderError)
                                  : nullptr;
  const bool opened = engine_.folders_ != nullptr
                          ? cached != nullptr && inFolder_.duplicate(*cached)
                          : inFolder_.open(platform::folderPart(path));
  if (!opened) {
    if (folderError.empty()) folderError = inFolder_.errorText();
    fail(EngineError::OpenInput, "Cannot read " + quoted(path) + ": " + folderError);
    return false;
  }
  if (input_.openReadAt(inFolder_, platform::namePart(path),
                        expectedIn_.known() ? &expectedIn_ : nullptr)) {
    inputStat_ = input_.openedAs();
    size = inputStat_.st_size;
  }
  if (size < 0) {
    const bool changed = input_.errorText() == platform::kChangedWhileRunning;
    fail(
        changed ? EngineError::Changed : EngineError::OpenInput,
        (changed ? quoted(path) + " " : "Cannot read " + quoted(path) + ": ") + input_.errorText());
    return false;
  }
  // Replacing or deleting this name leaves the plaintext under the file's
  // other names; refused and named as wipe refuses such a file.
  if (plaintext && (samePath_ || engine_.deleteFileIn_) && !engine_.allowLinked_ &&
      inputStat_.st_nlink > 1) {
    fail(EngineError::Linked,
         "cannot encrypt " + quoted(path) + ": it has " + std::to_string(inputStat_.st_nlink - 1) +
             " other name(s) (hard links); encrypting it here would leave the plaintext "
             "under them");
    return false;
  }
  // What a later delete or replacement must still find under the name.
  expectedIn_ = platform::identityOf(inputStat_);
  inputSize_ = size;
  engine_.taille_ = total_ = saturate(size);
  return true;
}

bool EngineJob::stopAsked() {
  engine_.host_->processMessages();
  return engine_.stopCheck_ && engine_.stopCheck_();
}

void EngineJob::processHostMessages() { engine_.host_->processMessages(); }

bool EngineJob::processMessages() {
  if (!stopAsked()) return true;
  stop();
  return false;
}

void EngineJob::progress(int64_t position) {
  engine_.progressTotal64_ = inputSize_;
  engine_.progressPosition64_ = position;
  if (engine_.OnProgress && !engine_.nameOnly_) {
    engine_.OnProgress(engine_, total_, saturate(position));
  }
}

void EngineJob::replaceWithGroup(platform::FlushGroup& group, mode_t mode, dev_t device) {
  platform::FlushGroup::Replacement replacement;
  output_.handOver(replacement);
  replacement.mode = mode;
  replacement.readAs = inputStat_;
  replacement.inputPath = engine_.inFile_;
  std::optional<platform::FlushGroup::Removal> removal;
  if (samePath_) {
    // The input stays open and locked until it is replaced.
    replacement.replaced = expectedIn_;
    replacement.input = std::move(input_);
    replacement.path = engine_.inFile_;
    replacement.changedText = quoted(engine_.inFile_) + " " + platform::kChangedWhileRunning;
    replacement.failedText = "Cannot replace " + quoted(engine_.inFile_) + ": ";
  } else {
    input_.close();
    replacement.path = engine_.outFile_;
    replacement.changedText = quoted(engine_.outFile_) + " " + platform::kChangedWhileRunning;
    replacement.failedText = "Cannot write " + quoted(engine_.outFile_) + ": ";
    if (engine_.deleteFileIn_ && !inputGiven_) {
      removal =
          platform::FlushGroup::Removal{std::move(inFolder_), platform::namePart(engine_.inFile_),
                                        expectedIn_, inputStat_, engine_.inFile_};
    }
  }
  group.replaceAfterFlush(device, std::move(replacement), std::move(removal), inputSize_);
}

void EngineJob::finish(bool durable) {
  releaseBuffers();
  // A file written to while it was read gave a mixture of old and new
  // bytes: that output is no copy of anything, and the original stays.
  struct stat now {};
  if (!input_.status(now) || !sameContentStamp(now, inputStat_)) {
    return fail(EngineError::Changed,
                quoted(engine_.inFile_) + " " + platform::kChangedWhileRunning);
  }
  if (engine_.keepOutputUnnamed_ && !samePath_) {
    input_.close();
    engine_.kept_ =
        KVFileEngine::KeptOutput{output_.release(), std::move(inFolder_),
                                 platform::namePart(engine_.inFile_), expectedIn_, inputStat_};
    engine_.writtenFile_ = engine_.outFile_;
    raise(engine_.OnSuccess);
    raise(engine_.OnFinish);
    return;
  }
  std::string error;
  const mode_t mode = outputMode(inputStat_);
  // A given input has no name to delete.
  const bool deleteIn = engine_.deleteFileIn_ && !inputGiven_;
  platform::FlushGroup* group = engine_.flushGroup_;
  // Whether the output may wait for the group's flush rather than be
  // flushed on its own.
  const bool replaces = samePath_ || output_.replaces();
  dev_t device = 0;
  const bool grouped = group != nullptr && !durable && (replaces || deleteIn) &&
                       group->accepts(output_.folder(), device);
  if (replaces && grouped && output_.nameless()) {
    replaceWithGroup(*group, mode, device);
  } else if (samePath_) {
    input_.close();
    if (!output_.commit(mode, &expectedIn_, error, true)) {
      const bool changed = error == platform::kChangedWhileRunning;
      return fail(changed ? EngineError::Changed : EngineError::ReplaceFailed,
                  changed ? quoted(engine_.inFile_) + " " + error
                          : "Cannot replace " + quoted(engine_.inFile_) + ": " + error);
    }
  } else {
    input_.close();
    // An output beside its kept original needs no flush.
    const bool flush = durable || replaces || (deleteIn && !grouped);
    if (!output_.commit(mode, nullptr, error, flush)) {
      if (error == platform::kChangedWhileRunning) {
        // Another file took the name of the one that was to be replaced:
        // it stays, and so does the input.
        return fail(EngineError::Changed, quoted(engine_.outFile_) + " " + error);
      }
      return fail(EngineError::WriteFailed,
                  "Cannot write " + quoted(engine_.outFile_) + ": " + error);
    }
    const std::string inName = platform::namePart(engine_.inFile_);
    if (deleteIn && !flush) {
      group->removeAfterFlush(
          device, {std::move(inFolder_), inName, expectedIn_, inputStat_, engine_.inFile_},
          inputSize_);
    } else if (deleteIn && !inFolder_.removeIfSame(inName, expectedIn_, error, &inputStat_)) {
      // The output is complete and stays; the input is kept and named.
      engine_.notice_ = quoted(engine_.inFile_) + " was kept: " + error;
    } else if (deleteIn) {
      (void)inFolder_.sync();
    }
  }
  engine_.writtenFile_ = samePath_ ? engine_.inFile_ : engine_.outFile_;
  raise(engine_.OnSuccess);
  raise(engine_.OnFinish);
}

}  // namespace vaultine::crypto::detail
