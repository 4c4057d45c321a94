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

// set replaces a key's value on its own line, appends a missing key at the end of its group before
// the blank line, and adds a missing group at the end after a new blank line; the comment and
// untouched keys stay where they were.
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
  // A default-constructed KeyFile has no groups and answers nullopt.
  EXPECT_EQ(KeyFile().get("Desktop Entry", "Name"), std::nullopt);
}

TEST(ExecQuoting, AwkwardProgramPathsComeBackWhole) {
  for (const std::string path : {"/usr/bin/vaultine", "/opt/Vault Tools/vaultine", "/x/a\"b`c$d\\e",
                                 "/x/100%/%f", "/x/it's here;rm -rf ~"}) {
    // Each path is quoted as one Exec argument, escaped as a key value, then unescaped and split
    // again, so quotes, backquotes, $, backslashes, % and ; must all survive both layers.
    const std::string value = escapeDesktopValue(quoteExecArgument(path) + " %f");
    const auto args = splitExec(unescapeDesktopValue(value));
    ASSERT_EQ(args.size(), 2u) << value;
    std::string program = args[0];
    // splitExec leaves each literal % doubled, so the test halves every pair itself: /x/100%%/%%f
    // becomes /x/100%/%f, and only the separate %f remains a field code.
    for (auto p = program.find("%%"); p != std::string::npos; p = program.find("%%", p + 1)) {
      program.erase(p, 1);
    }
    EXPECT_EQ(program, path) << value;
    EXPECT_EQ(args[1], "%f");
  }
}

// The recording launcher stores the programs FreedesktopEntries would run instead of running them.
class FreedesktopTest : public test::DesktopEnvTest {
 protected:
  test::RecordingLauncher launcher;
  FreedesktopEntries fd{launcher};
};

// The fixture points XDG_DATA_HOME at dir/data and XDG_CONFIG_HOME at dir/config; once one is
// unset or relative, the home-based ~/.local/share and ~/.config are used instead.
TEST_F(FreedesktopTest, EntriesLiveInTheUsersXdgFolders) {
  EXPECT_EQ(fd.serviceMenuFile(ShellVerb::DecryptFile),
            dir / "data/kio/servicemenus/vaultine-decrypt.desktop");
  EXPECT_EQ(fd.nemoActionFile(ShellVerb::SelectFolder),
            dir / "data/nemo/actions/vaultine-select.nemo_action");
  EXPECT_EQ(fd.nautilusScriptsFolder(), dir / "data/nautilus/scripts/");
  EXPECT_EQ(fd.mimePackageFile(), dir / "data/mime/packages/vaultine.xml");
  EXPECT_EQ(fd.applicationFile(), dir / "data/applications/io.github.vaultine.Vaultine.desktop");
  EXPECT_EQ(fd.mimeappsFile(), dir / "config/mimeapps.list");
  EXPECT_EQ(fd.autostartFile(), dir / "config/autostart/vaultine.desktop");
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", "relative/is/ignored");
  EXPECT_EQ(fd.applicationFile(), dir / "home/.local/share/applications/io.github.vaultine.Vaultine.desktop");
  EXPECT_EQ(fd.autostartFile(), dir / "home/.config/autostart/vaultine.desktop");
}

