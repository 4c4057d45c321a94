// Build-time tool: writes the program icon as hicolor PNGs into a folder.
// Usage: make_icons OUTPUT_FOLDER
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "gui/app_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUTPUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
    QDir().mkpath(folder);
    if (!vaultine::gui::drawAppIcon(size).save(folder + "/vaultine.png")) return 1;
  }
  return 0;
}
