// Shell entries: the verbs, the association test and the start at log-on,
// in the registry store and as freedesktop files in a temporary HOME.
#include "desktop/shell_integration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/autorun_note.h"
#include "desktop/desktop_entry.h"
#include "desktop/desktop_env.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::desktop {
namespace {

using test::readFile;
using test::writeFile;
constexpr auto HKCR = TMRegistryRoot::HKEYCLASSESROOT;
constexpr auto HKLM = TMRegistryRoot::HKEYLOCALMACHINE;

// Each test gets its own program file, settings path, store and recording launcher inside the
// temporary folders of DesktopEnvTest.
class ShellIntegrationTest : public test::DesktopEnvTest {
 protected:
  ShellIntegrationTest() {
    // The program's folder name has a blank in it, so every command built from the path also tests
    // quoting.
    program = dir / "opt/Vault Tools/vaultine";
    writeFile(makeFolder(dir / "opt/Vault Tools/") + "vaultine", "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    settingsFile = dir / "config/vaultine/winkvvaultine9200pro.ini";
  }

  // The folder is returned so a file name can be appended in the same expression. For that to
  // work, the folder must end with a slash.
  static std::string makeFolder(const std::string& folder) {
    std::filesystem::create_directories(folder);
    return folder;
  }

  // Each call replaces the integration with a new one, by default for the fixture's program. A
  // test can imitate the next start from another place by passing a new path.
  TShellIntegration& shell(const std::string& path = "") {
    integration = std::make_unique<TShellIntegration>(path.empty() ? program : path, settingsFile,
                                                      store, launcher);
    // The hooks read the fixture's visible flag, count how often the autorun note is shown, and
    // record each autorun change in order.
    integration->MainWindowVisible = [this] { return visible; };
    integration->ShowAutorunNote = [this] { ++notesShown; };
    integration->OnAutorunChanged = [this](bool on) { autorunFlags.push_back(on); };
    // The test's folders are temporary ones; the program stands for one
    // in a folder of its own.
    integration->setPlace({Placement::Stable, {}});
    return *integration;
  }

  std::string defaultValue(TMRegistryRoot root, const std::string& key) {
    const RegHive hive = store.load(root);
    const RegKey* k = hive.find(key);
    const RegValue* v = k ? k->value("") : nullptr;
    return v ? v->data : "<none>";
  }
  std::string runValue() {
    const RegHive hive = store.load(HKLM);
    const RegKey* k = hive.find(shellkeys::kRunKey);
    const RegValue* v = k ? k->value(shellkeys::kRunValue) : nullptr;
    return v ? v->data : "<none>";
  }
  static std::string execOf(const std::string& file, const std::string& group) {
    auto exec = KeyFile(readFile(file)).get(group, "Exec");
    return exec ? unescapeDesktopValue(*exec) : "<none>";
  }
  // "<missing>" tells a setting that was never written apart from "0".
  std::string iniAutorun() {
    return platform::GetPrivateProfileString("Autorun", "Autorun", "<missing>", settingsFile);
  }

  std::string program;
  std::string settingsFile;
  RegistryStore store;
  test::RecordingLauncher launcher;
  std::unique_ptr<TShellIntegration> integration;
  // When set to false, this imitates a start with the main window hidden.
  bool visible = true;
  int notesShown = 0;
  std::vector<bool> autorunFlags;
};

TEST_F(ShellIntegrationTest, VerbsAreRegisteredInTheStoreAndAsFileManagerEntries) {
  shell().Button8Click();
  // Registered commands put the program path first, unquoted, then "%1" in quotes.
  const std::string command = program + " \"%1\"";
  EXPECT_EQ(defaultValue(HKCR, "*\\shell\\Vaultine"), "Encrypt with Vaultine");
  EXPECT_EQ(defaultValue(HKCR, "*\\shell\\Vaultine\\command"), command);
  EXPECT_EQ(defaultValue(HKCR, "vltfile\\shell\\Vaultine"), "Decrypt with Vaultine");
  EXPECT_EQ(defaultValue(HKCR, "vltfile\\shell\\Vaultine\\command"), command);
  EXPECT_EQ(defaultValue(HKCR, "Directory\\shell\\Vaultine"), "Select with Vaultine");
  EXPECT_EQ(defaultValue(HKCR, "Directory\\shell\\Vaultine\\command"), command);

  auto& fd = integration->Freedesktop();
  struct Verb {
    ShellVerb verb;
    const char* label;
    const char* types;
  };
  for (const Verb& v :
       {Verb{ShellVerb::EncryptFile, "Encrypt with Vaultine", "application/octet-stream;"},
        Verb{ShellVerb::DecryptFile, "Decrypt with Vaultine", "application/x-vaultine;"},
        Verb{ShellVerb::SelectFolder, "Select with Vaultine", "inode/directory;"}}) {
    SCOPED_TRACE(v.label);
    const std::string menuFile = fd.serviceMenuFile(v.verb);
    ASSERT_TRUE(platform::fileExists(menuFile));
    KeyFile menu(readFile(menuFile));
    EXPECT_EQ(menu.get("Desktop Entry", "MimeType"), v.types);
    EXPECT_EQ(menu.get("Desktop Action vaultine", "Name"), v.label);
    // Split back into words, Exec must give the whole program path as one word despite its blank,
    // followed by %f.
    EXPECT_EQ(splitExec(execOf(menuFile, "Desktop Action vaultine")),
              (std::vector<std::string>{program, "%f"}));
    struct stat st {};
    ASSERT_EQ(::stat(menuFile.c_str(), &st), 0);
    // The service menu file must have its owner-execute bit set.
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "Dolphin shows only executable service menus";

    KeyFile action(readFile(fd.nemoActionFile(v.verb)));
    EXPECT_EQ(action.get("Nemo Action", "Name"), v.label);
    EXPECT_NE(execOf(fd.nemoActionFile(v.verb), "Nemo Action").find(program), std::string::npos);

    // The script folder path ends with a separator, since the label is appended to it directly to
    // name the script.
    const std::string script = fd.nautilusScriptsFolder() + v.label;
    ASSERT_TRUE(platform::fileExists(script));
    // The script holds the program path in its shell-quoted form.
    EXPECT_NE(readFile(script).find(shellQuote(program)), std::string::npos);
  }
  // Registering the verbs must not start any program.
  EXPECT_TRUE(launcher.started.empty());
}

TEST_F(ShellIntegrationTest, AUserChangedCaptionIsKeptAndOnlyTheCommandRewritten) {
  // Before the registration, the store already holds a caption chosen by the user and a command
  // pointing to an old place.
  store.modify(HKCR, [](RegHive& h) {
    h.create("*\\shell\\Vaultine").setValue(RegValue::string("", "Chiffrer avec Vaultine"));
    h.create("Directory\\shell\\Vaultine\\command")
        .setValue(RegValue::string("", "/old/place/vaultine \"%1\""));
  });
  shell().Button8Click();
  EXPECT_EQ(defaultValue(HKCR, "*\\shell\\Vaultine"), "Chiffrer avec Vaultine");
  EXPECT_EQ(defaultValue(HKCR, "*\\shell\\Vaultine\\command"), program + " \"%1\"");
  EXPECT_EQ(defaultValue(HKCR, "Directory\\shell\\Vaultine\\command"), program + " \"%1\"");

  auto& fd = integration->Freedesktop();
  // The file manager entries take their caption from the store, not from the default label.
  EXPECT_EQ(KeyFile(readFile(fd.serviceMenuFile(ShellVerb::EncryptFile)))
                .get("Desktop Action vaultine", "Name"),
            "Chiffrer avec Vaultine");
  EXPECT_TRUE(platform::fileExists(fd.nautilusScriptsFolder() + "Chiffrer avec Vaultine"));

  // A new label replaces our old script but never a script of the user's.
  writeFile(fd.nautilusScriptsFolder() + "Crypter", "#!/bin/sh\necho mine\n");
  store.modify(HKCR, [](RegHive& h) {
    h.create("*\\shell\\Vaultine").setValue(RegValue::string("", "Crypter"));
  });
  shell().Button8Click();
  // The script under the old label goes, but the user's script of the same name as the new label
  // is left unchanged. Scripts of the other verbs remain.
  EXPECT_FALSE(platform::pathExists(fd.nautilusScriptsFolder() + "Chiffrer avec Vaultine"));
  EXPECT_EQ(readFile(fd.nautilusScriptsFolder() + "Crypter"), "#!/bin/sh\necho mine\n");
  EXPECT_TRUE(platform::fileExists(fd.nautilusScriptsFolder() + "Decrypt with Vaultine"));
}

TEST_F(ShellIntegrationTest, AFailureEndsTheVerbRegistrationSilently) {
  // Only the first verb's caption may be stored: a root without write
  // access stops the registration at the first write.
  store.modify(HKCR, [](RegHive& h) {
    h.create("*\\shell\\Vaultine").setValue(RegValue::string("", "Mine"));
  });
  // The write of the command is the first write to the now read-only root, and nothing after it is
  // written, including any file manager entry.
  ASSERT_TRUE(platform::setReadOnly(registryFile(HKCR), true));
  shell().Button8Click();
  EXPECT_EQ(defaultValue(HKCR, "*\\shell\\Vaultine\\command"), "<none>");
  EXPECT_EQ(defaultValue(HKCR, "vltfile\\shell\\Vaultine"), "<none>");
  EXPECT_FALSE(
      platform::pathExists(integration->Freedesktop().serviceMenuFile(ShellVerb::EncryptFile)));
}

TEST_F(ShellIntegrationTest, WithoutAnAssociationTheTestRegistersIt) {
  shell().Button7Click();
  EXPECT_EQ(defaultValue(HKCR, ".vlt"), "vltfile");
  EXPECT_NE(store.load(HKCR).find("vltfile"), nullptr);
  // The icon value is the program path followed by ",0".
  EXPECT_EQ(defaultValue(HKCR, "vltfile\\DefaultIcon"), program + ",0");
  EXPECT_EQ(defaultValue(HKCR, "vltfile\\shell\\open\\command"), program + " \"%1\"");

  auto& fd = integration->Freedesktop();
  const std::string package = readFile(fd.mimePackageFile());
  // The package is marked as generated and maps the *.vlt glob to the type.
  EXPECT_NE(package.find("<!-- X-Vaultine-Generated=true -->"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.vlt\"/>"), std::string::npos);
  KeyFile app(readFile(fd.applicationFile()));
  EXPECT_EQ(app.get("Desktop Entry", "MimeType"), "application/x-vaultine;");
  EXPECT_EQ(splitExec(execOf(fd.applicationFile(), "Desktop Entry")),
            (std::vector<std::string>{program, "%f"}));
  // The user's list of default applications is theirs: the menu entry's
  // type list is what makes the desktop offer the program.
  EXPECT_FALSE(platform::pathExists(fd.mimeappsFile()));
  // The probe and its private folder are gone.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));

  // The database files under data/mime are only checked when the tool that builds them is
  // installed.
  if (!findProgram("update-mime-database").empty()) {
    EXPECT_TRUE(platform::fileExists(dir / "data/mime/globs2"));
  }
}

TEST_F(ShellIntegrationTest, AnAssociationThatOpensThisProgramIsLeftAlone) {
  store.modify(HKCR, [&](RegHive& h) {
    // The extension and class are spelled in other cases, yet they still match. The command
    // already opens this program, so nothing is written and no process is run.
    h.create(".VLT").setValue(RegValue::string("", "vltfile"));
    h.create("VltFile\\shell\\open\\command").setValue(RegValue::string("", program + " \"%1\""));
  });
  shell().Button7Click();
  EXPECT_FALSE(platform::pathExists(integration->Freedesktop().mimePackageFile()));
  EXPECT_EQ(store.load(HKCR).find("vltfile\\DefaultIcon"), nullptr);
  EXPECT_TRUE(launcher.ran.empty());
}

TEST_F(ShellIntegrationTest, AMovedProgramRepairsItsEntriesAtItsNextStart) {
  // At the first place, this turns on autorun and writes the verbs and the association.
  shell().CB5Click(true);
  integration->Button8Click();
  integration->Button7Click();

  const std::string moved = dir / "elsewhere/vaultine";
  writeFile(makeFolder(dir / "elsewhere/") + "vaultine", "#!/bin/sh\n");
  ::chmod(moved.c_str(), 0755);
  // The old program file is removed, and a new integration at the moved path stands for the next
  // start.
  std::filesystem::remove(program);
  shell(moved);
  integration->CB5Click(true);
  integration->Button8Click();
  integration->Button7Click();

  const std::string command = moved + " \"%1\"";
  // Every command, the icon, the run value and all three kinds of desktop files now name the moved
  // program.
  for (const char* key : {"*\\shell\\Vaultine\\command", "vltfile\\shell\\Vaultine\\command",
                          "Directory\\shell\\Vaultine\\command", "vltfile\\shell\\open\\command"}) {
    EXPECT_EQ(defaultValue(HKCR, key), command) << key;
  }
  EXPECT_EQ(defaultValue(HKCR, "vltfile\\DefaultIcon"), moved + ",0");
  EXPECT_EQ(runValue(), moved);
  auto& fd = integration->Freedesktop();
  EXPECT_EQ(splitExec(execOf(fd.applicationFile(), "Desktop Entry"))[0], moved);
  EXPECT_EQ(splitExec(execOf(fd.autostartFile(), "Desktop Entry"))[0], moved);
  EXPECT_EQ(
      splitExec(execOf(fd.serviceMenuFile(ShellVerb::DecryptFile), "Desktop Action vaultine"))[0],
      moved);
  EXPECT_EQ(readFile(fd.nautilusScriptsFolder() + "Select with Vaultine").find(program),
            std::string::npos);
}

TEST_F(ShellIntegrationTest, KeysAddedToOurEntriesStayWhenTheyAreRewritten) {
  auto& fd = shell().Freedesktop();
  // The existing entry is marked as generated but carries keys of its own: a translated name,
  // another type and an old Exec.
  writeFile(makeFolder(dir / "data/applications/") + "io.github.vaultine.Vaultine.desktop",
            "[Desktop Entry]\nName=Vaultine\nName[fr]=Coffre\nExec=/old/vaultine %f\n"
            "MimeType=text/x-vault;\nX-Vaultine-Generated=true\n");
  // After the rewrite, the translated name stays, the program's type is appended after the
  // existing one, and Exec is replaced.
  integration->Button6Click();

  KeyFile app(readFile(fd.applicationFile()));
  EXPECT_EQ(app.get("Desktop Entry", "Name[fr]"), "Coffre");
  EXPECT_EQ(app.get("Desktop Entry", "MimeType"), "text/x-vault;application/x-vaultine;");
  EXPECT_EQ(splitExec(execOf(fd.applicationFile(), "Desktop Entry"))[0], program);
}

// The menu entry of an earlier release (vaultine.desktop) goes once the
// entry is written under the program's id; a user's own file under the old
// name stays.
TEST_F(ShellIntegrationTest, TheEarlierMenuEntryGivesWayToTheOneUnderTheProgramsId) {
  auto& fd = shell().Freedesktop();
  const std::string earlier = makeFolder(dir / "data/applications/") + "vaultine.desktop";
  // The earlier file is tried twice: once marked as generated, which must be removed, and once
  // unmarked, which must stay.
  for (const bool ours : {true, false}) {
    const std::string entry = "[Desktop Entry]\nName=Vaultine\nExec=/old/vaultine %f\n";
    writeFile(earlier, ours ? entry + "X-Vaultine-Generated=true\n" : entry);
    integration->Button6Click();
    EXPECT_EQ(fd.applicationFile(), dir / "data/applications/io.github.vaultine.Vaultine.desktop");
    EXPECT_EQ(splitExec(execOf(fd.applicationFile(), "Desktop Entry"))[0], program);
    EXPECT_EQ(platform::pathExists(earlier), !ours) << (ours ? "ours" : "the user's");
  }
}

TEST_F(ShellIntegrationTest, AutorunOnWritesTheRunValueTheEntryAndTheSettingThenShowsTheNote) {
  shell().CB5Click(true);
  EXPECT_EQ(runValue(), program);
  EXPECT_EQ(iniAutorun(), "1");
  // The note is shown because the main window counts as visible.
  EXPECT_EQ(notesShown, 1);
  EXPECT_EQ(autorunFlags, std::vector<bool>{true});
  EXPECT_TRUE(integration->AutorunEnabled());
  const std::string entry = integration->Freedesktop().autostartFile();
  EXPECT_EQ(entry, dir / "config/autostart/vaultine.desktop");
  // It starts the program hidden in the tray, as its comment says.
  EXPECT_EQ(splitExec(execOf(entry, "Desktop Entry")),
            (std::vector<std::string>{program, "--tray"}));

  // Turning autorun off removes the run value and the entry and stores "0". The note is not shown
  // again, and false is recorded.
  integration->CB5Click(false);
  EXPECT_EQ(runValue(), "<none>");
  EXPECT_FALSE(platform::pathExists(entry));
  EXPECT_EQ(iniAutorun(), "0");
  EXPECT_EQ(notesShown, 1);
  EXPECT_EQ(autorunFlags, (std::vector<bool>{true, false}));
}

TEST_F(ShellIntegrationTest, AtStartUpTheNoteStaysHiddenAndAStaleRunValueGoes) {
  // The stale run value shares its key with another program's value, which must survive.
  store.modify(HKLM, [](RegHive& h) {
    h.create(shellkeys::kRunKey).setValue(RegValue::string(shellkeys::kRunValue, "/old/vaultine"));
    h.create(shellkeys::kRunKey).setValue(RegValue::string("other", "/usr/bin/other"));
  });
  writeFile(makeFolder(dir / "config/autostart/") + "vaultine.desktop",
            "[Desktop Entry]\nExec=/old/vaultine --tray\nX-Vaultine-Generated=true\n");
  // With the main window hidden, the note must not be shown when autorun is turned on.
  visible = false;
  // Turning autorun off removes only this program's value from the run key and removes the old
  // autostart entry.
  shell().CB5Click(false);
  EXPECT_EQ(runValue(), "<none>");
  EXPECT_NE(store.load(HKLM).find(shellkeys::kRunKey)->value("other"), nullptr);
  EXPECT_FALSE(platform::pathExists(dir / "config/autostart/vaultine.desktop"));

  integration->CB5Click(true);
  EXPECT_EQ(runValue(), program);
  EXPECT_EQ(notesShown, 0);
}

TEST_F(ShellIntegrationTest, WithoutWriteAccessToTheMachineRootTheSettingIsStillWritten) {
  store.modify(HKLM, [](RegHive& h) { h.create("Software"); });
  // With the machine root read-only, neither the run value nor the autostart entry is written, but
  // the setting is stored and the note is still shown.
  ASSERT_TRUE(platform::setReadOnly(registryFile(HKLM), true));
  shell().CB5Click(true);
  EXPECT_EQ(runValue(), "<none>");
  EXPECT_FALSE(platform::pathExists(integration->Freedesktop().autostartFile()));
  EXPECT_EQ(iniAutorun(), "1");
  EXPECT_EQ(notesShown, 1);
}

TEST_F(ShellIntegrationTest, AnUnwritableSettingsFileIsReported) {
  // One folder on the settings path is an existing file, so the settings cannot be written and the
  // exception reaches the caller.
  settingsFile = dir / "settings-folder-is-a-file/x.ini";
  writeFile(dir / "settings-folder-is-a-file", "");
  EXPECT_THROW(shell().CB5Click(false), platform::EIniFileException);
}

TEST_F(ShellIntegrationTest, FindExecutableAsksTheStoreThenTheDesktop) {
  auto& s = shell();
  const std::string file = dir / "home/secret.vlt";
  writeFile(file, "");
  // With no association for the extension, the result is an empty string.
  EXPECT_EQ(s.FindExecutable("missing.vlt", dir / "home/"), "");

  // An unquoted program path with blanks is found as the file it names.
  store.modify(HKCR, [&](RegHive& h) {
    h.create(".vlt").setValue(RegValue::string("", "vltfile"));
    h.create("vltfile\\shell\\open\\command").setValue(RegValue::string("", program + " \"%1\""));
  });
  // An unquoted path with a blank is still returned whole, because the file it names exists.
  EXPECT_EQ(s.FindExecutable("secret.vlt", dir / "home/"), program);
  store.modify(HKCR, [&](RegHive& h) {
    h.create("vltfile\\shell\\open\\command")
        .setValue(RegValue::string("", "\"/q/my app\" --open \"%1\""));
  });
  EXPECT_EQ(s.FindExecutable(file, ""), "/q/my app");

  if (findProgram("xdg-mime").empty() || findProgram("update-mime-database").empty()) {
    GTEST_SKIP() << "xdg-mime or update-mime-database is not installed";
  }
  // Without the store's association the desktop's default application answers.
  std::filesystem::remove(registryFile(HKCR));
  EXPECT_EQ(s.FindExecutable(file, ""), "");
  s.Button6Click();
  // The store's file is removed again after Button6Click, so the answer can only come from the
  // desktop's default application.
  std::filesystem::remove(registryFile(HKCR));
  EXPECT_EQ(s.FindExecutable(file, ""), program);
}

TEST_F(ShellIntegrationTest, TheDesktopKnowsTheNewTypeOfVltFiles) {
  if (findProgram("xdg-mime").empty() || findProgram("update-mime-database").empty()) {
    GTEST_SKIP() << "xdg-mime or update-mime-database is not installed";
  }
  shell().Button6Click();
  const std::string file = dir / "home/report.vlt";
  // The length 10 is passed because the literal holds a NUL byte.
  writeFile(file, std::string("\x8f\x01\x00 binary", 10));
  // Without a desktop session xdg-mime judges by content unless the
  // perl "mimetype" tool is there; GNOME's rules read the MIME database.
  if (findProgram("mimetype").empty()) {
    if (findProgram("gio").empty()) GTEST_SKIP() << "neither mimetype nor gio is installed";
    // env.set changes the environment that xdg-mime is run with.
    env.set("XDG_CURRENT_DESKTOP", "GNOME");
  }
  const test::ProcessResult r =
      test::runProcess({findProgram("xdg-mime"), "query", "filetype", file});
  EXPECT_EQ(r.out, "application/x-vaultine\n") << r.err;
}

TEST_F(ShellIntegrationTest, TheDesktopKnowsStrongFilesByTheirMagic) {
  if (findProgram("xdg-mime").empty() || findProgram("update-mime-database").empty()) {
    GTEST_SKIP() << "xdg-mime or update-mime-database is not installed";
  }
  shell().Button6Click();
  // Encrypted in place, a strong file keeps a name without ".vlt".
  const std::string file = dir / "home/report";
  // The file has no extension, so its type has to come from its content. The length 16 is passed
  // because the literal holds NUL bytes.
  writeFile(file, std::string("VLTSTRG\x01\x02\x01\x00\x00\x00\x00\x00\x00\x00", 16));
  if (findProgram("mimetype").empty()) {
    if (findProgram("gio").empty()) GTEST_SKIP() << "neither mimetype nor gio is installed";
    env.set("XDG_CURRENT_DESKTOP", "GNOME");
  }
  const test::ProcessResult r =
      test::runProcess({findProgram("xdg-mime"), "query", "filetype", file});
  EXPECT_EQ(r.out, "application/x-vaultine\n") << r.err;
}

TEST_F(ShellIntegrationTest, ShortPathNameIsThePathWhenItExists) {
  // An existing path is returned unchanged; a path that does not exist gives an empty string.
  EXPECT_EQ(TShellIntegration::ShortPathName(program), program);
  EXPECT_EQ(TShellIntegration::ShortPathName(dir / "nothing here"), "");
}

TEST(AutorunNote, ShowsItsSixLinesUntilItsButtonClosesIt) {
  TForm2 note;
  int shown = 0;
  int closed = 0;
  note.OnShowModal = [&] { ++shown; };
  note.OnClose = [&] { ++closed; };
  // The fifth of the six lines is empty.
  ASSERT_EQ(TForm2::Lines().size(), 6u);
  EXPECT_EQ(TForm2::Lines()[4], "");
  EXPECT_EQ(TForm2::Caption(), "D\xC3\xA9marrage automatique");
  // ShowModal fires OnShowModal and makes the note visible.
  note.ShowModal();
  EXPECT_TRUE(note.Visible());
  note.Button1Click();
  // A second click on a closed note fires no second OnClose.
  note.Button1Click();
  EXPECT_FALSE(note.Visible());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace vaultine::desktop