TEST_F(FreedesktopTest, NautilusScriptsHandOverOnlyWhatTheirVerbTakes) {
  // A stand-in program under an awkward path that records its arguments,
  // and a notify-send that records what the user would be told.
  const std::string folder = dir / "bin/it's $HOME/";
  std::filesystem::create_directories(folder);
  const std::string program = folder + "vaultine";
  const std::string record = dir / "args.txt";
  const std::string told = dir / "told.txt";
  // Each argument is printed in brackets, so the record shows both how many arguments arrived and
  // their exact bytes.
  writeFile(program,
            "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + record + "'\n");
  writeFile(folder + "notify-send", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + told + "'\n");
  ::chmod(program.c_str(), 0755);
  ::chmod((folder + "notify-send").c_str(), 0755);
  // With the folder first on PATH, the scripts reach this recording notify-send.
  env.set("PATH", folder + ":/usr/bin:/bin");
  for (auto verb : {ShellVerb::EncryptFile, ShellVerb::DecryptFile, ShellVerb::SelectFolder}) {
    fd.writeVerb(verb,
                 verb == ShellVerb::EncryptFile   ? "Encrypt with Vaultine"
                 : verb == ShellVerb::DecryptFile ? "Decrypt with Vaultine"
                                                  : "Select with Vaultine",
                 program);
  }
  const std::string scripts = fd.nautilusScriptsFolder();
  struct stat st {};
  ASSERT_EQ(::stat((scripts + "Encrypt with Vaultine").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  // If a script ever evaluated the $(touch x) in this name, a file named x would appear, which the
  // last two checks rule out.
  const std::string plain = dir / "w/a b $(touch x).txt";
  const std::string vlt = dir / "w/F000001.VLT";
  const std::string strong = dir / "w/renamed";
  const std::string other = dir / "w/notes";
  std::filesystem::create_directories(dir / "w/sub");
  writeFile(plain, "text");
  writeFile(vlt, "x");
  // This file has no .vlt ending but starts with the encrypted-file header, so Decrypt must accept
  // it by its content; notes has neither.
  writeFile(strong, "VLTSTRG\x01rest");
  writeFile(other, "plain text");
  struct Case {
    const char* script;
    std::optional<std::string> selected;  // NAUTILUS_SCRIPT_SELECTED_FILE_PATHS
    std::vector<std::string> arguments;
    std::string handedOver;  // empty: refused with a notification
  };
  // When the selection variable is set, its newline-separated paths are used and the arguments are
  // ignored; otherwise the arguments count, relative to the working folder, and are handed over as
  // absolute paths. Only a single item of the right kind is passed: a regular file for Encrypt, an
  // existing encrypted file for Decrypt, a folder for Select.
  const Case cases[] = {
      {"Encrypt with Vaultine", plain + "\n", {"ignored"}, "[" + plain + "]"},
      {"Encrypt with Vaultine", std::nullopt, {"w/a b $(touch x).txt"}, "[" + plain + "]"},
      {"Encrypt with Vaultine", plain + "\n" + vlt + "\n", {}, ""},
      {"Encrypt with Vaultine", dir / "w/sub\n", {}, ""},
      {"Encrypt with Vaultine", std::nullopt, {}, ""},
      {"Decrypt with Vaultine", vlt + "\n", {}, "[" + vlt + "]"},
      {"Decrypt with Vaultine", strong + "\n", {}, "[" + strong + "]"},
      {"Decrypt with Vaultine", other + "\n", {}, ""},
      {"Decrypt with Vaultine", dir / "w/missing.vlt\n", {}, ""},
      {"Select with Vaultine", dir / "w/sub\n", {}, "[" + dir.path() + "w/sub]"},
      {"Select with Vaultine", plain + "\n", {}, ""},
  };
  const std::string cwd = std::filesystem::current_path();
  // Relative arguments resolve against the working folder, so the test runs from dir and restores
  // the old folder afterwards.
  std::filesystem::current_path(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + c.selected.value_or("(arguments)"));
    env.set("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS", c.selected);
    std::filesystem::remove(record);
    std::filesystem::remove(told);
    std::vector<std::string> argv{scripts + c.script};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto r = test::runProcess(argv);
    // An empty handedOver means refusal: a nonzero exit, the program never ran, and the user was
    // told "<script>: select one".
    if (c.handedOver.empty()) {
      EXPECT_NE(r.exitCode, 0);
      EXPECT_FALSE(platform::pathExists(record));
      EXPECT_NE(readFile(told).find(std::string(c.script) + ": select one"), std::string::npos);
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(readFile(record), c.handedOver);
    }
  }
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(platform::pathExists(dir / "x"));
  EXPECT_FALSE(platform::pathExists(dir / "w/x"));
}

TEST_F(FreedesktopTest, AutostartEntryComesAndGoes) {
  // Removing when no entry exists must not throw.
  fd.removeAutostart();  // nothing to remove is fine
  fd.writeAutostart("/usr/bin/vaultine");
  KeyFile entry(readFile(fd.autostartFile()));
  EXPECT_EQ(entry.get("Desktop Entry", "Type"), "Application");
  // Exec holds the quoted program path followed by --tray.
  EXPECT_EQ(entry.get("Desktop Entry", "Exec"), "\"/usr/bin/vaultine\" --tray");
  fd.removeAutostart();
  EXPECT_FALSE(platform::pathExists(fd.autostartFile()));
}

TEST_F(FreedesktopTest, AProgramPathWithALineBreakIsRefused) {
  // A line break would start a new key in the written entry, so both writers throw and no
  // autostart file is left behind.
  EXPECT_THROW(fd.writeAutostart("/x/a\nExec=evil"), std::runtime_error);
  EXPECT_THROW(fd.writeVerb(ShellVerb::EncryptFile, "Encrypt", "/x/a\nb"), std::runtime_error);
  EXPECT_FALSE(platform::pathExists(fd.autostartFile()));
}

// mimeTypeOf reads globs2 from the data folder's mime directory, and XDG_DATA_DIRS points nowhere,
// so only this table counts. *.vlt matches Secret.VLT regardless of case, while *.tar.vlt, with
// the higher weight and the longer pattern, wins for a.tar.vlt. No program is launched.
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

// The generated XML must equal the resource file byte for byte.
TEST(MimePackage, TheShippedFileIsTheOneThatIsInstalled) {
  EXPECT_EQ(readFile(std::string(VAULTINE_RESOURCES) + "/desktop/vaultine-mime.xml"),
            mimePackageXml());
}

}  // namespace
}  // namespace vaultine::desktop
