// The stand-alone build: the work list becomes one executable file made of
// the self-decrypting program, an archive of the files encrypted with the
// verifying engine (or, with CBStrong, strong files) and the program's size.
// The archive's title checks the password and cannot be read back into it:
// the header of a strong file, or an Argon2id verifier. Layout:
// docs/formats/standalone.md. When the save dialog's "Web page" filter is
// chosen (a target ending in ".html"), the same archive goes into a
// self-decrypting HTML page instead (exebuilder/web_page.h).
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "batch/batch_form.h"
#include "exebuilder/embedded_page.h"
#include "exebuilder/embedded_stub.h"
#include "exebuilder/standalone.h"
#include "exebuilder/web_page.h"
#include "platform/codepage.h"
#include "platform/folder.h"
#include "platform/fs.h"
#include "platform/output_file.h"
#include "platform/paths.h"

namespace vaultine::batch {
namespace {

constexpr const char* kCannotCreate =
    "The stand alone EXE can not be created. \n\nThe disk is full or protected";

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// Readable by everyone the umask allows, as any new document.
mode_t documentMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Why the files cannot go into a page, or empty: a browser holds the whole
// page and its decrypted files in memory, and the ZIP of "Save all" lists
// at most 65535 files.
std::string pageRefusal(const std::vector<std::string>& files) {
  int64_t total = 0;
  for (const std::string& file : files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) total += st.st_size;
  }
  constexpr int64_t kMiB = 1024 * 1024;
  if (total > exebuilder::kPageLimitBytes) {
    return "The web page can not be created: its files come to " +
           std::to_string((total + kMiB - 1) / kMiB) + " MiB, more than the " +
           std::to_string(exebuilder::kPageLimitBytes / kMiB) +
           " MiB a browser can decrypt in one page.\n\nSelect fewer files, or build a stand "
           "alone EXE.";
  }
  if (files.size() > exebuilder::kPageMaxFiles) {
    return "The web page can not be created: it can carry at most " +
           std::to_string(exebuilder::kPageMaxFiles) +
           " files.\n\nSelect fewer files, or build "
           "a stand alone EXE.";
  }
  return {};
}

// Executable for everyone who may read it, as a new file under the umask.
mode_t executableMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = 0666 & ~mask;
  return mode | ((mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2);
}

// The program being built, as the archive writer's stream: a nameless file
// in the target's folder that takes the target's name only when complete,
// so that a stopped or failed build leaves an earlier program as it was.
class ProgramStream : public exebuilder::TStream {
 public:
  explicit ProgramStream(platform::OutputFile& out) : out_(out) {}
  int64_t read(void* buffer, std::size_t size) override {
    const int64_t n = out_.file().read(buffer, size);
    if (n > 0) position_ += n;
    return n;
  }
  int64_t write(const void* buffer, std::size_t size) override {
    const int64_t n = out_.write(buffer, size);
    if (n > 0) position_ += n;
    return n;
  }
  bool seek(int64_t position) override {
    if (!out_.file().seek(position)) return false;
    position_ = position;
    return true;
  }
  int64_t position() const override { return position_; }
  int64_t size() override { return out_.file().size(); }
  std::string errorText() const override { return out_.errorText(); }

 private:
  platform::OutputFile& out_;
  int64_t position_ = 0;
};

// Seals a complete stand-alone file written to `out` (program, archive,
// trailer): the program's record gets the archive's size and BLAKE2b-256
// hash, read back from the file, so that the program can tell a cut or
// changed file before it asks for the password. A program without a record
// (the unpacked one of a sanitized build) is left as it is. `go` is asked
// after each block and stops the hashing by returning false.
bool sealArchive(exebuilder::TStream& out, int64_t programSize, const std::function<bool()>& go) {
  const int64_t end = out.position();
  const auto seal = exebuilder::readSeal(out);
  if (!seal) return out.seek(end);
  if (seal->programSize != programSize || seal->archiveSize != 0) return false;
  const int64_t archiveSize = end - 4 - programSize;
  const auto hash =
      exebuilder::hashArchive(out, programSize, archiveSize, [&](int64_t) { return go(); });
  return hash && exebuilder::writeSeal(out, *seal, archiveSize, *hash) && out.seek(end);
}

// The encrypted copies of a build, nameless in their files' folders (or
// hidden, and removed on a signal, where the file system cannot make
// nameless files) and read by the archive writer through their
// descriptors: nothing of them is seen, nor outlives the process, however
// it ends. While the copies exist the engine keeps them for the build and
// leaves the originals to it. Going, the copies are overwritten first: a
// compatibility copy holds much of its file's plaintext.
class Copies {
 public:
  explicit Copies(crypto::KVFileEngine& engine) : engine_(engine) {
    engine_.setKeepOutputUnnamed(true);
    // Three descriptors a copy (the copy, its folder, its original's folder).
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
      limit.rlim_cur = limit.rlim_max;
      (void)::setrlimit(RLIMIT_NOFILE, &limit);
    }
  }
  ~Copies() {
    engine_.setKeepOutputUnnamed(false);
    for (Copy& copy : copies_) blank(copy.kept.file);
  }
  Copies(const Copies&) = delete;
  Copies& operator=(const Copies&) = delete;

