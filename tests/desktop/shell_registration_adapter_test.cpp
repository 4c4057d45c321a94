// The main window with the real shell entries: its start-up applies the
// stored Autorun option, then registers the verbs and the association, and
// the Autorun box shows the note once the window is visible.
#include "app/shell_registration_adapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/form1.h"
#include "app/minimal_collaborators.h"
#include "desktop/desktop_env.h"
#include "platform/fs.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace vaultine::app {
namespace {

using desktop::RegHive;
using desktop::TMRegistryRoot;

// Fixture on DesktopEnvTest, whose `dir` is the base of the settings and autostart paths the tests
// write. The fields are the fakes that each created form shares, so a test can act on the form and
// then read back the registry store, the launcher's starts and the note count.
class AdapterTest : public test::DesktopEnvTest {
 protected:
  // The integration hooks are replaced before the adapter is moved into `parts` and the form is
  // built, because the form's start-up already applies the stored Autorun option and may ask
  // whether a note is due.
  std::unique_ptr<TForm1> create() {
    Collaborators parts = minimalCollaborators();
    auto shell =
        std::make_unique<ShellRegistrationAdapter>(program, programFile, "", store, launcher);
    // The raw pointer stays valid after `shell` is moved into `parts`, since only the unique_ptr
    // moves, not the adapter it owns.
    integration = &shell->integration();
    // Visibility comes from the fixture flag, so start-up runs with `visible` false and a test can
    // turn it on before it toggles the box.
    integration->MainWindowVisible = [this] { return visible; };
    integration->ShowAutorunNote = [this] { ++notes; };
    parts.shell = std::move(shell);
    parts.help = std::make_unique<HelpCommandsAdapter>(host, programFile, store, launcher);
    TForm1Options options;
    options.programFile = programFile;
    return std::make_unique<TForm1>(host, program, std::move(parts), options);
  }

  std::string runValue() {
    const RegHive machine = store.load(TMRegistryRoot::HKEYLOCALMACHINE);
    const auto* key = machine.find(desktop::shellkeys::kRunKey);
    const auto* value = key ? key->value(desktop::shellkeys::kRunValue) : nullptr;
    return value ? value->data : "<none>";
  }

  std::string programFile = "/opt/vaultine/bin/vaultine";
  test::ScriptedHost host;
  ProgramState program;
  desktop::RegistryStore store;
  test::RecordingLauncher launcher;
  desktop::TShellIntegration* integration = nullptr;
  bool visible = false;
  int notes = 0;
};

TEST_F(AdapterTest, StartUpAppliesTheStoredOptionThenRegistersTheEntries) {
  std::filesystem::create_directories(dir / "config/vaultine");
  test::writeFile(dir / "config/vaultine/winkvvaultine9200pro.ini", "[Autorun]\nAutorun=1\n");
  auto form = create();
  EXPECT_TRUE(program.AutorunEnabled);
  EXPECT_EQ(runValue(), programFile);
  // The window is not yet visible at start-up, so applying the stored option there shows no note.
  EXPECT_EQ(notes, 0);
  const RegHive classes = store.load(TMRegistryRoot::HKEYCLASSESROOT);
  ASSERT_TRUE(classes.find("*\\shell\\Vaultine\\command"));
  EXPECT_EQ(classes.find("*\\shell\\Vaultine\\command")->value("")->data, programFile + " \"%1\"");
  ASSERT_TRUE(classes.find(".vlt"));
  EXPECT_EQ(classes.find(".vlt")->value("")->data, "vltfile");

  // From here the window counts as visible: unchecking removes the Run value, and checking again
  // shows the note exactly once and writes 1 back into the settings file.
  visible = true;
  form->CB5.setChecked(false);
  EXPECT_FALSE(program.AutorunEnabled);
  EXPECT_EQ(runValue(), "<none>");
  form->CB5.setChecked(true);
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(platform::GetPrivateProfileString("Autorun", "Autorun", "",
                                              dir / "config/vaultine/winkvvaultine9200pro.ini"),
            "1");
}

TEST_F(AdapterTest, AnAutostartEntryTheDesktopSwitchedOffTurnsTheBoxOff) {
  std::filesystem::create_directories(dir / "config/vaultine");
  std::filesystem::create_directories(dir / "config/autostart");
  const std::string settings = dir / "config/vaultine/winkvvaultine9200pro.ini";
  const std::string entry =
      "[Desktop Entry]\nExec=/opt/vaultine/bin/vaultine --tray\nX-Vaultine-Generated=true\n"
      "Hidden=true\n";
  test::writeFile(settings, "[Autorun]\nAutorun=1\n");
  test::writeFile(dir / "config/autostart/vaultine.desktop", entry);
  auto form = create();
  // The generated autostart entry carries Hidden=true, and that wins over Autorun=1 in the
  // settings: the option, the box and the Run value all come up off.
  EXPECT_FALSE(program.AutorunEnabled);
  EXPECT_FALSE(form->CB5.Checked());
  EXPECT_EQ(runValue(), "<none>");
  // Closing keeps the desktop's choice in the settings.
  form->FormClose();
  EXPECT_EQ(platform::GetPrivateProfileString("Autorun", "Autorun", "", settings), "0");
  // The autostart entry itself is left exactly as the desktop wrote it.
  EXPECT_EQ(test::readFile(dir / "config/autostart/vaultine.desktop"), entry);
}

TEST_F(AdapterTest, HelpCommandsReachTheDesktopModel) {
  auto form = create();
  form->parts().help->Siteinternet1Click();
  // The launcher records each start as an argument list; the address is its last element.
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].back(), "https://www.vaultine.example/");
}

}  // namespace
}  // namespace vaultine::app
