// Special folders: one trailing "/" on every answer, XDG user folders for
// the shell folders, empty text where Linux has no such folder.
#include "desktop/kv_dirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/desktop_env.h"
#include "support/temp_dir.h"

namespace vaultine::desktop {
namespace {

class KVDirsTest : public test::DesktopEnvTest {
 protected:
  // dirs reads the environment on each call, so changes made with env between calls are seen.
  TKVDirs dirs;
};

TEST_F(KVDirsTest, TempPathEndsWithExactlyOneSlash) {
  // TMPDIR is used only when it names an existing folder, and an existing trailing slash is not
  // doubled; a missing folder or an unset variable gives /tmp/.
  env.set("TMPDIR", dir / "tmp");
  EXPECT_EQ(dirs.TempPath(), dir / "tmp/");
  env.set("TMPDIR", dir / "tmp/");
  EXPECT_EQ(dirs.TempPath(), dir / "tmp/");
  env.set("TMPDIR", dir / "no such folder");
  EXPECT_EQ(dirs.TempPath(), "/tmp/");
  env.set("TMPDIR", std::nullopt);
  EXPECT_EQ(dirs.TempPath(), "/tmp/");
}

TEST_F(KVDirsTest, ShellFoldersFollowTheXdgFolders) {
  // Each XDG_*_DIR line is read with $HOME expanded and absolute paths accepted as written; the
  // results come back with a trailing slash.
  test::writeFile(dir / "config/user-dirs.dirs",
                  "# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                  "XDG_DOCUMENTS_DIR=\"" +
                      dir.path() +
                      "papers/\"\n"
                      "XDG_TEMPLATES_DIR=\"$HOME/\"\n");
  const std::string home = dir / "home";
  EXPECT_EQ(dirs.Desktop(), home + "/Bureau/");
  EXPECT_EQ(dirs.Personal(), dir / "papers/");
  EXPECT_EQ(dirs.Templates(), "");  // switched off: the home folder itself
  EXPECT_EQ(dirs.ApplicationData(), dir / "data/");
  EXPECT_EQ(dirs.Cache(), dir / "cache/");
  EXPECT_EQ(dirs.Fonts(), dir / "data/fonts/");
  EXPECT_EQ(dirs.Programs(), dir / "data/applications/");
  EXPECT_EQ(dirs.StartMenu(), dir / "data/applications/");
  EXPECT_EQ(dirs.Startup(), dir / "config/autostart/");
  // All seven of these answer empty text.
  for (const std::string& none : {dirs.Cookies(), dirs.Favorites(), dirs.History(), dirs.NetHood(),
                                  dirs.Recent(), dirs.SendTo(), dirs.SystemDirectory()}) {
    EXPECT_EQ(none, "");
  }
  // WindowsDirectory maps to the program's own folder under the config home.
  EXPECT_EQ(dirs.WindowsDirectory(), dir / "config/vaultine/");
}

TEST_F(KVDirsTest, WithoutUserDirsOnlyTheDesktopHasADefault) {
  // With no user-dirs.dirs in either home, only Desktop gets a default (~/Desktop), and the XDG
  // homes fall back to ~/.local/share and ~/.config.
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  const std::string home = dir / "home";
  EXPECT_EQ(dirs.Desktop(), home + "/Desktop/");
  EXPECT_EQ(dirs.Personal(), "");
  EXPECT_EQ(dirs.Templates(), "");
  EXPECT_EQ(dirs.Programs(), home + "/.local/share/applications/");
  EXPECT_EQ(dirs.Startup(), home + "/.config/autostart/");
}

TEST_F(KVDirsTest, CurrentDirectoryEndsWithASlash) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir / "home");
  const std::string current = dirs.CurrentDirectory();
  // The old working folder is restored straight after the call, before the check, so later tests
  // run from where they started.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(current, dir / "home/");
}

}  // namespace
}  // namespace vaultine::desktop
