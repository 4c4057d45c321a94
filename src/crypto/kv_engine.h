// The shared body of the two compatibility file engines (TKVCrypt and
// TKVCryptE): one file in, one file out, with a password keystream over a
// small enciphered header and the data in 100000-byte blocks. The engines
// differ only in whether the header carries a verification text. The strong
// engine (TKVCryptS) derives from this class for its properties, events and
// file handling (engine_job.h) and brings its own format. Outcomes are
// reported through events (callbacks) and through OutFile, never by return
// values.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/host.h"
#include "platform/output_file.h"
#include "platform/secrets.h"

namespace vaultine::platform {
class FlushGroup;
}

namespace vaultine::crypto {

namespace detail {
class EngineJob;
}

// Why the last operation did not succeed.
enum class EngineError {
  None,
  OutputExists,   // the output exists and Overwrite is off
  BadPassword,    // the header does not decode with this password
  OpenInput,      // InFile cannot be opened or read
  CreateOutput,   // the output cannot be created or opened
  InputReadOnly,  // InFile would have to be replaced but is read-only
  ReadFailed,     // reading InFile failed part way
  WriteFailed,    // writing the output failed (disk full, I/O error)
  ReplaceFailed,  // the finished output could not take InFile's place
  KeyFailed,      // no key: the crypto library did not start or memory ran out
  Damaged,        // not a file this program wrote, or one damaged after its header
  Changed,        // InFile is not (or no longer) the file that was listed
  Stopped,        // the stop check asked to stop; nothing was written
  Linked,         // InFile has other hard links and would be replaced or deleted
  NameRefused,    // InFile's name would not come back exactly; nothing was written
};

// What one operation came to: its files, its error and the texts for the
// user. Enough for another engine to take it on (KVFileEngine::adoptOutcome).
struct EngineOutcome {
  std::string inFile;
  std::string outFile;
  std::string writtenFile;
  EngineError error = EngineError::None;
  std::string errorText;
  std::string notice;
  int32_t taille = 0;
  int64_t total = 0;
  int64_t position = 0;
  // The strong engine's stand-alone password check of the file written
  // (header and sealed name: no secret).
  std::vector<uint8_t> passwordCheck;
};

class KVFileEngine {
 public:
  static constexpr std::size_t kMaxTextLength = 10000;  // characters
  static constexpr std::size_t kBlockSize = 100000;
  static constexpr std::size_t kCipheredPeriod = 65536;  // first n mod 65536 bytes of a block
  static constexpr const char* kSamePathTemporary = "___.~--";

  using ProgressEvent = std::function<void(KVFileEngine& sender, int32_t Total, int32_t Position)>;
  using NotifyEvent = std::function<void(KVFileEngine& sender)>;

  virtual ~KVFileEngine() = default;
  KVFileEngine(const KVFileEngine&) = delete;
  KVFileEngine& operator=(const KVFileEngine&) = delete;

  // Encrypts InFile into OutFile. Virtual so that a batch can hold any
  // engine as a KVFileEngine&.
  virtual void Crypt();
  // Decrypts InFile; with RenameOnDecrypt the output takes the stored name
  // in the folder of OutFile.
  virtual void Decrypt();

