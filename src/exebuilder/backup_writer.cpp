// The archive writer: file specifications to a work list, the header, one
// segment per file and volume, and the volume switches.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>

#include "exebuilder/archive_layout.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/dos_file.h"
#include "exebuilder/piece_codec.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::exebuilder {
namespace {

using namespace archive_layout;

constexpr int32_t kMaxInt32 = std::numeric_limits<int32_t>::max();

int zlibLevel(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clFastest:
      return 1;
    case TCompressionLevel::clNone:
      return 0;
    case TCompressionLevel::clDefault:
      return 6;
    case TCompressionLevel::clMax:
      return 9;
  }
  return 6;
}

// A length-prefixed text.
bool writeText(TStream& stream, const std::string& bytes) {
  return writeInt32(stream, static_cast<int32_t>(bytes.size())) && stream.writeAll(bytes);
}

std::string systemError(int err) { return std::strerror(err); }

std::string volumeDigits(int volume) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", volume);
  return digits;
}

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};

FileIdentity identityOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, true};
}

// Turns file specifications into the work list of full paths.
class SpecExpander {
 public:
  SpecExpander(const std::string& archivePath, bool incremental)
      : archivePath_(archivePath), archive_(identityOf(archivePath)), incremental_(incremental) {}

  void expand(const std::string& spec) {
    std::string text = spec;
    bool recursive = false;
    const auto end = text.find_last_not_of(" \t");
    if (end != std::string::npos && end >= 2 && text.compare(end - 1, 2, "/s") == 0 &&
        (text[end - 2] == ' ' || text[end - 2] == '\t')) {
      recursive = true;
      text.resize(end - 1);
      const auto first = text.find_first_not_of(" \t");
      const auto last = text.find_last_not_of(" \t");
      text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }
    if (text.empty()) return;
    const std::string full = expandFileName(text);
    const std::string folder = platform::extractFilePath(full);
    const std::string mask = platform::extractFileName(full);
    if (recursive) {
      forEachEntry(folder, [&](const std::string& name, const struct stat& st, bool isLink) {
        if (S_ISDIR(st.st_mode) && !isLink) expand(folder + name + "/" + mask + " /s");
      });
    }
    forEachEntry(folder, [&](const std::string& name, const struct stat&, bool) {
      if (!matchesMask(name, mask)) return;
      const std::string path = folder + name;
      struct stat target {};
      // Only regular files carry data to store; a link counts as its target.
      if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return;
      if (path == archivePath_ ||
          (archive_.known && target.st_dev == archive_.device && target.st_ino == archive_.inode)) {
        return;
      }
      if (incremental_ && !hasArchiveAttribute(path)) return;
      if (seen_.insert(path).second) list_.push_back(path);
    });
  }

  std::vector<std::string> take() { return std::move(list_); }

 private:
  template <typename Visit>
  static void forEachEntry(const std::string& folder, Visit visit) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      if (::lstat((folder + name).c_str(), &st) != 0) continue;
      visit(name, st, S_ISLNK(st.st_mode));
    }
  }

  std::string archivePath_;
  FileIdentity archive_;
  bool incremental_;
  std::vector<std::string> list_;
  std::unordered_set<std::string> seen_;
};

// The temporary file that carries the file-ID list into the archive.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Writes `bytes` into a new file with a unique name made by the system.
  bool create(const std::string& bytes) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = platform::includeTrailingSlash(tmp && *tmp ? tmp : "/tmp") + "FIDXXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    path_ = pattern;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && done == bytes.size();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

class TBackupFile::Writer {
 public:
  Writer(TBackupFile& owner, TStream* callerStream)
      : c_(owner), callerStream_(callerStream), compressor_(zlibLevel(owner.compressionLevel_)) {}

  bool run(const std::vector<std::string>& specs, const std::string& archiveName) {
    c_.startOperation();
    bool done = false;
    if (validateRequest()) done = write(specs, archiveName);
    c_.busy_ = false;
    return done;
  }

 private:
  bool validateRequest() {
    if (c_.maxSize_ != 0 && c_.maxSize_ < kMinVolumeSize) {
      c_.raise("The volume size must be 0 or at least " + std::to_string(kMinVolumeSize) +
               " bytes");
      return false;
    }
    if (c_.backupTitle_.size() > static_cast<std::size_t>(kMaxTitleLength)) {
      c_.raise("The archive title is too long");
      return false;
    }
    return true;
  }

