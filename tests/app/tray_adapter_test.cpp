// The main window's tray icon: its settings, hiding into the tray with the
// balloon, minimising where there is no notification area, and the menu.
#include "app/tray_adapter.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/recording_tray.h"
#include "form1_fixture.h"

namespace vaultine::test {
namespace {

using desktop::TrayMouse;
using platform::answer::kOk;
using platform::answer::kYes;

const char* const kHideQuestion = "The password fields will  be cleared\n\nContinue ?";
const char* const kNoTrayMessage =
    "This desktop has no notification area: Vaultine is minimised to the taskbar instead.";

// Records what the tray adapter asks of the main window; restoreNormalState and minimize only
// switch the minimised flag.
class RecordingMainWindow : public app::TrayWindow {
 public:
  void setMainWindowVisible(bool value) override { visible = value; }
  void setTaskbarEntryVisible(bool value) override { taskbarEntry = value; }
  bool mainWindowMinimized() override { return minimized; }
  void restoreNormalState() override { minimized = false; }
  void minimize() override { minimized = true; }

  bool visible = true;
  bool taskbarEntry = true;
  bool minimized = false;
};

// Builds the form with a real TrayAdapter on the recording tray, where Form1Test would use a
// recording tray collaborator.
class TrayAdapterTest : public Form1Test {
 protected:
  // The form is gone before the notification area and the window it uses.
  ~TrayAdapterTest() override { form.reset(); }

  // The main window with its tray icon on the recorders, started.
  app::TForm1& startWithTray() {
    app::Collaborators parts = app::minimalCollaborators();
    auto adapter = std::make_unique<app::TrayAdapter>(host, tray, &window);
    // The raw pointer is taken before ownership moves into parts and then into the form; it is
    // valid only while form lives.
    trayIcon = adapter.get();
    parts.tray = std::move(adapter);
    app::TForm1Options options;
    options.programFile = "/opt/vaultine/bin/vaultine";
    form = std::make_unique<app::TForm1>(host, program, std::move(parts), options);
    // The menu comes from the form, so it can be given to the tray icon only after the form
    // exists.
    trayIcon->setMenu(form->PopupMenu1());
    form->FormShow();
    form->FormActivate();
    host.advance(100);
    return *form;
  }

  // Queues "yes" to the question about clearing the password fields, then hides the window.
  void hide() {
    host.expect(kHideQuestion, kYes, 52);
    form->SE11Click();
  }

  // Opens the menu with a left press, as a user does, and chooses an item.
  void choose(const std::string& caption) {
    // Earlier popups are dropped so that the count below sees only this press.
    tray.popups.clear();
    tray.mouse(TrayMouse::LeftDown);
    tray.mouse(TrayMouse::LeftUp);
    ASSERT_EQ(tray.popups.size(), 1u);
    for (auto& item : tray.popups[0].menu->Items) {
      // Clicks the first item with that caption and stops.
      if (item.Caption == caption) return item.Click();
    }
    // FAIL returns only from this helper; the calling test goes on after the failure is recorded.
    FAIL() << "no menu item " << caption;
  }

