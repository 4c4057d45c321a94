// The archive writer: file specifications to a work list, the header, one
// segment per file and volume, and the volume switches.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>

#include "exebuilder/archive_layout.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/dest_folder.h"
#include "exebuilder/dos_file.h"
#include "exebuilder/piece_codec.h"
#include "platform/codepage.h"
#include "platform/folder.h"
#include "platform/fs.h"
#include "platform/output_file.h"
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

using Identities = std::set<std::pair<uint64_t, uint64_t>>;

// Turns file specifications into the work list of full paths, and notes
// which files (device and inode) they are, so that no archive is written
// over one of them.
class SpecExpander {
 public:
  // `skip` (device and inode, when known) is never listed: the file that
  // a caller's stream appends the archive to.
  SpecExpander(bool incremental, std::optional<std::pair<uint64_t, uint64_t>> skip)
      : incremental_(incremental), skip_(skip) {}

  void expand(const std::string& pattern) {
    std::string text = pattern;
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
      if (skip_ && *skip_ == std::pair<uint64_t, uint64_t>(target.st_dev, target.st_ino)) return;
      if (incremental_ && !hasArchiveAttribute(path)) return;
      if (seen_.insert(path).second) {
        list_.push_back(path);
        inputs_.emplace(target.st_dev, target.st_ino);
      }
    });
  }

  // A file the caller holds open: listed as it is.
  void add(const std::string& path) {
    if (seen_.insert(path).second) list_.push_back(path);
  }

  std::vector<std::string> take() { return std::move(list_); }
  const Identities& inputs() const { return inputs_; }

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

  bool incremental_;
  std::optional<std::pair<uint64_t, uint64_t>> skip_;
  std::vector<std::string> list_;
  std::unordered_set<std::string> seen_;
  Identities inputs_;
};

// One volume in the making: a nameless file in the archive's folder (see
// platform/output_file.h), written at a position tracked here, and the
// file it is to replace when it gets its name, if any.
class VolumeStream : public TStream {
 public:
  bool create(const platform::Folder& folder) { return out_.create(folder); }
  int64_t read(void*, std::size_t) override { return -1; }
  int64_t write(const void* buffer, std::size_t size) override {
    const int64_t n = out_.write(buffer, size);
    if (n > 0) position_ += n;
    return n;
  }
  bool seek(int64_t) override { return false; }
  int64_t position() const override { return position_; }
  int64_t size() override { return position_; }
  std::string errorText() const override { return out_.errorText(); }

  platform::OutputFile& output() { return out_; }
  std::string name;                                // in the archive's folder
  std::optional<platform::FileIdentity> replaces;  // the file now under that name
  mode_t mode = 0644;                              // the mode it will have

 private:
  platform::OutputFile out_;
  int64_t position_ = 0;
};

// Every volume stays open, nameless, until the last one is written: a long
// set needs more descriptors than the usual soft limit of 1024.
void roomForDescriptors(int volumes) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const auto wanted = static_cast<rlim_t>(volumes) * 2 + 256;
  if (limit.rlim_cur >= wanted || limit.rlim_cur == RLIM_INFINITY) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  (void)::setrlimit(RLIMIT_NOFILE, &limit);
}
}  // namespace

class TBackupFile::Writer {
 public:
  Writer(TBackupFile& owner, TStream* callerStream)
      : c_(owner), callerStream_(callerStream), compressor_(zlibLevel(owner.compressionLevel_)) {}

