// The Encrypt command and the encrypt batch: questions, then every file of
// the work list through the chosen engine (strong, verifying or
// non-verifying) under a numbered or its own name.
#include <cstdio>
#include <unordered_set>

#include "batch/batch_form.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::batch {

void TBatchForm::SE2Click() {
  if (refuseWhileRunning()) return;
  program_.StopRequested = false;
  if (EdPasse.Text.empty()) {
    (void)host_.setFocus("EdPasse");
    ask("You must enter your password", platform::mb::kWarningOk);
    startBlink(T1, PasswordBlinkCount, "EdPasse");
    return;
  }
  if (refuseLongPassword()) return;
  if (EdPasse.Text.view() != EdConfirme.Text.view()) {
    (void)host_.setFocus("EdConfirme");
    ask("Wrong password confirmation", platform::mb::kWarningOk);
    startBlink(T2, ConfirmBlinkCount, "EdConfirme");
    return;
  }
  const char* originals =
      ChOrigine.Checked()
          ? "If you want to keep original files, uncheck \"Delete original files\"\nContinue ?"
          : "If you do not want to keep original files, check \"Delete original files\"\nContinue "
            "?";
  if (ask(originals, "Caution !", platform::mb::kWarningOkCancel) == platform::answer::kCancel) {
    return;
  }
  if (ask("\n\n\nCaution !\n\n1  -   You encrypt the files at your own risk\n\n2  -  Originals "
          "files "
          "are deleted (when the option is checked) only after the encryption to prevent a "
          "computador crash during the process. \n\n4)  -  Be carefull. There is no security to "
          "recover a forgotten password !\n\n\nContinue ?\n\n",
          platform::mb::kWarningYesNo) == platform::answer::kNo) {
    return;
  }
  BatchKind = CB3.Checked() ? 3 : 1;
  SkinListBox3.Items.clear();
  SkinButton3Click();
}

void TBatchForm::MakeEncryptedName() {
  char counter[16];
  std::snprintf(counter, sizeof counter, "%06d", NameCounter);
  std::string folder = platform::extractFilePath(KVCrypt1.InFile());
  if (folder.empty() || folder.back() != '/') folder += '/';
  KVCrypt1.setOutFile(folder + prefix_ + counter + extension_);
}

void TBatchForm::Button1Click() {
  if (ListBox1.Items.empty()) {
    ask("You must select at least 1 file or directory to encrypt", platform::mb::kWarningOk);
    ResetFeedback();
    return;
  }
  La6.Caption = "Encrypting ...";
  startWorkList(static_cast<int>(ListBox1.Items.size()));
  KVCrypt1.setPassword(EdPasse.Text.view());
  KVCrypt2.setPassword(EdPasse.Text.view());
  KVCrypt3.setPassword(EdPasse.Text.view());
  KVCrypt3.setDeleteFileIn(KVCrypt1.DeleteFileIn());
  prefix_ = EdNoms.Text;
  NameCounter = 1;
  SkinProgressBar1.Max = static_cast<int>(ListBox1.Items.size());
  BatchError = false;
  startProblems();

  KVCrypt1.setTir(kMainTir);
  KVCrypt1.setVerif(kMainVerif);
  const EngineKind kind = CBStrong.Checked() ? EngineKind::Strong
                          : CB4.Checked()    ? EngineKind::Verifying
                                             : EngineKind::Plain;
  // The numbered names are chosen here, in listing order, before any file
  // runs: each is free, and no two files of the batch get the same.
  std::vector<FileTask> tasks;
  std::unordered_set<std::string> planned;
  const std::vector<std::string> files = copyInSlices(ListBox1.Items);
  tasks.reserve(files.size());
  for (const std::string& file : files) {
    if (tasks.size() % 1024 == 0 && ConfirmStop()) return stopBatch();
    std::string output = file;
    if (CB1.Checked()) {
      if (CB2.Checked()) {
        extension_ = EdExt.Text.empty() || EdExt.Text[0] != '.' ? "." + EdExt.Text : EdExt.Text;
      } else {
        const std::string name = platform::extractFileName(file);
        const auto dot = name.rfind('.');
        extension_ = dot == std::string::npos ? std::string() : name.substr(dot);
      }
      KVCrypt1.setInFile(file);
      MakeEncryptedName();
      while (planned.count(KVCrypt1.OutFile()) != 0 || folders_.exists(KVCrypt1.OutFile())) {
        ++NameCounter;
        MakeEncryptedName();
      }
      output = KVCrypt1.OutFile();
      planned.insert(output);
    }
    tasks.push_back({file, output, kind, false, false, listedIdentity(file)});
  }
  if (runFiles(std::move(tasks))) return stopBatch();
  // The last originals go (or are reported kept) before the batch reports.
  flushGroup_.close();

  SkinProgressBar1.Position = 0;
  La6.Caption = "Done";
  SkinListBox3.Items.clear();
  ListBox1.Items.clear();
  program_.FoundFiles->Clear();
  // Freeing a list of a hundred thousand paths and reading the folders
  // again each take a while: the event loop turns between them.
  host_.processMessages();
  ShowFileListPage();
  // Skipped entries are said after the outcome; they never turn a batch
  // that handled every listed file into a failed one.
  const std::string skipped = skippedReport();
  const std::string skippedPart = skipped.empty() ? "" : "\n\n" + skipped;
  if (problems_.empty()) {
    ask("Done with success" + skippedPart, platform::mb::kInformationOk);
  } else {
    // A failed file must not be reported as encrypted.
    std::string text = "These files could not be encrypted:\n";
    for (const auto& p : problems_) text += "\n" + p.reason;
    ask(text + skippedPart, platform::mb::kWarningOk);
  }
  ResetFeedback();
}

}  // namespace vaultine::batch
