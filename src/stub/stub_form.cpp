// The self-decrypting program's main window model: reading the appended
// archive, the password check (encoded title or Argon2id verifier), the
// restore below the destination folder into nameless copies and the
// decryption of every copy.
#include "stub/stub_form.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "exebuilder/dest_folder.h"
#include "exebuilder/dos_file.h"
#include "exebuilder/standalone.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/integer_text.h"
#include "platform/paths.h"
#include "platform/printable.h"
#include "stub/captions.h"
#include "stub/stub_options.h"
#include "stub/stub_texts.h"

namespace vaultine::stub {
namespace {

constexpr int32_t kTir = 582417;
constexpr const char* kVerif = "c2gqgvpgoblpbcmjpdujsmc";

std::string currentDirectory() {
  std::string buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return platform::includeTrailingSlash(buffer);
}

// Date and time of a DOS date-time, in local time. The date is in ISO form
// (2024-03-01): the program stays in the C library's built-in locale, and
// the ISO form reads the same to everyone.
void renderDosDateTime(int32_t dos, std::string& date, std::string& time) {
  const auto utc = exebuilder::fromDosDateTime(dos);
  if (!utc) return;
  std::tm local{};
  if (::localtime_r(&*utc, &local) == nullptr) return;
  char text[64];
  if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) > 0) date = text;
  if (std::strftime(text, sizeof text, "%H:%M", &local) > 0) time = text;
}

