// Adapters from the main window's collaborator interfaces to the desktop
// components.
#include "app/shell_registration_adapter.h"

#include "app/form1.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace vaultine::app {

// An empty settingsFile falls back to platform::settingsFolder() plus kSettingsFileName; a
// non-empty one is moved in as given. The store and launcher references go straight to
// TShellIntegration.
ShellRegistrationAdapter::ShellRegistrationAdapter(batch::ProgramState& program,
                                                   std::string programFile,
                                                   std::string settingsFile,
                                                   desktop::RegistryStore& store,
                                                   desktop::Launcher& launcher)
    : shell_(std::move(programFile),
             settingsFile.empty() ? platform::settingsFolder() + kSettingsFileName
                                  : std::move(settingsFile),
             store, launcher) {
  // The lambda holds program by reference, so the ProgramState must outlive shell_. Each autorun
  // change reported by the integration is copied into program.AutorunEnabled.
  shell_.OnAutorunChanged = [&program](bool on) { program.AutorunEnabled = on; };
}

// THelpCommands receives only the folder part of programFile, from platform::extractFilePath, not
// the program file itself.
HelpCommandsAdapter::HelpCommandsAdapter(platform::Host& host, const std::string& programFile,
                                         desktop::RegistryStore& store, desktop::Launcher& launcher)
    : help_(host, platform::extractFilePath(programFile), store, launcher) {}

}  // namespace vaultine::app
