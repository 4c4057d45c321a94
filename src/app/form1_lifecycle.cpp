// TForm1 start-up and close: settings, command-line path, first
// activation, the delayed start-up steps.
#include <functional>

#include "app/form1.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::app {
namespace {

std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Runs one start-up step; an error in it only costs that step.
void guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

void TForm1::FormCreate() {
  CommandLineFile.clear();
  program_.AutorunEnabled = false;
  Activated = false;
  program_.ShowTipsAtStart = true;
  HistoryNavigating = false;
  program_.DeleteOriginals = true;
  NameCounter = 1;

  ProgramFolder = withSlash(platform::extractFilePath(options_.programFile));
  program_.HelpFilePath = ProgramFolder + "vlt.chm";
  program_.ApplicationHelpFile = "vlt.hlp";

  Left = host_.screenWidth() / 2 - Width / 2;
  Top = host_.screenHeight() / 2 - Height / 2;

  TempFolder = withSlash(KVDirs1.TempPath());
  WindowsFolder = withSlash(KVDirs1.WindowsDirectory());
  // The drive of the settings folder: the root.
  StartFolder = "/";
  parts_.tree->setSelectedFolder(StartFolder);

  readSettings();

  parts_.shell->Button8Click();
  parts_.shell->Button7Click();
}

void TForm1::readSettings() {
  const platform::TIniFile ini(settingsFile_);
  const int centredLeft = Left, centredTop = Top, createdWidth = Width, createdHeight = Height;
  guarded([&] { Left = ini.ReadInteger("Left", "Left", centredLeft); });
  guarded([&] { Top = ini.ReadInteger("Top", "Top", centredTop); });
  guarded([&] { Width = ini.ReadInteger("Width", "Width", createdWidth); });
  guarded([&] { Height = ini.ReadInteger("Height", "Height", createdHeight); });
  StoredPosition = Left != centredLeft || Top != centredTop;
  guarded([&] {
    ViewStyle = ini.ReadInteger("LV", "LV", 1);
    guarded([&] {
      switch (ViewStyle) {
        case 1:
          SkinButton13Click();
          break;
        case 2:
          SkinButton15Click();
          break;
        case 3:
          SkinButton14Click();
          break;
        default:
          break;
      }
    });
  });
  guarded([&] { program_.ShowTipsAtStart = ini.ReadBool("Ass", "Ass", true); });
  guarded([&] {
    program_.AutorunEnabled = ini.ReadBool("Autorun", "Autorun", false);
    CB5.setChecked(program_.AutorunEnabled);
    program_.AutorunEnabled = CB5.Checked();
  });
  guarded([&] { program_.DeleteOriginals = ini.ReadBool("InDel", "InDel", true); });
  // Strong unless the user chose otherwise: no settings, settings written
  // before the box existed or unreadable ones start with it ticked; a stored
  // choice, ticked or not, is kept.
  CBStrong.setChecked(true);
  guarded([&] { CBStrong.setChecked(ini.ReadBool("Strong", "Strong", true)); });
  guarded([&] { ToolbarText = ini.ReadBool("ToolbarText", "ToolbarText", false); });
  guarded([&] {
    SkinNumber = ini.ReadInteger("NSkin", "NSkin", 1);
    if (SkinNumber < 1 || SkinNumber > 20) SkinNumber = 1;
    parts_.skins->MN1Click("Mn" + std::to_string(SkinNumber));
  });
}

void TForm1::FormShow() {
  shown_ = true;
  if (options_.commandLine.empty() || options_.commandLine.front().empty()) return;
  // A relative path names a file of the folder the program was started in.
  CommandLineFile = platform::absolutePath(options_.commandLine.front());
  CommandLineFolder = withSlash(platform::extractFilePath(CommandLineFile));
  parts_.tree->setSelectedFolder(CommandLineFolder);
}

void TForm1::FormActivate() {
  if (Activated) return;
  Activated = true;
  guarded([&] {
    program_.FoundFiles = std::make_unique<batch::TFoundFiles>();
    showTreeFolder(parts_.tree->SelectedFolder());
    showFolderStatus();  // the status must describe the folder now shown
    if (!HistoryNavigating) {
      KvListBox4.Items.push_back(parts_.tree->SelectedFolder());
      KvListBox4.ItemIndex = static_cast<int>(KvListBox4.Items.size()) - 1;
    }
    HistoryNavigating = false;
    updateHistoryButtons();
    StartupDeleteOriginals = program_.DeleteOriginals;
  });
  Timer4.setEnabled(true);
}

void TForm1::Timer4Timer() {
  Timer4.setEnabled(false);
  ChOrigine.setChecked(StartupDeleteOriginals);
  ChOrigineClick();
  if (program_.ShowTipsAtStart) parts_.tips->SE12Click();
}

void TForm1::ChOrigineClick() {
  program_.DeleteOriginals = ChOrigine.Checked();
  KVCrypt1.setDeleteFileIn(ChOrigine.Checked());
  KVCrypt2.setDeleteFileIn(ChOrigine.Checked());
  try {
    platform::TIniFile(settingsFile_).WriteBool("InDel", "InDel", program_.DeleteOriginals);
  } catch (const platform::EIniFileException& e) {
    reportError(e.what());
  }
}

void TForm1::T5Timer() {
  T5.setEnabled(false);
  try {
    const std::string wanted = platform::extractFileName(CommandLineFile);
    parts_.list->FinishPopulating();
    const std::vector<std::string> items = parts_.list->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      host_.processMessages();
      // Names are looked up in the folder the list shows (the working
      // folder of the process may be anywhere).
      const bool exists = !platform::shortPathName(CurrentFolder + items[i]).empty();
      if (!exists || items[i] != wanted) continue;
      parts_.list->selectItem(static_cast<int>(i));
      (void)host_.setFocus("ShellList1");
      CommandLineFile.clear();
      PasswordBlinkCount = 0;
      T1.setEnabled(true);
      break;
    }
  } catch (const std::exception&) {
  }
}

