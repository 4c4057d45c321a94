// The order in which the program comes up.
#include "app/program_entry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/scripted_host.h"

namespace vaultine::test {
namespace {

// Records each call to the program's windows, stamping the splash calls with the scripted clock;
// failing names one window whose creation throws.
class RecordingWindows : public app::ProgramWindows {
 public:
  explicit RecordingWindows(ScriptedHost& host) : host_(host) {}
  void setApplicationTitle(const std::string& title) override { log.push_back("title " + title); }
  void createSplash() override { log.push_back("splash at " + std::to_string(host_.tickCount())); }
  void freeSplash() override {
    log.push_back("free splash at " + std::to_string(host_.tickCount()));
  }
  void createMainWindow() override { make("main"); }
  void createAboutWindow() override { make("about"); }
  void createTipsWindow() override { make("tips"); }
  void createAutorunNoteWindow() override { make("autorun note"); }
  int runMessageLoop() override {
    log.push_back("loop");
    return 0;
  }
  std::vector<std::string> log;
  std::string failing;

 private:
  void make(const std::string& name) {
    // Throwing stands in for a window that cannot be created.
    if (name == failing) throw std::runtime_error("cannot create " + name);
    log.push_back(name);
  }
  ScriptedHost& host_;
};

// The splash is freed at 1000 ms on the scripted clock, after all four windows exist and before
// the message loop starts.
TEST(ProgramEntry, SplashStaysASecondThenWindowsComeInOrder) {
  ScriptedHost host;
  RecordingWindows windows(host);
  EXPECT_EQ(app::ProgramEntry(windows, host), 0);
  EXPECT_EQ(windows.log,
            (std::vector<std::string>{"title Vaultine 2500", "splash at 0", "main", "about", "tips",
                                      "autorun note", "free splash at 1000", "loop"}));
}

// When a window cannot be created, ProgramEntry returns non-zero, the splash is still freed at the
// same time, and the message loop never runs.
TEST(ProgramEntry, SplashIsFreedWhenAWindowCannotBeCreated) {
  ScriptedHost host;
  RecordingWindows windows(host);
  windows.failing = "tips";
  EXPECT_NE(app::ProgramEntry(windows, host), 0);
  EXPECT_EQ(windows.log.back(), "free splash at 1000");
}

// Recognised options are removed from the list and set their flags; everything else, including an
// unknown "-x", stays as a path argument.
TEST(StartupOptions, OptionsComeOffAndThePathStays) {
  using Desktop = app::StartupOptions::Desktop;
  struct Case {
    std::vector<std::string> args;
    bool tray;
    Desktop desktop;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {{}, false, Desktop::None, {}},
      {{"/home/a/x.vlt"}, false, Desktop::None, {"/home/a/x.vlt"}},
      {{"--tray"}, true, Desktop::None, {}},
      {{"--tray", "/home/a"}, true, Desktop::None, {"/home/a"}},
      {{"--register"}, false, Desktop::Register, {}},
      {{"--unregister"}, false, Desktop::Unregister, {}},
      // After "--" a file named like an option is a path.
      {{"--", "--tray"}, false, Desktop::None, {"--tray"}},
      {{"-x"}, false, Desktop::None, {"-x"}},
  };
  for (const Case& c : cases) {
    const auto o = app::parseStartupOptions(c.args);
    EXPECT_EQ(o.tray, c.tray);
    EXPECT_EQ(o.desktop, c.desktop);
    EXPECT_EQ(o.arguments, c.arguments);
  }
}

}  // namespace
}  // namespace vaultine::test