  RecordingTray tray;
  RecordingMainWindow window;
  app::TrayAdapter* trayIcon = nullptr;
};

// Checks how the adapter sets up the icon and its menu at start: "Show" is the only default item,
// and "-" stands for a separator.
TEST_F(TrayAdapterTest, ConfiguredAsTheMainWindowsTrayIcon) {
  startWithTray();
  const desktop::TSysTrayIcon& icon = trayIcon->TrayIcon1;
  EXPECT_TRUE(icon.IconVisible());
  EXPECT_EQ(icon.Hint(), "Vaultine");
  EXPECT_FALSE(icon.ShowHint());
  EXPECT_TRUE(icon.LeftPopup());
  EXPECT_FALSE(icon.MinimizeToTray());
  EXPECT_FALSE(icon.StartMinimized());
  EXPECT_FALSE(icon.CycleIcons());
  EXPECT_EQ(icon.CycleInterval(), 400u);
  EXPECT_EQ(icon.PopupMenu(), &trayIcon->PopupMenu1);
  // On the desktop from the start, with the program's icon and no tooltip.
  EXPECT_EQ(tray.shown, (desktop::TrayIconState{desktop::TIcon{"vaultine"}, ""}));

  std::vector<std::string> captions;
  std::vector<bool> defaults;
  for (const auto& item : trayIcon->PopupMenu1.Items) {
    captions.push_back(item.Caption);
    defaults.push_back(item.Default);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Show", "Minimize", "-", "Close"}));
  EXPECT_EQ(defaults, (std::vector<bool>{true, false, false, false}));
}

// Hiding clears the password fields, takes the window and its taskbar entry away, keeps the icon
// and shows a balloon for 10000 ms.
TEST_F(TrayAdapterTest, HidingKeepsTheIconAndShowsTheBalloon) {
  auto& f = startWithTray();
  f.EdPasse.Text = f.EdConfirme.Text = "secret";
  hide();
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(window.taskbarEntry);
  EXPECT_FALSE(window.minimized);
  EXPECT_TRUE(f.EdPasse.Text.empty());
  EXPECT_TRUE(tray.shown.has_value());
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.balloons[0], (desktop::TrayBalloon{"Vaultine", "To open Vaultine,\rClick here",
                                                    10000, desktop::TrayBalloonIcon::Information}));
  // A balloon still showing goes before the new one comes.
  ASSERT_GE(tray.calls.size(), 2u);
  EXPECT_EQ(tray.calls[tray.calls.size() - 2], "hideBalloon");
  EXPECT_EQ(tray.calls.back(), "showBalloon");

  // Destroying the form removes the icon from the tray.
  form.reset();
  EXPECT_EQ(tray.calls.back(), "remove");
  EXPECT_FALSE(tray.shown.has_value());
}

// Without a notification area, hiding minimises the window in place and says so once; the second
// hide queues only the question.
TEST_F(TrayAdapterTest, WithoutNotificationAreaTheWindowIsMinimisedAndToldOnce) {
  tray.available = false;
  startWithTray();
  host.expect(kHideQuestion, kYes, 52);
  host.expect(kNoTrayMessage, kOk, platform::mb::kInformationOk);
  form->SE11Click();
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.minimized);

  hide();  // a second unexpected message would fail the test here
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.minimized);

  // ShowWindow1Click brings the window back from the minimised state.
  form->ShowWindow1Click();
  EXPECT_FALSE(window.minimized);
}

// The window is marked minimised before "Show", so the check also proves that Show restores the
// normal state.
TEST_F(TrayAdapterTest, MenuShowsHidesAndClosesTheWindow) {
  auto& f = startWithTray();
  hide();
  window.minimized = true;  // minimised before it was hidden
  choose("Show");
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.taskbarEntry);
  EXPECT_FALSE(window.minimized);

  // "Minimize" asks the same question as hiding and shows a second balloon.
  host.expect(kHideQuestion, kYes, 52);
  choose("Minimize");
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(tray.balloons.size(), 2u);

  choose("Close");
  EXPECT_TRUE(f.Closed);
}

// The left button opens the menu, so a double click does not show the window; the menu opens once
// at the cursor, and a right press opens it again.
TEST_F(TrayAdapterTest, DoubleClickDoesNotRunShowSinceTheLeftButtonOpensTheMenu) {
  startWithTray();
  hide();
  tray.mouse(TrayMouse::LeftDown);
  tray.mouse(TrayMouse::LeftUp);
  tray.mouse(TrayMouse::LeftDoubleClick);
  tray.mouse(TrayMouse::LeftUp);
  host.advance(1000);
  EXPECT_FALSE(window.visible);
  ASSERT_EQ(tray.popups.size(), 1u);
  EXPECT_EQ(tray.popups[0].menu, &trayIcon->PopupMenu1);
  EXPECT_EQ(tray.popups[0].at, tray.cursor);

  tray.mouse(TrayMouse::RightDown);
  EXPECT_EQ(tray.popups.size(), 2u);
}

}  // namespace
}  // namespace vaultine::test
