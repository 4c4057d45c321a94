// Start-up, settings, command-line selection and close of the main window.
#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "form1_fixture.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

using platform::answer::kNo;
using platform::answer::kYes;

// With no settings file, every value comes from its default and the start-up writes some of them
// back.
TEST_F(Form1Test, StartsWithDefaultsWithoutSettingsFile) {
  auto& f = start();
  // The expected position centres the design size on the 1280 by 1024 screen of the scripted host.
  EXPECT_EQ(f.Left, 1280 / 2 - app::kDesignWidth / 2);
  EXPECT_EQ(f.Top, 1024 / 2 - app::kDesignHeight / 2);
  EXPECT_EQ(f.ViewStyle, 1);
  EXPECT_EQ(f.ShellList1().ViewStyle(), app::TViewStyle::Icons);
  EXPECT_TRUE(program.ShowTipsAtStart);
  EXPECT_EQ(tips->opened, 1);
  EXPECT_TRUE(program.DeleteOriginals);
  EXPECT_TRUE(f.KVCrypt1.DeleteFileIn());
  EXPECT_TRUE(f.KVCrypt2.DeleteFileIn());
  EXPECT_EQ(skins->applied, std::vector<int>{1});
  // The calls come in this order: the autorun box is applied unchecked, then the two shell
  // registration buttons.
  EXPECT_EQ(shell->calls,
            (std::vector<std::string>{"CB5Click off", "Button8Click", "Button7Click"}));
  EXPECT_EQ(f.StartFolder, "/");
  EXPECT_EQ(f.ShellTree1().SelectedFolder(), "/");
  EXPECT_EQ(f.KvListBox4.Items, std::vector<std::string>{"/"});
  EXPECT_NE(program.FoundFiles, nullptr);
  // The help file is looked up next to the program file given in the fixture's options.
  EXPECT_EQ(program.HelpFilePath, "/opt/vaultine/bin/vlt.chm");
  EXPECT_EQ(f.KVCrypt2.Tir(), 618253);
  EXPECT_FALSE(f.KVCrypt1.RenameOnCrypt());
  EXPECT_TRUE(f.Kv2400.RenameOnDecrypt());
  // InDel is written during start-up even though no settings file existed before.
  EXPECT_EQ(setting("InDel"), "1");
}

// One row per stored value: the raw text in the file, the skin the start applies, and what close
// writes back.
struct SkinCase {
  const char* stored;
  int applied;
  const char* writtenBack;
};

class NSkinSetting : public Form1Test, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(NSkinSetting, OutOfRangeOrDamagedValuesStartWithSkinOne) {
  writeSettings(std::string("[NSkin]\nNSkin=") + GetParam().stored + "\n");
  auto& f = start();
  EXPECT_EQ(skins->applied, std::vector<int>{GetParam().applied});
  EXPECT_EQ(f.FormClose(), app::TCloseAction::caFree);
  EXPECT_EQ(setting("NSkin"), GetParam().writtenBack);
}

// Skins 1 to 20 are kept and anything else falls back to 1: "0", "21", "25", "abc" and "x5" all
// give 1; "$A" reads as hexadecimal 10 and "0x14" as 20, and the number is written back in
// decimal.
INSTANTIATE_TEST_SUITE_P(Table, NSkinSetting,
                         ::testing::Values(SkinCase{"0", 1, "1"}, SkinCase{"21", 1, "1"},
                                           SkinCase{"25", 1, "1"}, SkinCase{"abc", 1, "1"},
                                           SkinCase{"7", 7, "7"}, SkinCase{"$A", 10, "10"},
                                           SkinCase{"0x14", 20, "20"}, SkinCase{"x5", 1, "1"}));