  std::string_view Password() const { return password_.view(); }
  // Keeps at most the first 10000 characters, in locked memory.
  void setPassword(std::string_view value);
  // Wipes the password and whatever the engine derived from it; a batch
  // calls it when it ends, and sets the password again for the next one.
  virtual void forgetSecrets();
  // Takes `other`'s password and the properties that shape its files
  // (Overwrite, Tir, the verification text and check, DeleteFileIn,
  // AllowLinked and the renaming rules), not its events, host, stop check, group or folders:
  // for an engine that runs some of a batch's files on another thread.
  virtual void copySettingsFrom(const KVFileEngine& other);
  // What the last operation came to, and taking another engine's as if
  // this one had run it (nothing is raised; see raiseOutcome()).
  virtual EngineOutcome outcome() const;
  virtual void adoptOutcome(const EngineOutcome& outcome);
  // Raises the closing events an operation with the adopted outcome raises,
  // in their order: OnBadPassword or OnError, or OnSuccess; then OnFinish.
  // (`overwrote`: OnOverWrite first, as when the output replaced a file.)
  void raiseOutcome(bool overwrote);
  const std::string& InFile() const { return inFile_; }
  void setInFile(const std::string& value) { inFile_ = value; }
  const std::string& OutFile() const { return outFile_; }
  void setOutFile(const std::string& value) { outFile_ = value; }
  bool Overwrite() const { return overwrite_; }
  void setOverwrite(bool value) { overwrite_ = value; }
  int32_t Tir() const { return tir_; }
  void setTir(int32_t value) { tir_ = value; }
  // Size of InFile at the start of the last operation (saturated at 2^31-1).
  int32_t Taille() const { return taille_; }
  bool DeleteFileIn() const { return deleteFileIn_; }
  void setDeleteFileIn(bool value) { deleteFileIn_ = value; }
  // Encrypting in place or with DeleteFileIn removes only this name of the
  // file: its other hard links would keep the plaintext. Such a file is
  // refused (EngineError::Linked) unless this says those names may keep it.
  bool AllowLinked() const { return allowLinked_; }
  void setAllowLinked(bool value) { allowLinked_ = value; }
  bool RenameOnCrypt() const { return renameOnCrypt_; }
  void setRenameOnCrypt(bool value) { renameOnCrypt_ = value; }
  bool RenameOnDecrypt() const { return renameOnDecrypt_; }
  void setRenameOnDecrypt(bool value) { renameOnDecrypt_ = value; }

  // A finished output kept nameless for a caller that packs it itself, with
  // what that caller needs to remove the input once its own file is complete:
  // the input's folder, name and the identity it was read as.
  struct KeptOutput {
    platform::OutputFile file;
    platform::Folder inFolder;
    std::string inName;
    platform::FileIdentity inIdentity;
    struct stat inStat {};
  };
  // With this set, a successful operation leaves its output unnamed for
  // takeKeptOutput() (OutFile only names it in reports), and InFile is
  // neither replaced nor deleted whatever DeleteFileIn says; DeleteFileIn
  // still refuses an input with other hard links. For the stand-alone build,
  // whose encrypted copies must never be seen, nor outlive the process, and
  // whose originals go only once the stand-alone file is complete.
  void setKeepOutputUnnamed(bool value) { keepOutputUnnamed_ = value; }
  std::optional<KeptOutput> takeKeptOutput() { return std::exchange(kept_, std::nullopt); }

  // The next operation reads `file`, already open (a nameless copy that has
  // no name to open it by), from its first byte, instead of opening InFile:
  // InFile then only names it in messages and events, it is neither
  // replaced nor deleted whatever DeleteFileIn says, and the output takes
  // `mode`'s permission bits rather than the input's. Used by one operation
  // only; the file is closed when it ends.
  void setInputOpened(platform::File file, mode_t mode) {
    openedInput_ = std::move(file);
    openedMode_ = mode;
  }

  // Opens the header of InFile (or of the input handed over) with the
  // password and returns the original name stored in it; nothing is
  // written and no event is raised. Used to name a file whose
  // data is lost (a damaged or cut copy). nullopt when the header does not
  // open (lastError() says why).
  std::optional<std::string> ReadStoredName();

  // What went wrong in the last operation, and a sentence for the user.
  EngineError lastError() const { return lastError_; }
  const std::string& lastErrorText() const { return lastErrorText_; }
  // Where the last successful operation's output ended up (InFile itself
  // after the same-path route, which leaves OutFile on its temporary).
  const std::string& writtenFile() const { return writtenFile_; }

  // The progress of the running operation in bytes, as OnProgress last
  // reported it but without the 2^31-1 ceiling of its figures; read it in
  // OnProgress to follow files larger than 2 GiB.
  int64_t ProgressTotal64() const { return progressTotal64_; }
  int64_t ProgressPosition64() const { return progressPosition64_; }