  bool write(const std::vector<std::string>& specs, const std::string& archiveName) {
    std::string archivePath;
    if (callerStream_ == nullptr) {
      archivePath = expandFileName(archiveName);
    } else if (auto* file = dynamic_cast<TFileStream*>(callerStream_)) {
      archivePath = file->path().empty() ? std::string() : expandFileName(file->path());
    }
    SpecExpander expander(archivePath, c_.backupMode_ == TBackupMode::bmIncremental);
    for (const auto& spec : specs) expander.expand(spec);
    list_ = expander.take();
    c_.progressPercent("", 0);

    if (!measure()) return false;
    TemporaryFile fileIds;
    if (c_.saveFileID_ && c_.continue_) {
      if (fileIds.create(fileIdText_)) {
        list_.insert(list_.begin(), fileIds.path());
        sizes_.insert(sizes_.begin(), static_cast<int64_t>(fileIdText_.size()));
        total_ += static_cast<int64_t>(fileIdText_.size());
        hasFileIdEntry_ = true;
      } else {
        c_.fail(backup_error::kCannotCreateFileIdList, "Temporary folder: " + systemError(errno));
      }
    }
    if (total_ > kMaxInt32) {
      c_.raise("The files add up to " + std::to_string(total_) +
               " bytes; an archive holds at most 2147483647 bytes");
      return false;
    }
    c_.totalSize_ = total_;
    c_.fileCount_ = static_cast<int32_t>(list_.size()) - (hasFileIdEntry_ ? 1 : 0);
    c_.bytesDone_ = 0;
    c_.bytesWritten_ = 0;

    bool done = false;
    if (c_.continue_ && openTarget(archiveName) && writeHeader()) {
      if (!compressor_.valid()) c_.fail(backup_error::kCompressionError, {});
      for (std::size_t i = 0; i < list_.size() && c_.continue_; ++i) {
        storeEntry(i, hasFileIdEntry_ && i == 0);
      }
      if (c_.continue_) {
        if (writeInt32(target(), 0)) {
          done = true;
        } else {
          writeFailed();
        }
      }
    }
    if (ownVolume_.isOpen() && !ownVolume_.close() && done) {
      done = false;
      c_.fail(backup_error::kCannotWriteArchive, volumeName_ + ": " + ownVolume_.errorText());
    }
    // An archive that was not finished cannot be restored; leaving its
    // volumes would let them pass for a backup.
    if (!done) {
      for (const std::string& volume : createdVolumes_) (void)platform::deleteFile(volume);
    }
    c_.progressPercent("", 100);
    c_.busy_ = false;
    c_.reportError();
    return done;
  }

  // Sums the sizes and builds the file-ID list; a listed file that cannot be
  // opened, or whose path would not read back as itself, ends the operation
  // before anything is written.
  bool measure() {
    sizes_.assign(list_.size(), -1);
    for (std::size_t i = 0; i < list_.size(); ++i) {
      const std::string& path = list_[i];
      if (!platform::fileExists(path)) continue;
      if (!platform::toStoredName(storedPath(path))) {
        c_.fail(backup_error::kCannotWriteArchive, path + ": " + platform::kNameNotStorable);
        c_.reportError();
        return false;
      }
      TFileStream file;
      const int64_t size = file.openRead(path) ? file.size() : -1;
      if (size < 0) {
        c_.raise("Cannot open file \"" + path + "\"", path + ": " + file.errorText());
        return false;
      }
      sizes_[i] = size;
      total_ += size;
      if (c_.saveFileID_) {
        fileIdText_ += *platform::toStoredName(storedPath(path)) + "\t" +
                       std::to_string(fileDosDateTime(path).value_or(0)) + "=" +
                       std::to_string(size) + "\r\n";
      }
    }
    return true;
  }

  // The name a file is stored under: its path below StoreBelow when it lies
  // there, its full path otherwise.
  std::string storedPath(const std::string& path) const {
    if (c_.storeBelow_.empty()) return path;
    const std::string base = platform::includeTrailingSlash(c_.storeBelow_);
    if (path.size() > base.size() && path.starts_with(base)) return path.substr(base.size());
    return path;
  }

  bool openTarget(const std::string& archiveName) {
    if (callerStream_ != nullptr) {
      volumeStart_ = callerStream_->position();
      return true;
    }
    volumeName_ = archiveName;
    if (!ownVolume_.create(archiveName)) {
      c_.fail(backup_error::kCannotWriteArchive, archiveName + ": " + ownVolume_.errorText());
      return false;
    }
    createdVolumes_.push_back(archiveName);
    volumeStart_ = 0;
    return true;
  }

  TStream& target() { return callerStream_ != nullptr ? *callerStream_ : ownVolume_; }

  void writeFailed() {
    c_.fail(backup_error::kCannotWriteArchive,
            (callerStream_ ? std::string(kStreamName) : volumeName_) + ": " + target().errorText());
  }

  bool writeHeader() {
    if (writeText(target(), c_.backupTitle_) &&
        writeInt32(target(), static_cast<int32_t>(c_.totalSize_)) &&
        writeInt32(target(), c_.fileCount_)) {
      return true;
    }
    writeFailed();
    return false;
  }

