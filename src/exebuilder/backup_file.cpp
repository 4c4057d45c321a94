// The archive writer and reader.
#include "exebuilder/backup_file.h"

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

#include "exebuilder/dos_file.h"
#include "exebuilder/piece_codec.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::exebuilder {
namespace {

constexpr char kSegmentMagic[4] = {'E', 'C', '2', '\0'};
constexpr int kSwitchNameLength = 12;  // "NEXT:DISK" + three digits
constexpr int kDiskPromptFlags = 65;   // OK/Cancel with the information icon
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

void putInt32(char* out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

int32_t getInt32(const char* in) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(in[k])) << (8 * k);
  return static_cast<int32_t>(v);
}

bool writeInt32(TStream& stream, int32_t value) {
  char bytes[4];
  putInt32(bytes, value);
  return stream.writeAll(bytes, 4);
}

std::optional<int32_t> readInt32(TStream& stream) {
  char bytes[4];
  if (!stream.readExact(bytes, 4)) return std::nullopt;
  return getInt32(bytes);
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

bool isVolumeSwitch(const std::string& name) {
  return name.size() == kSwitchNameLength && name.starts_with(TBackupFile::kVolumeSwitchName) &&
         std::all_of(name.end() - 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Creates every missing folder of `folder`.
void forceDirectories(const std::string& folder) {
  std::string path;
  std::size_t at = 0;
  while (at < folder.size()) {
    const auto slash = folder.find('/', at);
    path = folder.substr(0, slash == std::string::npos ? folder.size() : slash + 1);
    at = slash == std::string::npos ? folder.size() : slash + 1;
    if (path != "/" && !platform::isDirectory(path)) ::mkdir(path.c_str(), 0777);
  }
}

bool hasDotDot(std::string_view path) {
  std::size_t at = 0;
  while (at <= path.size()) {
    const auto slash = path.find('/', at);
    const auto part = path.substr(at, slash == std::string_view::npos ? path.npos : slash - at);
    if (part == "..") return true;
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  return false;
}

// Where a stored entry is restored, or empty when following its path could
// leave the destination (or the file system's own rules): a ".." folder, a
// zero byte, or no file name.
std::optional<std::string> restoreTarget(const std::string& stored, const std::string& dest,
                                         bool fullPath) {
  if (stored.find('\0') != std::string::npos || hasDotDot(stored)) return std::nullopt;
  const std::string name = platform::extractFileName(stored);
  if (name.empty() || name == ".") return std::nullopt;
  if (dest.empty()) return stored;
  if (!fullPath) return dest + name;
  const auto first = stored.find_first_not_of('/');
  return dest + stored.substr(first);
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
  if (value == TBackupMode::bmIncremental) setArchiveFlag_ = true;
}

int32_t TBackupFile::CompressionRatio() const {
  if (totalSize_ <= 0) return 0;
  return static_cast<int32_t>(100 - bytesWritten_ * 100 / totalSize_);
}

void TBackupFile::startOperation() {
  errorCode_ = 0;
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
  if (errorCode_ == 0) errorCode_ = code;
  continue_ = false;
  if (!detail.empty()) addDetail(detail);
}

void TBackupFile::raise(const std::string& message, const std::string& detail) {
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
  const int64_t percent = totalSize_ > 0 ? done * 100 / totalSize_ : 100;
  progressPercent(name, percent);
}

void TBackupFile::progressPercent(const std::string& name, int64_t percent) {
  if (!OnProgress) return;
  OnProgress(*this, name, static_cast<TPercentage>(std::clamp<int64_t>(percent, 0, 100)),
             continue_);
}

bool TBackupFile::askForDisk(int volume) {
  if (OnNeedDisk) {
    OnNeedDisk(*this, static_cast<uint16_t>(volume), continue_);
  } else {
    const std::string text =
        "Please insert disk " + std::to_string(volume) + " and click OK to continue.";
    if (host_->messageBox(text, "Information", kDiskPromptFlags) != platform::answer::kOk) {
      continue_ = false;
    }
  }
  return continue_;
}

// ---------------------------------------------------------------------------
// Writing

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
  // opened ends the operation before anything is written.
  bool measure() {
    sizes_.assign(list_.size(), -1);
    for (std::size_t i = 0; i < list_.size(); ++i) {
      const std::string& path = list_[i];
      if (!platform::fileExists(path)) continue;
      TFileStream file;
      const int64_t size = file.openRead(path) ? file.size() : -1;
      if (size < 0) {
        c_.raise("Cannot open file \"" + path + "\"", path + ": " + file.errorText());
        return false;
      }
      sizes_[i] = size;
      total_ += size;
      if (c_.saveFileID_) {
        fileIdText_ += platform::toCodePageBytes(path) + "\t" +
                       std::to_string(fileDosDateTime(path).value_or(0)) + "=" +
                       std::to_string(size) + "\r\n";
      }
    }
    return true;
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
    const std::string storedName =
        isFileIdList ? std::string(kFileListName) : platform::toCodePageBytes(path);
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

// ---------------------------------------------------------------------------
// Reading

class TBackupFile::Reader {
 public:
  explicit Reader(TBackupFile& owner) : c_(owner) {}

  bool restore(TStream* callerStream, const std::string& archiveName, const std::string& destDir) {
    c_.startOperation();
    c_.filesDone_ = 0;
    callerStream_ = callerStream;
    volumeName_ = archiveName;
    if (callerStream_ == nullptr && !ownVolume_.openRead(archiveName)) {
      c_.raise(backupErrorText(backup_error::kCannotReadArchive),
               archiveName + ": " + ownVolume_.errorText());
      c_.busy_ = false;
      return false;
    }
    if (!readHeader(nullptr)) {
      c_.raise(backupErrorText(backup_error::kCannotReadArchive));
      c_.busy_ = false;
      return false;
    }
    c_.bytesDone_ = 0;
    dest_ = destDir.empty() ? std::string() : platform::includeTrailingSlash(destDir);
    if (!decompressor_.valid()) c_.fail(backup_error::kCompressionError, {});
    while (c_.continue_ && readEntry()) {
    }
    ownVolume_.close();
    if (!c_.raisedError_.empty()) {
      c_.busy_ = false;
      return false;
    }
    const bool done = c_.errorCode_ == 0 && c_.continue_;
    c_.progressPercent("", 100);
    c_.busy_ = false;
    c_.reportError();
    return done;
  }

  // The header and, when asked, a leading file-ID list. Nothing is reported.
  bool info(TStream* callerStream, const std::string& archiveName,
            std::vector<std::string>* fileList, std::string& title) {
    callerStream_ = callerStream;
    volumeName_ = archiveName;
    c_.continue_ = true;
    std::string readTitle;
    if (!readHeader(&readTitle)) return false;
    c_.filesDone_ = 0;
    const auto nameLength = readInt32(source());
    if (!nameLength) return false;
    if (*nameLength > 0 && fileList != nullptr) {
      std::string name;
      if (!readName(*nameLength, name)) return false;
      if (name == kFileListName) {
        std::string text;
        if (!readInt32(source()) || segment(nullptr, &text) != Segment::Ok) return false;
        *fileList = splitLines(text);
      }
    }
    title = std::move(readTitle);
    return true;
  }

  TFileStream& ownVolume() { return ownVolume_; }

 private:
  enum class Segment { Ok, Stopped, BadType, Truncated, WriteFailed, InflateFailed };

  TStream& source() { return callerStream_ != nullptr ? *callerStream_ : ownVolume_; }

  int64_t remainingBytes() {
    const int64_t size = source().size();
    return size < 0 ? 0 : size - source().position();
  }

  bool readName(int32_t length, std::string& name) {
    if (length <= 0 || length > kMaxNameLength || length > remainingBytes()) return false;
    name.resize(static_cast<std::size_t>(length));
    return source().readExact(name.data(), name.size());
  }

  bool readHeader(std::string* title) {
    const auto titleLength = readInt32(source());
    if (!titleLength || *titleLength < 0 || *titleLength > kMaxTitleLength ||
        *titleLength > remainingBytes()) {
      return false;
    }
    std::string bytes(static_cast<std::size_t>(*titleLength), '\0');
    if (!source().readExact(bytes.data(), bytes.size())) return false;
    const auto total = readInt32(source());
    const auto count = total ? readInt32(source()) : std::nullopt;
    if (!count) return false;
    c_.totalSize_ = *total;
    c_.fileCount_ = *count;
    if (title != nullptr) *title = std::move(bytes);
    return true;
  }

  static std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      const auto end = text.find_first_of("\r\n", at);
      lines.push_back(platform::fromCodePageBytes(
          text.substr(at, end == std::string::npos ? std::string::npos : end - at)));
      if (end == std::string::npos) break;
      at = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
  }

  // Reads one segment into `output` (a file), into `memory`, or over nothing.
  Segment segment(TFileStream* output, std::string* memory) {
    char magic[4];
    if (!source().readExact(magic, 4)) return Segment::Truncated;
    if (std::memcmp(magic, kSegmentMagic, 4) != 0) return Segment::BadType;
    const bool keep = output != nullptr || memory != nullptr;
    while (c_.continue_) {
      const auto length = readInt32(source());
      if (!length) return Segment::Truncated;
      if (*length == 0) return Segment::Ok;
      const int64_t size = *length < 0 ? -int64_t{*length} : *length;
      if (size > static_cast<int64_t>(kPieceSize)) return Segment::BadType;
      if (!keep) {
        if (size > remainingBytes() || !source().seek(source().position() + size)) {
          return Segment::Truncated;
        }
      } else {
        if (!source().readExact(chunk_.data(), static_cast<std::size_t>(size))) {
          return Segment::Truncated;
        }
        const char* data = chunk_.data();
        std::size_t produced = static_cast<std::size_t>(size);
        if (*length > 0) {
          const auto inflated =
              decompressor_.inflate(chunk_.data(), produced, piece_.data(), kPieceSize);
          if (!inflated) return Segment::InflateFailed;
          data = piece_.data();
          produced = *inflated;
        }
        if (memory != nullptr) {
          if (static_cast<int64_t>(memory->size() + produced) > kMaxFileListBytes) {
            return Segment::BadType;
          }
          memory->append(data, produced);
        } else if (!output->writeAll(data, produced)) {
          return Segment::WriteFailed;
        }
        c_.host_->processMessages();
        if (output != nullptr) {
          c_.bytesDone_ += static_cast<int64_t>(produced);
          c_.progress(c_.currentName_, c_.bytesDone_);
        }
        continue;
      }
      c_.host_->processMessages();
    }
    return Segment::Stopped;
  }

  // A segment of an entry being skipped: damage ends the whole restore.
  bool skipSegment() {
    switch (segment(nullptr, nullptr)) {
      case Segment::Ok:
      case Segment::Stopped:
        return true;
      case Segment::BadType:
        c_.raise(backupErrorText(backup_error::kInvalidArchiveType));
        return false;
      default:
        c_.raise(backupErrorText(backup_error::kCannotReadArchive));
        return false;
    }
  }

  // Reads a segment of an entry being restored into `output`. True when it
  // is complete; a failure is recorded with the entry's error code, a stop
  // by the run flag is not a failure.
  bool restoreSegment(TFileStream& output) {
    switch (segment(&output, nullptr)) {
      case Segment::Ok:
        return true;
      case Segment::Stopped:
        return false;
      case Segment::InflateFailed:
        c_.fail(backup_error::kCompressionError, output.path() + ": damaged compressed data");
        return false;
      case Segment::WriteFailed:
        c_.fail(backup_error::kCannotReadFile, output.path() + ": " + output.errorText());
        return false;
      case Segment::BadType:
        c_.fail(backup_error::kCannotReadFile,
                output.path() + ": " + backupErrorText(backup_error::kInvalidArchiveType));
        return false;
      case Segment::Truncated:
        c_.fail(backup_error::kCannotReadFile,
                output.path() + ": " + backupErrorText(backup_error::kCannotReadArchive));
        return false;
    }
    return false;
  }

  // Hands the written file to OnFileRestored, dates it and closes it. A file
  // whose data is incomplete (damage, a failed write, a stop) is removed, so
  // that no partial file stays behind looking whole.
  void finishOutput(TFileStream& output, std::string path, int32_t date, bool complete) {
    if (c_.OnFileRestored) c_.OnFileRestored(c_, path, output);
    const std::string written = output.path();
    if (!output.close() && complete) {
      c_.fail(backup_error::kCannotReadFile, written + ": " + output.errorText());
      complete = false;
    }
    if (complete) {
      setFileDosDateTime(written, date);
    } else {
      (void)platform::deleteFile(written);
    }
  }

  bool decide(const std::string& target, int32_t date) const {
    const auto age = fileDosDateTime(target);
    switch (c_.restoreMode_) {
      case TRestoreMode::rmAll:
        return true;
      case TRestoreMode::rmNoOverwrite:
        return !age;
      case TRestoreMode::rmNewer:
        return !age || *age < date;
      case TRestoreMode::rmExisting:
        return age.has_value();
      case TRestoreMode::rmExistingNewer:
        return age && *age < date;
    }
    return false;
  }

  // One entry; false when the restore ends here (end marker or failure).
  bool readEntry() {
    const auto nameLength = readInt32(source());
    if (!nameLength) {
      c_.raise(backupErrorText(backup_error::kCannotReadArchive), "The archive ends early");
      return false;
    }
    if (*nameLength == 0) return false;
    std::string name;
    if (!readName(*nameLength, name)) {
      c_.raise(backupErrorText(backup_error::kCannotReadArchive), "Damaged entry name");
      return false;
    }
    if (isVolumeSwitch(name)) return nextVolume(name.substr(name.size() - 3));
    const auto date = readInt32(source());
    if (!date) {
      c_.raise(backupErrorText(backup_error::kCannotReadArchive), "The archive ends early");
      return false;
    }
    interrupted_.reset();
    if (name == kFileListName) return skipSegment();

    const std::string stored = platform::fromCodePageBytes(name);
    c_.currentName_ = stored;
    auto target = restoreTarget(stored, dest_, c_.restoreFullPath_);
    if (!target) {
      // Never followed: the entry is passed over and the restore reports it.
      if (c_.errorCode_ == 0) c_.errorCode_ = backup_error::kCannotReadFile;
      c_.addDetail("Unsafe stored path skipped: " + stored);
      return skipSegment();
    }
    bool doRestore = decide(*target, *date);
    if (c_.OnRestoreFile) c_.OnRestoreFile(c_, *target, *date, doRestore);
    if (!doRestore) return skipSegment();

    forceDirectories(platform::extractFilePath(*target));
    const std::string folder = platform::extractFilePath(*target);
    if (!folder.empty() && !platform::isDirectory(folder)) return skipSegment();
    TFileStream output;
    if (!output.create(*target)) {
      c_.fail(backup_error::kCannotReadFile, *target + ": " + output.errorText());
      return false;
    }
    const bool complete = restoreSegment(output);
    if (complete) ++c_.filesDone_;
    finishOutput(output, *target, *date, complete);
    if (complete) interrupted_ = Interrupted{*target, *date};
    return c_.continue_;
  }

  bool nextVolume(const std::string& digits) {
    if (callerStream_ != nullptr) {
      c_.raise(backupErrorText(backup_error::kCannotReadArchive),
               "A stream archive cannot continue in another volume");
      return false;
    }
    ownVolume_.close();
    const int volume = std::stoi(digits);
    const std::string next = changeFileExt(volumeName_, "." + digits);
    if (c_.askForDisk(volume)) {
      while (!platform::fileExists(next) && c_.askForDisk(volume)) {
      }
    }
    if (c_.continue_) {
      volumeName_ = next;
      if (!ownVolume_.openRead(next)) {
        c_.raise(backupErrorText(backup_error::kCannotReadArchive),
                 next + ": " + ownVolume_.errorText());
      }
    }
    if (!c_.continue_) {
      // The file that was to go on here stays incomplete: it goes.
      if (interrupted_) (void)platform::deleteFile(interrupted_->path);
      return false;
    }
    if (!interrupted_) return skipSegment();
    Interrupted file = *interrupted_;
    interrupted_.reset();
    TFileStream output;
    if (!output.openAppend(file.path)) {
      c_.fail(backup_error::kCannotReadFile, file.path + ": " + output.errorText());
      return false;
    }
    const bool complete = restoreSegment(output);
    finishOutput(output, file.path, file.date, complete);
    if (complete) interrupted_ = file;
    return c_.continue_;
  }

  struct Interrupted {
    std::string path;
    int32_t date;
  };

  TBackupFile& c_;
  TStream* callerStream_ = nullptr;
  TFileStream ownVolume_;
  std::string volumeName_;
  std::string dest_;
  std::optional<Interrupted> interrupted_;  // the last restored file, should it go on
  PieceDecompressor decompressor_;
  std::array<char, kPieceSize> piece_{};
  std::array<char, kPieceSize> chunk_{};
};

bool TBackupFile::Restore(const std::string& ArchiveName, const std::string& DestDir) {
  if (busy_) return false;
  if (!platform::fileExists(ArchiveName)) {
    errorCode_ = 0;
    raisedError_.clear();
    errorDetail_ = ArchiveName + ": no such file";
    return false;
  }
  return Reader(*this).restore(nullptr, ArchiveName, DestDir);
}

bool TBackupFile::RestoreFromStream(TStream* Stream, const std::string& DestDir) {
  if (Stream == nullptr || busy_) return false;
  return Reader(*this).restore(Stream, kStreamName, DestDir);
}

bool TBackupFile::ReadArchiveInfo(const std::string& ArchiveName,
                                  std::vector<std::string>* FileList, std::string& Title) {
  Title.clear();
  if (busy_ || !platform::fileExists(ArchiveName)) return false;
  errorCode_ = 0;
  raisedError_.clear();
  errorDetail_.clear();
  Reader reader(*this);
  if (!reader.ownVolume().openRead(ArchiveName)) {
    errorCode_ = backup_error::kCannotReadArchive;
    addDetail(ArchiveName + ": " + reader.ownVolume().errorText());
    reportError();
    return false;
  }
  if (!reader.info(nullptr, ArchiveName, FileList, Title)) {
    Title.clear();
    errorCode_ = backup_error::kInvalidArchiveType;
    reportError();
    return false;
  }
  return true;
}

bool TBackupFile::ReadArchiveInfoFromStream(TStream* Stream, std::vector<std::string>* FileList,
                                            std::string& Title) {
  Title.clear();
  if (Stream == nullptr || busy_) return false;
  errorCode_ = 0;
  raisedError_.clear();
  errorDetail_.clear();
  Reader reader(*this);
  if (!reader.info(Stream, kStreamName, FileList, Title)) {
    Title.clear();
    return false;
  }
  return true;
}

}  // namespace vaultine::exebuilder
