// "register" and "unregister" of the program's desktop entries, as
// "vaultine --register|--unregister" and "vaultine-cli desktop
// register|unregister" run them.
//
// register writes every entry for the program (file-manager actions, menu
// entry, file type, icon; the autostart entry when the stored Autorun
// option is on), whatever folder the program is in and also where the user
// removed one before. unregister removes every file Vaultine wrote for the
// desktop that still carries its marker, rebuilds the MIME and menu
// databases, and forgets the list; files of the user's stay.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "desktop/launcher.h"
#include "desktop/registry_store.h"

namespace vaultine::desktop {

enum class DesktopAction { Register, Unregister };

struct DesktopCommand {
  DesktopAction action = DesktopAction::Register;
  std::string programPath;   // the desktop program the entries start
  std::string settingsFile;  // where the Autorun option is stored
  // The program's icon as PNG bytes; unset: one found near the program.
  std::function<std::string()> iconPng;
};

// Prints what it did on `out`. Returns 0, or 2 when the program to
// register is not an executable file (nothing is then changed).
int runDesktopCommand(const DesktopCommand& command, std::ostream& out, std::ostream& err,
                      RegistryStore& store = RegistryStore::standard(),
                      Launcher& launcher = systemLauncher());

}  // namespace vaultine::desktop
