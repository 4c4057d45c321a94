// The program's icon, drawn in code so every size is sharp: the window
// icon at run time and the hicolor PNGs installed for the desktop.
#pragma once

#include <QPixmap>
#include <string>

namespace vaultine::gui {

QPixmap drawAppIcon(int size);
// The same icon as PNG bytes: the one the per-user menu entry installs.
std::string appIconPng(int size);

}  // namespace vaultine::gui
