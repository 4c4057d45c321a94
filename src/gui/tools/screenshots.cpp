// Review tool: pictures of the windows for a person to look at. Writes the
// main window in each of the twenty skins and in French, the tips window in the dark
// skins and the About window into a folder. The settings and desktop files
// the program writes go to a temporary home, never the user's.
// Usage: vaultine_screenshots OUTPUT_FOLDER   (run by scripts/demo --screenshots)
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "gui/about_window.h"
#include "gui/main_window.h"
#include "gui/tips_window.h"
#include "gui/translations.h"
#include "ui/skin_engine.h"

namespace {

bool save(QWidget& widget, const QString& file) {
  widget.show();
  QApplication::processEvents();
  const bool saved = widget.grab().save(file);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vaultine_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  QDir().mkpath(home.path() + "/config/vaultine");
  QFile settings(home.path() + "/config/vaultine/winkvvaultine9200pro.ini");
  if (settings.open(QIODevice::WriteOnly)) settings.write("[Ass]\nAss=0\n");
  settings.close();

  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  vaultine::gui::QtHost host;
  vaultine::batch::ProgramState program;
  bool ok = true;
  {
    vaultine::gui::MainWindow window(host, program, {}, "/opt/vaultine/vaultine");
    window.endProgram = [] {};
    window.show();
    for (int n = 1; n <= vaultine::ui::kSkinCount; ++n) {
      window.form().MN1Click("MN" + std::to_string(n));
      window.syncFromModel();
      ok = save(window,
                QString("%1/main-window-skin-%2.png").arg(folder).arg(n, 2, 10, QChar('0'))) &&
           ok;
      // The dark skins, where the tips window's texts must stay readable.
      if (n == 8 || n == 10) {
        vaultine::gui::TForm4 tips(
            host, program, [] { return std::string(); }, &window);
        ok = save(tips,
                  QString("%1/tips-window-skin-%2.png").arg(folder).arg(n, 2, 10, QChar('0'))) &&
             ok;
      }
    }
    vaultine::gui::TForm3 about(&window, [](const std::string&) {});
    ok = save(about, folder + "/about-window.png") && ok;
    window.form().Closed = true;
  }
  {
    // The window as a French desktop shows it.
    const auto french = vaultine::gui::installTranslation({"fr"});
    vaultine::gui::MainWindow window(host, program, {}, "/opt/vaultine/vaultine");
    window.endProgram = [] {};
    window.show();
    window.form().MN1Click("MN1");
    window.syncFromModel();
    ok = french != nullptr && save(window, folder + "/main-window-fr.png") && ok;
    window.form().Closed = true;
  }
  return ok ? 0 : 1;
}
