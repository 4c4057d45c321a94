// TForm1: the main window as a model of state and handler operations. It
// owns the engines and the other components, reads and writes the settings
// file, and reaches the user only through the host. The Qt window binds its
// controls to this state and calls these handlers; tests drive it directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/collaborators.h"
#include "batch/batch_form.h"
#include "desktop/kv_dirs.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/timer.h"

namespace vaultine::app {

using batch::kCaption;
using batch::ProgramState;
using batch::TCheckBox;
using batch::TControl;
using batch::TImage;
using batch::TLabel;
constexpr const char* kApplicationTitle = "Vaultine 2500";
constexpr const char* kSettingsFileName = "winkvvaultine9200pro.ini";
constexpr int kDesignWidth = 777;
constexpr int kDesignHeight = 548;

enum class TCloseAction { caNone, caFree };

constexpr int kPasswordMaxLength = 10000;  // the engines' limit

struct TForm1Options {
  std::vector<std::string> commandLine;  // parameters after the program name
  std::string programFile;               // path of the program file
  std::string settingsFile;              // empty: the settings folder's file
};

class TForm1 : public batch::TBatchForm {
 public:
  // Creating the window runs FormCreate.
  TForm1(platform::Host& host, ProgramState& program, Collaborators parts, TForm1Options options);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Lifecycle.
  void FormCreate();
  void FormShow();
  void FormActivate();
  void Timer4Timer();
  void T5Timer();
  TCloseAction FormClose();
  void ChOrigineClick();

  // Options and password fields.
  void CB1Click();
  void CB2Click();
  void CB4Click();
  void EdPasseChange();
  void EdPasseMouseDown();
  void EdConfirmeChange();

  // Toolbar, menu and page commands not owned by a batch.
  void SE6Click();   // About
  void SE8Click();   // Close
  void SE11Click();  // Minimize to the tray
  void SE12Click();  // Tips
  void MN1Click(const std::string& entryName);
  void SkinSpeedButton9Click();   // history back
  void SkinSpeedButton10Click();  // history forward
  void SkinSpeedButton8Click();   // parent folder
  void SkinButton17Click();       // select all
  void SkinSpeedButton7Click();   // select none

  // Tray menu.
  void HideWindow1Click();
  void ShowWindow1Click();
  void Exit1Click();

  // Every toolbar button, page button and menu item with its operation.
  std::vector<TCommand> CommandTable();
  std::vector<TMenuEntry> MainMenu();
  std::vector<TMenuEntry> PopupMenu1();

  // Set when the window has been closed (SE8Click, Exit1Click); the view
  // binds OnClosed to end the program.
  bool Closed = false;
  std::function<void()> OnClosed;
  // Whether the window is on screen (the closing animation plays only
  // then); unset: it is.
  std::function<bool()> WindowVisible;

  // Files and folders dropped on the window (absolute paths): shown and
  // selected on the file page, the password field focused.
  void DropItems(const std::vector<std::string>& paths);

  // Folder handling and views.
  void ShowFileListPage() override;
  // Brings the folder's file count in line with the list when the list
  // changed by itself (the folder monitor saw files come or go); the window
  // calls it at each sync, which follows every timer and message turn.
  void SyncFolderStatus();
  void ShellTree1Change();
  void ShellTree1Click();
  void ShellList1SelectItem();
  void SkinButton23Click();  // refresh
  void SkinButton13Click();  // icons
  void SkinButton15Click();  // report
  void SkinButton14Click();  // list

  ShellFolderTree& ShellTree1() { return *parts_.tree; }
  ShellFileList& ShellList1() { return *parts_.list; }
  Collaborators& parts() { return parts_; }
  const std::string& settingsFile() const { return settingsFile_; }

  desktop::TKVDirs KVDirs1;

  // Folder history: paths, oldest first, with the current index.
  batch::TListBox KvListBox4;

  // Timers.
  platform::TTimer T5;
  platform::TTimer Timer4;

  // Controls reduced to state.
  TLabel Label2;
  TLabel Label3;
  TImage Image1;
  TCheckBox CB5;
  TControl SkinButton20;  // history back
  TControl SkinButton21;  // history forward

  // Window geometry.
  int Left = 0;
  int Top = 0;
  int Width = kDesignWidth;
  int Height = kDesignHeight;
  // Left and Top came from the settings file (else they centre the design size).
  bool StoredPosition = false;

  // Fields.
  std::string ProgramFolder;
  std::string TempFolder;
  std::string WindowsFolder;
  std::string StartFolder;
  std::string CommandLineFile;
  std::string CommandLineFolder;
  bool Activated = false;
  bool HistoryNavigating = false;
  bool StartupDeleteOriginals = true;
  int ViewStyle = 1;
  int SkinNumber = 1;
  // Texts under the toolbar's icons (settings key ToolbarText).
  bool ToolbarText = false;

 protected:
  // The list's selection, or the items last dropped on the window.
  std::vector<std::string> selectedNames() override;
  void refreshFileList() override { SkinButton23Click(); }
  void BatchEnded() override;
  // Shows the folder as the stop left it, with what is left selected, and
  // says what was done.
  void BatchStopped() override;

 private:
  void readSettings();
  void writeSettingsAtClose();
  // The end of a confirmed close: settings, animation, OnClosed.
  void closeNow();
  void updateHistoryButtons();
  void showFolderStatus();
  void showSelectionStatus();
  void showFolder(const std::string& folder);
  // Shows the tree's folder in the list unless the list shows it already.
  void showTreeFolder(const std::string& folder);
  // Makes `folder` the one the batches work in, as the list shows it.
  void followFolder(const std::string& folder);
  static std::string asFolder(const std::string& folder);
  void selectCommandLineItem();

  Collaborators parts_;
  TForm1Options options_;
  std::string settingsFile_;
  bool shown_ = false;
  bool applyingAutorun_ = false;  // CB5 set to the option in force, not clicked
  bool closeAfterBatch_ = false;
  // The count the folder status line shows.
  std::size_t shownItemCount_ = 0;
  // Dropped items below the shown folder, relative to it (DropItems).
  std::vector<std::string> droppedNames_;
  // Cleared by the destructor, for the close posted at the end of a batch.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vaultine::app
