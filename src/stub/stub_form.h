// TForm1 of the self-decrypting program: the model of its main window. It
// reads the archive appended to its own file, lets the user choose a
// destination folder and type the password, checks the password against the
// archive title (the encoded password, or an Argon2id verifier of it),
// restores the selected entries below the destination and decrypts them one
// after another, each with the engine its format needs. The restored
// encrypted copies are never named: each is held nameless in the folder its
// file comes back to and decrypted from its open descriptor, so nothing but
// the decrypted files ever shows there, and a kill leaves nothing behind.
// Ctrl-C, SIGTERM or SIGHUP during the restore or the decryption stops it at
// the next block (a second one ends the program at once). Views (FLTK or
// terminal) bind to it through StubHost; nothing here draws.
//
// Usage: construct with the program's own file, FormCreate(), then
// FormActivate() once the window shows; set EditPass (and SelectedFolder)
// and run Next2Click().
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crypto/crypt_label.h"
#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_s.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/standalone.h"
#include "exebuilder/stream.h"
#include "platform/interrupt.h"
#include "platform/output_file.h"
#include "stub/stub_host.h"

namespace vaultine::stub {

constexpr const char* kCaption = "Vaultine 2005";
constexpr const char* kCorrupted = "File corrupted";
// The program alone, with no archive after it.
constexpr const char* kNoFiles = "This file carries no files to restore.";
constexpr const char* kExtractQuestion = "Extract and decrypt all files ?";
constexpr const char* kEnterPassword = "You must enter a password";
constexpr const char* kConfirmCaption = "Confirm";
constexpr const char* kNoMemoryForCheck =
    "Not enough memory to check the password: nothing has been written. Close other programs "
    "and try again.";
// The mode of every decrypted file: the archive stores none.
constexpr mode_t kRestoredFileMode = 0600;

// The overwrite question, asked for a decrypted file's original name.
std::string overwriteQuestion(const std::string& file);

// One stored file as the (hidden) list view shows it.
struct TListItem {
  std::string Caption;  // file name
  std::string Date;     // ISO date, 2024-03-01
  std::string Time;     // short time
  std::string Size;     // as the file-ID list has it
  std::string Path;     // folder, without a trailing "/"
  std::string Stored;   // the stored path as listed, when read from a list
  bool Selected = false;
  // The stored path the entry carries: as listed, or folder and name joined
  // by one "/".
  std::string fullPath() const { return Stored.empty() ? Path + "/" + Caption : Stored; }
};

struct TProgress {
  int Max = 100;
  int Position = 0;
};

// A file that did not come back, and why.
struct StubProblem {
  std::string path;
  std::string reason;
};

class TForm1 {
 public:
  TForm1(StubHost& host, std::string programFile);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  void FormCreate();
  void FormActivate();
  void FormDestroy();
  void Next2Click();
  void Button0Click();  // select all
  void Button1Click();  // unpack
  void ListViewClick();
  void BackupFile1RestoreFile(std::string& Filename, int32_t FA, bool& DoRestore);
  void BackupFile1Progress(const std::string& Filename, exebuilder::TPercentage Percent,
                           bool& Continue);
  void BackupFile1Error(int Error, const std::string& ErrString);
  // Shared by both engines.
  void KVCrypt1Success(crypto::KVFileEngine& Sender);
  void KVCrypt1Error(crypto::KVFileEngine& Sender);
  void KVCrypt1BadPassword(crypto::KVFileEngine& Sender);
  // A decrypted file's original name is taken: the overwrite question.
  bool KVCrypt1AskOverwrite(const std::string& OutFile);
  void AboutBtn1Click();
  void Cancel2Click();
  void Timer1Timer();
  void CryptLabel2Click();

  // Components.
  exebuilder::TBackupFile BackupFile1;
  crypto::TKVCrypt KVCrypt1;
  crypto::TKVCryptS KVCrypt3;  // the copies of a strong build (found by their magic)

