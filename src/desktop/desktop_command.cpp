// Registering and unregistering the desktop entries.
#include "desktop/desktop_command.h"

#include "desktop/shell_integration.h"

namespace vaultine::desktop {

int runDesktopCommand(const DesktopCommand& command, std::ostream& out, std::ostream& err,
                      RegistryStore& store, Launcher& launcher) {
  TShellIntegration shell(command.programPath, command.settingsFile, store, launcher);
  // Unregistering runs before the path check, so it works even when the program is gone or the
  // path is empty, and it always returns 0.
  if (command.action == DesktopAction::Unregister) {
    const auto removed = shell.UnregisterDesktop();
    for (const auto& path : removed) out << "removed " << path << "\n";
    if (removed.empty()) out << "No desktop file of Vaultine to remove.\n";
    return 0;
  }
  // The path must be absolute and resolved by findProgram. The check comes before anything is
  // written, so a rejected path leaves every file as it was.
  if (command.programPath.empty() || command.programPath.front() != '/' ||
      findProgram(command.programPath).empty()) {
    err << "vaultine: cannot register '" << command.programPath << "': not an executable program\n";
    return 2;
  }
  shell.IconPng = command.iconPng;
  shell.RegisterDesktop();
  // Prints every path the manifest lists as written once registering is done.
  const Manifest m = shell.Freedesktop().files().load();
  for (const auto& path : m.written) out << "registered " << path << "\n";
  out << "Vaultine's desktop entries start " << command.programPath << ".\n";
  return 0;
}

}  // namespace vaultine::desktop
