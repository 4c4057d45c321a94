// TBatchForm: construction, the operations shared by every batch, the
// engine events and the undecrypted-files list commands.
#include "batch/batch_form.h"

#include <algorithm>

#include "platform/cores.h"

namespace vaultine::batch {
namespace {

// Used by noteStop when a batch stops while workTotal_ is still -1, that is, before any work list
// existed.
constexpr const char* kStoppedListingText = "Stopped while listing the files: no file was changed";

// 20000 as "20,000": the figures of a stop report are often large.
std::string groupedNumber(int value) {
  std::string digits = std::to_string(value);
  // A comma goes in every three digits from the right. The lower bound stops a comma landing just
  // after a minus sign. For 20000, at starts at 2, giving "20,000", then -1 ends the loop. For
  // -1234, at is 2, which is above 1, giving "-1,234".
  for (int at = static_cast<int>(digits.size()) - 3; at > (value < 0 ? 1 : 0); at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

}  // namespace

// Both timers are built with 400. legacyVerif_ starts from TKVCrypt::kDefaultVerif and can be
// replaced through setLegacyVerif.
TBatchForm::TBatchForm(platform::Host& host, ProgramState& program, std::string programFile)
    : FindFile1(host),
      T1(host, 400),
      T2(host, 400),
      ProgramFile(std::move(programFile)),
      host_(host),
      program_(program),
      legacyVerif_(crypto::TKVCrypt::kDefaultVerif) {
  // All four engines get the same base settings: no overwrite, delete the input, no rename on
  // encrypt, rename on decrypt.
  for (crypto::KVFileEngine* engine :
       {static_cast<crypto::KVFileEngine*>(&KVCrypt1),
        static_cast<crypto::KVFileEngine*>(&KVCrypt2), static_cast<crypto::KVFileEngine*>(&Kv2400),
        static_cast<crypto::KVFileEngine*>(&KVCrypt3)}) {
    engine->setHost(host_);
    engine->setOverwrite(false);
    engine->setDeleteFileIn(true);
    engine->setRenameOnCrypt(false);
    engine->setRenameOnDecrypt(true);
  }
  // Only KVCrypt2 is given kNonVerifyingTir.
  KVCrypt2.setTir(kNonVerifyingTir);
  // Outputs that remove or replace a file wait for a shared flush; what
  // cannot be done after it is this batch's to report: a kept original as
  // the engine's notice would be, a replacement that failed as an error.
  for (crypto::KVFileEngine* engine :
       {static_cast<crypto::KVFileEngine*>(&KVCrypt1),
        static_cast<crypto::KVFileEngine*>(&KVCrypt2), static_cast<crypto::KVFileEngine*>(&Kv2400),
        static_cast<crypto::KVFileEngine*>(&KVCrypt3)}) {
    // Every engine shares the one flush group and folder cache, so a single close() and clear() in
    // endBatch covers all of them.
    engine->setFlushGroup(&flushGroup_);
    engine->setFolderCache(&folders_);
  }
  // The group is timed by the host's tick count. Each report it makes goes to groupReport, which
  // can take back a success count.
  flushGroup_.setClock([this] { return host_.tickCount(); });
  flushGroup_.setReport([this](const std::string& path, const std::string& text, bool failed) {
    groupReport(path, text, failed);
  });
  for (crypto::KVFileEngine* engine :
       {static_cast<crypto::KVFileEngine*>(&KVCrypt1),
        static_cast<crypto::KVFileEngine*>(&KVCrypt2), static_cast<crypto::KVFileEngine*>(&Kv2400),
        static_cast<crypto::KVFileEngine*>(&KVCrypt3)}) {
    // The 64-bit figures: the event's own stop at 2 GiB.
    engine->OnProgress = [this](crypto::KVFileEngine& e, int32_t, int32_t) {
      // Progress is the 64-bit position divided by the total, capped at 1; a zero total gives 0.
      // For example, 3 GiB done of 4 GiB gives 0.75, past where 32-bit figures stop.
      const int64_t total = e.ProgressTotal64();
      fileProgress_ =
          total > 0 ? std::min(1.0, static_cast<double>(e.ProgressPosition64()) / total) : 0.0;
    };
    // Reset after each file, so CurrentFileProgress reads 0 between files.
    engine->OnFinish = [this](crypto::KVFileEngine&) { fileProgress_ = 0; };
    // Stop is honoured inside a file too: the engine asks before each block.
    engine->setStopCheck([this] { return program_.StopRequested && ConfirmStop(); });
  }
  // A bad password only adds CurrentFile to ListBox2. On an error, engineError first records the
  // file and the error text, then the named handler sets BatchError.
  KVCrypt1.OnBadPassword = [this](crypto::KVFileEngine&) { KVCrypt1BadPassword(); };
  KVCrypt1.OnError = [this](crypto::KVFileEngine& e) {
    engineError(e);
    KVCrypt1Error();
  };
  KVCrypt2.OnError = [this](crypto::KVFileEngine& e) {
    engineError(e);
    KVCrypt2Error();
  };
  Kv2400.OnBadPassword = [this](crypto::KVFileEngine&) { Kv2400BadPassword(); };
  Kv2400.OnError = [this](crypto::KVFileEngine& e) {
    engineError(e);
    Kv2400Error();
  };
  KVCrypt3.OnBadPassword = [this](crypto::KVFileEngine&) { KVCrypt3BadPassword(); };
  KVCrypt3.OnError = [this](crypto::KVFileEngine& e) {
    engineError(e);
    KVCrypt3Error();
  };
  // The previous release's text is not known exactly: accept our configured
  // text or any 20-character web address (a wrong password almost never
  // deciphers to one).
  Kv2400.setVerifCheck([this](std::string_view stored) {
    // Accepts either the configured text exactly, or 20 characters that include a period and are
    // all printable ASCII (above space, below 0x7F).
    if (stored == legacyVerif_) return true;
    if (stored.size() != 20 || stored.find('.') == std::string_view::npos) return false;
    return std::all_of(stored.begin(), stored.end(), [](char c) { return c > ' ' && c < 0x7F; });
  });

  // Lists every name, including hidden, system, read-only, archive and folder entries, recursing
  // into subfolders without a separate search thread.
  FindFile1.setFilename("*.*");
  FindFile1.setAttributes(
      {shell::ffArchive, shell::ffReadonly, shell::ffHidden, shell::ffSystem, shell::ffDirectory});
  FindFile1.setSubfolders(true);
  FindFile1.setThreaded(false);
  FindFile1.OnFound = [this](shell::TFindFile&, const std::string& folder,
                             const shell::TSearchRec& info) { FindFile1Found(folder, info); };
  FindFile1.OnComplete = [this](shell::TFindFile&) { FindFile1Complete(); };
  FindFile1.OnFolderError = [this](shell::TFindFile&, const std::string& folder,
                                   const std::string& reason) {
    FindFile1FolderError(folder, reason);
  };

  CB3.OnClick = [this] { CB3Click(); };
  BackupFile1.setHost(host_);

  T1.OnTimer = [this] { T1Timer(); };
  T2.OnTimer = [this] { T2Timer(); };

  // Starting state of the controls: both blink shapes hidden, and the name and extension defaults
  // set to "F" and "vlt".
  La6.Caption = "  ";
  Shape1.Visible = false;
  Shape2.Visible = false;
  ChOrigine.setChecked(true);  // as designed, before any handler is bound
  CB1.setChecked(true);
  CB2.setChecked(true);
  CB4.setChecked(true);
  EdNoms.Text = "F";
  EdExt.Text = "vlt";
}

// The flush group is closed first, while groupReport (which its report callback calls) can still
// run. Then the search callbacks that capture this are dropped.
TBatchForm::~TBatchForm() {
  flushGroup_.close();
  FindFile1.OnFound = nullptr;
  FindFile1.OnComplete = nullptr;
}

// Every question goes through the host's message box. The result is compared with platform::answer
// values.
int TBatchForm::ask(const std::string& text, const std::string& caption, int flags) {
  return host_.messageBox(text, caption, flags);
}

bool TBatchForm::refuseLongPassword() {
  // The length is counted in bytes, not characters, and exactly kMaxPasswordBytes is still
  // accepted. Focus moves to EdPasse before the warning.
  if (EdPasse.Text.size() <= platform::kMaxPasswordBytes) return false;
  (void)host_.setFocus("EdPasse");
  ask("The password is longer than 4096 bytes", platform::mb::kWarningOk);
  return true;
}

void TBatchForm::reportError(const std::string& message) {
  host_.messageBox(message, "Vaultine 2500", platform::mb::kErrorOk);
}

bool TBatchForm::ConfirmStop() {
  // Messages are pumped first, so a Stop click already queued in the window can set StopRequested
  // before it is read.
  host_.processMessages();
  // A stop confirmed through StopConfirmed ends the batch without asking.
  if (stopConfirmed_) return true;
  if (program_.StopRequested &&
      ask("Confirme ?", platform::mb::kWarningYesNo) == platform::answer::kYes) {
    return true;
  }
  // A "No", or no request at all, clears StopRequested. The next check does not ask again until
  // Stop is pressed anew.
  program_.StopRequested = false;
  return false;
}

std::vector<std::string> TBatchForm::copyInSlices(const std::vector<std::string>& lines) {
  // For example, 20000 lines are copied as 8192, 8192 and 3616, with the event loop turning twice
  // in between.
  constexpr std::size_t kSlice = 8192;
  std::vector<std::string> copy;
  copy.reserve(lines.size());
  // The list is looked at again after each turn: a line deleted meanwhile
  // must not be read past the list's end.
  while (copy.size() < lines.size()) {
    // There is no turn before the first slice.
    if (!copy.empty()) host_.processMessages();
    const std::size_t end = std::min(lines.size(), copy.size() + kSlice);
    copy.insert(copy.end(), lines.begin() + static_cast<std::ptrdiff_t>(copy.size()),
                lines.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return copy;
}

// Empties the status label and sets the progress bar back to 0.
void TBatchForm::ResetFeedback() {
  La6.Caption.clear();
  SkinProgressBar1.Position = 0;
}

// Only raises the request; ConfirmStop asks the user at the next check.
void TBatchForm::SE10Click() { program_.StopRequested = true; }

void TBatchForm::StopConfirmed() {
  // Ignored when no batch is running, so it cannot stop a later batch.
  if (!batchRunning_) return;
  program_.StopRequested = true;
  stopConfirmed_ = true;
}

void TBatchForm::SE5Click() {
  // SE4 and SE5 act as a pair: the page shown and the down button always change together.
  NB.PageIndex = 1;
  SE5.Down = true;
  SE4.Down = false;
}

void TBatchForm::SE4Click() {
  NB.PageIndex = 0;
  SE4.Down = true;
  SE5.Down = false;
}

// Moves focus to the control, restarts the counter and starts the timer. T1Timer or T2Timer then
// flashes the matching shape.
void TBatchForm::startBlink(platform::TTimer& timer, int& counter, const char* control) {
  (void)host_.setFocus(control);
  counter = 0;
  timer.setEnabled(true);
}

void TBatchForm::T1Timer() {
  // Each tick flips the shape. On the 21st tick the timer stops, the shape is hidden and the
  // counter goes back to 0 for the next blink.
  Shape1.Visible = !Shape1.Visible;
  if (++PasswordBlinkCount > 20) {
    T1.setEnabled(false);
    Shape1.Visible = false;
    PasswordBlinkCount = 0;
  }
}

// Same as T1Timer, for Shape2 and the confirmation field.
void TBatchForm::T2Timer() {
  Shape2.Visible = !Shape2.Visible;
  if (++ConfirmBlinkCount > 20) {
    T2.setEnabled(false);
    Shape2.Visible = false;
    ConfirmBlinkCount = 0;
  }
}

// Records the engine's input file with its error text.
void TBatchForm::engineError(crypto::KVFileEngine& engine) {
  problems_.push_back({engine.InFile(), engine.lastErrorText()});
}

// setInFileIdentity is called only when the listing knew the file.
void TBatchForm::armEngine(crypto::KVFileEngine& engine, const std::string& file) {
  const platform::FileIdentity listed = listedIdentity(file);
  if (listed.known()) engine.setInFileIdentity(listed);
}

platform::FileIdentity TBatchForm::listedIdentity(const std::string& file) {
  // Gives an unknown identity when the found files' identities are not the current listing's, or
  // when there is no found-file list.
  if (!identitiesListed_ || !program_.FoundFiles) return {};
  return program_.FoundFiles->IdentityOf(file);
}

bool TBatchForm::afterEngine(crypto::KVFileEngine& engine) {
  // A stopped operation counts as neither a success nor a failure. True tells the caller to end
  // the batch.
  if (engine.lastError() == crypto::EngineError::Stopped) return true;
  if (engine.lastError() == crypto::EngineError::None) {
    ++doneCount_;
    // doneFiles_ lets noteStop tell finished files from left ones. A success with a notice still
    // counts, and the notice is listed in problems_.
    doneFiles_.insert(engine.InFile());
    if (!engine.lastNotice().empty()) problems_.push_back({engine.InFile(), engine.lastNotice()});
  }
  return false;
}

// A failed group action takes back the success afterEngine counted for that path and marks the
// batch failed. A report that is not a failure is only listed.
void TBatchForm::groupReport(const std::string& path, const std::string& text, bool failed) {
  problems_.push_back({path, text});
  if (failed) {
    --doneCount_;
    doneFiles_.erase(path);
    BatchError = true;
  }
}

crypto::KVFileEngine& TBatchForm::runHere(const FileTask& task) {
  // engineKindFor picks the engine from the task and the folder cache.
  crypto::KVFileEngine& engine = engines().of(engineKindFor(task, folders_));
  runTask(engine, task);
  return engine;
}

bool TBatchForm::runFiles(std::vector<FileTask> tasks) {
  // 0 means one thread per usable core, capped at 16; 24 usable cores give 16.
  const std::size_t threads =
      fileThreads_ != 0 ? fileThreads_ : std::min<std::size_t>(platform::usableCores(), 16);
  // With one thread or one task, files run inline, with Stop checked before each one.
  if (threads == 1 || tasks.size() == 1) {
    // One file at a time, here: the engines' events come as they happen.
    for (const FileTask& task : tasks) {
      if (ConfirmStop()) return true;
      CurrentFile = task.inFile;
      if (afterEngine(runHere(task))) return true;
      ++SkinProgressBar1.Position;
    }
    return false;
  }
  // Files run on several threads, but their outcomes are taken in listing order by index, so
  // counts, events and reports follow the one-at-a-time order.
  ParallelFiles run(engines(), std::move(tasks), threads, flushGroup_.limits());
  // Reports gathered by the workers are passed through groupReport here, on this thread.
  const auto takeReports = [&] {
    for (const GroupReport& r : run.takeReports()) groupReport(r.path, r.text, r.failed);
  };
  for (std::size_t i = 0; i < run.size(); ++i) {
    CurrentFile = run.task(i).inFile;
    // The window's messages turn, and Stop is asked, before every file
    // and while one is awaited.
    const ParallelFiles::Outcome outcome =
        ConfirmStop() ? ParallelFiles::Outcome::Stopped : run.next(i, [&] {
          fileProgress_ = run.progress(i);
          takeReports();
          return ConfirmStop();
        });
    bool stopped = outcome == ParallelFiles::Outcome::Stopped;
    // A deferred file is run here instead. Its written file, or an empty string after an error, is
    // handed back to run.
    if (outcome == ParallelFiles::Outcome::Deferred) {
      crypto::KVFileEngine& engine = runHere(run.task(i));
      run.ranHere(i, engine.lastError() == crypto::EngineError::None ? engine.writtenFile() : "");
      stopped = afterEngine(engine);
    } else if (outcome == ParallelFiles::Outcome::Done) {
      // A file done by a worker has its outcome raised on its engine here, then is counted like an
      // inline file.
      crypto::KVFileEngine& engine = run.engineFor(i);
      engine.raiseOutcome(run.overwrote(i));
      (void)afterEngine(engine);
    }
    fileProgress_ = 0;
    if (stopped) {
      // What the other threads finished before they stopped is done, and
      // counted and reported as such.
      run.stop();
      // If file i was handled here, the sweep starts after it; if i itself was stopped, i is
      // checked too.
      const bool handled = outcome != ParallelFiles::Outcome::Stopped;
      for (std::size_t j = handled ? i + 1 : i; j < run.size(); ++j) {
        // Only files a worker finished are counted. The rest stay out of doneFiles_, so noteStop
        // lists them as left.
        if (!run.finished(j)) continue;
        CurrentFile = run.task(j).inFile;
        crypto::KVFileEngine& engine = run.engineFor(j);
        engine.raiseOutcome(run.overwrote(j));
        (void)afterEngine(engine);
      }
      takeReports();
      return true;
    }
    ++SkinProgressBar1.Position;
  }
  // join waits for every worker, so reports made at the very end are still taken.
  run.join();
  takeReports();
  return false;
}

// Files refused for their password collect in ListBox2. A stopped decrypt keeps them in the
// undecrypted list for another try.
void TBatchForm::KVCrypt1BadPassword() { ListBox2.Items.push_back(CurrentFile); }
void TBatchForm::KVCrypt1Error() { BatchError = true; }
void TBatchForm::KVCrypt2Error() { BatchError = true; }
void TBatchForm::Kv2400BadPassword() { ListBox2.Items.push_back(CurrentFile); }
void TBatchForm::Kv2400Error() { BatchError = true; }
void TBatchForm::KVCrypt3BadPassword() { ListBox2.Items.push_back(CurrentFile); }
void TBatchForm::KVCrypt3Error() { BatchError = true; }

// Refuses the command while batchRunning_ is set, and says why in La6.
bool TBatchForm::refuseWhileRunning() {
  if (!batchRunning_) return false;
  La6.Caption = "A batch is already running: stop it or wait for its end";
  return true;
}

void TBatchForm::stopBatch() {
  // Any exception from Abort is ignored, so the stop carries on through endBatch.
  try {
    FindFile1.Abort();
  } catch (const std::exception&) {
  }
  // A stop to close the window ends the program: nothing to say.
  const bool closing = stopConfirmed_;
  // noteStop must run before endBatch, which sets workTotal_ back to -1; after it, every stop
  // would read as a listing stop.
  noteStop();
  ResetFeedback();
  endBatch();
  if (!closing) BatchStopped();
}

void TBatchForm::noteStop() {
  leftFiles_.clear();
  // -1 means the listing had not ended, so no file was touched.
  if (workTotal_ < 0) {
    stopReport_ = kStoppedListingText;
  } else {
    // Left files are the work list's entries that are not in doneFiles_. For example, 20000 listed
    // and 12500 done gives "Stopped: 12,500 of 20,000 files encrypted; 7,500 left as they were".
    for (const std::string& file : ListBox1.Items) {
      if (doneFiles_.count(file) == 0) leftFiles_.push_back(file);
    }
    // BatchKind 2 says decrypted, 4 says deleted, and any other value says encrypted.
    const char* verb = BatchKind == 2 ? "decrypted" : BatchKind == 4 ? "deleted" : "encrypted";
    const int done = workTotal_ - static_cast<int>(leftFiles_.size());
    stopReport_ = "Stopped: " + groupedNumber(done) + " of " + groupedNumber(workTotal_) +
                  " files " + verb + "; " + groupedNumber(static_cast<int>(leftFiles_.size())) +
                  " left as they were";
    // Only a decrypt batch adds the count of password refusals.
    if (BatchKind == 2 && !ListBox2.Items.empty()) {
      stopReport_ += "\n" + groupedNumber(static_cast<int>(ListBox2.Items.size())) +
                     " refused for a wrong password: they are in the undecrypted files list";
    }
  }
  // Only files refused for their password are offered for another try;
  // the two lists change together.
  std::vector<std::string> refused = BatchKind == 2 ? ListBox2.Items : std::vector<std::string>{};
  // Both lists get the same refused files; for any other kind both are emptied. The selection is
  // reset to none.
  SkinListBox3.Items = refused;
  ListBox1.Items = std::move(refused);
  SkinListBox3Selected.clear();
  SkinListBox3.ItemIndex = ListBox1.ItemIndex = -1;
  // Emptied so the next batch starts its count afresh.
  doneFiles_.clear();
}

// Undecrypted-files list commands. Both lists change together, index for index.

void TBatchForm::SkinButton1Click() {
  const int i = SkinListBox3.ItemIndex;
  // Nothing moves at index 0 or with no valid selection.
  if (i <= 0 || i >= static_cast<int>(SkinListBox3.Items.size())) return;
  std::swap(SkinListBox3.Items[i], SkinListBox3.Items[i - 1]);
  // ListBox1 is swapped only when it has that row, keeping the two lists aligned.
  if (i < static_cast<int>(ListBox1.Items.size())) {
    std::swap(ListBox1.Items[i], ListBox1.Items[i - 1]);
  }
  // The selection follows the moved line.
  SkinListBox3.ItemIndex = ListBox1.ItemIndex = i - 1;
  SkinListBox3Selected = {i - 1};
}

void TBatchForm::SkinButton9Click() {
  const int count = static_cast<int>(SkinListBox3.Items.size());
  const int i = SkinListBox3.ItemIndex;
  // With nothing selected, the first line is selected instead of moved.
  if (i < 0) {
    if (count > 0) {
      SkinListBox3.ItemIndex = ListBox1.ItemIndex = 0;
      SkinListBox3Selected = {0};
    }
    return;
  }
  // The last line cannot move down: with 3 lines, index 2 returns here.
  if (i > count - 2) return;
  std::swap(SkinListBox3.Items[i], SkinListBox3.Items[i + 1]);
  if (i + 1 < static_cast<int>(ListBox1.Items.size())) {
    std::swap(ListBox1.Items[i], ListBox1.Items[i + 1]);
  }
  SkinListBox3.ItemIndex = ListBox1.ItemIndex = i + 1;
  SkinListBox3Selected = {i + 1};
}

void TBatchForm::SkinButton11Click() {
  if (ask("Delete the selected lines ?", platform::mb::kQuestionYesNo) != platform::answer::kYes) {
    return;
  }
  std::vector<int> selected = SkinListBox3Selected;
  // Without a multi-selection, the current line is used.
  if (selected.empty() && SkinListBox3.ItemIndex >= 0) selected = {SkinListBox3.ItemIndex};
  // Deleting from the highest index down keeps lower indices valid: {1, 3} erases 3, then 1.
  std::sort(selected.rbegin(), selected.rend());
  for (int i : selected) {
    host_.processMessages();
    // Each index is checked again because processMessages may have changed the list meanwhile.
    if (i < 0 || i >= static_cast<int>(SkinListBox3.Items.size())) continue;
    SkinListBox3.Items.erase(SkinListBox3.Items.begin() + i);
    if (i < static_cast<int>(ListBox1.Items.size()))
      ListBox1.Items.erase(ListBox1.Items.begin() + i);
  }
  // No line stays selected after the deletion.
  SkinListBox3Selected.clear();
  SkinListBox3.ItemIndex = ListBox1.ItemIndex = -1;
}

void TBatchForm::SkinButton12Click() {
  // After a "Yes", both lists and their selection are emptied together.
  if (ask("Clear the list ?", platform::mb::kQuestionYesNo) != platform::answer::kYes) return;
  SkinListBox3.Items.clear();
  ListBox1.Items.clear();
  SkinListBox3Selected.clear();
  SkinListBox3.ItemIndex = ListBox1.ItemIndex = -1;
}

}  // namespace vaultine::batch
