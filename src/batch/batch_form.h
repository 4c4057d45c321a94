// TBatchForm: the part of the main window model that turns the selection
// into a work list and runs the batches over it (encrypt, decrypt, legacy
// decrypt, wipe). The desktop window (TForm1) and the command-line tool
// both build on it; they supply the selection and the file-list page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "batch/controls.h"
#include "batch/parallel_files.h"
#include "batch/program_state.h"
#include "batch/standalone_build.h"
#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_e.h"
#include "crypto/kvcrypt_s.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/res_storage.h"
#include "platform/flush_group.h"
#include "platform/folder.h"
#include "platform/host.h"
#include "platform/timer.h"
#include "shell/find_file.h"

namespace vaultine::batch {

constexpr const char* kCaption = "Vaultine 2005";
constexpr int32_t kMainTir = 582417;
constexpr const char* kMainVerif = "c2gqgvpgoblpbcmjpdujsmc";
constexpr int32_t kNonVerifyingTir = 618253;
constexpr int32_t kLegacyTir = 734196;
// Said after a wipe batch when some of its files lay where overwriting does
// not reliably erase; the reasons follow, one per line.
constexpr const char* kEraseWarningText =
    "The files were deleted, but their old contents may still be readable on the disk:";
// The strong-encryption option box as the window shows it.
constexpr const char* kStrongCaption = "Strong encryption (recommended)";
// The box is ticked by default; its hint says what unticking it gives.
constexpr const char* kStrongHint =
    "Encrypts with a modern authenticated format (Argon2id and XChaCha20-Poly1305) that only "
    "this version of Vaultine can decrypt. Unchecked, the files are written in the "
    "compatibility format that earlier releases read.";

// A file a batch could not handle, and why.
struct BatchProblem {
  std::string path;
  std::string reason;
};

class TBatchForm {
 public:
  TBatchForm(platform::Host& host, ProgramState& program, std::string programFile);
  virtual ~TBatchForm();
  TBatchForm(const TBatchForm&) = delete;
  TBatchForm& operator=(const TBatchForm&) = delete;

  // Listing (selection to work list).
  void SkinButton3Click();
  void FindFile1Found(const std::string& Folder, const shell::TSearchRec& FileInfo);
  void FindFile1Complete();
  // A selected folder (or one below it) that could not be listed.
  void FindFile1FolderError(const std::string& Folder, const std::string& Reason);
  void DispatchBatch();

  // Encrypt.
  void SE2Click();
  void Button1Click();
  void MakeEncryptedName();

  // Decrypt and the undecrypted-files list.
  void SE3Click();
  void Button2Click();
  void SkinButton2Click();
  void SkinButton1Click();   // move up the line
  void SkinButton9Click();   // move down the line
  void SkinButton11Click();  // delete the selected lines
  void SkinButton12Click();  // clear the list
  void SE5Click();
  void SE4Click();

  // Legacy decrypt.
  void Button5Click();
  void SkinSpeedButton5Click();

  // Secure delete.
  void SE9Click();
  void Button4Click();
  void WipeFile(const std::string& Path);

  // Stand-alone build (standalone_build.cpp).
  virtual void Button3Click();
  void BackupFile1Progress(const std::string& Filename, exebuilder::TPercentage Percent,
                           bool& Continue);
  void CB3Click();
  // What the last stand-alone build did.
  const StandaloneBuild& LastBuild() const { return lastBuild_; }

  // Engine events.
  void KVCrypt1BadPassword();
  void KVCrypt1Error();
  void KVCrypt2Error();
  void Kv2400BadPassword();
  void Kv2400Error();
  void KVCrypt3BadPassword();
  void KVCrypt3Error();

  // Shared with the rest of the window.
  [[nodiscard]] bool ConfirmStop();  // true: stop
  void ResetFeedback();
  virtual void ShowFileListPage() = 0;
  void SE10Click();
  // Stop, already confirmed elsewhere (closing the window during a batch):
  // the batch ends at its next check without asking "Confirme ?".
  void StopConfirmed();
  void T1Timer();
  void T2Timer();