  // Takes the engine's finished copy of `original`, listed as `path`.
  bool take(const std::string& path, const std::string& original) {
    auto kept = engine_.takeKeptOutput();
    if (!kept) return false;
    copies_.push_back({path, original, std::move(*kept)});
    return true;
  }
  // The copies as the archive writer reads them.
  std::map<std::string, int> descriptors() {
    std::map<std::string, int> fds;
    for (Copy& copy : copies_) fds[copy.path] = copy.kept.file.file().descriptor();
    return fds;
  }
  // Deletes every original, each only while it is the file that was read.
  void removeOriginals(std::vector<StandaloneBuild::Failure>& kept) {
    for (Copy& copy : copies_) {
      std::string error;
      const crypto::KVFileEngine::KeptOutput& k = copy.kept;
      if (k.inFolder.removeIfSame(k.inName, k.inIdentity, error, &k.inStat)) {
        (void)k.inFolder.sync();
      } else {
        kept.push_back({copy.original, "\"" + copy.original + "\" was kept: " + error});
      }
    }
  }

 private:
  static void blank(platform::OutputFile& copy) {
    const int64_t size = copy.file().size();
    if (size <= 0 || !copy.file().seek(0)) return;
    const std::string zeros(64 * 1024, '\0');
    for (int64_t done = 0; done < size;) {
      const auto n = static_cast<std::size_t>(std::min<int64_t>(size - done, 64 * 1024));
      if (copy.write(zeros.data(), n) <= 0) return;
      done += static_cast<int64_t>(n);
    }
    (void)copy.file().flush();
  }

  struct Copy {
    std::string path;
    std::string original;
    crypto::KVFileEngine::KeptOutput kept;
  };
  crypto::KVFileEngine& engine_;
  std::vector<Copy> copies_;
};

void putInt32(char* out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace

void TBatchForm::CB3Click() {
  // Without strong encryption the build always uses the verifying engine.
  if (CB3.Checked()) CB4.setChecked(true);
}

void TBatchForm::BackupFile1Progress(const std::string& /*Filename*/,
                                     exebuilder::TPercentage Percent, bool& /*Continue*/) {
  SkinProgressBar1.Position = Percent > 99 ? 0 : Percent;
}

// A temporary copy name is taken when anything has that name, or a name
// that differs only in case: the archive lists each copy by a name mask,
// which matches without regard to case, so such a file would be stored too.
bool TBatchForm::temporaryCopyTaken(const std::string& path) {
  if (platform::pathExists(path)) return true;
  const std::string folder = platform::extractFilePath(path);
  const std::string name = platform::extractFileName(path);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                          ::closedir);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (sameIgnoringCase(entry->d_name, name)) return true;
  }
  return false;
}

// The folder the stored paths start below: the folder of the selection's
// items ("trip/notes.txt" for a selected folder "trip"), or, for files that
// did not come from the last listing, the deepest folder holding them all.
// The recipient never sees the sender's folders above the selection.
std::string TBatchForm::storedPathBase(const std::vector<std::string>& files) const {
  bool allBelow = !selectionFolder_.empty();
  std::string common;
  for (const std::string& file : files) {
    if (!file.starts_with(selectionFolder_)) allBelow = false;
    common = platform::commonFolder(common, platform::extractFilePath(file));
  }
  return allBelow ? selectionFolder_ : common;
}

// Writes the self-decrypting program at the start of the unnamed output.
bool TBatchForm::writeStandaloneProgram(exebuilder::TStream& out) {
  if (ResStorage2.StoredItems().Count() == 0 && !exebuilder::loadEmbeddedStub(ResStorage2)) {
    return false;
  }
  return ResStorage2.StoredItems().Count() == 1 && ResStorage2.StoredItems()[0].SaveToStream(&out);
}

void TBatchForm::endBuild(bool stopped) {
  lastBuild_.stopped = stopped;
  try {
    FindFile1.Abort();
  } catch (const std::exception&) {
  }
  ResetFeedback();
}

