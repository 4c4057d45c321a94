// Program entry order.
#include "app/program_entry.h"

#include <exception>

#include "app/form1.h"

namespace vaultine::app {

int ProgramEntry(ProgramWindows& windows, platform::Host& host) {
  windows.setApplicationTitle(kApplicationTitle);
  windows.createSplash();
  host.sleep(1000);
  try {
    windows.createMainWindow();
    windows.createAboutWindow();
    windows.createTipsWindow();
    windows.createAutorunNoteWindow();
  } catch (const std::exception&) {
    windows.freeSplash();
    return 1;
  }
  windows.freeSplash();
  return windows.runMessageLoop();
}

}  // namespace vaultine::app