  // How far the engine is through the current file, 0 to 1 (between files 0);
  // lets a view move its progress bar inside a large file.
  double CurrentFileProgress() const { return fileProgress_; }

  // True between the start of a batch command's listing and the end of its batch.
  bool BatchRunning() const { return batchRunning_; }
  // Files the last batch finished (encrypted, decrypted or wiped); a stopped
  // batch counts only these.
  int DoneCount() const { return doneCount_; }
  // Entries of the selection the last listing left alone (links, pipes,
  // devices, sockets, entries that changed while listed), with the reason.
  const std::vector<BatchProblem>& Skipped() const { return skipped_; }
  // What a stopped batch did, said to the user (empty until a batch stops):
  // how many of the work list's files it handled and how many it left, or
  // that the listing was stopped before any file was touched.
  const std::string& StopReport() const { return stopReport_; }
  // The work list's files a stopped batch left as they were (those refused
  // for a wrong password among them).
  const std::vector<std::string>& LeftFiles() const { return leftFiles_; }
  // Files the last batch could not handle (engine errors, wipe failures).
  const std::vector<BatchProblem>& Problems() const { return problems_; }
  // Things the user should know that did not stop a file being handled: a
  // wipe on a disk where overwriting may leave the old data readable.
  const std::vector<BatchProblem>& Warnings() const { return warnings_; }
  // What to tell the user before wiping a file where overwriting may leave
  // the old data readable (empty: nothing). Looks at the file's disk and
  // file system unless replaced (tests replace it).
  using EraseWarningCheck = std::function<std::string(const std::string& path)>;
  void setEraseWarningCheck(EraseWarningCheck check) { eraseWarningCheck_ = std::move(check); }
  // The verification text of the previous release.
  const std::string& LegacyVerif() const { return legacyVerif_; }
  void setLegacyVerif(const std::string& value) { legacyVerif_ = value; }

  platform::Host& host() { return host_; }
  ProgramState& program() { return program_; }
  // The flush the engines' outputs share: originals are removed or
  // replaced a group at a time, after one flush, and every group is closed
  // before a batch reports or stops (tests change its limits).
  platform::FlushGroup& flushGroup() { return flushGroup_; }
  // How many files an encrypt or decrypt batch runs at once (0, the
  // default: one per core the process may use; 1: one after the other).
  void setFileThreads(std::size_t threads) { fileThreads_ = threads; }

  // Owned components.
  crypto::TKVCrypt KVCrypt1;
  crypto::TKVCryptE KVCrypt2;
  crypto::TKVCrypt Kv2400;
  // The strong engine: encrypts when CBStrong is ticked and decrypts every
  // file that starts with its magic, whatever CB4 and CB6 say. It has no
  // delete rule of its own: each file takes KVCrypt1's DeleteFileIn (which
  // the window and the command-line tool set from "Delete original files").
  crypto::TKVCryptS KVCrypt3;
  shell::TFindFile FindFile1;
  platform::TTimer T1;
  platform::TTimer T2;
  exebuilder::TBackupFile BackupFile1;
  // The self-decrypting program ("Vlt.exe"); the carried one is loaded at
  // the first build unless an item was put in before.
  exebuilder::TResStorage ResStorage2;

  // Controls reduced to state.
  TNotebook NB;
  TSpeedButton SE4;
  TSpeedButton SE5;
  TLabel La6;
  TProgressBar SkinProgressBar1;
  TShape Shape1;
  TShape Shape2;
  TPasswordEdit EdPasse;
  TPasswordEdit EdConfirme;
  TCheckBox ChOrigine;
  TCheckBox CB1;       // change the names
  TCheckBox CB2;       // change the extensions
  TCheckBox CB3;       // compile in a stand-alone EXE
  TCheckBox CB4;       // password checker
  TCheckBox CB6;       // 2004 decryption compatibility
  TCheckBox CBStrong;  // strong encryption (encrypt and stand-alone build)
  TEdit EdNoms;
  TEdit EdExt;