void TBatchForm::Button3Click() {
  lastBuild_ = {};
  startProblems();
  BatchError = false;
  if (ListBox1.Items.empty()) {
    ask("You must select at least one file or directory to encrypt", platform::mb::kWarningOk);
    ResetFeedback();
    return;
  }

  platform::SaveDialogRequest request;
  request.folder = CurrentFolder;
  request.filter = "Applications (*EXE)|*exe|Web page (*.html)|*.html";
  const auto chosen = host_.saveFileDialog(request);
  if (!chosen || chosen->empty()) return;
  // The dialog gives the chosen filter's extension to the name.
  const bool page = exebuilder::isPageTarget(*chosen);
  const std::string target = page ? *chosen : exebuilder::withExeExtension(*chosen);
  lastBuild_.target = target;
  if (target == ProgramFile) {
    ask("You can not choose this program", "Error", platform::mb::kErrorOk);
    ResetFeedback();
    return;
  }
  for (const std::string& file : ListBox1.Items) {
    host_.processMessages();
    if (sameIgnoringCase(file, target)) {
      ask("You can not choose a file to encrypt", "Error", platform::mb::kErrorOk);
      ResetFeedback();
      return;
    }
  }
  if (platform::pathExists(target) && ask("The file already exists. Overwrite ?",
                                          platform::mb::kWarningYesNo) == platform::answer::kNo) {
    ResetFeedback();
    return;
  }
  if (const std::string refusal = page ? pageRefusal(ListBox1.Items) : ""; !refusal.empty()) {
    ask(refusal, "Error", platform::mb::kErrorOk);
    ResetFeedback();
    return;
  }
  // A compatibility build's title first: the verifier can fail (no memory
  // for Argon2id), and then nothing must have been written. (It takes the
  // password's code-page bytes itself, as the engines do.) Never the encoded
  // password of earlier releases: that can be decoded by anyone who has the
  // file. A strong build's title is taken from its files once they exist.
  const bool strong = CBStrong.Checked();
  std::string title = strong ? std::string() : crypto::strongVerifier(EdPasse.Text.view());
  if (!strong && title.empty()) {
    ask(std::string(kCannotCreate) + "\n\nThe strong encryption could not start.", "Error",
        platform::mb::kWarningOk);
    ResetFeedback();
    return;
  }
  platform::OutputFile program;
  ProgramStream out(program);
  exebuilder::PageWriter pageOut(out, exebuilder::embeddedPageTemplate());
  if (!program.create(platform::folderPart(target)) ||
      !(page ? pageOut.begin() : writeStandaloneProgram(out))) {
    ask(kCannotCreate, "Error", platform::mb::kWarningOk);
    ResetFeedback();
    return;
  }
  lastBuild_.started = true;

  // Every file into a temporary encrypted copy beside it.
  ListBox2.Items.clear();
  SkinProgressBar1.Max = static_cast<int>(ListBox1.Items.size());
  SkinProgressBar1.Position = 0;
  KVCrypt1.setPassword(EdPasse.Text.view());
  KVCrypt3.setPassword(EdPasse.Text.view());
  KVCrypt3.setDeleteFileIn(KVCrypt1.DeleteFileIn());
  crypto::KVFileEngine& engine = strong ? static_cast<crypto::KVFileEngine&>(KVCrypt3) : KVCrypt1;
  Copies copies(engine);
  La6.Caption = "Encrypting ...";
  int counter = 1;
  // A copy's stored path is its folders below this (or a deeper) base and
  // the original's name: both must read back byte for byte, or the file
  // stays out, unencrypted and named.
  const std::string base = platform::includeTrailingSlash(storedPathBase(ListBox1.Items));
  for (const std::string& file : copyInSlices(ListBox1.Items)) {
    if (ConfirmStop()) return endBuild(true);
    if (!platform::toStoredName(file.starts_with(base) ? file.substr(base.size()) : file)) {
      lastBuild_.notEncrypted.push_back({file, "\"" + file + "\": " + platform::kNameNotStorable});
      ++SkinProgressBar1.Position;
      continue;
    }
    CurrentFile = file;
    engine.setInFile(file);
    armEngine(engine, file);
    const std::string fileFolder = platform::includeTrailingSlash(platform::extractFilePath(file));
    std::string copy = exebuilder::temporaryCopyName(fileFolder, counter);
    while (temporaryCopyTaken(copy)) {
      if (ConfirmStop()) return endBuild(true);
      copy = exebuilder::temporaryCopyName(fileFolder, ++counter);
    }
    engine.setOutFile(copy);
    // The copies have no names on disk: each takes its own number.
    ++counter;
    KVCrypt1.setTir(kMainTir);
    KVCrypt1.setVerif(kMainVerif);
    engine.Crypt();
    if (afterEngine(engine)) return endBuild(true);
    // The engine's own outcome: an original kept beside its copy (reported
    // now or when the flush group closes) leaves the copy good to carry.
    if (engine.lastError() == crypto::EngineError::None && copies.take(engine.OutFile(), file)) {
      ListBox2.Items.push_back(engine.OutFile());
    } else {
      const std::string reason = !engine.lastErrorText().empty()
                                     ? engine.lastErrorText()
                                     : "cannot encrypt \"" + file + "\"";
      lastBuild_.notEncrypted.push_back({file, reason});
    }
    ++SkinProgressBar1.Position;
  }
  flushGroup_.close();

  SkinProgressBar1.Position = 0;
  La6.Caption = "Done";
  La6.Caption = "Compiling ...";
  ListBox1.Items.clear();
  SkinListBox3.Items.clear();
  if (program_.FoundFiles) program_.FoundFiles->Clear();

  const int64_t programSize = out.position();
  if (ConfirmStop()) return endBuild(true);

  // The header of a strong file checks the password at the cost of the
  // files' own key, and the key that opens it opens them all.
  if (strong) title = KVCrypt3.lastPasswordCheck();
  if (title.empty()) title = crypto::strongVerifier(EdPasse.Text.view());
  BackupFile1.setBackupTitle(title);
  BackupFile1.setBackupMode(exebuilder::TBackupMode::bmAll);
  BackupFile1.setCompressionLevel(exebuilder::TCompressionLevel::clFastest);
  BackupFile1.setRestoreMode(exebuilder::TRestoreMode::rmAll);
  BackupFile1.setMaxSize(0);
  BackupFile1.setSetArchiveFlag(false);
  BackupFile1.setRestoreFullPath(false);
  BackupFile1.setSaveFileID(true);
  BackupFile1.setStoreBelow(storedPathBase(ListBox2.Items));
  BackupFile1.OnProgress = [this](exebuilder::TBackupFile&, const std::string& name,
                                  exebuilder::TPercentage percent,
                                  bool& go) { BackupFile1Progress(name, percent, go); };
  if (ConfirmStop()) return endBuild(true);

  BackupFile1.setOpenFiles(copies.descriptors());
  bool built = BackupFile1.BackupToStream(
      ListBox2.Items, page ? static_cast<exebuilder::TStream*>(&pageOut) : &out);
  BackupFile1.setOpenFiles({});
  if (built && page) {
    built = pageOut.finish();
  } else if (built) {
    char trailer[4];
    putInt32(trailer, static_cast<int32_t>(programSize));
    bool stopped = false;
    built = out.writeAll(trailer, 4) && sealArchive(out, programSize, [&] {
              stopped = ConfirmStop();
              return !stopped;
            });
    if (stopped) return endBuild(true);
  }
  // Only a complete program takes the target's name (replacing the earlier
  // one, which the user agreed to, in one step).
  built = built && program.publish(platform::namePart(target),
                                   page ? documentMode() : executableMode(), true);

  if (built) {
    lastBuild_.created = true;
    lastBuild_.compressionRatio = BackupFile1.CompressionRatio();
    // Only now, with the stand-alone file complete and on the disk, may the
    // originals go.
    if (engine.DeleteFileIn()) copies.removeOriginals(lastBuild_.keptOriginals);
    ListBox2.Items.clear();
    ShowFileListPage();
    La6.Caption = "Done";
    std::string text = target + "\n\nhas been created with success.\n\nCompression rate : " +
                       std::to_string(lastBuild_.compressionRatio) + " %";
    int flags = platform::mb::kInformationOk;
    if (!lastBuild_.notEncrypted.empty()) {
      // A file left out must not pass for one carried in the executable.
      text = target +
             "\n\nhas been created, but these files could not be encrypted and are not "
             "in it:\n";
      for (const auto& failure : lastBuild_.notEncrypted) text += "\n" + failure.reason;
      text += "\n\nCompression rate : " + std::to_string(lastBuild_.compressionRatio) + " %";
      flags = platform::mb::kWarningOk;
    }
    if (!lastBuild_.keptOriginals.empty()) {
      text += "\n\nThese original files were kept:\n";
      for (const auto& kept : lastBuild_.keptOriginals) text += "\n" + kept.reason;
      flags = platform::mb::kWarningOk;
    }
    // Entries that are not files were never meant to be in it; said apart.
    if (const std::string skipped = skippedReport(); !skipped.empty()) text += "\n\n" + skipped;
    ask(text, flags);
    ResetFeedback();
    return;
  }

  // The copies go with `copies`; the originals were never touched.
  program.discard();
  const std::string text = kCannotCreate;
  ListBox2.Items.clear();
  refreshFileList();
  ResetFeedback();
  ask(text, "Error", platform::mb::kWarningOk);
}

}  // namespace vaultine::batch
