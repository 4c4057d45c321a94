// TBackupFile: packs files into one archive and restores such archives. Every
// file is cut into 16384-byte pieces, each stored as its own zlib stream (or
// raw when that does not shrink it); an archive can be a file, a series of
// numbered volumes of a maximum size, or a region of a caller's open stream
// (the stand-alone executables carry theirs at the end of the program file).
// Format: docs/formats/archive.md.
//
// Usage: set the properties, attach the events, call one operation; the
// component is not re-entrant. It reports through its events and never
// opens a window: the disk prompt, the error dialog and the pause for
// pending window messages go through the host.
//
// How operations end:
//   - true: done;
//   - false with ErrorCode() != 0: a failure of the error table, already
//     reported once through OnError (or the host's error dialog);
//   - false with RaisedError() not empty: a failure the caller must show
//     ("Cannot read archive", "Invalid archive type", a refused request); it
//     is not reported through OnError;
//   - false with neither: stopped by a handler, Abort or a Cancel answer.
// ErrorDetail() adds the path and the system's reason where there is one.
//
// Restores write every file through descriptors below the destination
// (dest_folder.h): no symbolic link on the way or under the file's name is
// followed, a file is written to a temporary only its owner can read and
// takes its name (replacing an older file in one rename) once complete. An
// entry that cannot be restored there is passed to OnRestoreFailed, or,
// without a handler, recorded as error code 1 with a line in ErrorDetail;
// either way the restore goes on with the next entry. A stored name holding a
// control character is refused the same way.
//
// Forged archives cost bounded work: a file-ID list is refused as soon as
// it names more files than kMaxFileCount or than the archive has room for,
// a restored file stops ("File corrupted") once it has more data than its
// line of the list gives, and a restore never writes more than the header's
// TotalSize.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exebuilder/stream.h"
#include "platform/host.h"
#include "platform/output_file.h"

namespace vaultine::exebuilder {

enum class TBackupMode { bmAll, bmIncremental };
// The archive's own compression levels, in this order (zlib 1, 0, 6, 9).
enum class TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum class TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
using TPercentage = uint8_t;

// The error table.
namespace backup_error {
constexpr int kCannotReadFile = 1;
constexpr int kOverwritingFailed = 2;  // reserved, never reported
constexpr int kCannotReadArchive = 3;
constexpr int kCannotWriteArchive = 4;
constexpr int kInvalidArchiveType = 5;
constexpr int kCompressionError = 6;
constexpr int kCannotCreateFileIdList = 7;
}  // namespace backup_error
// The text of an error code; empty for an unknown code.
std::string backupErrorText(int code);

class TBackupFile {
 public:
  static constexpr std::size_t kPieceSize = 16384;
  // The smallest MaxSize that leaves room for a piece and a switch record.
  static constexpr int32_t kMinVolumeSize = 16489;
  static constexpr int kMaxVolumes = 999;
  // Stored names and titles longer than this are refused by the writer and
  // taken as damage by the reader; no real path comes near it.
  static constexpr int32_t kMaxNameLength = 65535;
  static constexpr int32_t kMaxTitleLength = 1 << 20;
  // ReadArchiveInfo keeps at most this much of a file-ID list in memory.
  static constexpr int64_t kMaxFileListBytes = int64_t{64} << 20;
  // A file-ID list naming more files than this, or more than a single
  // volume has room for, is damage: it is refused as it is read.
  static constexpr int64_t kMaxFileCount = 1000000;
  static constexpr const char* kFileListName = "FILE:LIST";
  static constexpr const char* kVolumeSwitchName = "NEXT:DISK";
  static constexpr const char* kStreamName = ":STREAM";
  // The raised error of a backup whose specifications matched no file.
  static constexpr const char* kNothingMatched = "Nothing matched";

  using TProgressEvent = std::function<void(TBackupFile& Sender, const std::string& Filename,
                                            TPercentage Percent, bool& Continue)>;
  using TNeedDiskEvent = std::function<void(TBackupFile& Sender, uint16_t DiskID, bool& Continue)>;
  // Filename is the target path; FA the entry's stored DOS date-time.
  using TRestoreFileEvent =
      std::function<void(TBackupFile& Sender, std::string& Filename, int32_t FA, bool& DoRestore)>;
  using TFileRestoredEvent =
      std::function<void(TBackupFile& Sender, std::string& Filename, TFileStream& Stream)>;
  using TBackupErrorEvent =
      std::function<void(TBackupFile& Sender, int Error, const std::string& ErrString)>;
  // An entry that could not be restored at its target, and why; the
  // restore goes on with the next entry. The handler takes the report: the
  // entry is then no error of the operation.
  using TRestoreFailedEvent = std::function<void(TBackupFile& Sender, const std::string& Filename,
                                                 const std::string& Reason)>;
  // A complete file kept nameless (setKeepRestoredUnnamed), for its target
  // path; the handler moves it away, or it is removed.
  using TFileKeptEvent = std::function<void(TBackupFile& Sender, const std::string& Filename,
                                            platform::OutputFile& File)>;

