// TForm1: the main window as a model of state and handler operations. It
// owns the engines and the other components, reads and writes the settings
// file, and reaches the user only through the host. The Qt window binds its
// controls to this state and calls these handlers; tests drive it directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/collaborators.h"
#include "app/controls.h"
#include "app/program_state.h"
#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_e.h"
#include "desktop/kv_dirs.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/timer.h"

namespace vaultine::app {

constexpr const char* kCaption = "Vaultine 2005";
constexpr const char* kApplicationTitle = "Vaultine 2500";
constexpr const char* kSettingsFileName = "winkvvaultine9200pro.ini";
constexpr int kDesignWidth = 777;
constexpr int kDesignHeight = 548;

enum class TCloseAction { caNone, caFree };

struct TForm1Options {
  std::vector<std::string> commandLine;  // parameters after the program name
  std::string programFile;               // path of the program file
  std::string settingsFile;              // empty: the settings folder's file
};

class TForm1 {
 public:
  // Creating the window runs FormCreate.
  TForm1(platform::Host& host, ProgramState& program, Collaborators parts, TForm1Options options);
  ~TForm1();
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

  // Shared by the batches.
  [[nodiscard]] bool ConfirmStop();  // true: stop
  void ResetFeedback();
  void ShowFileListPage();

  // Folder handling and views.
  void ShellTree1Change();
  void ShellTree1Click();
  void ShellList1SelectItem();
  void SkinButton23Click();  // refresh
  void SkinButton13Click();  // icons
  void SkinButton15Click();  // report
  void SkinButton14Click();  // list
  void SE4Click();           // show the file list page
  void SE10Click();          // stop
  void T1Timer();
  void T2Timer();

  // Engine events (the batches read what they leave).
  void KVCrypt1BadPassword();
  void KVCrypt1Error();
  void KVCrypt2Error();
  void Kv2400BadPassword();
  void Kv2400Error();

  platform::Host& host() { return host_; }
  ProgramState& program() { return program_; }
  ShellFolderTree& ShellTree1() { return *parts_.tree; }
  ShellFileList& ShellList1() { return *parts_.list; }
  Collaborators& parts() { return parts_; }
  const std::string& settingsFile() const { return settingsFile_; }

  // Owned engines.
  crypto::TKVCrypt KVCrypt1;
  crypto::TKVCryptE KVCrypt2;
  crypto::TKVCrypt Kv2400;
  desktop::TKVDirs KVDirs1;

  // Timers.
  platform::TTimer T1;
  platform::TTimer T2;
  platform::TTimer T5;
  platform::TTimer Timer4;

  // Controls reduced to state.
  TNotebook NB;
  TSpeedButton SE4;
  TSpeedButton SE5;
  TLabel La6;
  TProgressBar SkinProgressBar1;
  TLabel Label2;
  TLabel Label3;
  TImage Image1;
  TShape Shape1;
  TShape Shape2;
  TEdit EdPasse;
  TEdit EdConfirme;
  TCheckBox ChOrigine;
  TCheckBox CB5;
  TControl SkinButton20;  // history back
  TControl SkinButton21;  // history forward

  // Hidden lists.
  TListBox ListBox1;
  TListBox ListBox2;
  TListBox SkinListBox2;
  TListBox KvListBox4;
  TListBox ListBox3;
  TListBox SkinListBox3;

  // Window geometry.
  int Left = 0;
  int Top = 0;
  int Width = kDesignWidth;
  int Height = kDesignHeight;

  // Fields.
  std::string CurrentFolder;
  std::string ProgramFolder;
  std::string TempFolder;
  std::string WindowsFolder;
  std::string StartFolder;
  std::string CommandLineFile;
  std::string CommandLineFolder;
  bool Activated = false;
  bool HistoryNavigating = false;
  bool StartupDeleteOriginals = true;
  int BatchKind = 0;
  bool BatchError = false;
  std::string CurrentFile;
  int NameCounter = 1;
  int PasswordBlinkCount = 0;
  int ConfirmBlinkCount = 0;
  int ViewStyle = 1;
  int SkinNumber = 1;

 private:
  void readSettings();
  void writeSettingsAtClose();
  void updateHistoryButtons();
  void showFolderStatus();
  void selectCommandLineItem();
  // Shows an error raised by a handler, as the toolkit reports exceptions.
  void reportError(const std::string& message);

  platform::Host& host_;
  ProgramState& program_;
  Collaborators parts_;
  TForm1Options options_;
  std::string settingsFile_;
  bool shown_ = false;
};

}  // namespace vaultine::app
