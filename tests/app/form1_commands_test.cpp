// Main window commands: folder status and history, option boxes, password
// blinking, tray mode and the command table.
#include <filesystem>
#include <functional>
#include <map>

#include "form1_fixture.h"

namespace vaultine::test {
namespace {

using platform::answer::kNo;
using platform::answer::kOk;
using platform::answer::kYes;

TEST_F(Form1Test, FolderStatusCountsItems) {
  auto& f = start();
  struct Case {
    int items;
    const char* text;
    const char* picture;
  };
  // An empty folder shows Image2, while one or more files show Image3 with singular or plural
  // text. CurrentFolder always gets a trailing slash.
  const Case cases[] = {{0, "No file in the selected directory", "Image2"},
                        {1, "1 file in the selected directory", "Image3"},
                        {12, "12 files int he selected directory", "Image3"}};
  for (const auto& c : cases) {
    const std::string folder = dir / ("f" + std::to_string(c.items));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < c.items; ++i) writeFile(folder + "/" + std::to_string(i), "");
    f.ShellTree1().setSelectedFolder(folder);
    EXPECT_EQ(f.Label2.Caption, c.text);
    EXPECT_EQ(f.Image1.Picture, c.picture);
    EXPECT_EQ(f.CurrentFolder, folder + "/");
  }
}

TEST_F(Form1Test, HistoryBackNextAndNewFolder) {
  auto& f = start();
  for (const char* name : {"A", "B", "C", "D"}) std::filesystem::create_directories(dir / name);
  f.ShellTree1().setSelectedFolder(dir / "A");
  f.ShellTree1().setSelectedFolder(dir / "B");
  // After A, B and C, the history is "/", A, B, C. Two steps back land on A, so B and C lie ahead,
  // which keeps SkinButton21 enabled.
  f.ShellTree1().setSelectedFolder(dir / "C");
  f.SkinSpeedButton9Click();
  f.SkinSpeedButton9Click();
  EXPECT_EQ(f.ShellTree1().SelectedFolder(), dir / "A");
  EXPECT_TRUE(f.SkinButton21.Enabled);
  // Choosing D while at A drops B and C and appends D. That gives "/", A, D, with nothing ahead
  // and SkinButton20 enabled.
  f.ShellTree1().setSelectedFolder(dir / "D");
  EXPECT_EQ(f.KvListBox4.Items, (std::vector<std::string>{"/", dir / "A", dir / "D"}));
  EXPECT_FALSE(f.SkinButton21.Enabled);
  EXPECT_TRUE(f.SkinButton20.Enabled);

  // A folder change right after Refresh is not recorded.
  f.SkinButton23Click();
  f.ShellTree1().setSelectedFolder(dir / "B");
  EXPECT_EQ(f.KvListBox4.Items.size(), 3u);
  // Only the single folder change right after Refresh is skipped; the next change, C, is recorded
  // again.
  f.ShellTree1().setSelectedFolder(dir / "C");
  EXPECT_EQ(f.KvListBox4.Items.back(), dir / "C");
}

TEST_F(Form1Test, PasswordBlinkLastsTwentyOneTicksAndTypingStopsIt) {
  auto& f = start();
  // Each host.expect comes just before the call that shows that message, and the answer it gives
  // decides what that call does next.
  host.expect("You must enter your password", kOk, 48);
  f.SE2Click();
  EXPECT_TRUE(f.T1.Enabled());
  // One tick at 400 ms shows Shape1. Twenty more ticks, 21 in all, stop T1 and leave Shape1
  // hidden.
  host.advance(400);
  EXPECT_TRUE(f.Shape1.Visible);
  host.advance(400 * 20);
  EXPECT_FALSE(f.T1.Enabled());
  EXPECT_FALSE(f.Shape1.Visible);

  host.expect("You must enter your password", kOk, 48);
  f.SE2Click();
  host.advance(400);
  // Typing in the password field after a single tick stops the blinking at once and hides Shape1.
  f.EdPasse.Text = "x";
  f.EdPasseChange();
  EXPECT_FALSE(f.T1.Enabled());
  EXPECT_FALSE(f.Shape1.Visible);
}

TEST_F(Form1Test, OptionBoxes) {
  auto& f = start();
  f.CB1.setChecked(false);
  EXPECT_FALSE(f.CB2.Visible || f.EdNoms.Visible || f.EdExt.Visible);
  f.CB2.setChecked(false);
  f.CB1.setChecked(true);
  EXPECT_TRUE(f.CB2.Visible && f.EdNoms.Visible && f.EdExt.Visible);  // whatever CB2 says

  f.CB3.setChecked(true);
  host.expect(
      "You can not unchek this option when you encrypt and compile in a stand alone "
      "EXE\n\nUncheck first \"Compile the encrypted files in a stand alone EXE\"",
      kOk, 48);
  // While CB3 is checked, unchecking CB4 is refused with a message and CB4 stays checked. Once CB3
  // is cleared, CB4 can be unchecked.
  f.CB4.setChecked(false);
  EXPECT_TRUE(f.CB4.Checked());
  f.CB3.setChecked(false);
  f.CB4.setChecked(false);
  EXPECT_FALSE(f.CB4.Checked());
}

TEST_F(Form1Test, TrayModeClearsThePasswordsFirst) {
  auto& f = start();
  f.EdPasse.Text = f.EdConfirme.Text = "secret";
  const std::string question = "The password fields will  be cleared\n\nContinue ?";
  // Answering No leaves both password fields and the window as they were. Yes clears both fields,
  // hides the window, shows one balloon and puts focus on EdPasse.
  host.expect(question, kNo, 52);
  f.SE11Click();
  EXPECT_EQ(f.EdPasse.Text.view(), "secret");
  EXPECT_TRUE(tray->windowVisible);

  host.expect(question, kYes, 52);
  f.SE11Click();
  EXPECT_TRUE(f.EdPasse.Text.empty() && f.EdConfirme.Text.empty());
  EXPECT_FALSE(tray->windowVisible);
  EXPECT_EQ(host.focused, std::vector<std::string>{"EdPasse"}) << "typed first when shown again";
  EXPECT_EQ(tray->balloons,
            std::vector<std::string>{"Vaultine|To open Vaultine,\rClick here|1|10"});

  // Hiding from the tray menu asks the same question again and adds a second balloon.
  host.expect(question, kYes, 52);  // asked again while hidden
  f.HideWindow1Click();
  EXPECT_EQ(tray->balloons.size(), 2u);

  f.SkinListBox3.Items = {"/x.vlt"};
  // With undecrypted files listed, answering No to the close question keeps the program open and
  // the window hidden.
  host.expect("The undecrypted files list is not empty\nDo you want to close anyway ?", kNo, 52);
  f.Exit1Click();
  EXPECT_FALSE(f.Closed);
  EXPECT_FALSE(tray->windowVisible);

  f.ShowWindow1Click();
  EXPECT_TRUE(tray->windowVisible);
  const auto menu = f.PopupMenu1();
  // The menu has four entries, and the first is the default. The test checks only the captions at
  // 0, 1 and 3.
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_TRUE(menu[0].isDefault);
  EXPECT_EQ(menu[0].caption + menu[1].caption + menu[3].caption, "ShowMinimizeClose");
}

TEST_F(Form1Test, CommandTableAndMenusRunTheirOperations) {
  auto& f = start();
  std::map<std::string, std::function<void()>> byControl;
  // Commands are looked up by control name, and running one calls the same operation the control
  // would.
  for (auto& c : f.CommandTable()) byControl[c.control] = c.run;
  byControl["SE10"]();
  EXPECT_TRUE(program.StopRequested);
  byControl["SE6"]();
  EXPECT_EQ(about->shown, 1);
  byControl["SE5"]();
  EXPECT_EQ(f.NB.PageIndex, 1);
  byControl["SE4"]();
  EXPECT_EQ(f.NB.PageIndex, 0);
  byControl["SkinButton15"]();
  EXPECT_EQ(f.ViewStyle, 2);

  const auto menu = f.MainMenu();
  std::string top;
  for (const auto& m : menu) top += m.caption + ";";
  EXPECT_EQ(top, "Files;Show;Skins;Help;Close;");
  std::string helpItems;
  for (const auto& m : menu[3].items) helpItems += (m.caption.empty() ? "-" : m.caption) + ";";
  EXPECT_EQ(helpItems,
            "Flash help;Tips;Ask a question;Contents;Help Htm;Help Html;-;About;-;Internet;");
  // The Skins menu holds 20 entries. Entry index 4 applies skin 5, so skin numbers are one-based.
  EXPECT_EQ(menu[2].items.size(), 20u);
  menu[2].items[4].run();
  EXPECT_EQ(skins->applied.back(), 5);
  // Help entry index 9 is "Internet", counting both separators, and it calls Siteinternet1Click.
  menu[3].items[9].run();
  EXPECT_EQ(help->calls, std::vector<std::string>{"Siteinternet1Click"});
  menu[4].run();
  EXPECT_TRUE(f.Closed);
}

}  // namespace
}  // namespace vaultine::test