  TBackupFile() = default;
  TBackupFile(const TBackupFile&) = delete;
  TBackupFile& operator=(const TBackupFile&) = delete;

  // Expands every file specification ("FOLDER/MASK", with " /s" appended for
  // every folder below too) and writes the archive file ArchiveName (and
  // its volumes). Each volume is written nameless in ArchiveName's folder
  // and every one is named only once the end marker is written, so that a
  // failure or a stop leaves no part of an archive and every file it would
  // have replaced as it was. Refused (RaisedError) before anything is
  // written: nothing matched (kNothingMatched), a name the archive would
  // take that holds one of the files to store (compared by device and
  // inode), or that holds anything at all unless ReplaceArchive.
  [[nodiscard]] bool Backup(const std::vector<std::string>& FileSpecs,
                            const std::string& ArchiveName);
  // The same into `Stream` from its current position, as one volume
  // (MaxSize becomes 0). The stream is left open.
  [[nodiscard]] bool BackupToStream(const std::vector<std::string>& FileSpecs, TStream* Stream);
  // Restores the archive file ArchiveName. DestDir empty: every entry goes
  // back to its stored path; otherwise below DestDir, by name or with the
  // stored folders (RestoreFullPath). False at once when the file is missing.
  [[nodiscard]] bool Restore(const std::string& ArchiveName, const std::string& DestDir);
  [[nodiscard]] bool RestoreFromStream(TStream* Stream, const std::string& DestDir);
  // What a restore below a destination folder would do with each entry,
  // without writing anything: the stored name, the path below the
  // destination it would be written to (stored folders kept), its stored
  // date, its size in the file-ID list (-1 when it lists none) and, when
  // the restore would refuse it, why (then `target` is what it would have
  // been, or the stored name).
  struct TEntryPreview {
    std::string stored;
    std::string target;
    int32_t date = 0;
    int64_t listedSize = -1;
    std::string refusal;
  };
  using TEntryPreviewEvent = std::function<void(const TEntryPreview& Entry)>;
  // Walks the archive file ArchiveName (every volume) and passes each entry
  // to Visit; ListDisagrees() then says whether its file-ID list names other
  // entries (or in another order, or with other dates) than it holds.
  [[nodiscard]] bool Preview(const std::string& ArchiveName, const TEntryPreviewEvent& Visit);
  bool ListDisagrees() const { return listDisagrees_; }
  // Why a restore refuses a second entry that would land on a file restored
  // earlier in the same run.
  static constexpr const char* kRestoredThisRun =
      "another entry of this archive was restored under this name";
  // Why a restore lost a file to damage in its own data (the entries after
  // it are still restored); DamagedFiles() counts them.
  static constexpr const char* kDamagedData = "damaged compressed data";
  static constexpr const char* kOverlongData =
      "File corrupted (more data than the archive lists for it)";
  // Reads the title, TotalSize and FileCount, and the file-ID list into
  // FileList when it is the first entry and FileList is given. Failures to
  // open (3) or to read (5) are reported at once; a missing file is not.
  [[nodiscard]] bool ReadArchiveInfo(const std::string& ArchiveName,
                                     std::vector<std::string>* FileList, std::string& Title);
  // The same from the stream's current position, without any report.
  [[nodiscard]] bool ReadArchiveInfoFromStream(TStream* Stream, std::vector<std::string>* FileList,
                                               std::string& Title);
  // Clears the run flag: the running operation stops at its next check.
  void Abort() { continue_ = false; }
  // 100 − BytesWritten × 100 ÷ TotalSize after a backup (0 when nothing was
  // to be stored).
  int32_t CompressionRatio() const;

  static std::string Version() { return "5.00"; }
  // Raw code-page bytes, written and read back unchanged.
  const std::string& BackupTitle() const { return backupTitle_; }
  void setBackupTitle(const std::string& value) { backupTitle_ = value; }
  TBackupMode BackupMode() const { return backupMode_; }
  // bmIncremental also switches SetArchiveFlag on.
  void setBackupMode(TBackupMode value);
  TCompressionLevel CompressionLevel() const { return compressionLevel_; }
  void setCompressionLevel(TCompressionLevel value) { compressionLevel_ = value; }
  TRestoreMode RestoreMode() const { return restoreMode_; }
  void setRestoreMode(TRestoreMode value) { restoreMode_ = value; }
  // Volume size limit in bytes; 0 means one volume of any size. A backup
  // refuses other values below kMinVolumeSize.
  int32_t MaxSize() const { return maxSize_; }
  void setMaxSize(int32_t value) { maxSize_ = value; }
  bool SetArchiveFlag() const { return setArchiveFlag_; }
  void setSetArchiveFlag(bool value) { setArchiveFlag_ = value; }
  bool RestoreFullPath() const { return restoreFullPath_; }
  void setRestoreFullPath(bool value) { restoreFullPath_ = value; }
  // Whether Backup may replace existing files under the names of the
  // archive and its volumes (never one of the files it stores).
  bool ReplaceArchive() const { return replaceArchive_; }
  void setReplaceArchive(bool value) { replaceArchive_ = value; }
  bool SaveFileID() const { return saveFileID_; }
  void setSaveFileID(bool value) { saveFileID_ = value; }
  // A backup stores every file below this folder by its path relative to
  // it ("trip/notes.txt"), in its entry and in the file-ID list; others,
  // and every file when it is empty, by their full path.
  const std::string& StoreBelow() const { return storeBelow_; }
  void setStoreBelow(const std::string& folder) { storeBelow_ = folder; }
  // The folder a caller that maps targets itself (OnRestoreFile) chose as
  // their destination: targets below it are walked from it, as targets
  // below DestDir are; any other absolute target is walked from "/".
  const std::string& RestoreBelow() const { return restoreBelow_; }
  void setRestoreBelow(const std::string& folder) { restoreBelow_ = folder; }