  // The window whose pending messages run between blocks.
  void setHost(platform::Host& host) { host_ = &host; }
  // Asked before each block; true stops the operation there: its output is
  // removed, InFile is kept, and only OnFinish is raised (lastError()
  // Stopped).
  void setStopCheck(std::function<bool()> check) { stopCheck_ = std::move(check); }
  // The file that InFile must still be for the next operation (the one a
  // listing saw); any other file under that name is left alone
  // (EngineError::Changed). Used by one operation only.
  void setInFileIdentity(const platform::FileIdentity& identity) { expectedIn_ = identity; }
  // After a successful operation: why InFile was kept although it was to be
  // deleted (empty when nothing was kept). With a flush group, a removal
  // that waits for the group reports through the group instead.
  const std::string& lastNotice() const { return notice_; }
  // The group whose flush the outputs that remove or replace a file wait
  // for (it outlives the operations; null: each such output is flushed on
  // its own). With a group, OnSuccess means the output is complete and
  // named, or, when it replaces a file, ready to take its place when the
  // group closes; what then cannot be done the group reports.
  void setFlushGroup(platform::FlushGroup* group) { flushGroup_ = group; }
  // Where the folders of InFile and OutFile are opened (null: each time by
  // their path); the owner clears it when the batch ends.
  void setFolderCache(platform::FolderCache* folders) { folders_ = folders; }

  // Asked, with the output's path, when the output exists and Overwrite is
  // off, once the stored name is known: true replaces that very file as
  // Overwrite would, false refuses (EngineError::OutputExists). Lets a
  // caller put its overwrite question to each file.
  using OverwriteQuestion = std::function<bool(KVFileEngine& sender, const std::string& outFile)>;
  OverwriteQuestion OnAskOverwrite;

  // Asked once per operation with the output's path, just before the
  // engine looks whether that name is taken: a batch that runs several
  // engines at once takes names in its listing order through it. False
  // stops the operation there (EngineError::Stopped, nothing written).
  using NamingGate = std::function<bool(KVFileEngine& sender, const std::string& outFile)>;
  NamingGate OnNaming;

  ProgressEvent OnProgress;
  NotifyEvent OnOverWrite;
  NotifyEvent OnSuccess;
  NotifyEvent OnBadPassword;
  NotifyEvent OnError;
  NotifyEvent OnFinish;

 protected:
  // `verifying` selects the format with the verification text.
  KVFileEngine(bool verifying, int32_t defaultTir);

  std::string verif_;
  // When set, decides whether a stored verification text is accepted.
  std::function<bool(std::string_view stored)> verifCheck_;

 private:
  class Operation;
  friend class Operation;
  friend class detail::EngineJob;

  const bool verifying_;
  platform::SecretText password_;
  std::string inFile_;
  std::string outFile_;
  bool overwrite_ = false;
  int32_t tir_;
  int32_t taille_ = 0;
  bool deleteFileIn_ = false;
  bool allowLinked_ = false;
  bool keepOutputUnnamed_ = false;
  std::optional<KeptOutput> kept_;
  platform::File openedInput_;
  mode_t openedMode_ = 0600;
  bool nameOnly_ = false;  // the running Decrypt stops at the stored name
  std::optional<std::string> storedName_;
  bool renameOnCrypt_ = true;
  bool renameOnDecrypt_ = true;
  EngineError lastError_ = EngineError::None;
  std::string lastErrorText_;
  std::string writtenFile_;
  std::string notice_;
  platform::FileIdentity expectedIn_;
  platform::FlushGroup* flushGroup_ = nullptr;
  platform::FolderCache* folders_ = nullptr;
  std::function<bool()> stopCheck_;
  int64_t progressTotal64_ = 0;
  int64_t progressPosition64_ = 0;
  platform::Host* host_;
};

// The default Password of a new engine. It never protects anything (the
// program always sets a password first), but it is kept as a setting rather
// than a constant so that it can be changed without a rebuild.
const std::string& defaultEnginePassword();
void setDefaultEnginePassword(const std::string& value);

}  // namespace vaultine::crypto