// One file-ID list line (path, tab, DOS date-time, "=", size) as a list
// item; false when the line does not have that form or its path could not
// be restored below a destination.
bool parseListLine(const std::string& line, TListItem& item) {
  const auto tab = line.rfind('\t');
  if (tab == std::string::npos) return false;
  const std::string path = line.substr(0, tab);
  const std::string rest = line.substr(tab + 1);
  const auto equals = rest.find('=');
  if (equals == std::string::npos) return false;
  const auto date = platform::strToInt(rest.substr(0, equals));
  if (!date || !platform::strToInt(rest.substr(equals + 1))) return false;
  if (TForm1::mapBelow("/", path).empty()) return false;
  item.Caption = platform::extractFileName(path);
  std::string folder = platform::extractFilePath(path);
  if (!folder.empty()) folder.pop_back();
  item.Path = folder;
  item.Stored = path;
  item.Size = rest.substr(equals + 1);
  renderDosDateTime(*date, item.Date, item.Time);
  return true;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Whether the open copy starts with the strong format's magic.
bool isStrongCopy(const platform::File& copy) {
  std::array<uint8_t, 64> head{};
  const ssize_t n = ::pread(copy.descriptor(), head.data(), head.size(), 0);
  return n > 0 && crypto::hasStrongMagic(head.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::string overwriteQuestion(const std::string& file) {
  return tr("The file \"%1\" already exists. Overwrite it ?", {file});
}

TForm1::TForm1(StubHost& host, std::string programFile)
    : host_(host), programFile_(std::move(programFile)) {
  BackupFile1.setHost(host_);
  BackupFile1.setBackupMode(exebuilder::TBackupMode::bmAll);
  BackupFile1.setCompressionLevel(exebuilder::TCompressionLevel::clFastest);
  BackupFile1.setRestoreMode(exebuilder::TRestoreMode::rmAll);
  BackupFile1.setMaxSize(0);
  BackupFile1.setSetArchiveFlag(false);
  BackupFile1.setRestoreFullPath(false);
  BackupFile1.setSaveFileID(false);
  // The encrypted copies are held nameless until they are decrypted.
  BackupFile1.setKeepRestoredUnnamed(true);
  // The archive stores no mode, and what it carries was the sender's: the
  // folders it makes are private to the recipient (0700), as its files are.
  BackupFile1.setNewFolderMode(0700);
  BackupFile1.OnFileKept = [this](exebuilder::TBackupFile&, const std::string& name,
                                  platform::OutputFile& file) {
    copies_.emplace_back(name, std::move(file));
  };
  BackupFile1.OnFileLost = [this](exebuilder::TBackupFile&, const std::string& name,
                                  platform::OutputFile& copy) {
    if (auto original = storedNameOf(name, copy)) lostNames_[name] = *original;
  };
  BackupFile1.OnProgress = [this](exebuilder::TBackupFile&, const std::string& name,
                                  exebuilder::TPercentage percent,
                                  bool& go) { BackupFile1Progress(name, percent, go); };
  BackupFile1.OnRestoreFile = [this](exebuilder::TBackupFile&, std::string& name, int32_t fa,
                                     bool& doRestore) {
    BackupFile1RestoreFile(name, fa, doRestore);
  };
  BackupFile1.OnError = [this](exebuilder::TBackupFile&, int error, const std::string& text) {
    BackupFile1Error(error, text);
  };
  // An entry the component could not write below the destination (a link or
  // a file in the way, no permission): named, and never handed to the engine.
  BackupFile1.OnRestoreFailed = [this](exebuilder::TBackupFile&, const std::string& name,
                                       const std::string& reason) {
    std::erase(ListBox1, name);
    NotRestored.push_back({shownName(name), componentReason(reason)});
  };

  KVCrypt1.setHost(host_);
  KVCrypt1.setOverwrite(false);
  KVCrypt1.setVerif(kVerif);
  KVCrypt1.setTir(kTir);
  // The engines read the nameless copies from their descriptors: there is
  // never a named input to delete.
  KVCrypt1.setDeleteFileIn(false);
  KVCrypt1.setRenameOnCrypt(false);
  KVCrypt1.setRenameOnDecrypt(true);
  KVCrypt3.setHost(host_);
  KVCrypt3.setOverwrite(false);
  KVCrypt3.setDeleteFileIn(false);
  KVCrypt3.setRenameOnCrypt(false);
  KVCrypt3.setRenameOnDecrypt(true);
  for (crypto::KVFileEngine* engine : {static_cast<crypto::KVFileEngine*>(&KVCrypt1),
                                       static_cast<crypto::KVFileEngine*>(&KVCrypt3)}) {
    engine->OnSuccess = [this](crypto::KVFileEngine& e) { KVCrypt1Success(e); };
    engine->OnError = [this](crypto::KVFileEngine& e) { KVCrypt1Error(e); };
    engine->OnBadPassword = [this](crypto::KVFileEngine& e) { KVCrypt1BadPassword(e); };
    // The original name is known only once the header opens with the
    // password: the question is put then, for each file.
    engine->OnAskOverwrite = [this](crypto::KVFileEngine&, const std::string& outFile) {
      return KVCrypt1AskOverwrite(outFile);
    };
    engine->OnOverWrite = [this](crypto::KVFileEngine&) { overwriting_ = true; };
    engine->setStopCheck([] { return platform::interruptRequested(); });
  }

  kLinkText.loadInto(CryptLabel2);
  kFilesText.loadInto(CryptLabel4);
}

TForm1::~TForm1() {
  if (timer1_ != 0) host_.stopTimer(timer1_);
  FormDestroy();
}

void TForm1::FormCreate() {
  Activated = false;
  Corrupted = false;
  if (!ExeStream.openRead(programFile_)) {
    return markCorrupted(tr("cannot read its own file (%1)", {ExeStream.errorText()}));
  }
  // A sealed file is checked whole before anything of its archive is read;
  // files sealed by no build (of earlier releases) are read as they are.
  const auto seal = exebuilder::readSeal(ExeStream);
  if (seal ? seal->archiveSize == 0 && ExeStream.size() == seal->programSize
           : exebuilder::isProgramAlone(ExeStream)) {
    return markCorrupted(tr(kNoFiles));
  }
  if (seal && seal->archiveSize != 0 && !archiveIntact(*seal)) return;
  const exebuilder::Trailer trailer = exebuilder::readTrailer(ExeStream);
  if (trailer.kind == exebuilder::Trailer::Kind::NothingAppended) {
    return markCorrupted(tr(kNoFiles));
  }
  if (trailer.kind == exebuilder::Trailer::Kind::Damaged) return markCorrupted();
  ArchiveOffset = trailer.offset;
  ListView.clear();
  if (trailer.kind == exebuilder::Trailer::Kind::Archive) {
    // Nothing appended leaves the title and the list empty: every password
    // is refused and nothing is written.
    std::vector<std::string> lines;
    if (!ExeStream.seek(ArchiveOffset) ||
        !BackupFile1.ReadArchiveInfoFromStream(&ExeStream, &lines, ArchiveTitle)) {
      return markCorrupted();
    }
    for (const std::string& line : lines) {
      TListItem item;
      if (!parseListLine(line, item)) return markCorrupted();
      ListView.push_back(std::move(item));
    }
  }
  Button0Click();
}

// The archive of a sealed file is whole: the file ends where the record
// says, the trailer points to the archive, and the archive hashes to the
// record's hash. Hashing a large archive shows its progress and stops at
// Ctrl-C (nothing has been written then either).
bool TForm1::archiveIntact(const exebuilder::Seal& seal) {
  const exebuilder::Trailer trailer = exebuilder::readTrailer(ExeStream);
  if (ExeStream.size() != seal.programSize + seal.archiveSize + 4 ||
      trailer.kind != exebuilder::Trailer::Kind::Archive || trailer.offset != seal.programSize) {
    markCorrupted();
    return false;
  }
  platform::InterruptGuard guard;
  ProgressBar1 = {100, 0};
  const auto hash =
      exebuilder::hashArchive(ExeStream, seal.programSize, seal.archiveSize, [&](int64_t done) {
        const int position = static_cast<int>(done * 100 / seal.archiveSize);
        if (position != ProgressBar1.Position) {
          ProgressBar1.Position = position;
          host_.changed();
          host_.processMessages();
        }
        return !platform::interruptRequested();
      });
  ProgressBar1.Position = 0;
  if (platform::interruptRequested()) {
    markCorrupted(tr("the check of the file was stopped; nothing has been written"));
    return false;
  }
  if (!hash || *hash != seal.archiveHash) {
    markCorrupted();
    return false;
  }
  return true;
}

void TForm1::markCorrupted(const std::string& text) {
  ExeStream.close();
  ListView.clear();
  ArchiveTitle.clear();
  Corrupted = true;
  host_.messageBox(text.empty() ? tr(kCorrupted) : text, kCaption, platform::mb::kErrorOk);
  startTimer1();
}

void TForm1::FormActivate() {
  if (Activated) return;
  Activated = true;
  if (Corrupted) {
    host_.hideMainWindow();
    startTimer1();
    return;
  }
  SelectedFolder = currentDirectory();
  BrandLabel2 = kBrand.plain();
  host_.changed();
}

void TForm1::FormDestroy() {
  if (ExeStream.isOpen()) ExeStream.close();
}

int TForm1::SelectedCount() const {
  return static_cast<int>(std::count_if(ListView.begin(), ListView.end(),
                                        [](const TListItem& i) { return i.Selected; }));
}

void TForm1::ListViewClick() {
  int64_t bytes = 0;
  for (const TListItem& item : ListView) {
    if (item.Selected) bytes += platform::strToInt(item.Size).value_or(0);
  }
  Label0 = tr("Selection %1 file(s), %2 bytes",
              {std::to_string(SelectedCount()), std::to_string(bytes)});
  host_.changed();
}

void TForm1::Button0Click() {
  for (TListItem& item : ListView) item.Selected = true;
  ListViewClick();
}

void TForm1::Next2Click() {
  if (EditPass.empty()) {
    host_.messageBox(tr(kEnterPassword), "Vaultine", platform::mb::kWarningOk);
    return;
  }
  if (host_.messageBox(tr(kExtractQuestion), tr(kConfirmCaption), platform::mb::kQuestionYesNo) !=
      platform::answer::kYes) {
    return;
  }
  ProgressBar1 = {100, 0};
  host_.changed();
  const crypto::PasswordCheck check = checkPassword();
  if (check == crypto::PasswordCheck::Accepted) {
    Button1Click();
    return;
  }
  if (check == crypto::PasswordCheck::Failed) {
    // Not the password's fault: say what is missing, and nothing is written.
    CheckFailed = true;
    host_.messageBox(tr(kNoMemoryForCheck), kCaption, platform::mb::kErrorOk);
    closeForm();
    return;
  }
  PasswordRefused = true;
  host_.hideMainWindow();
  host_.showWrongPassword();
  closeForm();
}

crypto::PasswordCheck TForm1::checkPassword() {
  using crypto::PasswordCheck;
  if (ArchiveTitle.empty()) return PasswordCheck::Refused;
  // A strong build's title is the header of one of its files: the password
  // is right when it opens it, and the key that did opens every copy.
  if (crypto::isStrongPasswordCheck(ArchiveTitle)) {
    KVCrypt3.setPassword(EditPass);
    const PasswordCheck check = KVCrypt3.checkPassword(ArchiveTitle);
    if (check != PasswordCheck::Refused) return check;
  }
  // A compatibility build's title is an Argon2id verifier of the password
  // (of its code-page bytes, which the check takes itself, as the engines do).
  if (crypto::isStrongVerifier(ArchiveTitle)) {
    const PasswordCheck check = crypto::checkStrongVerifier(ArchiveTitle, EditPass);
    if (check != PasswordCheck::Refused) return check;
  }
  // Otherwise it is the password encoded as the builder encodes it: encoding
  // the typed password the same way and comparing the bytes checks it
  // exactly. (Also tried after a title that looks like a check or a
  // verifier, which an encoded password could in principle be.)
  return exebuilder::passwordTitle(platform::toCodePageBytes(EditPass)) == ArchiveTitle
             ? PasswordCheck::Accepted
             : PasswordCheck::Refused;
}

void TForm1::Button1Click() {
  PendingEntries = SelectedCount();
  ListBox1.clear();
  copies_.clear();
  lostNames_.clear();
  metItems_.assign(ListView.size(), false);
  decryptRequested_ = false;
  interruptGuard_.emplace();
  host_.setBusyCursor(true);
  bool restored = false;
  if (ExeStream.isOpen() && ExeStream.seek(ArchiveOffset)) {
    // Targets are mapped below the destination by BackupFile1RestoreFile;
    // the component walks them from that folder.
    BackupFile1.setRestoreBelow(SelectedFolder);
    restored = BackupFile1.RestoreFromStream(&ExeStream, "");
  }
  Unpacked = true;
  if (platform::interruptRequested()) {
    host_.setBusyCursor(false);
    return stopRestore();
  }
  if (!restored && !BackupFile1.RaisedError().empty()) {
    // Damage the header check could not see: "Cannot read archive",
    // "Invalid archive type".
    ArchiveFailed = true;
    NotRestored.push_back({"", tr(BackupFile1.RaisedError())});
  }
  ListViewClick();
  host_.setBusyCursor(false);

  // A file the component dropped again (its data broke off) has no copy to
  // decrypt.
  std::erase_if(ListBox1, [this](const std::string& file) {
    for (const auto& copy : copies_) {
      if (copy.first == file) return false;
    }
    NotRestored.push_back({shownName(file), droppedFileReason(file)});
    return true;
  });
  if (ArchiveFailed) return reportArchiveFailure();
  nameUnmetFiles(tr("the archive holds no entry of this name (a damaged name?)"));
  if (decryptRequested_ && !ListBox1.empty()) return decryptAll();
  interruptGuard_.reset();
  // Nothing to decrypt: the window stays open, and the copies of a restore
  // that did not end go (ReportLines names them).
  copies_.clear();
}

void TForm1::nameUnmetFiles(const std::string& reason) {
  for (std::size_t i = 0; i < ListView.size() && i < metItems_.size(); ++i) {
    if (!ListView[i].Selected || metItems_[i]) continue;
    metItems_[i] = true;
    NotRestored.push_back({mapBelow(SelectedFolder, ListView[i].fullPath()), reason});
  }
}

// A signal stopped the restore: no copy is decrypted, every selected file is
// named with what became of it, and the program ends.
void TForm1::stopRestore() {
  Stopped = true;
  interruptGuard_.reset();
  copies_.clear();
  const std::string reason = tr("the restore was stopped; nothing of it was written");
  for (const std::string& file : ListBox1) NotRestored.push_back({file, reason});
  ListBox1.clear();
  for (std::size_t i = 0; i < ListView.size() && i < metItems_.size(); ++i) {
    if (!ListView[i].Selected || metItems_[i]) continue;
    NotRestored.push_back({mapBelow(SelectedFolder, ListView[i].fullPath()), reason});
  }
  host_.hideMainWindow();
  closeForm();
}

std::optional<std::string> TForm1::storedNameOf(const std::string& file,
                                                const platform::OutputFile& copy) {
  // The copy stays with the archive component, which removes it: the
  // engine reads a second descriptor of it.
  const int fd = ::fcntl(copy.file().descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  platform::File input;
  input.adoptNameless(fd);
  crypto::KVFileEngine& engine = isStrongCopy(input) ? static_cast<crypto::KVFileEngine&>(KVCrypt3)
                                                     : static_cast<crypto::KVFileEngine&>(KVCrypt1);
  engine.setInFile(file);
  engine.setOutFile(file);
  engine.setPassword(EditPass);
  engine.setInputOpened(std::move(input), kRestoredFileMode);
  return engine.ReadStoredName();
}

std::string TForm1::shownName(const std::string& file) const {
  const auto lost = lostNames_.find(file);
  return lost == lostNames_.end() ? file : platform::extractFilePath(file) + lost->second;
}

platform::OutputFile TForm1::takeCopy(const std::string& file) {
  for (auto it = copies_.begin(); it != copies_.end(); ++it) {
    if (it->first != file) continue;
    platform::OutputFile copy = std::move(it->second);
    copies_.erase(it);
    return copy;
  }
  return {};
}

// Why the component dropped `file` part way, in its own words where its
// error names the file ("PATH: damaged compressed data", "PATH: No space
// left on device").
std::string TForm1::droppedFileReason(const std::string& file) const {
  const std::string& detail = BackupFile1.ErrorDetail();
  const std::string named = file + ": ";
  const auto at = detail.find(named);
  if (at == std::string::npos) {
    return ArchiveFailed ? tr("its data in the archive is damaged; nothing of it was kept")
                         : tr("it was not written");
  }
  const auto start = at + named.size();
  const auto end = detail.find('\n', start);
  return tr("restoring it failed (%1); nothing of it was kept",
            {detail.substr(start, end == std::string::npos ? std::string::npos : end - start)});
}

// The restore broke off: say so, name every selected file the archive
// did not reach, and decrypt the files restored whole before the damage.
void TForm1::reportArchiveFailure() {
  nameUnmetFiles(tr("the archive is damaged before its data"));
  const std::string text = BackupFile1.RaisedError().empty() ? archiveError_ : tr(kCorrupted);
  host_.messageBox(text, kCaption, platform::mb::kErrorOk);
  if (!ListBox1.empty()) return decryptAll();
  interruptGuard_.reset();
  copies_.clear();
  if (!ReportLines().empty()) {
    host_.hideMainWindow();
    host_.showCompletion(*this);
  }
  startTimer1();
}

std::string TForm1::mapBelow(const std::string& destination, const std::string& stored) {
  if (stored.empty() || stored.find('\0') != std::string::npos) return {};
  const auto start = stored.find_first_not_of('/');
  if (start == std::string::npos) return {};
  const std::string relative = stored.substr(start);
  std::size_t at = 0;
  for (;;) {
    const auto slash = relative.find('/', at);
    const std::string part =
        relative.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part.empty() || part == "." || part == "..") return {};
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return platform::includeTrailingSlash(destination) + relative;
}

void TForm1::BackupFile1RestoreFile(std::string& Filename, int32_t /*FA*/, bool& DoRestore) {
  DoRestore = false;
  bool listed = false;
  for (std::size_t i = 0; i < ListView.size(); ++i) {
    if (ListView[i].fullPath() != Filename) continue;
    listed = true;
    if (ListView[i].Selected) {
      DoRestore = true;
      if (i < metItems_.size()) metItems_[i] = true;
      break;
    }
  }
  if (!listed) {
    // Never restored: nothing says where it belongs (the list and the entry
    // disagree, so one of the two names is damaged).
    NotRestored.push_back({Filename, tr("the list of stored files does not name it")});
  }
  if (DoRestore && platform::hasControlCharacter(Filename)) {
    // Never created: such a name would act on a terminal that lists it.
    DoRestore = false;
    NotRestored.push_back({Filename, tr("its name holds a control character")});
  }
  if (DoRestore) {
    const std::string target = mapBelow(SelectedFolder, Filename);
    if (target.empty()) {
      DoRestore = false;
      NotRestored.push_back({Filename, tr("its stored path does not stay below the destination")});
    } else {
      Filename = target;
    }
  }
  // The copy is never named, so a file under its name is neither in the way
  // nor asked about; the question comes for the original name only.
  if (DoRestore) ListBox1.push_back(Filename);
  --PendingEntries;
}

void TForm1::BackupFile1Progress(const std::string& /*Filename*/, exebuilder::TPercentage Percent,
                                 bool& Continue) {
  if (platform::interruptRequested()) {
    Continue = false;
    return;
  }
  const int p = Percent % 128;
  ProgressBar1.Position = p;
  Label1 = tr("Extraction ...  %1% done", {std::to_string(p)});
  host_.changed();
  // The restore has ended and met every selected entry: decryption follows
  // once the archive component has returned.
  if (Percent == 100 && PendingEntries < 1) decryptRequested_ = true;
}

void TForm1::BackupFile1Error(int /*Error*/, const std::string& ErrString) {
  ArchiveFailed = true;
  archiveError_ = tr(ErrString);
  if (!BackupFile1.ErrorDetail().empty()) archiveError_ += "\n\n" + BackupFile1.ErrorDetail();
  NotRestored.push_back({"", archiveError_});
}

void TForm1::decryptAll() {
  ProgressBar1.Max = static_cast<int>(ListBox1.size());
  ProgressBar1.Position = 0;
  host_.changed();
  // Strictly one file after another, in restore order, each from its
  // nameless copy, which goes once it was read; a file that does not open
  // with the password is not written and the next one follows. Cancel to an
  // overwrite question, or a stop signal, ends there: the copies not yet
  // decrypted go, and nothing of those files is written.
  decryptCancelled_ = false;
  while (!ListBox1.empty()) {
    if (decryptCancelled_ || Stopped) {
      const std::string reason = Stopped
                                     ? tr("the decryption was stopped; nothing of it was written")
                                     : tr("decryption was cancelled; nothing of it was written");
      for (const std::string& file : ListBox1) LeftEncrypted.push_back({file, reason});
      ListBox1.clear();
      break;
    }
    const std::string file = ListBox1.front();
    platform::OutputFile copy = takeCopy(file);
    platform::File input = std::move(copy.file());
    if (!input.isOpen()) {
      // Never by its name: whatever stands there is not the copy.
      NotRestored.push_back({file, tr("it was not written")});
      ListBox1.erase(ListBox1.begin());
      continue;
    }
    crypto::KVFileEngine& engine = isStrongCopy(input)
                                       ? static_cast<crypto::KVFileEngine&>(KVCrypt3)
                                       : static_cast<crypto::KVFileEngine&>(KVCrypt1);
    engine.setInFile(file);
    engine.setOutFile(file);
    engine.setPassword(EditPass);
    // The decrypted file is private (0600), whatever the umask.
    engine.setInputOpened(std::move(input), kRestoredFileMode);
    overwriting_ = false;
    engine.Decrypt();
    if (engine.lastError() == crypto::EngineError::Stopped) {
      Stopped = true;
      continue;  // this file too is named as stopped
    }
    ++ProgressBar1.Position;
    host_.changed();
    ListBox1.erase(ListBox1.begin());
  }
  copies_.clear();
  interruptGuard_.reset();
  KVCrypt1.forgetSecrets();
  KVCrypt3.forgetSecrets();
  host_.hideMainWindow();
  // A stop ends the program without waiting on a window.
  if (!Stopped) host_.showCompletion(*this);
  closeForm();
}

void TForm1::KVCrypt1Success(crypto::KVFileEngine& Sender) {
  Decrypted.push_back(Sender.writtenFile());
  if (overwriting_) Replaced.push_back(Sender.writtenFile());
}

void TForm1::KVCrypt1Error(crypto::KVFileEngine& Sender) {
  const std::string file = ListBox1.empty() ? Sender.InFile() : ListBox1.front();
  if (Sender.lastError() == crypto::EngineError::OutputExists) {
    KeptExisting.push_back(Sender.OutFile());
  } else {
    NotDecrypted.push_back({file, Sender.lastErrorText()});
  }
}

bool TForm1::KVCrypt1AskOverwrite(const std::string& OutFile) {
  // The question about the original name; Cancel keeps this file and
  // writes none of the files after it.
  const int answer =
      host_.messageBox(overwriteQuestion(OutFile), tr(kConfirmCaption), kYesNoCancelQuestion);
  if (answer == platform::answer::kCancel) decryptCancelled_ = true;
  return answer == platform::answer::kYes;
}

void TForm1::KVCrypt1BadPassword(crypto::KVFileEngine& Sender) {
  StayedEncrypted.push_back(ListBox1.empty() ? Sender.InFile() : ListBox1.front());
}

int TForm1::ExitStatus() const {
  if (AllDone()) return kStubExitOk;
  // Damage that gave back nothing is a damaged file; damage beside files
  // restored whole is a restore that did not do everything.
  const bool damaged = ArchiveFailed || BackupFile1.DamagedFiles() > 0;
  if (Corrupted || (damaged && Decrypted.empty() && NotDecrypted.empty())) {
    return kStubExitUsage;
  }
  return kStubExitNotDone;
}

bool TForm1::AllDone() const {
  return Unpacked && !PasswordRefused && !ArchiveFailed && PendingEntries < 1 &&
         NotRestored.empty() && NotDecrypted.empty() && StayedEncrypted.empty() &&
         KeptExisting.empty() && LeftEncrypted.empty() &&
         static_cast<int>(Decrypted.size()) == SelectedCount();
}

std::vector<std::string> TForm1::ReportLines() const {
  std::vector<std::string> lines;
  for (const auto& file : StayedEncrypted) {
    lines.push_back(
        tr("not decrypted (the password does not open it); nothing of it was written: %1",
           {quoted(file)}));
  }
  for (const auto& file : KeptExisting) {
    lines.push_back(
        tr("kept %1: a file of that name was already there and was not replaced", {quoted(file)}));
  }
  for (const auto& problem : NotDecrypted)
    lines.push_back(tr("not decrypted: %1", {problem.reason}));
  for (const auto& problem : NotRestored) {
    if (problem.path.empty()) continue;  // the archive error, reported on its own
    lines.push_back(tr("not restored: %1: %2", {quoted(problem.path), problem.reason}));
  }
  for (const auto& problem : LeftEncrypted) {
    lines.push_back(tr("not decrypted: %1: %2", {quoted(problem.path), problem.reason}));
  }
  // Files met by a restore that did not reach its end.
  for (const auto& file : ListBox1) {
    lines.push_back(tr("restore cancelled; nothing of it was written: %1", {quoted(file)}));
  }
  return lines;
}

void TForm1::AboutBtn1Click() {
  host_.hideMainWindow();
  host_.showAbout();
}

void TForm1::Cancel2Click() { closeForm(); }

void TForm1::startTimer1() {
  if (timer1_ == 0) timer1_ = host_.startTimer(100, [this] { Timer1Timer(); });
}

void TForm1::Timer1Timer() {
  if (timer1_ != 0) host_.stopTimer(timer1_);
  timer1_ = 0;
  closeForm();
}

void TForm1::CryptLabel2Click() { host_.openWebAddress(kWebAddress.plain()); }

void TForm1::closeForm() {
  if (Closed) return;
  Closed = true;
  host_.closeMainWindow();
}

}  // namespace vaultine::stub
