// The set-up and tear-down every test of the real main window shares: a
// private home for the settings and the desktop files the program writes,
// the host, the program state and the message-box answerer; at the end the
// window is closed without its questions and the answerer's record checked.
// The window encrypts strong files by default: their engines derive keys at
// the library's smallest Argon2id cost here, so that the tests run fast.
#pragma once

#include <QtTest>
#include <filesystem>
#include <memory>

#include "batch/program_state.h"
#include "crypto/kvcrypt_s.h"
#include "dialog_answerer.h"
#include "gui/main_window.h"
#include "gui/qt_host.h"
#include "support/temp_dir.h"

namespace vaultine::test {

inline void setUpWindowTest(std::unique_ptr<TempDir>& dir, std::unique_ptr<gui::QtHost>& host,
                            std::unique_ptr<batch::ProgramState>& program,
                            std::unique_ptr<DialogAnswerer>& answers) {
  crypto::testing::setStrongTestLimits(true);
  dir = std::make_unique<TempDir>();
  // The program registers itself with the desktop: keep that in the test folder.
  qputenv("HOME", QByteArray::fromStdString(dir->path() + "home"));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*dir / "config"));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(*dir / "data"));
  std::filesystem::create_directories(*dir / "config/vaultine");
  writeFile(*dir / "config/vaultine/winkvvaultine9200pro.ini", "[Ass]\nAss=0\n");
  host = std::make_unique<gui::QtHost>();
  program = std::make_unique<batch::ProgramState>();
  answers = std::make_unique<DialogAnswerer>();
}

inline void tearDownWindowTest(std::unique_ptr<TempDir>& dir, std::unique_ptr<gui::QtHost>& host,
                               std::unique_ptr<gui::MainWindow>& window,
                               std::unique_ptr<DialogAnswerer>& answers) {
  const QStringList unexpected = answers->unexpected;
  const bool allCame = answers->done();
  if (window) {
    window->form().SkinListBox3.Items.clear();
    window->form().Closed = true;
    window->close();
  }
  window.reset();
  answers.reset();
  host.reset();
  dir.reset();
  QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(" | ")));
  QVERIFY2(allCame, "an expected message box never came");
}

}  // namespace vaultine::test