void TForm1::writeSettingsAtClose() {
  platform::TIniFile ini(settingsFile_);
  program_.DeleteOriginals = ChOrigine.Checked();
  ini.WriteBool("InDel", "InDel", ChOrigine.Checked());
  ini.WriteInteger("LV", "LV", ViewStyle);
  ini.WriteInteger("Left", "Left", Left);
  ini.WriteInteger("Top", "Top", Top);
  ini.WriteInteger("Width", "Width", Width);
  ini.WriteInteger("Height", "Height", Height);
  ini.WriteBool("Autorun", "Autorun", CB5.Checked());
  ini.WriteInteger("NSkin", "NSkin", SkinNumber);
  ini.WriteBool("Strong", "Strong", CBStrong.Checked());
  ini.WriteBool("ToolbarText", "ToolbarText", ToolbarText);
}

TCloseAction TForm1::FormClose() {
  // During a batch the window stays until the batch has stopped: the
  // question is Stop's own, and the close follows the stop (BatchEnded).
  if (BatchRunning()) {
    if (ask("Confirme ?", platform::mb::kWarningYesNo) == platform::answer::kYes) {
      closeAfterBatch_ = true;
      StopConfirmed();
    }
    return TCloseAction::caNone;
  }
  try {
    writeSettingsAtClose();
  } catch (const platform::EIniFileException& e) {
    // Reported, but the window stays closable.
    reportError(e.what());
  }
  if (!SkinListBox3.Items.empty() &&
      host_.messageBox("The undecrypted files list is not empty\nDo you want to close anyway ?",
                       kCaption, platform::mb::kWarningYesNo) != platform::answer::kYes) {
    return TCloseAction::caNone;
  }
  // A window hidden in the tray closes at once.
  if (!WindowVisible || WindowVisible()) parts_.animation->DisappearRectangle();
  return TCloseAction::caFree;
}

void TForm1::BatchEnded() {
  if (!closeAfterBatch_) return;
  closeAfterBatch_ = false;
  // The command that ran the batch is still on the stack: close once it
  // has returned.
  host_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a) closeNow();
  });
}

}  // namespace vaultine::app