  // Files the caller holds open instead of by name (the stand-alone build's
  // nameless encrypted copies): a file specification equal to one of these
  // paths is that file, stored under the path, its data and date read from
  // the descriptor, which the caller keeps open until the backup returns.
  void setOpenFiles(std::map<std::string, int> files) { openFiles_ = std::move(files); }

  // With this set, a restore never names what it writes: each complete file
  // stays nameless in its target's folder (the folders on the way are made
  // as for any restore; a hidden, unguessable name where the file system has
  // no nameless files), mode 0600, and is handed to OnFileKept, which takes
  // it; nothing under the target's name is looked at or touched. For the
  // self-decrypting program, whose encrypted copies must never be seen nor
  // outlive it.
  void setKeepRestoredUnnamed(bool value) { keepRestoredUnnamed_ = value; }
  // The mode of the folders a restore makes (less the process's umask);
  // 0777 unless set.
  void setNewFolderMode(mode_t mode) { newFolderMode_ = mode; }

  // What the last operation counted.
  int32_t FileCount() const { return fileCount_; }
  int32_t FilesDone() const { return filesDone_; }
  int64_t TotalSize() const { return totalSize_; }
  int64_t BytesDone() const { return bytesDone_; }
  int64_t BytesWritten() const { return bytesWritten_; }
  const std::string& CurrentName() const { return currentName_; }
  bool Busy() const { return busy_; }
  int ErrorCode() const { return errorCode_; }
  const std::string& RaisedError() const { return raisedError_; }
  const std::string& ErrorDetail() const { return errorDetail_; }
  int32_t DamagedFiles() const { return damagedFiles_; }

  void setHost(platform::Host& host) { host_ = &host; }

  TProgressEvent OnProgress;
  TNeedDiskEvent OnNeedDisk;
  TRestoreFileEvent OnRestoreFile;
  TFileRestoredEvent OnFileRestored;
  TBackupErrorEvent OnError;
  TRestoreFailedEvent OnRestoreFailed;
  TFileKeptEvent OnFileKept;
  // With KeepRestoredUnnamed: a file lost part way (its data damaged, a
  // write failed), just before OnRestoreFailed names it: its incomplete
  // nameless copy, to learn what it was from its first bytes. The copy is
  // removed afterwards, whatever the handler did with it.
  TFileKeptEvent OnFileLost;

 private:
  class Writer;
  class Reader;
  friend class Writer;
  friend class Reader;

  void startOperation();
  void fail(int code, const std::string& detail);
  void raise(const std::string& message, const std::string& detail = {});
  void addDetail(const std::string& line);
  void reportError();
  // Progress from the bytes done so far, or as a percentage.
  void progress(const std::string& name, int64_t done);
  void progressPercent(const std::string& name, int64_t percent);
  bool askForDisk(int volume);

  std::string backupTitle_;
  TBackupMode backupMode_ = TBackupMode::bmAll;
  TCompressionLevel compressionLevel_ = TCompressionLevel::clFastest;
  TRestoreMode restoreMode_ = TRestoreMode::rmAll;
  int32_t maxSize_ = 0;
  bool setArchiveFlag_ = false;
  bool restoreFullPath_ = false;
  bool saveFileID_ = false;
  bool replaceArchive_ = false;
  bool listDisagrees_ = false;
  std::string restoreBelow_;
  std::string storeBelow_;
  std::map<std::string, int> openFiles_;
  bool keepRestoredUnnamed_ = false;
  mode_t newFolderMode_ = 0777;

  int32_t fileCount_ = 0;
  int32_t filesDone_ = 0;
  int32_t damagedFiles_ = 0;
  int64_t totalSize_ = 0;
  int64_t bytesDone_ = 0;
  int64_t bytesWritten_ = 0;
  std::string currentName_;
  bool busy_ = false;
  bool continue_ = false;
  int errorCode_ = 0;
  std::string raisedError_;
  std::string errorDetail_;
  platform::Host* host_ = &platform::nullHost();
};

}  // namespace vaultine::exebuilder
