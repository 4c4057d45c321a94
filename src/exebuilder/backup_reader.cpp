// The archive reader: restores entries by the restore mode, follows volume
// switches, and reads the header and file-ID list for ReadArchiveInfo. What
// a forged archive can make it hold or write is bounded (backup_file.h).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "exebuilder/archive_layout.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/dest_folder.h"
#include "exebuilder/dos_file.h"
#include "exebuilder/piece_codec.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/printable.h"

namespace vaultine::exebuilder {
namespace {

using namespace archive_layout;

constexpr int kSwitchNameLength = 12;  // "NEXT:DISK" + three digits
// The fewest bytes a stored file takes: name length, a one-byte name, the
// date, the segment magic and its closing zero length.
constexpr int64_t kSmallestEntry = 4 + 1 + 4 + 4 + 4;

bool isVolumeSwitch(const std::string& name) {
  return name.size() == kSwitchNameLength && name.starts_with(TBackupFile::kVolumeSwitchName) &&
         std::all_of(name.end() - 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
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

// A target path with repeated slashes and "." folders dropped: two entries
// with the same form land on the same file.
std::string sameFileForm(const std::string& target) {
  std::string form;
  std::size_t at = 0;
  while (at <= target.size()) {
    auto slash = target.find('/', at);
    if (slash == std::string::npos) slash = target.size();
    const std::string_view part(target.data() + at, slash - at);
    if (!part.empty() && part != ".") {
      if (!form.empty() || target.starts_with('/')) form += '/';
      form += part;
    }
    at = slash + 1;
  }
  return form;
}

// The name and date of each line of a file-ID list ("name\tdate=size").
std::vector<std::string> listedEntries(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto equals = line.rfind('=');
    entries.emplace_back(line.substr(0, equals));
    at = end + 1;
  }
  return entries;
}

}  // namespace

class TBackupFile::Reader {
 public:
  explicit Reader(TBackupFile& owner) : c_(owner) {}

