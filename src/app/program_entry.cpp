// Program entry order.
#include "app/program_entry.h"

#include <exception>

#include "app/form1.h"

namespace vaultine::app {

// Options count only before "--": {"--tray", "--", "--tray"} gives tray true and the arguments
// {"--tray"}. Unknown options such as "-x" are kept as arguments, and of "--register" and
// "--unregister" the last one given wins.
StartupOptions parseStartupOptions(const std::vector<std::string>& args) {
  StartupOptions options;
  bool optionsEnd = false;
  for (const auto& a : args) {
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && a == "--tray") {
      options.tray = true;
    } else if (!optionsEnd && a == "--register") {
      options.desktop = StartupOptions::Desktop::Register;
    } else if (!optionsEnd && a == "--unregister") {
      options.desktop = StartupOptions::Desktop::Unregister;
    } else {
      options.arguments.push_back(a);
    }
  }
  return options;
}

int ProgramEntry(ProgramWindows& windows, platform::Host& host) {
  windows.setApplicationTitle(kApplicationTitle);
  windows.createSplash();
  // Keeps the splash up for at least a second before the main window is built.
  host.sleep(1000);
  try {
    windows.createMainWindow();
    windows.createAboutWindow();
    windows.createTipsWindow();
    windows.createAutorunNoteWindow();
  } catch (const std::exception&) {
    // The splash is freed before the program ends with status 1.
    windows.freeSplash();
    return 1;
  }
  windows.freeSplash();
  // The exit status is whatever the message loop returns.
  return windows.runMessageLoop();
}

}  // namespace vaultine::app