// A view style outside 1 to 3 stays in the field and is written back unchanged, but the list stays
// on icons; a stored 2 puts it on the report view.
TEST_F(Form1Test, ViewStyleOutsideTheThreeIsKeptButNotApplied) {
  writeSettings("[LV]\nLV=7\n");
  auto& f = start();
  EXPECT_EQ(f.ViewStyle, 7);
  EXPECT_EQ(f.ShellList1().ViewStyle(), app::TViewStyle::Icons);
  (void)f.FormClose();
  EXPECT_EQ(setting("LV"), "7");

  // The first form is destroyed before the settings are rewritten, so its close cannot overwrite
  // the new file.
  form.reset();
  writeSettings("[LV]\nLV=2\n");
  start();
  EXPECT_EQ(form->ShellList1().ViewStyle(), app::TViewStyle::Report);
}

// Stored values replace the defaults at start, the values the user changes are written back at
// close, and sections the program does not use are left in the file.
TEST_F(Form1Test, StoredSettingsAreAppliedAndWrittenBackAtClose) {
  writeSettings(
      "[Left]\nLeft=10\n[Top]\nTop=20\n[Width]\nWidth=900\n[Height]\nHeight=$258\n"
      "[Ass]\nAss=0\n[Autorun]\nAutorun=1\n[InDel]\nInDel=0\n[Other]\nKept=yes\n");
  auto& f = start();
  EXPECT_EQ(f.Left, 10);
  EXPECT_EQ(f.Top, 20);
  EXPECT_EQ(f.Width, 900);
  // "$258" is read as hexadecimal: 0x258 = 600.
  EXPECT_EQ(f.Height, 600);
  EXPECT_EQ(tips->opened, 0);
  EXPECT_TRUE(f.CB5.Checked());
  EXPECT_EQ(shell->calls.front(), "CB5Click on");
  EXPECT_FALSE(program.DeleteOriginals);
  EXPECT_FALSE(f.ChOrigine.Checked());
  EXPECT_FALSE(f.KVCrypt1.DeleteFileIn());
  // InDel=0 turns off deletion for the first engine only; Kv2400 keeps its own setting.
  EXPECT_TRUE(f.Kv2400.DeleteFileIn());
  EXPECT_EQ(setting("InDel"), "0");

  // Only the left edge changes after start, so the "33" read back shows that close writes the
  // current value and not the one it loaded.
  f.Left = 33;
  EXPECT_EQ(f.FormClose(), app::TCloseAction::caFree);
  EXPECT_EQ(setting("Left"), "33");
  EXPECT_EQ(setting("Height"), "600");
  EXPECT_EQ(setting("Autorun"), "1");
  EXPECT_EQ(platform::GetPrivateProfileString("Other", "Kept", "", settingsFile), "yes");
}

// The strong box is ticked unless the settings hold the user's "no"; what
// it shows at close is what the next start shows.
struct StrongCase {
  const char* what;
  const char* settings;  // written before the start; nullptr: no settings file
  bool ticked;
  const char* writtenBack;
};

class StrongSetting : public Form1Test, public ::testing::WithParamInterface<StrongCase> {};