  // Entries go to `visit` instead of being restored (see Preview).
  void previewTo(const TEntryPreviewEvent* visit) { preview_ = visit; }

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
    below_ =
        c_.restoreBelow_.empty() ? std::string() : platform::includeTrailingSlash(c_.restoreBelow_);
    defaultMode_ = defaultFileMode();
    if (!decompressor_.valid()) c_.fail(backup_error::kCompressionError, {});
    while (c_.continue_ && readEntry()) {
    }
    // A file still pending was read whole: the archive ended (or broke off)
    // after it, with no volume to continue it.
    commitPending();
    ownVolume_.close();
    if (preview_ != nullptr && hasList_) c_.listDisagrees_ = listed_ != walked_;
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
        if (!readInt32(source()) || !readFileList(text)) return false;
        *fileList = splitLines(text);
      }
    }
    title = std::move(readTitle);
    return true;
  }

  TFileStream& ownVolume() { return ownVolume_; }

 private:
  enum class Segment { Ok, Stopped, BadType, Truncated, WriteFailed, InflateFailed, TooLong };

  // Whether every entry must lie in the volume being read: a stream, or an
  // archive file without a second volume beside it.
  bool singleVolume() const {
    return callerStream_ != nullptr || !platform::fileExists(changeFileExt(volumeName_, ".002"));
  }

  // Reads the file-ID list's segment into `text`. A list cannot name more
  // files than TBackupFile::kMaxFileCount, nor (in a single volume) more
  // than the rest of the archive has room for: such a list is refused while
  // it is inflated, before it costs memory.
  bool readFileList(std::string& text) {
    int64_t limit = TBackupFile::kMaxFileCount;
    if (singleVolume()) limit = std::min(limit, remainingBytes() / kSmallestEntry);
    listLineLimit_ = limit;
    listLines_ = 0;
    const Segment result = segment(nullptr, &text);
    listLineLimit_ = -1;
    if (result != Segment::Ok) return false;
    return !singleVolume() || listLines_ <= remainingBytes() / kSmallestEntry;
  }

  // The listed sizes by stored name, from the list's text.
  void takeListedSizes(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
      auto end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const auto tab = line.rfind('\t');
      const auto equals = line.rfind('=');
      if (tab != std::string_view::npos && equals != std::string_view::npos && equals > tab) {
        const std::string digits(line.substr(equals + 1));
        char* stop = nullptr;
        const long long size = std::strtoll(digits.c_str(), &stop, 10);
        if (!digits.empty() && *stop == '\0' && size >= 0) {
          listedSizes_[std::string(line.substr(0, tab))] = size;
        }
      }
      at = end + 1;
    }
  }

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
  // A file's piece that does not inflate, overflows the file's listed size
  // or cannot be written loses that file alone: the segment's other pieces
  // are passed over and the result says what went wrong, so that the
  // entries after it are still read. Damage to the pieces' framing ends the
  // archive (Truncated, BadType).
  Segment segment(TFileStream* output, std::string* memory) {
    char magic[4];
    if (!source().readExact(magic, 4)) return Segment::Truncated;
    if (std::memcmp(magic, kSegmentMagic, 4) != 0) return Segment::BadType;
    bool keep = output != nullptr || memory != nullptr;
    Segment lost = Segment::Ok;
    const auto loseFile = [&](Segment why) {
      lost = why;
      output = nullptr;
      keep = false;
    };
    while (c_.continue_) {
      const auto length = readInt32(source());
      if (!length) return Segment::Truncated;
      if (*length == 0) return lost;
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
          if (!inflated) {
            if (output == nullptr) return Segment::InflateFailed;
            loseFile(Segment::InflateFailed);
            continue;
          }
          data = piece_.data();
          produced = *inflated;
        }
        if (memory != nullptr) {
          if (static_cast<int64_t>(memory->size() + produced) > kMaxFileListBytes) {
            return Segment::BadType;
          }
          if (listLineLimit_ >= 0) {
            listLines_ += std::count(data, data + produced, '\n');
            if (listLines_ > listLineLimit_) return Segment::BadType;
          }
          memory->append(data, produced);
        } else {
          // Never more than the entry's listed size, nor more than the
          // archive's stated total: a forged archive cannot make a small
          // entry fill the disk.
          entryBytes_ += static_cast<int64_t>(produced);
          if ((entryLimit_ >= 0 && entryBytes_ > entryLimit_) ||
              c_.bytesDone_ + static_cast<int64_t>(produced) > c_.totalSize_) {
            loseFile(Segment::TooLong);
            continue;
          }
          if (!output->writeAll(data, produced)) {
            loseFile(Segment::WriteFailed);
            continue;
          }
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
    const Segment result = segment(&output, nullptr);
    if (result != Segment::Ok && result != Segment::Stopped && pending_ &&
        pending_->kept.isOpen() && c_.OnFileLost) {
      c_.OnFileLost(c_, output.path(), pending_->kept);
    }
    switch (result) {
      case Segment::Ok:
        return true;
      case Segment::Stopped:
        return false;
      case Segment::InflateFailed:
        ++c_.damagedFiles_;
        lose(output, backup_error::kCompressionError, TBackupFile::kDamagedData);
        return false;
      case Segment::WriteFailed:
        lose(output, backup_error::kCannotReadFile, output.errorText());
        return false;
      case Segment::BadType:
        c_.fail(backup_error::kCannotReadFile,
                output.path() + ": " + backupErrorText(backup_error::kInvalidArchiveType));
        return false;
      case Segment::Truncated:
        c_.fail(backup_error::kCannotReadFile,
                output.path() + ": " + backupErrorText(backup_error::kCannotReadArchive));
        return false;
      case Segment::TooLong:
        ++c_.damagedFiles_;
        lose(output, backup_error::kCannotReadFile, TBackupFile::kOverlongData);
        return false;
    }
    return false;
  }

  // A file lost to its own damage or a failed write; the entries after it
  // are still restored. Named through OnRestoreFailed, else recorded with
  // `code` and the file's name in the detail.
  void lose(const TFileStream& output, int code, const std::string& reason) {
    if (c_.OnRestoreFailed) {
      c_.OnRestoreFailed(c_, output.path(), reason);
      return;
    }
    if (c_.errorCode_ == 0) c_.errorCode_ = code;
    c_.addDetail(output.path() + ": " + reason);
  }

  // A restored file whose data has all been read so far: it takes its name
  // when the next entry shows that no volume continues it.
  struct Pending {
    NewFile file;
    platform::OutputFile kept;  // instead of `file` when the restore keeps files unnamed
    TFileStream stream;
    std::string target;
    int32_t date = 0;
  };

  // Names an entry that cannot be restored; the restore goes on. Without a
  // handler to take the report, it is recorded as error code 1.
  void refuse(const std::string& name, const std::string& reason) {
    if (c_.OnRestoreFailed) {
      c_.OnRestoreFailed(c_, name, reason);
      return;
    }
    if (c_.errorCode_ == 0) c_.errorCode_ = backup_error::kCannotReadFile;
    c_.addDetail("\"" + name + "\" not restored: " + reason);
  }

  // The folder `target` is walked from (DestDir, the caller's RestoreBelow
  // folder, "/" or the working folder) and the rest of its path.
  std::pair<std::string, std::string> walkBase(const std::string& target) const {
    for (const std::string* base : {&dest_, &below_}) {
      if (!base->empty() && target.size() > base->size() && target.starts_with(*base)) {
        return {*base, target.substr(base->size())};
      }
    }
    if (target.starts_with('/')) return {"/", target.substr(1)};
    return {".", target};
  }

  // Starts the file for `target` below its base, walking and making its
  // folders without following links; null when refused (already named).
  std::unique_ptr<Pending> startFile(const std::string& target, int32_t date) {
    const auto [base, rest] = walkBase(target);
    std::string why;
    if (!base_.isOpen() || base_.path() != platform::includeTrailingSlash(base)) {
      base_.setNewFolderMode(c_.newFolderMode_);
      if (!base_.open(base, why)) {
        refuse(target, why);
        return nullptr;
      }
    }
    const auto slash = rest.rfind('/');
    const std::string folderPart =
        slash == std::string::npos ? std::string() : rest.substr(0, slash);
    const std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    UniqueFd folder = base_.folderOf(folderPart, true, why);
    auto pending = std::make_unique<Pending>();
    if (c_.keepRestoredUnnamed_ && folder.valid()) {
      if (!startKept(*pending, std::move(folder), why)) {
        refuse(target, why);
        return nullptr;
      }
    } else if (!folder.valid() || !pending->file.create(std::move(folder), name, why)) {
      refuse(target, why);
      return nullptr;
    }
    pending->stream.attach(
        pending->kept.isOpen() ? pending->kept.file().descriptor() : pending->file.fd(), target);
    pending->target = target;
    pending->date = date;
    return pending;
  }

  // Starts a file that stays nameless in `folder`: only the folder matters,
  // not what is under the target's name.
  static bool startKept(Pending& pending, UniqueFd folder, std::string& why) {
    platform::Folder open;
    open.adopt(folder.release());
    if (pending.kept.create(open)) return true;
    why = pending.kept.errorText();
    return false;
  }

  // Hands the file to OnFileRestored and drops it: its data is incomplete
  // (damage, a failed write, a stop), so nothing shows under its name.
  void dropFile(std::unique_ptr<Pending> file) {
    std::string name = file->target;
    if (c_.OnFileRestored) c_.OnFileRestored(c_, name, file->stream);
    file->stream.close();
    file->file.discard();
    file->kept.discard();
  }

  // Hands the complete file to OnFileRestored, dates it and puts it under
  // its name.
  void commitPending() {
    if (!pending_) return;
    const std::unique_ptr<Pending> file = std::move(pending_);
    std::string name = file->target;
    if (c_.OnFileRestored) c_.OnFileRestored(c_, name, file->stream);
    file->stream.close();
    if (file->kept.isOpen()) {
      if (c_.OnFileKept) c_.OnFileKept(c_, name, file->kept);
      ++c_.filesDone_;
      return;
    }
    const auto when = fromDosDateTime(file->date);
    const struct timespec mtime = {when.value_or(0), 0};
    struct stat st {};
    const bool known = ::fstat(file->file.fd(), &st) == 0;
    std::string why;
    if (!file->file.commit(defaultMode_, when ? &mtime : nullptr, why)) {
      refuse(file->target, why);
      return;
    }
    if (known) restored_.emplace(st.st_dev, st.st_ino);
    ++c_.filesDone_;
  }

  // Reads the segment into the pending file; keeps the file pending when
  // the segment is complete, drops it otherwise.
  void fillPending() {
    if (restoreSegment(pending_->stream)) return;
    dropFile(std::move(pending_));
  }

  // Whether `target` is, by device and inode, a file restored in this run
  // (another spelling of its name, or a name that the file system folds).
  bool restoredEarlier(const std::string& target) const {
    struct stat st {};
    return ::lstat(target.c_str(), &st) == 0 && restored_.contains({st.st_dev, st.st_ino});
  }

  // One entry for Preview: where a restore below a destination would put
  // it, or why it would refuse it. Its data is passed over.
  bool previewEntry(const std::string& name, const std::string& stored, int32_t date) {
    TEntryPreview entry;
    entry.stored = stored;
    entry.date = date;
    const auto listed = listedSizes_.find(name);
    if (listed != listedSizes_.end()) entry.listedSize = listed->second;
    const auto target = restoreTarget(stored, "./", true);
    entry.target = target ? target->substr(2) : stored;
    if (!target) {
      entry.refusal = "Unsafe stored path";
    } else if (platform::hasControlCharacter(stored)) {
      entry.refusal = "its name holds a control character";
    } else if (!sameFile_.insert(sameFileForm(entry.target)).second) {
      entry.refusal = kRestoredThisRun;
    }
    (*preview_)(entry);
    return skipSegment();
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
    // No volume continues the file before: it is complete.
    commitPending();
    const auto date = readInt32(source());
    if (!date) {
      c_.raise(backupErrorText(backup_error::kCannotReadArchive), "The archive ends early");
      return false;
    }
    if (name == kFileListName) {
      // Read for the sizes it lists, which bound each restored file.
      std::string text;
      if (!readFileList(text)) {
        c_.raise(backupErrorText(backup_error::kCannotReadArchive), "Damaged file-ID list");
        return false;
      }
      takeListedSizes(text);
      const auto entries = listedEntries(text);
      listed_.insert(listed_.end(), entries.begin(), entries.end());
      hasList_ = true;
      return true;
    }

    const std::string stored = platform::fromCodePageBytes(name);
    c_.currentName_ = stored;
    walked_.push_back(name + "\t" + std::to_string(*date));
    if (preview_ != nullptr) return previewEntry(name, stored, *date);
    auto target = restoreTarget(stored, dest_, c_.restoreFullPath_);
    if (!target) {
      // Never followed: the entry is passed over and the restore reports it.
      if (c_.errorCode_ == 0) c_.errorCode_ = backup_error::kCannotReadFile;
      c_.addDetail("Unsafe stored path skipped: " + stored);
      return skipSegment();
    }
    // A file this run restored is never replaced by a later entry.
    if (!sameFile_.insert(sameFileForm(*target)).second || restoredEarlier(*target)) {
      refuse(*target, kRestoredThisRun);
      return skipSegment();
    }
    bool doRestore = decide(*target, *date);
    if (c_.OnRestoreFile) c_.OnRestoreFile(c_, *target, *date, doRestore);
    if (!doRestore) return skipSegment();
    // A name that would act on a terminal or forge a line wherever it is
    // shown is never created.
    if (platform::hasControlCharacter(stored)) {
      refuse(*target, "its name holds a control character");
      return skipSegment();
    }

    pending_ = startFile(*target, *date);
    if (!pending_) return skipSegment();
    entryBytes_ = 0;
    const auto listed = listedSizes_.find(name);
    entryLimit_ = listed == listedSizes_.end() ? -1 : listed->second;
    fillPending();
    return c_.continue_;
  }

  bool nextVolume(const std::string& digits) {
    if (callerStream_ != nullptr) {
      c_.raise(backupErrorText(backup_error::kCannotReadArchive),
               "A stream archive cannot continue in another volume");
      pending_.reset();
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
      pending_.reset();
      return false;
    }
    if (!pending_) return skipSegment();
    fillPending();
    return c_.continue_;
  }

  TBackupFile& c_;
  TStream* callerStream_ = nullptr;
  TFileStream ownVolume_;
  std::string volumeName_;
  std::string dest_;
  std::string below_;
  DestFolder base_;
  mode_t defaultMode_ = 0644;
  std::unique_ptr<Pending> pending_;  // the last restored file, should a volume continue it
  int64_t listLineLimit_ = -1;        // while a file-ID list is read
  int64_t listLines_ = 0;
  std::unordered_map<std::string, int64_t> listedSizes_;  // stored name (bytes) to size
  const TEntryPreviewEvent* preview_ = nullptr;
  bool hasList_ = false;
  std::vector<std::string> listed_;             // "name\tdate" of each line of the file-ID list
  std::vector<std::string> walked_;             // the same of each entry met
  std::unordered_set<std::string> sameFile_;    // targets met, in sameFileForm
  std::set<std::pair<dev_t, ino_t>> restored_;  // files this run restored
  int64_t entryBytes_ = 0;                      // of the file being restored, over all its volumes
  int64_t entryLimit_ = -1;                     // its listed size; -1 when the archive lists none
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

bool TBackupFile::Preview(const std::string& ArchiveName, const TEntryPreviewEvent& Visit) {
  if (busy_) return false;
  listDisagrees_ = false;
  if (!platform::fileExists(ArchiveName)) {
    errorCode_ = 0;
    raisedError_.clear();
    errorDetail_ = ArchiveName + ": no such file";
    return false;
  }
  Reader reader(*this);
  reader.previewTo(&Visit);
  return reader.restore(nullptr, ArchiveName, "");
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
