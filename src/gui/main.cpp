// vaultine: the desktop program.
#include <QApplication>
#include <QIcon>
#include <memory>

#include "app/program_entry.h"
#include "gui/app_icon.h"
#include "gui/application_identity.h"
#include "gui/main_window.h"
#include "gui/qt_host.h"
#include "gui/splash_window.h"

namespace {

using vaultine::gui::MainWindow;

// The windows of the program, in the order the program entry creates them.
class QtProgramWindows : public vaultine::app::ProgramWindows {
 public:
  QtProgramWindows(vaultine::gui::QtHost& host, vaultine::batch::ProgramState& program,
                   std::vector<std::string> args)
      : host_(host), program_(program), args_(std::move(args)) {}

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
  }
  // The About, tips and autorun note windows are made when first shown.
  void createAboutWindow() override {}
  void createTipsWindow() override {}
  void createAutorunNoteWindow() override {}
  int runMessageLoop() override {
    window_->show();
    return QApplication::exec();
  }

 private:
  vaultine::gui::QtHost& host_;
  vaultine::batch::ProgramState& program_;
  std::vector<std::string> args_;
  std::unique_ptr<vaultine::gui::TFormSpl> splash_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("vaultine");
  QApplication::setWindowIcon(QIcon(vaultine::gui::drawAppIcon(64)));
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  vaultine::gui::QtHost host;
  vaultine::batch::ProgramState program;
  QtProgramWindows windows(host, program, args);
  return vaultine::app::ProgramEntry(windows, host);
}
