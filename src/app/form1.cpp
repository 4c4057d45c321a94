// TForm1: construction, the owned components and the operations the batches
// share (stop confirmation, feedback reset, engine events).
#include "app/form1.h"

#include "platform/paths.h"

namespace vaultine::app {

TForm1::TForm1(platform::Host& host, ProgramState& program, Collaborators parts,
               TForm1Options options)
    : T1(host, 400),
      T2(host, 400),
      T5(host, 500),
      Timer4(host, 100),
      host_(host),
      program_(program),
      parts_(std::move(parts)),
      options_(std::move(options)) {
  settingsFile_ = options_.settingsFile.empty() ? platform::settingsFolder() + kSettingsFileName
                                                : options_.settingsFile;

  for (crypto::KVFileEngine* engine : {static_cast<crypto::KVFileEngine*>(&KVCrypt1),
                                       static_cast<crypto::KVFileEngine*>(&KVCrypt2),
                                       static_cast<crypto::KVFileEngine*>(&Kv2400)}) {
    engine->setHost(host_);
    engine->setOverwrite(false);
    engine->setDeleteFileIn(true);
    engine->setRenameOnCrypt(false);
    engine->setRenameOnDecrypt(true);
  }
  KVCrypt2.setTir(618253);
  KVCrypt1.OnBadPassword = [this](crypto::KVFileEngine&) { KVCrypt1BadPassword(); };
  KVCrypt1.OnError = [this](crypto::KVFileEngine&) { KVCrypt1Error(); };
  KVCrypt2.OnError = [this](crypto::KVFileEngine&) { KVCrypt2Error(); };
  Kv2400.OnBadPassword = [this](crypto::KVFileEngine&) { Kv2400BadPassword(); };
  Kv2400.OnError = [this](crypto::KVFileEngine&) { Kv2400Error(); };

  T1.OnTimer = [this] { T1Timer(); };
  T2.OnTimer = [this] { T2Timer(); };
  T5.OnTimer = [this] { T5Timer(); };
  Timer4.OnTimer = [this] { Timer4Timer(); };

  La6.Caption = "  ";
  Shape1.Visible = false;
  Shape2.Visible = false;
  SkinButton20.Enabled = false;
  SkinButton21.Enabled = false;
  ChOrigine.setChecked(true);  // as designed; no handler yet
  ChOrigine.OnClick = [this] { ChOrigineClick(); };
  CB5.OnClick = [this] { parts_.shell->CB5Click(CB5.Checked()); };
  // The tree reports selection changes once the window is on screen.
  parts_.tree->OnChange = [this] {
    if (shown_) ShellTree1Change();
  };
  parts_.list->OnSelectItem = [this] { ShellList1SelectItem(); };

  FormCreate();
}

TForm1::~TForm1() {
  parts_.tree->OnChange = nullptr;
  parts_.list->OnSelectItem = nullptr;
}

bool TForm1::ConfirmStop() {
  host_.processMessages();
  if (program_.StopRequested &&
      host_.messageBox("Confirme ?", kCaption, platform::mb::kWarningYesNo) ==
          platform::answer::kYes) {
    return true;
  }
  program_.StopRequested = false;
  return false;
}

void TForm1::ResetFeedback() {
  La6.Caption.clear();
  SkinProgressBar1.Position = 0;
}

void TForm1::ShowFileListPage() {
  NB.PageIndex = 0;
  SE4.Down = true;
  SE5.Down = false;
  SkinButton23Click();
}

void TForm1::SE4Click() {
  NB.PageIndex = 0;
  SE4.Down = true;
  SE5.Down = false;
}

void TForm1::SE10Click() { program_.StopRequested = true; }

void TForm1::KVCrypt1BadPassword() { ListBox2.Items.push_back(CurrentFile); }
void TForm1::KVCrypt1Error() { BatchError = true; }
void TForm1::KVCrypt2Error() { BatchError = true; }
void TForm1::Kv2400BadPassword() { ListBox2.Items.push_back(CurrentFile); }
void TForm1::Kv2400Error() { BatchError = true; }

void TForm1::reportError(const std::string& message) {
  host_.messageBox(message, kApplicationTitle, platform::mb::kErrorOk);
}

}  // namespace vaultine::app
