// The archive component's shared part: properties, the error table and how
// failures, progress and the volume prompt are reported. Writing is in
// backup_writer.cpp, reading in backup_reader.cpp.
#include <algorithm>
#include <string>

#include "exebuilder/backup_file.h"

namespace vaultine::exebuilder {
namespace {

constexpr int kDiskPromptFlags = 65;  // OK/Cancel with the information icon

}  // namespace

// Every code of the error table has its text; any other code, 0 included, gives an empty string.
std::string backupErrorText(int code) {
  switch (code) {
    case backup_error::kCannotReadFile:
      return "Cannot read file";
    case backup_error::kOverwritingFailed:
      return "Overwriting file failed";
    case backup_error::kCannotReadArchive:
      return "Cannot read archive";
    case backup_error::kCannotWriteArchive:
      return "Cannot write to archive";
    case backup_error::kInvalidArchiveType:
      return "Invalid archive type";
    case backup_error::kCompressionError:
      return "Compression error";
    case backup_error::kCannotCreateFileIdList:
      return "Cannot create temporary file to save the file IDs";
    default:
      return {};
  }
}

void TBackupFile::setBackupMode(TBackupMode value) {
  backupMode_ = value;
  // Only switches the flag on: going back to bmAll leaves SetArchiveFlag as it was.
  if (value == TBackupMode::bmIncremental) setArchiveFlag_ = true;
}

int32_t TBackupFile::CompressionRatio() const {
  if (totalSize_ <= 0) return 0;
  // Integer arithmetic truncates: 250 bytes written of 1000 gives 100 − 25 = 75.
  return static_cast<int32_t>(100 - bytesWritten_ * 100 / totalSize_);
}

// Clears the outcome of the last operation and sets the run flag; the size and file counters are
// left for the operation itself to set.
void TBackupFile::startOperation() {
  errorCode_ = 0;
  damagedFiles_ = 0;
  raisedError_.clear();
  errorDetail_.clear();
  busy_ = true;
  continue_ = true;
}

void TBackupFile::addDetail(const std::string& line) {
  if (!errorDetail_.empty()) errorDetail_ += '\n';
  errorDetail_ += line;
}

void TBackupFile::fail(int code, const std::string& detail) {
  // The first failure's code is kept; later ones only clear the run flag and add detail lines.
  if (errorCode_ == 0) errorCode_ = code;
  continue_ = false;
  if (!detail.empty()) addDetail(detail);
}

void TBackupFile::raise(const std::string& message, const std::string& detail) {
  // The error code is left untouched, so reportError says nothing for a raised error alone.
  raisedError_ = message;
  continue_ = false;
  if (!detail.empty()) addDetail(detail);
}

void TBackupFile::reportError() {
  if (errorCode_ == 0) return;
  const std::string text = backupErrorText(errorCode_);
  if (OnError) {
    OnError(*this, errorCode_, text);
  } else {
    host_->messageBox(text, "Error", platform::mb::kErrorOk);
  }
}

void TBackupFile::progress(const std::string& name, int64_t done) {
  // 512 of 2048 bytes gives 25; with no TotalSize the name is reported as complete (100).
  const int64_t percent = totalSize_ > 0 ? done * 100 / totalSize_ : 100;
  progressPercent(name, percent);
}

void TBackupFile::progressPercent(const std::string& name, int64_t percent) {
  if (!OnProgress) return;
  // Clamped to 0..100 before narrowing to TPercentage; the handler can stop the run by clearing
  // Continue, which is continue_ itself.
  OnProgress(*this, name, static_cast<TPercentage>(std::clamp<int64_t>(percent, 0, 100)),
             continue_);
}

bool TBackupFile::askForDisk(int volume) {
  if (OnNeedDisk) {
    OnNeedDisk(*this, static_cast<uint16_t>(volume), continue_);
  } else {
    const std::string text =
        "Please insert disk " + std::to_string(volume) + " and click OK to continue.";
    // Any answer but OK stops the operation.
    if (host_->messageBox(text, "Information", kDiskPromptFlags) != platform::answer::kOk) {
      continue_ = false;
    }
  }
  // Without OnNeedDisk, also false when the run flag was already cleared before the prompt,
  // whatever the answer.
  return continue_;
}

}  // namespace vaultine::exebuilder
