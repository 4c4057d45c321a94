// vaultine: the desktop program.
#include <malloc.h>

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>
#include <iostream>
#include <memory>

#include "app/form1.h"
#include "app/program_entry.h"
#include "desktop/desktop_command.h"
#include "gui/app_icon.h"
#include "gui/application_identity.h"
#include "gui/main_window.h"
#include "gui/qt_host.h"
#include "gui/single_instance.h"
#include "gui/splash_window.h"
#include "gui/translations.h"
#include "platform/profile.h"
#include "platform/secrets.h"

namespace {

using vaultine::gui::MainWindow;

// The windows of the program, in the order the program entry creates them.
class QtProgramWindows : public vaultine::app::ProgramWindows {
 public:
  QtProgramWindows(vaultine::gui::QtHost& host, vaultine::batch::ProgramState& program,
                   std::vector<std::string> args, bool startInTray,
                   vaultine::gui::SingleInstance* instance)
      : host_(host),
        program_(program),
        args_(std::move(args)),
        startInTray_(startInTray),
        instance_(instance) {}

  void setApplicationTitle(const std::string& title) override {
    vaultine::gui::setApplicationTitle(title);
  }
  void createSplash() override {
    splash_ = std::make_unique<vaultine::gui::TFormSpl>(host_);
    splash_->Start();
  }
  void freeSplash() override { splash_.reset(); }
  void createMainWindow() override {
    window_ = std::make_unique<MainWindow>(host_, program_, args_,
                                           QCoreApplication::applicationFilePath().toStdString());
    if (instance_) {
      instance_->onPaths = [window = window_.get()](const std::vector<std::string>& paths) {
        window->openRequested(paths);
      };
    }
  }
  // The About, tips and autorun note windows are made when first shown.
  void createAboutWindow() override {}
  void createTipsWindow() override {}
  void createAutorunNoteWindow() override {}
  int runMessageLoop() override {
    // Started in the tray: the window comes from the tray icon's menu.
    if (!startInTray_ || !QSystemTrayIcon::isSystemTrayAvailable()) window_->show();
    return QApplication::exec();
  }

 private:
  vaultine::gui::QtHost& host_;
  vaultine::batch::ProgramState& program_;
  std::vector<std::string> args_;
  std::unique_ptr<vaultine::gui::TFormSpl> splash_;
  std::unique_ptr<MainWindow> window_;
  bool startInTray_;
  vaultine::gui::SingleInstance* instance_;
};

// "--register" and "--unregister": no window, so no display is needed.
int runDesktopCommand(int argc, char** argv, vaultine::app::StartupOptions::Desktop action) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  vaultine::desktop::DesktopCommand command;
  command.action = action == vaultine::app::StartupOptions::Desktop::Register
                       ? vaultine::desktop::DesktopAction::Register
                       : vaultine::desktop::DesktopAction::Unregister;
  command.programPath = QCoreApplication::applicationFilePath().toStdString();
  command.settingsFile = vaultine::platform::settingsFolder() + vaultine::app::kSettingsFileName;
  command.iconPng = [] { return vaultine::gui::appIconPng(256); };
  return vaultine::desktop::runDesktopCommand(command, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // A batch sets up and frees the same few megabytes of buffers for every
  // file: taken from the heap (not mapped anew) and kept there when freed,
  // they spare each small file fresh pages from the kernel (a page fault
  // apiece, and zeroing). Setting one of these stops glibc's own tuning of
  // both, so both are set.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TOP_PAD, 16 << 20);
  // Before any password is typed: no core dump may ever hold one.
  vaultine::platform::hardenProcess();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const auto options = vaultine::app::parseStartupOptions(args);
  if (options.desktop != vaultine::app::StartupOptions::Desktop::None) {
    return runDesktopCommand(argc, argv, options.desktop);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("vaultine");
  // The desktop's language (LANGUAGE, LANG); the source texts without one.
  const auto translation = vaultine::gui::installTranslation();
  QApplication::setWindowIcon(QIcon(vaultine::gui::drawAppIcon(64)));
  // A program already running takes this start's paths and comes forward.
  std::unique_ptr<vaultine::gui::SingleInstance> instance;
  if (const auto socket = vaultine::gui::SingleInstance::defaultPath()) {
    instance = std::make_unique<vaultine::gui::SingleInstance>(*socket);
    if (instance->handOver(options.arguments)) return 0;
    if (!instance->listen()) instance.reset();
  }
  vaultine::gui::QtHost host;
  vaultine::batch::ProgramState program;
  QtProgramWindows windows(host, program, options.arguments, options.tray, instance.get());
  return vaultine::app::ProgramEntry(windows, host);
}