  // Hidden lists and the visible undecrypted-files list.
  TListBox ListBox1;
  TListBox ListBox2;
  TListBox SkinListBox2;
  TListBox ListBox3;
  TListBox SkinListBox3;
  // Selected lines of SkinListBox3 (multi-selection for "Delete the selected lines").
  std::vector<int> SkinListBox3Selected;

  // Fields.
  std::string CurrentFolder;
  std::string ProgramFile;
  int BatchKind = 0;
  bool BatchError = false;
  std::string CurrentFile;
  int NameCounter = 1;
  int PasswordBlinkCount = 0;
  int ConfirmBlinkCount = 0;

 protected:
  // Names of the selected items of the file list, relative to CurrentFolder.
  virtual std::vector<std::string> selectedNames() = 0;
  // Refreshes the file list (after a retry shows page 1).
  virtual void refreshFileList() {}
  // Called each time a batch has ended or stopped (possibly twice for one
  // batch), deep inside the command that ran it.
  virtual void BatchEnded() {}
  // Called once a batch has stopped, after BatchEnded, unless it was
  // stopped to close the window; StopReport() and LeftFiles() tell what
  // it left.
  virtual void BatchStopped() {}
  // Shows an error raised by a handler, as the toolkit reports exceptions.
  void reportError(const std::string& message);
  int ask(const std::string& text, const std::string& caption, int flags);
  int ask(const std::string& text, int flags) { return ask(text, kCaption, flags); }

  platform::Host& host_;
  ProgramState& program_;

 private:
  bool showListingCount(bool force);
  void finishListing();
  void startNextSearch();
  bool refuseWhileRunning();
  // True (and said) when the password is longer than any taken.
  bool refuseLongPassword();
  // True (and reported) when CurrentFolder is not absolute.
  bool refuseRelativeFolder();
  void endBatch() {
    // Whatever waits for a flush is finished before the batch is over, and
    // the next batch opens its folders anew.
    flushGroup_.close();
    folders_.clear();
    batchRunning_ = false;
    stopConfirmed_ = false;
    // The next batch's files are unknown until its listing has ended.
    workTotal_ = -1;
    // A retry of the undecrypted list is a new choice of the user's, not
    // the listing's: it reads whatever has the listed names then.
    identitiesListed_ = false;
    // The engines' copies of the password and their keys live no longer
    // than the batch; the next one gives them the password again.
    for (crypto::KVFileEngine* engine : {static_cast<crypto::KVFileEngine*>(&KVCrypt1),
                                         static_cast<crypto::KVFileEngine*>(&KVCrypt2),
                                         static_cast<crypto::KVFileEngine*>(&Kv2400),
                                         static_cast<crypto::KVFileEngine*>(&KVCrypt3)}) {
      engine->forgetSecrets();
    }
    BatchEnded();
  }
  void stopBatch();
  // Fills StopReport() and LeftFiles(); the lists keep only the files
  // refused for a wrong password, which the undecrypted list offers again.
  void noteStop();
  // Marks the work list's start: its files are the batch's.
  void startWorkList(int total) {
    workTotal_ = total;
    doneFiles_.clear();
  }
  void startBlink(platform::TTimer& timer, int& counter, const char* control);
  void runDecryptLoop(bool legacy);
  void decryptWorkList(bool legacy, const char* emptyListText);
  void retryListedFiles(bool legacy, const char* noPasswordText, const char* confirmCaption,
                        const char* emptyListText);
  void endDecryptBatch(bool legacy, bool retry, bool overwrite);
  void setOverwriteFromQuestion(bool legacy);
  // Runs the work list's files, several at once, taking their outcomes in
  // listing order as the batch's engines' own: their events, counts and
  // reports come as if each file had run here. True when stopped.
  bool runFiles(std::vector<FileTask> tasks);
  // Runs one file here, as a batch of one would (the overwrite question
  // included); returns the engine that ran it.
  crypto::KVFileEngine& runHere(const FileTask& task);
  BatchEngines engines() { return {KVCrypt1, KVCrypt2, KVCrypt3, Kv2400}; }
  // What a flush group could not do after its flush.
  void groupReport(const std::string& path, const std::string& text, bool failed);
  void engineError(crypto::KVFileEngine& engine);
  // Gives `engine` the identity the listing saw for `file`.
  void armEngine(crypto::KVFileEngine& engine, const std::string& file);
  // The identity the listing saw for `file` (unknown when it saw none).
  platform::FileIdentity listedIdentity(const std::string& file);
  // After an engine operation: counts a success, keeps a notice; true when
  // the operation was stopped.
  bool afterEngine(crypto::KVFileEngine& engine);
  // The listing's look at one entry of an open folder: records a regular
  // file with its identity, names anything else that is not a folder.
  void listEntry(const platform::Folder& folder, const std::string& path);
  // The same with what the entry was found to be (type and identity).
  void listEntryAs(const std::string& path, const struct stat& st);
  // What the walk's listing said of an entry of `folder` (its event text),
  // as a look-up would say it; false when that cannot stand for a look-up.
  bool listedAs(const std::string& folderText, const platform::Folder& folder,
                const shell::ListedEntry& listed, struct stat& st);
  void skip(const std::string& path, const std::string& reason);
  // The open folder of a search event's `Folder` text, below the searched
  // selection folder; null when it is no longer below it.
  const platform::Folder* searchedFolder(const std::string& folder);
  void openSearchRoot(const std::string& path);
  // Starts a batch's problem list empty: what the listing skipped stays in
  // Skipped(), said apart in the end report, and is no failure of the batch.
  void startProblems() { problems_.clear(); }
  // The end report's paragraph on skipped entries, with the reason of each;
  // empty when the listing skipped nothing.
  std::string skippedReport() const;
  // A copy of a batch list (a work list can hold a hundred thousand paths),
  // made a slice at a time with the event loop turning between slices so
  // that the window never waits for the whole copy.
  std::vector<std::string> copyInSlices(const std::vector<std::string>& lines);

