// TForm1 commands: the option boxes, the password fields, the history and
// folder buttons, tray mode, and the command table that binds every
// toolbar button and menu item to its operation.
#include "app/form1.h"

namespace vaultine::app {

// The names field, the extension box and the extension field all follow the names box. The
// extension field is shown along with it even when the extension box is clear.
void TForm1::CB1Click() { EdNoms.Visible = CB2.Visible = EdExt.Visible = CB1.Checked(); }

void TForm1::CB2Click() { EdExt.Visible = CB2.Checked(); }

// Runs after the click has changed CB4. Clearing CB4 while CB3 is checked is undone by checking it
// again, with a warning; every other change stays.
void TForm1::CB4Click() {
  if (CB4.Checked() || !CB3.Checked()) return;
  CB4.setChecked(true);
  ask("You can not unchek this option when you encrypt and compile in a stand alone EXE\n\n"
      "Uncheck first \"Compile the encrypted files in a stand alone EXE\"",
      platform::mb::kWarningOk);
}

// Text in the field disables T1 and hides Shape1. A change that empties the field leaves both as
// they are.
void TForm1::EdPasseChange() {
  if (EdPasse.Text.empty()) return;
  T1.setEnabled(false);
  Shape1.Visible = false;
}

// Does the same as typing, but also when the field is empty.
void TForm1::EdPasseMouseDown() {
  T1.setEnabled(false);
  Shape1.Visible = false;
}

// Counterpart of EdPasseChange for the confirmation field, acting on T2 and Shape2.
void TForm1::EdConfirmeChange() {
  if (EdConfirme.Text.empty()) return;
  T2.setEnabled(false);
  Shape2.Visible = false;
}

void TForm1::SE6Click() { parts_.about->ShowModal(); }

// The window ends only when FormClose returns caFree. Closed is set before OnClosed runs, so the
// handler already sees the window as closed.
void TForm1::SE8Click() {
  if (FormClose() != TCloseAction::caFree) return;
  Closed = true;
  if (OnClosed) OnClosed();
}

// A settings file error is reported and the close goes on. The animation plays when WindowVisible
// is unset or reports the window on screen.
void TForm1::closeNow() {
  try {
    writeSettingsAtClose();
  } catch (const platform::EIniFileException& e) {
    reportError(e.what());
  }
  if (!WindowVisible || WindowVisible()) parts_.animation->DisappearRectangle();
  Closed = true;
  if (OnClosed) OnClosed();
}

void TForm1::SE12Click() { parts_.tips->SE12Click(); }

void TForm1::MN1Click(const std::string& entryName) { parts_.skins->MN1Click(entryName); }

// Steps back one history entry, e.g. from index 2 of three entries to index 1, then shows whatever
// folder the tree ended on. Nothing moves at the first entry or with an empty history, yet
// HistoryNavigating is still set.
void TForm1::SkinSpeedButton9Click() {
  HistoryNavigating = true;
  if (KvListBox4.Items.empty() || KvListBox4.ItemIndex <= 0) return;
  --KvListBox4.ItemIndex;
  parts_.tree->setSelectedFolder(KvListBox4.Items[static_cast<std::size_t>(KvListBox4.ItemIndex)]);
  showTreeFolder(parts_.tree->SelectedFolder());
}

void TForm1::SkinSpeedButton10Click() {
  HistoryNavigating = true;
  // With an empty history the bound is -1, so any index from -1 up returns, as it does at the last
  // entry.
  if (KvListBox4.ItemIndex >= static_cast<int>(KvListBox4.Items.size()) - 1) return;
  ++KvListBox4.ItemIndex;
  parts_.tree->setSelectedFolder(KvListBox4.Items[static_cast<std::size_t>(KvListBox4.ItemIndex)]);
  showTreeFolder(parts_.tree->SelectedFolder());
}

// The list follows through the tree's OnChange, which the constructor binds to act once the window
// is shown.
void TForm1::SkinSpeedButton8Click() { parts_.tree->SelectParent(); }

// Focus moves to the list so keys act on the new selection; a refused focus is ignored.
void TForm1::SkinButton17Click() {
  parts_.list->SelectAllItems();
  (void)host_.setFocus("ShellList1");
}

// Select none works by re-reading the folder, which leaves nothing selected.
void TForm1::SkinSpeedButton7Click() { parts_.list->Reload(); }

// Tray mode: no password stays in a hidden window.
void TForm1::SE11Click() {
  // Answering No leaves both fields and the window as they were.
  if (ask("The password fields will  be cleared\n\nContinue ?", platform::mb::kWarningYesNo) ==
      platform::answer::kNo) {
    return;
  }
  EdPasse.Text.wipe();
  EdConfirme.Text.wipe();
  // Back from the tray, the password is typed first, whatever field had
  // the focus before.
  (void)host_.setFocus("EdPasse");
  parts_.tray->HideMainWindow();
  // The balloon uses icon kind 1 and stays for 10 seconds.
  parts_.tray->ShowBalloon("Vaultine", "To open Vaultine,\rClick here", 1, 10);
}

// The tray's Minimize asks the same question as the toolbar button.
void TForm1::HideWindow1Click() { SE11Click(); }

void TForm1::ShowWindow1Click() {
  parts_.tray->RestoreMainWindow();
  // FormShow runs again once the window is restored.
  FormShow();
}

// Exit goes through the same close check as the Close button.
void TForm1::Exit1Click() { SE8Click(); }

// Each run captures this, so the table must not outlive the form. Some controls reuse another
// handler, e.g. SkinButton18 runs SkinSpeedButton7Click.
std::vector<TCommand> TForm1::CommandTable() {
  return {
      {"SE2", "Encrypt selected files and directories", [this] { SE2Click(); }},
      {"SE3", "Decrypt selected files and directories", [this] { SE3Click(); }},
      {"SE9", "Delete selected files and directories", [this] { SE9Click(); }},
      {"SE10", "Stop", [this] { SE10Click(); }},
      {"SE11", "Minimize", [this] { SE11Click(); }},
      {"SE12", "Tips", [this] { SE12Click(); }},
      {"SE13", "Help", [this] { parts_.help->SE13Click(); }},
      {"SE7", "Flash help", [this] { parts_.help->SE7Click(); }},
      {"SE6", "About", [this] { SE6Click(); }},
      {"SE8", "Close", [this] { SE8Click(); }},
      {"SE5", "Undecrypted files list", [this] { SE5Click(); }},
      {"SE4", "Directories and files", [this] { SE4Click(); }},
      {"SkinButton1", "Move up the line", [this] { SkinButton1Click(); }},
      {"SkinButton9", "Move down the line", [this] { SkinButton9Click(); }},
      {"SkinButton11", "Delete the selected lines", [this] { SkinButton11Click(); }},
      {"SkinButton12", "Clear the list", [this] { SkinButton12Click(); }},
      {"SkinButton2", "Decrypt the listed files", [this] { SkinButton2Click(); }},
      {"SkinSpeedButton5", "Decrypt the listed files compatible Vaultine 2004",
       [this] { SkinSpeedButton5Click(); }},
      {"SkinButton23", "Refresh", [this] { SkinButton23Click(); }},
      {"SkinButton13", "Icons", [this] { SkinButton13Click(); }},
      {"SkinButton15", "Report", [this] { SkinButton15Click(); }},
      {"SkinButton14", "List", [this] { SkinButton14Click(); }},
      {"SkinButton17", "Select all", [this] { SkinButton17Click(); }},
      {"SkinButton18", "Select none", [this] { SkinSpeedButton7Click(); }},
      {"SkinButton19", "Parent directory", [this] { SkinSpeedButton8Click(); }},
      {"SkinButton20", "Last", [this] { SkinSpeedButton9Click(); }},
      {"SkinButton21", "Next", [this] { SkinSpeedButton10Click(); }},
  };
}

// Skin entries MN1 to MN20 each pass their own name, copied into the lambda, to MN1Click. Help
// entries hold a reference to the help object owned by parts_. Submenu parents and separators have
// no run.
std::vector<TMenuEntry> TForm1::MainMenu() {
  std::vector<TMenuEntry> skins;
  for (int n = 1; n <= 20; ++n) {
    const std::string name = "MN" + std::to_string(n);
    skins.push_back({name, "Skin " + std::to_string(n), [this, name] { MN1Click(name); }, {}});
  }
  auto& help = *parts_.help;
  return {
      {"Fichiers1",
       "Files",
       nullptr,
       {{"Crypter1", "Encrypt", [this] { SE2Click(); }, {}},
        {"Dcrypter1", "Decrypt", [this] { SE3Click(); }, {}},
        {"Supprimer1", "Delete", [this] { SE9Click(); }, {}}}},
      {"Afficher1",
       "Show",
       nullptr,
       {{"Fichiers2", "Files", [this] { SE4Click(); }, {}},
        {"Liste1", "List", [this] { SE5Click(); }, {}}}},
      {"Skins1", "Skins", nullptr, skins},
      {"Aide1",
       "Help",
       nullptr,
       {{"Assistant1", "Flash help", [&help] { help.SE7Click(); }, {}},
        {"Aideenligne1", "Tips", [this] { SE12Click(); }, {}},
        {"Posezunequestion1", "Ask a question", [&help] { help.Posezunequestion1Click(); }, {}},
        {"Sommaire1", "Contents", [&help] { help.SE13Click(); }, {}},
        {"AideHtml1", "Help Htm", [&help] { help.AideHtml1Click(); }, {}},
        {"AideHtml2", "Help Html", [&help] { help.AideHtml2Click(); }, {}},
        {"N1", "", nullptr, {}},
        {"Apropos1", "About", [this] { SE6Click(); }, {}},
        {"N2", "", nullptr, {}},
        {"Siteinternet1", "Internet", [&help] { help.Siteinternet1Click(); }, {}}}},
      {"Quitter1", "Close", [this] { SE8Click(); }, {}},
  };
}

// Show is the default entry, and MenuItem1, with no caption or run, is a separator.
std::vector<TMenuEntry> TForm1::PopupMenu1() {
  return {
      {"ShowWindow1", "Show", [this] { ShowWindow1Click(); }, {}, true},
      {"HideWindow1", "Minimize", [this] { HideWindow1Click(); }, {}},
      {"MenuItem1", "", nullptr, {}},
      {"Exit1", "Close", [this] { Exit1Click(); }, {}},
  };
}

}  // namespace vaultine::app