  // Controls reduced to state.
  std::string SelectedFolder;  // the destination, ending in "/"
  std::string EditPass;
  TProgress ProgressBar1;
  std::string BrandLabel2;
  crypto::TCryptLabel CryptLabel2;  // link to the web address
  crypto::TCryptLabel CryptLabel4;
  std::vector<TListItem> ListView;
  std::vector<std::string> ListBox1;  // restored files waiting to be decrypted
  std::string Label0;                 // selection summary
  std::string Label1;                 // extraction progress

  // Fields.
  exebuilder::TFileStream ExeStream;
  int64_t ArchiveOffset = 0;
  std::string ArchiveTitle;
  bool Activated = false;
  bool Corrupted = false;
  int32_t PendingEntries = 0;
  bool Closed = false;

  // What happened, for the completion window and the exit status.
  bool PasswordRefused = false;
  bool CheckFailed = false;  // the password could not be checked (memory refused)
  bool Unpacked = false;
  bool ArchiveFailed = false;
  bool Stopped = false;                // a signal stopped the restore or the decryption
  std::vector<std::string> Decrypted;  // paths written
  std::vector<std::string> Replaced;   // of those, files that replaced one there
  // Restored copies that did not verify; nothing of them was written.
  std::vector<std::string> StayedEncrypted;
  std::vector<std::string> KeptExisting;  // originals there, not replaced (copy removed)
  std::vector<StubProblem> NotDecrypted;  // engine errors (copy removed)
  std::vector<StubProblem> NotRestored;   // declined, refused, damaged or not met
  // Restored copies that were not decrypted for another reason than the
  // password (the archive broke off, decryption was cancelled or stopped);
  // they are dropped with the rest of the nameless copies: nothing of those
  // files was written.
  std::vector<StubProblem> LeftEncrypted;
  // True when every selected entry was restored and decrypted.
  bool AllDone() const;
  // The exit status once the form has closed: 0 all done; 2 a damaged file
  // that gave back nothing; 1 otherwise.
  int ExitStatus() const;
  // One line for each file that did not come back, saying what happened
  // to it and why (lower case first, paths as they are); the views print
  // or show them. The archive error itself is reported on its own.
  std::vector<std::string> ReportLines() const;
  // Number of selected list items.
  int SelectedCount() const;

  // Where a stored path goes below the destination folder; empty when the
  // path has "." or ".." folders (it would not stay below). Paths are
  // stored relative to the sender's selection ("trip/notes.txt"); the
  // absolute paths of earlier releases lose their leading "/".
  static std::string mapBelow(const std::string& destination, const std::string& stored);

 private:
  crypto::PasswordCheck checkPassword();
  bool archiveIntact(const exebuilder::Seal& seal);
  // Says `text` ("File corrupted" when empty) and closes: nothing is read
  // or written.
  void markCorrupted(const std::string& text = {});
  void startTimer1();
  void decryptAll();
  void closeForm();
  void reportArchiveFailure();
  // Names every selected file the restore never met, with `reason`.
  void nameUnmetFiles(const std::string& reason);
  std::string droppedFileReason(const std::string& file) const;
  void stopRestore();
  // The nameless copy restored for `file` (closed when there is none).
  platform::OutputFile takeCopy(const std::string& file);
  // `file`, the path the restore gave a copy, under the copy's original
  // name where the copy was lost part way and its header could be read.
  std::string shownName(const std::string& file) const;
  // The original name in the header of `file`'s copy, when it opens.
  std::optional<std::string> storedNameOf(const std::string& file,
                                          const platform::OutputFile& copy);

  StubHost& host_;
  std::string programFile_;
  std::string archiveError_;
  int timer1_ = 0;
  bool decryptRequested_ = false;
  bool decryptCancelled_ = false;
  bool overwriting_ = false;    // the running decryption replaces a file
  std::vector<bool> metItems_;  // ListView items met by the restore
  // The restored encrypted copies, nameless, by the path the restore gave
  // them (the names ListBox1 lists).
  std::vector<std::pair<std::string, platform::OutputFile>> copies_;
  // The original names of copies lost part way, by the path the restore
  // gave them.
  std::map<std::string, std::string> lostNames_;
  // Catches the stop signals while files are restored and decrypted.
  std::optional<platform::InterruptGuard> interruptGuard_;
};

}  // namespace vaultine::stub
