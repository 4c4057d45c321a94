// A main window model on a scripted host, with its settings in a temporary
// XDG_CONFIG_HOME and its collaborators' recorders at hand.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "app/form1.h"
#include "app/minimal_collaborators.h"
#include "crypto/kvcrypt_s.h"
#include "platform/paths.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace vaultine::test {

// The strong engines of every test in the program derive their keys with the
// library's smallest Argon2id cost.
inline const bool kFastStrongEngines = [] {
  // The lambda runs once while the program's globals are set up, so the limit is in place before
  // any test body runs; the bool only gives the call somewhere to live.
  crypto::testing::setStrongTestLimits(true);
  return true;
}();

// Each test gets its own temporary folder, scripted host and program state; the members are built
// in their declared order, so dir exists before the constructor body points XDG_CONFIG_HOME into
// it.
class Form1Test : public ::testing::Test {
 protected:
  Form1Test() {
    // The old value is kept as an optional so that an unset variable can be unset again at the end
    // rather than left set to an empty string.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // The path the form is expected to use under the temporary XDG_CONFIG_HOME; setting() and
    // writeSettings() both go through it.
    settingsFile = dir / "config/vaultine/winkvvaultine9200pro.ini";
  }
  ~Form1Test() override {
    // The form goes first so that everything it does while being destroyed still sees the
    // temporary XDG_CONFIG_HOME, before the variable is restored.
    form.reset();
    if (oldConfig_) {
      ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Creates the window (FormCreate runs).
  app::TForm1& create(std::vector<std::string> commandLine = {}, std::string settings = "") {
    // The recorder pointers below borrow from the objects in parts, which move into the form; they
    // stay valid only while form lives, and a second create() replaces them along with the form.
    app::Collaborators parts = app::minimalCollaborators();
    // The static_cast relies on minimalCollaborators() filling every slot with its recording type;
    // another type here would be undefined behaviour.
    skins = static_cast<app::RecordingSkinHandler*>(parts.skins.get());
    tips = static_cast<app::RecordingTipsCommand*>(parts.tips.get());
    shell = static_cast<app::RecordingShellRegistration*>(parts.shell.get());
    animation = static_cast<app::RecordingAnimation*>(parts.animation.get());
    about = static_cast<app::RecordingAbout*>(parts.about.get());
    help = static_cast<app::RecordingHelp*>(parts.help.get());
    tray = static_cast<app::RecordingTray*>(parts.tray.get());
    app::TForm1Options options;
    options.commandLine = std::move(commandLine);
    options.programFile = "/opt/vaultine/bin/vaultine";
    // An empty string leaves the form on its default settings file, which the tests then read
    // through settingsFile.
    options.settingsFile = std::move(settings);
    form = std::make_unique<app::TForm1>(host, program, std::move(parts), options);
    return *form;
  }

  // Creation, first showing, first activation and the start-up timer.
  app::TForm1& start(std::vector<std::string> commandLine = {}) {
    create(std::move(commandLine));
    form->FormShow();
    form->FormActivate();
    // 100 ms on the scripted clock fires the start-up timer; tests that time later events count
    // from this point.
    host.advance(100);
    return *form;
  }

  void writeSettings(const std::string& content) {
    // Creates the folder first so that the very first write of a test succeeds.
    std::filesystem::create_directories(dir / "config/vaultine");
    writeFile(settingsFile, content);
  }
  std::string setting(const std::string& key) {
    // Each value lives in a section named after its own key (as in "[Left]\nLeft=10"), so the key
    // is passed as both; "<missing>" tells an absent key apart from an empty one.
    return platform::GetPrivateProfileString(key, key, "<missing>", settingsFile);
  }

  TempDir dir;
  std::string settingsFile;
  ScriptedHost host;
  app::ProgramState program;
  std::unique_ptr<app::TForm1> form;
  app::RecordingSkinHandler* skins = nullptr;
  app::RecordingTipsCommand* tips = nullptr;
  app::RecordingShellRegistration* shell = nullptr;
  app::RecordingAnimation* animation = nullptr;
  app::RecordingAbout* about = nullptr;
  app::RecordingHelp* help = nullptr;
  app::RecordingTray* tray = nullptr;

 private:
  std::optional<std::string> oldConfig_;
};

}  // namespace vaultine::test
