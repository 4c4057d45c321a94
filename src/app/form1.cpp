// TForm1: construction, the owned components and the operations the batches
// share (stop confirmation, feedback reset, engine events).
#include "app/form1.h"

#include "platform/paths.h"

namespace vaultine::app {

TForm1::TForm1(platform::Host& host, ProgramState& program, Collaborators parts,
               TForm1Options options)
    : TBatchForm(host, program, options.programFile),
      T5(host, 500),
      Timer4(host, 100),
      parts_(std::move(parts)),
      options_(std::move(options)) {
  settingsFile_ = options_.settingsFile.empty() ? platform::settingsFolder() + kSettingsFileName
                                                : options_.settingsFile;
  T5.OnTimer = [this] { T5Timer(); };
  Timer4.OnTimer = [this] { Timer4Timer(); };

  SkinButton20.Enabled = false;
  SkinButton21.Enabled = false;
  ChOrigine.OnClick = [this] { ChOrigineClick(); };
  CB1.OnClick = [this] { CB1Click(); };
  CB2.OnClick = [this] { CB2Click(); };
  CB4.OnClick = [this] { CB4Click(); };
  EdPasse.MaxLength = EdConfirme.MaxLength = kPasswordMaxLength;
  Label2.Caption = "No file in the selected directory";
  Label3.Caption = "No file selected";
  Image1.Picture = "Image3";
  CB5.OnClick = [this] {
    if (applyingAutorun_) return;
    // The desktop may hold the option otherwise (an autostart entry it
    // switched off); the box then shows what is in force.
    const bool inForce = parts_.shell->CB5Click(CB5.Checked());
    if (inForce != CB5.Checked()) {
      applyingAutorun_ = true;
      CB5.setChecked(inForce);
      applyingAutorun_ = false;
    }
  };
  // The tree reports selection changes once the window is on screen.
  parts_.tree->OnChange = [this] {
    if (shown_) ShellTree1Change();
  };
  parts_.list->OnSelectItem = [this] { ShellList1SelectItem(); };
  // A large folder is complete some time after it was shown.
  parts_.list->OnPopulated = [this] {
    if (shown_) showFolderStatus();
  };

  FormCreate();
}

TForm1::~TForm1() {
  *alive_ = false;
  parts_.tree->OnChange = nullptr;
  parts_.list->OnSelectItem = nullptr;
  parts_.list->OnPopulated = nullptr;
}

void TForm1::ShowFileListPage() {
  SE4Click();
  SkinButton23Click();
}

}  // namespace vaultine::app
