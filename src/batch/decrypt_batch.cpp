// The Decrypt command, the decrypt batch, the retry of the undecrypted-files
// list, and their legacy-format variants. Every one of them hands a strong
// file (found by its magic) to the strong engine, so that one batch with
// one password reads a mix of formats.
#include "batch/batch_form.h"

namespace vaultine::batch {
namespace {

constexpr const char* kOverwriteQuestion =
    "When you decrypt, files will be automaticaly renamed with the origin names and extensions. "
    "\n\nWhen you decrypt, if files in the destination directory have the same name, do you want "
    "to overwrite them (if they are not in \"readonly\") ?";

constexpr const char* kErrorCaption = "Error durint the decryption";

constexpr const char* kErrorWithOverwrite =
    "Error during the decyption.\n\nProblems :\n  \nProblem :\nThe disk is full\nWhat to do :\n"
    "Liberate space or decrypt in another disk\n\nProblem :\nThe dist is protected :\nWhat to do "
    ":\n"
    "Put off the protection or decrypt in another disk";

constexpr const char* kErrorWithoutOverwrite =
    "Error during the decyption.\n\nProblems :\n  \nProblem :\nYou do not want to overwrite files "
    "with the same name in the destination directory. If file has already the same name, an error "
    "will appear. \nWhat to do :\nModify the option to overwrite files, or change them in another "
    "directory\n\nProblem :\nThe disk is full\nWhat to do :\nLiberate space or decrypt in another "
    "disk\n\nProblem :\nThe dist is protected :\nWhat to do :\nPut off the protection or decrypt "
    "in another disk";

constexpr const char* kUndecryptedReport =
    "Some files were not decrypted: the password does not match them.\n\nThey are listed in the "
    "undecrypted files list. Type their password and click \"Decrypt the listed files\".";

constexpr const char* kNotDecryptedText = "These files could not be decrypted:\n";

constexpr const char* kDecryptConfirmCaption = "Vaultine 2005 -  Decrypt";

}  // namespace

void TBatchForm::setOverwriteFromQuestion(bool legacy) {
  const bool yes =
      ask(kOverwriteQuestion, "Caution !", platform::mb::kWarningYesNo) == platform::answer::kYes;
  Kv2400.setOverwrite(yes);
  KVCrypt3.setOverwrite(yes);
  if (!legacy) {
    KVCrypt1.setOverwrite(yes);
    KVCrypt2.setOverwrite(yes);
  }
}

void TBatchForm::SE3Click() {
  if (refuseWhileRunning()) return;
  program_.StopRequested = false;
  if (EdPasse.Text.empty()) {
    ask("You must enter a password", platform::mb::kWarningOk);
    startBlink(T1, PasswordBlinkCount, "EdPasse");
    return;
  }
  if (refuseLongPassword()) return;
  setOverwriteFromQuestion(false);
  if (ask("Confirme ?", kDecryptConfirmCaption, platform::mb::kQuestionYesNo) ==
      platform::answer::kNo) {
    return;
  }
  BatchKind = 2;
  SkinListBox3.Items.clear();
  SkinButton3Click();
}

// Decrypts every file of the work list; false when stopped. A strong file
// (found by its magic) goes to the strong engine in any decrypt batch. The
// legacy batch deletes its own files once decrypted whatever "Delete
// original files" says; a strong file keeps the ordinary rule there too, so
// that no original the user wanted kept is deleted.
void TBatchForm::runDecryptLoop(bool legacy) {
  // (A retry of the undecrypted list is a decrypt batch too.)
  BatchKind = 2;
  startWorkList(static_cast<int>(ListBox1.Items.size()));
  ListBox2.Items.clear();
  startProblems();
  SkinProgressBar1.Max = static_cast<int>(ListBox1.Items.size());
  BatchError = false;
  for (crypto::KVFileEngine* engine : {static_cast<crypto::KVFileEngine*>(&KVCrypt1),
                                       static_cast<crypto::KVFileEngine*>(&KVCrypt2),
                                       static_cast<crypto::KVFileEngine*>(&KVCrypt3),
                                       static_cast<crypto::KVFileEngine*>(&Kv2400)}) {
    engine->setPassword(EdPasse.Text.view());
  }
  KVCrypt3.setDeleteFileIn(KVCrypt1.DeleteFileIn());
  KVCrypt1.setTir(kMainTir);
  KVCrypt1.setVerif(kMainVerif);
  Kv2400.setTir(kLegacyTir);
  Kv2400.setVerif(legacyVerif_);
  const EngineKind kind = legacy          ? EngineKind::Legacy
                          : CB4.Checked() ? EngineKind::Verifying
                                          : EngineKind::Plain;
  std::vector<FileTask> tasks;
  for (const std::string& file : copyInSlices(ListBox1.Items)) {
    tasks.push_back({file, file, kind, true, true, listedIdentity(file)});
  }
  if (runFiles(std::move(tasks))) {
    stopped_ = true;
    return stopBatch();
  }
  // The last originals go (or are reported kept) before the batch reports.
  flushGroup_.close();
}

// The end of a decrypt batch (`retry`: started from the list on page 1).
void TBatchForm::endDecryptBatch(bool legacy, bool retry, bool overwrite) {
  ListBox1.Items.clear();
  SkinListBox3.Items.clear();
  program_.FoundFiles->Clear();
  // Freeing a list of a hundred thousand paths and reading the folders
  // again each take a while: the event loop turns between them.
  host_.processMessages();
  SkinProgressBar1.Position = 0;
  if (!retry && !legacy) La6.Caption = "Done";
  // The names and reasons the command line prints, after the advice.
  std::string failures;
  if (!problems_.empty()) {
    failures = kNotDecryptedText;
    for (const auto& p : problems_) failures += "\n" + p.reason;
  }
  // Skipped entries follow, under their own heading: no failure of the batch.
  if (const std::string skipped = skippedReport(); !skipped.empty()) {
    failures += (failures.empty() ? "" : "\n\n") + skipped;
  }
  if (BatchError) {
    ask(std::string(overwrite ? kErrorWithOverwrite : kErrorWithoutOverwrite) +
            (failures.empty() ? "" : "\n\n" + failures),
        kErrorCaption, platform::mb::kWarningOk);
    failures.clear();
    if (!retry) {
      ResetFeedback();
    } else if (overwrite) {
      La6.Caption.clear();
    }
  }
  if (!failures.empty()) ask(failures, platform::mb::kWarningOk);
  if (ListBox2.Items.empty()) {
    ShowFileListPage();
    if (legacy && !retry) La6.Caption = "Done";
    ask("Done", platform::mb::kInformationOk);
  } else {
    ListBox1.Items = ListBox2.Items;
    SkinListBox3.Items = ListBox2.Items;
    if (retry) {
      SE5Click();
      refreshFileList();
      SE5Click();
    } else {
      ShowFileListPage();
      SE5Click();
    }
    ask(kUndecryptedReport, kCaption, platform::mb::kErrorOk);
  }
  if (!retry) ResetFeedback();
}

// The decrypt batch over the work list (ordinary or legacy format).
void TBatchForm::decryptWorkList(bool legacy, const char* emptyListText) {
  if (ListBox1.Items.empty()) {
    ask(emptyListText, platform::mb::kWarningOk);
    ResetFeedback();
    return;
  }
  La6.Caption = "Decrypting ...";
  stopped_ = false;
  runDecryptLoop(legacy);
  if (!stopped_) endDecryptBatch(legacy, false, (legacy ? Kv2400 : KVCrypt1).Overwrite());
}

// The retry of the undecrypted-files list (ordinary or legacy format).
void TBatchForm::retryListedFiles(bool legacy, const char* noPasswordText,
                                  const char* confirmCaption, const char* emptyListText) {
  if (refuseWhileRunning()) return;
  program_.StopRequested = false;
  if (EdPasse.Text.empty()) {
    ask(noPasswordText, platform::mb::kWarningOk);
    startBlink(T1, PasswordBlinkCount, "EdPasse");
    return;
  }
  if (refuseLongPassword()) return;
  setOverwriteFromQuestion(legacy);
  if (ask("Confirme ?", confirmCaption, platform::mb::kQuestionYesNo) == platform::answer::kNo) {
    return;
  }
  if (ListBox1.Items.empty()) {
    ask(emptyListText, platform::mb::kWarningOk);
    return;
  }
  if (!program_.FoundFiles) program_.FoundFiles = std::make_unique<TFoundFiles>();
  batchRunning_ = true;
  stopped_ = false;
  runDecryptLoop(legacy);
  if (!stopped_) endDecryptBatch(legacy, true, (legacy ? Kv2400 : KVCrypt1).Overwrite());
  endBatch();
}

void TBatchForm::Button2Click() {
  decryptWorkList(false, "You must select at least 1 file or directory to decrypt");
}

void TBatchForm::SkinButton2Click() {
  retryListedFiles(
      false, "You must enter a password", kDecryptConfirmCaption,
      "The list is empty. There is no file to decrypt in the list with wrong password files");
}

void TBatchForm::Button5Click() {
  decryptWorkList(true, "You must selest at least one file or directory to decrypt");
}

void TBatchForm::SkinSpeedButton5Click() {
  retryListedFiles(true, "You must select the password", "Vaultine 2005 -  Decrypt the(s) file(s)",
                   "The list is empty. There is no file to decrypt");
}

}  // namespace vaultine::batch