  void storeEntry(std::size_t index, bool isFileIdList) {
    const std::string& path = list_[index];
    if (!platform::fileExists(path)) return;  // gone since it was listed
    c_.currentName_ = isFileIdList ? std::string(kFileListName) : path;
    // measure() refused every path without stored bytes.
    const std::string storedName = isFileIdList
                                       ? std::string(kFileListName)
                                       : platform::toStoredName(storedPath(path)).value_or(path);
    if (storedName.size() > static_cast<std::size_t>(kMaxNameLength)) {
      c_.fail(backup_error::kCannotWriteArchive, path + ": the name is too long");
      return;
    }
    TFileStream source;
    if (!source.openRead(path)) {
      c_.fail(backup_error::kCannotReadFile, path + ": " + source.errorText());
      return;
    }
    if (!writeText(target(), storedName) ||
        !writeInt32(target(), fileDosDateTime(path).value_or(0))) {
      writeFailed();
      return;
    }
    // The size counted at the start bounds the entry: a file that grows is
    // stored as it was then, one that shrinks ends where reading ends.
    int64_t remaining = std::max<int64_t>(sizes_[index], 0);
    if (!storeSegments(source, remaining)) return;
    if (!isFileIdList) ++c_.filesDone_;
    source.close();
    if (c_.setArchiveFlag_ && !isFileIdList) clearArchiveAttribute(path);
  }

  int64_t volumePosition() const {
    return (callerStream_ ? callerStream_->position() : ownVolume_.position()) - volumeStart_;
  }

  bool volumeHasRoom() const {
    return c_.maxSize_ == 0 ||
           volumePosition() < static_cast<int64_t>(c_.maxSize_) - int64_t{kPieceSize + 100};
  }

  // One segment per volume that holds part of the file; false when the run
  // flag was cleared.
  bool storeSegments(TFileStream& source, int64_t& remaining) {
    for (;;) {
      if (!target().writeAll(kSegmentMagic, 4)) {
        writeFailed();
        return false;
      }
      c_.bytesWritten_ += 4;
      while (remaining > 0 && c_.continue_ && volumeHasRoom()) {
        if (!storePiece(source, remaining)) return false;
      }
      if (!writeInt32(target(), 0)) {
        writeFailed();
        return false;
      }
      if (remaining == 0 || !c_.continue_) return c_.continue_;
      if (!switchVolume()) return false;
    }
  }

  bool storePiece(TFileStream& source, int64_t& remaining) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(remaining, kPieceSize));
    const int64_t got = source.read(piece_.data(), want);
    if (got < 0) {
      c_.fail(backup_error::kCannotReadFile, source.path() + ": " + source.errorText());
      return false;
    }
    remaining = static_cast<std::size_t>(got) < want ? 0 : remaining - got;
    if (got == 0) return true;
    c_.bytesDone_ += got;
    const auto size = static_cast<std::size_t>(got);
    std::size_t length = compressor_.compress(piece_.data(), size, chunk_.data() + 4, kPieceSize);
    int32_t stored = static_cast<int32_t>(length);
    if (length == 0) {
      std::memcpy(chunk_.data() + 4, piece_.data(), size);
      length = size;
      stored = -static_cast<int32_t>(size);
    }
    putInt32(chunk_.data(), stored);
    if (!target().writeAll(chunk_.data(), length + 4)) {
      writeFailed();
      return false;
    }
    c_.bytesWritten_ += static_cast<int64_t>(length) + 4;
    c_.host_->processMessages();
    c_.progress(c_.currentName_, c_.bytesDone_);
    return true;
  }

  bool switchVolume() {
    if (volume_ >= kMaxVolumes) {
      c_.fail(backup_error::kCannotWriteArchive,
              "An archive has at most " + std::to_string(kMaxVolumes) + " volumes");
      return false;
    }
    ++volume_;
    const std::string digits = volumeDigits(volume_);
    if (!writeText(target(), std::string(kVolumeSwitchName) + digits)) {
      writeFailed();
      return false;
    }
    if (!ownVolume_.close()) {
      writeFailed();
      return false;
    }
    if (!c_.askForDisk(volume_)) return false;
    volumeName_ = changeFileExt(volumeName_, "." + digits);
    if (!ownVolume_.create(volumeName_)) {
      writeFailed();
      return false;
    }
    createdVolumes_.push_back(volumeName_);
    volumeStart_ = 0;
    return true;
  }

  TBackupFile& c_;
  TStream* callerStream_;
  TFileStream ownVolume_;
  std::string volumeName_;
  std::vector<std::string> createdVolumes_;
  int64_t volumeStart_ = 0;
  int volume_ = 1;
  std::vector<std::string> list_;
  std::vector<int64_t> sizes_;
  int64_t total_ = 0;
  std::string fileIdText_;
  bool hasFileIdEntry_ = false;
  PieceCompressor compressor_;
  std::array<char, kPieceSize> piece_{};
  std::array<char, kPieceSize + 4> chunk_{};
};

bool TBackupFile::Backup(const std::vector<std::string>& FileSpecs,
                         const std::string& ArchiveName) {
  if (busy_) return false;
  return Writer(*this, nullptr).run(FileSpecs, ArchiveName);
}

bool TBackupFile::BackupToStream(const std::vector<std::string>& FileSpecs, TStream* Stream) {
  if (Stream == nullptr || busy_) return false;
  maxSize_ = 0;
  return Writer(*this, Stream).run(FileSpecs, kStreamName);
}

}  // namespace vaultine::exebuilder