// Each case starts the window twice, so the value written at the first close must bring back the
// same tick at the second start.
TEST_P(StrongSetting, IsTickedUnlessStoredUnticked) {
  if (GetParam().settings) writeSettings(GetParam().settings);
  auto& f = start();
  EXPECT_EQ(f.CBStrong.Checked(), GetParam().ticked);
  EXPECT_EQ(f.FormClose(), app::TCloseAction::caFree);
  EXPECT_EQ(setting("Strong"), GetParam().writtenBack);
  form.reset();
  EXPECT_EQ(start().CBStrong.Checked(), GetParam().ticked);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrongSetting,
    ::testing::Values(StrongCase{"no settings file", nullptr, true, "1"},
                      StrongCase{"settings from before the box", "[InDel]\nInDel=0\n", true, "1"},
                      StrongCase{"stored unticked", "[Strong]\nStrong=0\n", false, "0"},
                      StrongCase{"stored ticked", "[Strong]\nStrong=1\n", true, "1"},
                      StrongCase{"damaged value", "[Strong]\nStrong=yes\n", true, "1"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores: "no settings file" becomes
      // "no_settings_file".
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// One batch with the strong box ticked, then one with it unticked; each writes a single output,
// whose format follows the box.
TEST_F(Form1Test, StrongBoxChoosesTheFormatTheBatchWrites) {
  auto& f = start();
  // Both password fields hold the same text, so the batch does not stop on a mismatch.
  f.EdPasse.Text = f.EdConfirme.Text = "pw";
  for (const bool strong : {true, false}) {
    SCOPED_TRACE(strong ? "ticked" : "unticked");
    f.CBStrong.setChecked(strong);
    const std::string name = strong ? "a.txt" : "b.txt";
    writeFile(dir / name, "plain text");
    f.ListBox1.Items = {dir / name};
    // The answer is queued before the click, since the host answers questions in the order they
    // were expected.
    host.expect("Done with success", platform::answer::kOk);
    f.Button1Click();
    // The first batch writes F000001.vlt and the second F000002.vlt in the same folder.
    const std::string written = dir / (strong ? "F000001.vlt" : "F000002.vlt");
    ASSERT_TRUE(platform::fileExists(written));
    EXPECT_EQ(crypto::isStrongFile(written), strong);
    EXPECT_FALSE(platform::pathExists(dir / name));  // "Delete original files" is on
  }
}

// Start-up writes DeleteOriginals twice, so an unwritable settings file gives two reports, both
// under the application title.
TEST_F(Form1Test, DeleteOriginalsIsWrittenTwiceDuringStartUp) {
  // A settings path below a plain file cannot be written: each write reports.
  writeFile(dir / "blocker", "");
  const std::string settings = dir / "blocker/settings.ini";
  // create() and the calls below are used in place of start() so that both reports can be queued
  // before the timer fires.
  create({}, settings);
  form->FormShow();
  form->FormActivate();
  const std::string message =
      "Impossible d'\xC3\xA9"
      "crire dans " +
      settings;
  host.expect(message, platform::answer::kOk, platform::mb::kErrorOk);
  host.expect(message, platform::answer::kOk, platform::mb::kErrorOk);
  host.advance(100);
  EXPECT_EQ(host.asked.size(), 2u);
  EXPECT_EQ(host.asked[0].caption, app::kApplicationTitle);
}

// The window is only created, never shown, and close still reports the failed write once, asks
// about the undecrypted files, and with "yes" closes and plays the animation.
TEST_F(Form1Test, UnwritableSettingsAreReportedOnceAndTheWindowStillCloses) {
  writeFile(dir / "blocker", "");
  const std::string settings = dir / "blocker/settings.ini";
  create({}, settings);
  form->SkinListBox3.Items = {"/tmp/a.vlt"};
  host.expect(
      "Impossible d'\xC3\xA9"
      "crire dans " +
          settings,
      platform::answer::kOk);
  host.expect("The undecrypted files list is not empty\nDo you want to close anyway ?", kYes, 52);
  EXPECT_EQ(form->FormClose(), app::TCloseAction::caFree);
  EXPECT_EQ(animation->played, 1);
}

// "No" to the undecrypted files question keeps the window open without the animation; a later
// close with "yes" then frees it.
TEST_F(Form1Test, ClosingWithUndecryptedFilesAsksAndNoKeepsTheWindowOpen) {
  auto& f = start();
  f.SkinListBox3.Items = {"/tmp/a.vlt"};
  f.ViewStyle = 3;
  host.expect("The undecrypted files list is not empty\nDo you want to close anyway ?", kNo, 52);
  EXPECT_EQ(f.FormClose(), app::TCloseAction::caNone);
  EXPECT_EQ(animation->played, 0);
  EXPECT_EQ(setting("LV"), "3");  // written before the question

  host.expect("The undecrypted files list is not empty\nDo you want to close anyway ?", kYes, 52);
  EXPECT_EQ(f.FormClose(), app::TCloseAction::caFree);
  EXPECT_EQ(animation->played, 1);
}

// The question is asked only while StopRequested is set; "yes" keeps the request and "no" clears
// it.
TEST_F(Form1Test, ConfirmStop) {
  auto& f = start();
  EXPECT_FALSE(f.ConfirmStop());  // no question without the flag

  program.StopRequested = true;
  host.expect("Confirme ?", kYes, 52);
  EXPECT_TRUE(f.ConfirmStop());
  EXPECT_TRUE(program.StopRequested);

  host.expect("Confirme ?", kNo, 52);
  EXPECT_FALSE(f.ConfirmStop());
  EXPECT_FALSE(program.StopRequested);
  EXPECT_EQ(host.asked.back().caption, "Vaultine 2005");
}

// The folder is selected when the window is first shown, and the file half a second after start:
// 100 ms in start() plus 399 ms gives no selection yet, and 1 ms more selects it.
TEST_F(Form1Test, CommandLinePathSelectsItsFolderThenItsItemHalfASecondLater) {
  std::filesystem::create_directories(dir / "docs");
  for (const char* name : {"a.txt", "report.txt", "z.txt"}) writeFile(dir / "docs/" + name, "x");
  auto& f = start({dir / "docs/report.txt"});
  EXPECT_EQ(f.ShellTree1().SelectedFolder(), dir / "docs/");
  EXPECT_EQ(f.CurrentFolder, dir / "docs/");
  EXPECT_EQ(f.CommandLineFile, dir / "docs/report.txt");
  EXPECT_TRUE(f.ShellList1().SelectedNames().empty());

  host.advance(399);  // 100 ms of start-up already passed
  EXPECT_TRUE(f.ShellList1().SelectedNames().empty());
  host.advance(1);
  EXPECT_EQ(f.ShellList1().SelectedNames(), std::vector<std::string>{"report.txt"});
  // Once the file is selected, the pending name is cleared, the list takes the focus and the
  // status label counts the selection.
  EXPECT_TRUE(f.CommandLineFile.empty());
  EXPECT_TRUE(f.T1.Enabled());
  EXPECT_FALSE(f.T5.Enabled());
  EXPECT_EQ(host.focused, std::vector<std::string>{"ShellList1"});
  EXPECT_EQ(f.Label3.Caption, "1 selected file or directory");
}

// A name that is not in its folder is still pending after 1000 ms and never selected.
TEST_F(Form1Test, CommandLineNameNotInTheFolderStaysPending) {
  std::filesystem::create_directories(dir / "docs");
  writeFile(dir / "docs/a.txt", "x");
  auto& f = start({dir / "docs/missing.txt"});
  host.advance(1000);
  EXPECT_TRUE(f.ShellList1().SelectedNames().empty());
  EXPECT_EQ(f.CommandLineFile, dir / "docs/missing.txt");
  EXPECT_FALSE(f.T5.Enabled());
}

// A path without a folder names a file of the folder the program was
// started in, as a shell's relative path does.
TEST_F(Form1Test, CommandLinePathWithoutFolderIsInTheWorkingFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder is changed only around the creation and the first showing, and restored
  // before any check, so a failed check cannot leave it changed for later tests.
  std::filesystem::current_path(dir.path());
  create({"file.txt"});
  // The tree starts on "/" so that the check below shows FormShow moved it to the working folder.
  form->ShellTree1().setSelectedFolder("/");
  form->FormShow();
  std::filesystem::current_path(before);
  EXPECT_EQ(form->CommandLineFile, dir / "file.txt");
  EXPECT_EQ(form->CommandLineFolder, dir.path());
  EXPECT_EQ(form->ShellTree1().SelectedFolder(), dir.path());
}

// Only the first activation does the start-up work; a second one neither adds to the folder
// history nor opens the tips again.
TEST_F(Form1Test, LaterActivationsDoNothing) {
  auto& f = start();
  f.ShellTree1().setSelectedFolder(dir.path());
  const auto history = f.KvListBox4.Items;
  f.FormActivate();
  host.advance(1000);
  EXPECT_EQ(f.KvListBox4.Items, history);
  EXPECT_EQ(tips->opened, 1);
}

}  // namespace
}  // namespace vaultine::test
