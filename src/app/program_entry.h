// The program entry: title, splash for at least a second, the windows in
// their order, the message loop. The windows themselves come from the
// front end (Qt program, tests) through ProgramWindows.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace vaultine::app {

// The options of `vaultine` that come before its path argument:
//   --tray        start hidden in the notification area (the autostart
//                 entry uses it); where there is none the window shows
//   --register    write the desktop entries for this program and end
//   --unregister  remove the desktop files Vaultine wrote and end
// "--" ends the options; everything else is left as the arguments.
struct StartupOptions {
  enum class Desktop { None, Register, Unregister };
  bool tray = false;
  Desktop desktop = Desktop::None;
  std::vector<std::string> arguments;
};
StartupOptions parseStartupOptions(const std::vector<std::string>& args);

class ProgramWindows {
 public:
  virtual ~ProgramWindows() = default;
  virtual void setApplicationTitle(const std::string& title) = 0;
  virtual void createSplash() = 0;  // centred, shown with its transition
  virtual void freeSplash() = 0;
  // Each may throw when the window cannot be made.
  virtual void createMainWindow() = 0;
  virtual void createAboutWindow() = 0;
  virtual void createTipsWindow() = 0;
  virtual void createAutorunNoteWindow() = 0;
  // Runs until the main window closes; returns the exit status.
  virtual int runMessageLoop() = 0;
};

// Returns the exit status; a window that cannot be created ends the program
// with status 1 after the splash is gone.
int ProgramEntry(ProgramWindows& windows, platform::Host& host);

}  // namespace vaultine::app