  std::string legacyVerif_;
  bool batchRunning_ = false;
  bool stopConfirmed_ = false;
  double fileProgress_ = 0;
  bool listing_ = false;
  bool listingStopped_ = false;                 // Stop was confirmed inside a folder search
  std::vector<std::string> unreadableFolders_;  // of the current listing, with the reason
  bool searchCompleted_ = false;
  bool stopped_ = false;
  int64_t lastListingUpdate_ = 0;
  int64_t lastListingTurn_ = 0;
  bool writeStandaloneProgram(exebuilder::TStream& out);
  bool temporaryCopyTaken(const std::string& path);
  std::string storedPathBase(const std::vector<std::string>& files) const;
  void endBuild(bool stopped);

  std::vector<BatchProblem> problems_;
  std::vector<BatchProblem> warnings_;
  std::vector<BatchProblem> skipped_;
  // Whether the found files' identities are the current listing's (they
  // are kept with the paths, in ProgramState::FoundFiles).
  bool identitiesListed_ = false;
  int doneCount_ = 0;
  // The work list's size once the batch runs over it (-1 while listing),
  // the input files it finished, and what a stop left.
  int workTotal_ = -1;
  std::unordered_set<std::string> doneFiles_;
  std::string stopReport_;
  std::vector<std::string> leftFiles_;
  // The selected folder being searched, open without following a link, and
  // the folder of the latest search events below it.
  std::string searchRootPath_;
  platform::Folder searchRoot_;
  std::string eventFolderPath_;
  platform::Folder eventFolder_;
  bool eventFolderOpen_ = false;
  // The folder whose listing listedAs() last judged, and its identity when
  // its listings can stand for look-ups.
  std::string exactFolderPath_;
  std::optional<platform::FileIdentity> exactFolder_;
  EraseWarningCheck eraseWarningCheck_;
  StandaloneBuild lastBuild_;
  // The folder holding the selection's items when it was last listed: a
  // stand-alone file stores its files by their paths below it.
  std::string selectionFolder_;
  std::string prefix_;
  std::string extension_;
  platform::FlushGroup flushGroup_;
  platform::FolderCache folders_;
  std::size_t fileThreads_ = 0;
};

}  // namespace vaultine::batch
