// How the desktop names the program: its title goes with the launcher
// entry, never into the windows' captions.
#pragma once

#include <string>

namespace vaultine::gui {

// The desktop entry the windows belong to (io.github.vaultine.Vaultine.desktop,
// whose Name is what launchers and task switchers show).
constexpr const char* kDesktopFileName = "io.github.vaultine.Vaultine";

// Gives the program its title. Qt would append an application display
// name to every caption ("Caution ! — …"), so the title is kept as a
// property of the application and the windows are tied to the desktop
// entry instead; every caption stays exactly what its window sets.
void setApplicationTitle(const std::string& title);
// The title given above (empty before).
std::string applicationTitle();

}  // namespace vaultine::gui
