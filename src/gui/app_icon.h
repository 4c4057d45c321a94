// The program's icon, drawn in code so every size is sharp: the window
// icon at run time and the hicolor PNGs installed for the desktop.
#pragma once

#include <QPixmap>

namespace vaultine::gui {

QPixmap drawAppIcon(int size);

}  // namespace vaultine::gui
