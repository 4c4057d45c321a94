// The two programs' desktop commands run for real in a private home:
// "vaultine --register" / "--unregister" (no display needed) and
// "vaultine-cli desktop register|unregister".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/desktop_env.h"
#include "desktop/owned_files.h"
#include "platform/fs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::desktop {
namespace {

namespace fs = std::filesystem;

class DesktopProgramsTest : public test::DesktopEnvTest {
 protected:
  // Clearing both display variables makes the GUI program's --register run as it would on a
  // machine with no display at all.
  DesktopProgramsTest() {
    env.set("DISPLAY", std::nullopt);
    env.set("WAYLAND_DISPLAY", std::nullopt);
  }
  // Files below the private data and config folders that carry our marker.
  std::vector<std::string> markedFiles() const {
    std::vector<std::string> out;
    // All three folders must exist, because the throwing recursive_directory_iterator constructor
    // fails on a missing path; home is walked too, so a file written to the home-based fallback
    // folders also counts.
    for (const char* sub : {"data", "config", "home"}) {
      for (const auto& e : fs::recursive_directory_iterator(dir / sub)) {
        if (e.is_regular_file() && carriesMarker(test::readFile(e.path().string()))) {
          out.push_back(e.path().string());
        }
      }
    }
    return out;
  }
};

TEST_F(DesktopProgramsTest, RegisterAndUnregisterFromEitherProgram) {
  struct Case {
    std::vector<std::string> registerArgs;
    std::vector<std::string> unregisterArgs;
  };
  // Each program goes through the same register and unregister round trip, so both must write and
  // remove the same set of files.
  const Case cases[] = {
      {{VAULTINE_GUI, "--register"}, {VAULTINE_GUI, "--unregister"}},
      {{VAULTINE_CLI, "desktop", "register"}, {VAULTINE_CLI, "desktop", "unregister"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registerArgs[0]);
    const auto reg = test::runProcess(c.registerArgs);
    EXPECT_EQ(reg.exitCode, 0) << reg.err;
    // Standard output must name the GUI program after "start ", even when the CLI did the
    // registering.
    EXPECT_NE(reg.out.find(std::string("start ") + VAULTINE_GUI), std::string::npos) << reg.out;
    const std::string script = dir / "data/nautilus/scripts/Encrypt with Vaultine";
    EXPECT_NE(test::readFile(script).find(VAULTINE_GUI), std::string::npos);
    // Only a lower bound of 11 marked files is checked; the exact count is left open.
    EXPECT_GE(markedFiles().size(), 11u);

    const auto unreg = test::runProcess(c.unregisterArgs);
    EXPECT_EQ(unreg.exitCode, 0) << unreg.err;
    // Unregistering must leave no marked file in any of the three folders and must also delete the
    // list of written files in the config folder.
    EXPECT_EQ(markedFiles(), std::vector<std::string>{});
    EXPECT_FALSE(platform::pathExists(dir / "config/vaultine/desktop-files.list"));
  }
  // An unknown subcommand exits with 2 and names the accepted ones on standard error.
  const auto wrong = test::runProcess({VAULTINE_CLI, "desktop", "again"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.err.find("register|unregister"), std::string::npos);
}

}  // namespace
}  // namespace vaultine::desktop
