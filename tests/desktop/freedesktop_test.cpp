// Freedesktop entry files: in-place key editing, Exec quoting of awkward
// program paths read back as a file manager would, the Nautilus script run
// for real, and the shipped MIME package.
#include "desktop/freedesktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/desktop_entry.h"
#include "desktop/desktop_env.h"
#include "platform/fs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::desktop {
namespace {

using test::readFile;
using test::writeFile;

TEST(KeyFile, SetChangesOneKeyAndKeepsEverythingElse) {
  KeyFile f(
      "# comment\n[Desktop Entry]\nName=Mine\nExec=old %f\n\n"
      "[Desktop Action x]\nName=X\n");
  f.set("Desktop Entry", "Exec", "new %f");
  f.set("Desktop Entry", "Icon", "vaultine");
  f.set("Desktop Action x", "Exec", "x");
  f.set("Other", "Key", "v");
  f.remove("Desktop Entry", "Name");
  EXPECT_EQ(f.text(),
            "# comment\n[Desktop Entry]\nExec=new %f\nIcon=vaultine\n\n"
            "[Desktop Action x]\nName=X\nExec=x\n\n[Other]\nKey=v\n");
  EXPECT_EQ(f.get("Desktop Action x", "Name"), "X");
  EXPECT_EQ(f.get("Desktop Entry", "Name"), std::nullopt);
  EXPECT_EQ(KeyFile().get("Desktop Entry", "Name"), std::nullopt);
}

TEST(ExecQuoting, AwkwardProgramPathsComeBackWhole) {
  for (const std::string path : {"/usr/bin/vaultine", "/opt/Vault Tools/vaultine", "/x/a\"b`c$d\\e",
                                 "/x/100%/%f", "/x/it's here;rm -rf ~"}) {
    const std::string value = escapeDesktopValue(quoteExecArgument(path) + " %f");
    const auto args = splitExec(unescapeDesktopValue(value));
    ASSERT_EQ(args.size(), 2u) << value;
    std::string program = args[0];
    for (auto p = program.find("%%"); p != std::string::npos; p = program.find("%%", p + 1)) {
      program.erase(p, 1);
    }
    EXPECT_EQ(program, path) << value;
    EXPECT_EQ(args[1], "%f");
  }
}

class FreedesktopTest : public test::DesktopEnvTest {
 protected:
  FreedesktopEntries fd{launcher};
  test::RecordingLauncher launcher;
};

TEST_F(FreedesktopTest, EntriesLiveInTheUsersXdgFolders) {
  EXPECT_EQ(fd.serviceMenuFile(ShellVerb::DecryptFile),
            dir / "data/kio/servicemenus/vaultine-decrypt.desktop");
  EXPECT_EQ(fd.nemoActionFile(ShellVerb::SelectFolder),
            dir / "data/nemo/actions/vaultine-select.nemo_action");
  EXPECT_EQ(fd.nautilusScriptsFolder(), dir / "data/nautilus/scripts/");
  EXPECT_EQ(fd.mimePackageFile(), dir / "data/mime/packages/vaultine.xml");
  EXPECT_EQ(fd.applicationFile(), dir / "data/applications/vaultine.desktop");
  EXPECT_EQ(fd.mimeappsFile(), dir / "config/mimeapps.list");
  EXPECT_EQ(fd.autostartFile(), dir / "config/autostart/vaultine.desktop");
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", "relative/is/ignored");
  EXPECT_EQ(fd.applicationFile(), dir / "home/.local/share/applications/vaultine.desktop");
  EXPECT_EQ(fd.autostartFile(), dir / "home/.config/autostart/vaultine.desktop");
}

TEST_F(FreedesktopTest, TheNautilusScriptHandsTheFirstSelectedPathToTheProgram) {
  // A stand-in program under an awkward path that records its arguments.
  const std::string folder = dir / "bin/it's $HOME/";
  std::filesystem::create_directories(folder);
  const std::string program = folder + "vaultine";
  const std::string record = dir / "args.txt";
  writeFile(program,
            "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + record + "'\n");
  ::chmod(program.c_str(), 0755);
  fd.writeVerb(ShellVerb::EncryptFile, "Encrypt with Vaultine", program);
  const std::string script = fd.nautilusScriptsFolder() + "Encrypt with Vaultine";
  struct stat st {};
  ASSERT_EQ(::stat(script.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  struct Case {
    std::optional<std::string> selected;  // NAUTILUS_SCRIPT_SELECTED_FILE_PATHS
    std::string argument;
    std::string expected;
  };
  for (const Case& c : {Case{"/a b/$(touch x).txt\n/second\n", "ignored", "[/a b/$(touch x).txt]"},
                        Case{std::nullopt, "/abs/file", "[/abs/file]"},
                        Case{std::nullopt, "rel name", "[" + dir.path() + "rel name]"}}) {
    env.set("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS", c.selected);
    std::filesystem::remove(record);
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto r = test::runProcess({script, c.argument});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(record), c.expected);
  }
  EXPECT_FALSE(platform::pathExists(dir / "x"));
}

TEST_F(FreedesktopTest, AutostartEntryComesAndGoes) {
  fd.removeAutostart();  // nothing to remove is fine
  fd.writeAutostart("/usr/bin/vaultine");
  KeyFile entry(readFile(fd.autostartFile()));
  EXPECT_EQ(entry.get("Desktop Entry", "Type"), "Application");
  EXPECT_EQ(entry.get("Desktop Entry", "Exec"), "\"/usr/bin/vaultine\"");
  fd.removeAutostart();
  EXPECT_FALSE(platform::pathExists(fd.autostartFile()));
}

TEST_F(FreedesktopTest, AProgramPathWithALineBreakIsRefused) {
  EXPECT_THROW(fd.writeAutostart("/x/a\nExec=evil"), std::runtime_error);
  EXPECT_THROW(fd.writeVerb(ShellVerb::EncryptFile, "Encrypt", "/x/a\nb"), std::runtime_error);
  EXPECT_FALSE(platform::pathExists(fd.autostartFile()));
}

TEST_F(FreedesktopTest, MimeTypesComeFromTheGlobTables) {
  std::filesystem::create_directories(dir / "data/mime");
  writeFile(dir / "data/mime/globs2",
            "# comment\n50:application/x-vaultine:*.vlt\n50:text/x-readme:README*:cs\n"
            "60:application/x-longer:*.tar.vlt\n");
  env.set("XDG_DATA_DIRS", dir / "nowhere");
  EXPECT_EQ(fd.mimeTypeOf("/x/Secret.VLT"), "application/x-vaultine");
  EXPECT_EQ(fd.mimeTypeOf("/x/a.tar.vlt"), "application/x-longer");
  EXPECT_EQ(fd.mimeTypeOf("/x/README.txt"), "text/x-readme");
  EXPECT_TRUE(launcher.ran.empty());
}

TEST(MimePackage, TheShippedFileIsTheOneThatIsInstalled) {
  EXPECT_EQ(readFile(std::string(VAULTINE_RESOURCES) + "/desktop/vaultine-mime.xml"),
            mimePackageXml());
}

}  // namespace
}  // namespace vaultine::desktop