  bool run(const std::vector<std::string>& patterns, const std::string& archiveName) {
    c_.startOperation();
    bool done = false;
    if (validateRequest()) done = write(patterns, archiveName);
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

  bool write(const std::vector<std::string>& patterns, const std::string& archiveName) {
    std::optional<std::pair<uint64_t, uint64_t>> streamFile;
    if (auto* file = dynamic_cast<TFileStream*>(callerStream_)) {
      struct stat st {};
      if (!file->path().empty() && ::stat(file->path().c_str(), &st) == 0) {
        streamFile.emplace(st.st_dev, st.st_ino);
      }
    }
    SpecExpander expander(c_.backupMode_ == TBackupMode::bmIncremental, streamFile);
    for (const auto& pattern : patterns) {
      if (c_.openFiles_.contains(pattern)) {
        expander.add(pattern);
      } else {
        expander.expand(pattern);
      }
    }
    list_ = expander.take();
    inputs_ = expander.inputs();
    if (callerStream_ == nullptr && list_.empty()) {
      c_.raise(kNothingMatched);
      return false;
    }
    c_.progressPercent("", 0);

    if (!measure()) return false;
    if (c_.saveFileID_) total_ += static_cast<int64_t>(fileIdText_.size());
    if (total_ > kMaxInt32) {
      c_.raise("The files add up to " + std::to_string(total_) +
               " bytes; an archive holds at most 2147483647 bytes");
      return false;
    }
    c_.totalSize_ = total_;
    c_.fileCount_ = static_cast<int32_t>(list_.size());
    c_.bytesDone_ = 0;
    c_.bytesWritten_ = 0;

    bool done = false;
    if (c_.continue_ && openTarget(archiveName) && writeHeader()) {
      if (!compressor_.valid()) c_.fail(backup_error::kCompressionError, {});
      if (c_.saveFileID_ && c_.continue_) storeFileList();
      for (std::size_t i = 0; i < list_.size() && c_.continue_; ++i) storeEntry(i);
      if (c_.continue_) {
        if (writeInt32(target(), 0)) {
          done = true;
        } else {
          writeFailed();
        }
      }
    }
    // Only a complete archive gets names; anything else goes with its
    // nameless volumes, and the files those names held stay as they were.
    if (done && callerStream_ == nullptr) done = publishVolumes();
    volumes_.clear();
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
      const int fd = openFile(path);
      if (fd < 0 && !platform::fileExists(path)) continue;
      if (!platform::toStoredName(storedPath(path))) {
        c_.fail(backup_error::kCannotWriteArchive, path + ": " + platform::kNameNotStorable);
        c_.reportError();
        return false;
      }
      TFileStream file;
      if (fd >= 0) file.attach(fd, path);
      const int64_t size = fd >= 0 || file.openRead(path) ? file.size() : -1;
      if (size < 0) {
        c_.raise("Cannot open file \"" + path + "\"", path + ": " + file.errorText());
        return false;
      }
      sizes_[i] = size;
      total_ += size;
      if (c_.saveFileID_) {
        fileIdText_ += *platform::toStoredName(storedPath(path)) + "\t" +
                       std::to_string(dosDateTime(path, fd)) + "=" + std::to_string(size) + "\r\n";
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
    archivePath_ = expandFileName(archiveName);
    if (!folder_.open(platform::folderPart(archivePath_))) {
      c_.fail(backup_error::kCannotWriteArchive, archiveName + ": " + folder_.errorText());
      return false;
    }
    const std::string name = platform::namePart(archivePath_);
    if (name.empty() || name == "." || name == "..") {
      c_.raise("\"" + archiveName + "\" is a folder");
      return false;
    }
    return checkVolumeNames(name) && startVolume(name);
  }

  // Whether `name` may be taken by a volume: free, or (when replacing is
  // allowed) a file that is none of the inputs. Checked again, by device
  // and inode, when the volume is named.
  bool mayTake(const std::string& name, VolumeStream* volume) {
    struct stat st {};
    const std::string shown =
        platform::includeTrailingSlash(platform::folderPart(archivePath_)) + name;
    if (!folder_.statEntry(name, st)) {
      if (errno == ENOENT) return true;
      c_.fail(backup_error::kCannotWriteArchive, shown + ": " + systemError(errno));
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      c_.raise("\"" + shown + "\" is a folder");
      return false;
    }
    if (S_ISREG(st.st_mode) && inputs_.contains({st.st_dev, st.st_ino})) {
      c_.raise("\"" + shown + "\" is one of the files to store");
      return false;
    }
    if (!c_.replaceArchive_) {
      c_.raise("\"" + shown + "\" already exists");
      return false;
    }
    if (volume != nullptr) {
      volume->replaces = platform::identityOf(st);
      if (S_ISREG(st.st_mode)) volume->mode = st.st_mode & 0777;
    }
    return true;
  }

  // Before anything is written: every name the archive may take, from the
  // first volume to the most a set of this size can need.
  bool checkVolumeNames(const std::string& name) {
    if (!mayTake(name, nullptr)) return false;
    if (c_.maxSize_ == 0) return true;
    // Every volume but the last is filled to within a piece and a switch
    // record of MaxSize; an entry costs at most its name, 16 bytes and 4
    // per piece beyond its data.
    int64_t bound = 64 + static_cast<int64_t>(c_.backupTitle_.size()) + total_ +
                    4 * (static_cast<int64_t>(fileIdText_.size()) / int64_t{kPieceSize} + 1);
    for (std::size_t i = 0; i < list_.size(); ++i) {
      bound += 16 + static_cast<int64_t>(storedPath(list_[i]).size()) +
               4 * (std::max<int64_t>(sizes_[i], 0) / int64_t{kPieceSize} + 1);
    }
    const int64_t carried = int64_t{c_.maxSize_} - int64_t{kPieceSize} - 100 - 24;
    const int64_t count =
        carried <= 0 ? kMaxVolumes : std::min<int64_t>(kMaxVolumes, 1 + bound / carried);
    for (int volume = 2; volume <= count; ++volume) {
      if (!mayTake(changeFileExt(name, "." + volumeDigits(volume)), nullptr)) return false;
    }
    return true;
  }

  bool startVolume(const std::string& name) {
    auto volume = std::make_unique<VolumeStream>();
    volume->mode = defaultFileMode();
    if (!mayTake(name, volume.get())) return false;
    roomForDescriptors(static_cast<int>(volumes_.size()) + 1);
    if (!volume->create(folder_)) {
      c_.fail(backup_error::kCannotWriteArchive, archivePath_ + ": " + volume->errorText());
      return false;
    }
    volume->name = name;
    volumes_.push_back(std::move(volume));
    volumeStart_ = 0;
    return true;
  }

  // Names the volumes, the first (the archive itself) last, so that its
  // name never stands for a set with volumes missing. A name taken since
  // the check, or a replaced file that changed meanwhile, fails the
  // archive; volumes already named that replaced nothing are then removed.
  bool publishVolumes() {
    std::vector<std::pair<std::string, platform::FileIdentity>> named;
    for (std::size_t i = volumes_.size(); i-- > 0;) {
      VolumeStream& volume = *volumes_[i];
      struct stat own {};
      if (!volume.output().file().status(own)) {
        c_.fail(backup_error::kCannotWriteArchive, volume.name + ": " + systemError(errno));
        break;
      }
      const platform::FileIdentity* expected = volume.replaces ? &*volume.replaces : nullptr;
      if (!volume.output().publish(volume.name, volume.mode, expected != nullptr, expected)) {
        c_.fail(backup_error::kCannotWriteArchive,
                volumeShown(volume.name) + ": " + volume.output().errorText());
        break;
      }
      if (expected == nullptr) named.emplace_back(volume.name, platform::identityOf(own));
      if (i == 0) return true;
    }
    for (const auto& [name, identity] : named) {
      std::string why;
      (void)folder_.removeIfSame(name, identity, why);
    }
    return false;
  }

  std::string volumeShown(const std::string& name) const {
    return platform::includeTrailingSlash(platform::folderPart(archivePath_)) + name;
  }

  TStream& target() { return callerStream_ != nullptr ? *callerStream_ : *volumes_.back(); }

  void writeFailed() {
    c_.fail(backup_error::kCannotWriteArchive,
            (callerStream_ ? std::string(kStreamName) : volumeShown(volumes_.back()->name)) + ": " +
                target().errorText());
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

  // The file-ID list, the first entry, straight from memory.
  void storeFileList() {
    c_.currentName_ = kFileListName;
    TMemoryStream source(fileIdText_);
    if (!writeText(target(), kFileListName) ||
        !writeInt32(target(), toDosDateTime(std::time(nullptr)))) {
      writeFailed();
      return;
    }
    int64_t remaining = static_cast<int64_t>(fileIdText_.size());
    (void)storeSegments(source, remaining);
  }

  // The descriptor of a file the caller holds open, or -1 for a file read
  // by its name.
  int openFile(const std::string& path) const {
    const auto found = c_.openFiles_.find(path);
    return found != c_.openFiles_.end() ? found->second : -1;
  }

  static int32_t dosDateTime(const std::string& path, int fd) {
    return (fd >= 0 ? fileDosDateTime(fd) : fileDosDateTime(path)).value_or(0);
  }

  void storeEntry(std::size_t index) {
    const std::string& path = list_[index];
    const int fd = openFile(path);
    if (fd < 0 && !platform::fileExists(path)) return;  // gone since it was listed
    c_.currentName_ = path;
    // measure() refused every path without stored bytes.
    const std::string storedName = platform::toStoredName(storedPath(path)).value_or(path);
    if (storedName.size() > static_cast<std::size_t>(kMaxNameLength)) {
      c_.fail(backup_error::kCannotWriteArchive, path + ": the name is too long");
      return;
    }
    TFileStream source;
    if (fd >= 0) source.attach(fd, path);
    if (fd >= 0 ? !source.seek(0) : !source.openRead(path)) {
      c_.fail(backup_error::kCannotReadFile, path + ": " + source.errorText());
      return;
    }
    if (!writeText(target(), storedName) || !writeInt32(target(), dosDateTime(path, fd))) {
      writeFailed();
      return;
    }
    // The size counted at the start bounds the entry: a file that grows is
    // stored as it was then, one that shrinks ends where reading ends.
    int64_t remaining = std::max<int64_t>(sizes_[index], 0);
    if (!storeSegments(source, remaining)) return;
    ++c_.filesDone_;
    source.close();
    if (c_.setArchiveFlag_ && fd < 0) clearArchiveAttribute(path);
  }

  int64_t volumePosition() { return target().position() - volumeStart_; }

  bool volumeHasRoom() {
    return c_.maxSize_ == 0 ||
           volumePosition() < static_cast<int64_t>(c_.maxSize_) - int64_t{kPieceSize + 100};
  }

  // One segment per volume that holds part of the file; false when the run
  // flag was cleared.
  bool storeSegments(TStream& source, int64_t& remaining) {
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

  bool storePiece(TStream& source, int64_t& remaining) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(remaining, kPieceSize));
    const int64_t got = source.read(piece_.data(), want);
    if (got < 0) {
      c_.fail(backup_error::kCannotReadFile, c_.currentName_ + ": " + source.errorText());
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
    if (!c_.askForDisk(volume_)) return false;
    return startVolume(changeFileExt(volumes_.back()->name, "." + digits));
  }

  TBackupFile& c_;
  TStream* callerStream_;
  std::string archivePath_;
  platform::Folder folder_;  // the archive's folder, where every volume is made
  std::vector<std::unique_ptr<VolumeStream>> volumes_;
  Identities inputs_;
  int64_t volumeStart_ = 0;
  int volume_ = 1;
  std::vector<std::string> list_;
  std::vector<int64_t> sizes_;
  int64_t total_ = 0;
  std::string fileIdText_;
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
