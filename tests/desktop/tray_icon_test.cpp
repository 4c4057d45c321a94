// Tray icon: click timing on a virtual clock, menus, Enabled, tooltip,
// icon list, balloons, re-adding after a shell restart, hiding the window.
#include "desktop/tray_icon.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/recording_tray.h"
#include "support/scripted_host.h"

namespace vaultine::desktop {
namespace {

using test::RecordingTray;
using test::RecordingWindow;
using test::ScriptedHost;

// An icon on the main window with a recording notification area; the log
// holds the events in order, clicks with the (virtual) time they came at.
struct TrayRig {
  // Each handler appends to the shared log. Clicks also carry the virtual time, so a test can see
  // when the double-click wait ended.
  TrayRig() {
    icon.setIcon(TIcon{"vaultine"});
    icon.setHint("Vaultine");
    icon.OnClick = [this](TSysTrayIcon&) { log.push_back("click@" + now()); };
    icon.OnDblClick = [this](TSysTrayIcon&) { log.push_back("dblclick@" + now()); };
    icon.OnMouseDown = [this](TSysTrayIcon&, TMouseButton button, TShiftState, int, int) {
      log.push_back("down" + std::to_string(button));
    };
    icon.OnMouseUp = [this](TSysTrayIcon&, TMouseButton button, TShiftState, int, int) {
      log.push_back("up" + std::to_string(button));
    };
  }

  // The host's virtual clock in milliseconds, as text for the log.
  std::string now() { return std::to_string(host.tickCount()); }

  // The main window's menu: "Show" (default), "Minimize", separator, "Close".
  void addMenu() {
    menu.Add("Show", [this](TMenuItem&) { log.push_back("Show"); }).Default = true;
    menu.Add("Minimize", [this](TMenuItem&) { log.push_back("Minimize"); });
    menu.Add(TMenuItem::kSeparator);
    menu.Add("Close", [this](TMenuItem&) { log.push_back("Close"); });
    icon.setPopupMenu(&menu);
  }

  ScriptedHost host;
  RecordingTray tray;
  RecordingWindow window;
  TPopupMenu menu;
  // Declared after host, tray and window, so those are constructed before the icon that refers to
  // them and destroyed after it.
  TSysTrayIcon icon{host, tray, &window};
  std::vector<std::string> log;
};

// The fixture inherits the rig, so tests use its members directly. The click-timing test still
// builds a fresh rig for each case.
class TrayIconTest : public ::testing::Test, protected TrayRig {};

// A step is a mouse action or "+N", N milliseconds passing.
struct ClickCase {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> expected;
  int doubleClickMs = 500;
};

// Traces, with the default 500 ms: a single click fires at 500, not at 499. In the double click,
// LDBL at 200 replaces a second LeftDown, logging dblclick@200 and no click. A button held for 700
// ms clicks on release, before its up0. Two clicks 600 ms apart fire at 500 and 1100. A desktop
// time of 250 moves the click to 250.
TEST_F(TrayIconTest, ClickTimingFollowsTheDoubleClickTime) {
  const std::vector<ClickCase> cases = {
      {"single click waits for the double-click time",
       {"LD", "LU", "+499", "+1", "+2000"},
       {"down0", "up0", "click@500"}},
      {"double click suppresses the click",
       {"LD", "+80", "LU", "+120", "LDBL", "+50", "LU", "+2000"},
       {"down0", "up0", "dblclick@200", "up0"}},
      {"button held past the double-click time clicks on release",
       {"LD", "+700", "LU", "+2000"},
       {"down0", "click@700", "up0"}},
      {"two clicks far apart are two clicks",
       {"LD", "LU", "+600", "LD", "LU", "+600"},
       {"down0", "up0", "click@500", "down0", "up0", "click@1100"}},
      {"the right and middle buttons never click",
       {"RD", "RU", "MD", "MU", "+2000"},
       {"down1", "up1", "down2", "up2"}},
      {"the desktop's double-click time counts",
       {"LD", "LU", "+2000"},
       {"down0", "up0", "click@250"},
       250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig per case starts the clock at 0 and the log empty.
    TrayRig rig;
    rig.tray.doubleClickMs = c.doubleClickMs;
    rig.icon.Loaded();
    for (const std::string& step : c.steps) {
      if (step[0] == '+') {
        // Advancing the virtual clock is what lets a pending click fire.
        rig.host.advance(std::stoi(step.substr(1)));
      } else if (step == "LD") {
        rig.tray.mouse(TrayMouse::LeftDown);
      } else if (step == "LU") {
        rig.tray.mouse(TrayMouse::LeftUp);
      } else if (step == "LDBL") {
        rig.tray.mouse(TrayMouse::LeftDoubleClick);
      } else if (step == "RD") {
        rig.tray.mouse(TrayMouse::RightDown);
      } else if (step == "RU") {
        rig.tray.mouse(TrayMouse::RightUp);
      } else if (step == "MD") {
        rig.tray.mouse(TrayMouse::MiddleDown);
      } else if (step == "MU") {
        rig.tray.mouse(TrayMouse::MiddleUp);
      } else {
        FAIL() << "unknown step " << step;
      }
    }
    EXPECT_EQ(rig.log, c.expected);
  }
}

// The shift state adds the pressed button (Right on RightDown) to the keys held, while a move
// reports only the keys. Coordinates come from the recording tray's cursor.
TEST_F(TrayIconTest, MouseEventsCarryButtonKeysAndCursor) {
  icon.Loaded();
  tray.keys.Ctrl = true;
  tray.cursor = TPoint{12, 34};
  std::vector<std::pair<TShiftState, TPoint>> seen;
  icon.OnMouseDown = [&](TSysTrayIcon&, TMouseButton, TShiftState shift, int x, int y) {
    seen.push_back({shift, {x, y}});
  };
  icon.OnMouseMove = [&](TSysTrayIcon&, TShiftState shift, int x, int y) {
    seen.push_back({shift, {x, y}});
  };
  tray.mouse(TrayMouse::RightDown);
  tray.mouse(TrayMouse::Move);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, (TShiftState{.Ctrl = true, .Right = true}));
  EXPECT_EQ(seen[0].second, (TPoint{12, 34}));
  EXPECT_EQ(seen[1].first, (TShiftState{.Ctrl = true}));
}

TEST_F(TrayIconTest, MenuPopsUpPerButtonAndLeftPopup) {
  addMenu();
  icon.Loaded();

  tray.mouse(TrayMouse::LeftDown);
  EXPECT_TRUE(tray.popups.empty()) << "LeftPopup is off";
  // The menu opens at the point the recording tray reports as its cursor, with the icon as
  // PopupComponent.
  tray.mouse(TrayMouse::RightDown);
  ASSERT_EQ(tray.popups.size(), 1u);
  EXPECT_EQ(tray.popups[0].menu, &menu);
  EXPECT_EQ(tray.popups[0].at, (TPoint{800, 600}));
  EXPECT_EQ(menu.PopupComponent, &icon);

  icon.setLeftPopup(true);
  tray.mouse(TrayMouse::LeftDown);
  EXPECT_EQ(tray.popups.size(), 2u);

  // A cursor that cannot be read opens no menu.
  tray.cursor.reset();  // a cursor that cannot be read opens no menu
  tray.mouse(TrayMouse::RightDown);
  EXPECT_EQ(tray.popups.size(), 2u);

  tray.cursor = TPoint{1, 1};
  // With AutoPopup off, neither button opens the menu.
  menu.AutoPopup = false;
  tray.mouse(TrayMouse::RightDown);
  tray.mouse(TrayMouse::LeftDown);
  EXPECT_EQ(tray.popups.size(), 2u);
}

// A double click runs the menu's default item only while LeftPopup is off and AutoPopup is on.
TEST_F(TrayIconTest, DoubleClickRunsTheDefaultItemOnlyWithoutLeftPopup) {
  addMenu();
  icon.Loaded();
  tray.mouse(TrayMouse::LeftDoubleClick);
  EXPECT_EQ(log, (std::vector<std::string>{"dblclick@0", "Show"}));

  log.clear();
  icon.setLeftPopup(true);  // as the main window has it: the menu brings the window back
  tray.mouse(TrayMouse::LeftDoubleClick);
  EXPECT_EQ(log, (std::vector<std::string>{"dblclick@0"}));

  log.clear();
  icon.setLeftPopup(false);
  // Items[3] is "Close" (Show, Minimize, separator, Close), so with two defaults the lower one
  // runs.
  menu.Items[3].Default = true;  // the lowest-placed default item wins
  tray.mouse(TrayMouse::LeftDoubleClick);
  EXPECT_EQ(log, (std::vector<std::string>{"dblclick@0", "Close"}));

  log.clear();
  menu.AutoPopup = false;
  tray.mouse(TrayMouse::LeftDoubleClick);
  EXPECT_EQ(log, (std::vector<std::string>{"dblclick@0"}));
}

// While disabled, no mouse action reaches a handler or opens a menu, even after the double-click
// time passes. A balloon answers true without calling the tray.
TEST_F(TrayIconTest, DisabledIconIgnoresTheMouseAndBalloons) {
  addMenu();
  icon.setLeftPopup(true);
  icon.OnMouseMove = [this](TSysTrayIcon&, TShiftState, int, int) { log.push_back("move"); };
  icon.Loaded();
  icon.setEnabled(false);
  tray.calls.clear();
  for (TrayMouse action : {TrayMouse::Move, TrayMouse::LeftDown, TrayMouse::LeftUp,
                           TrayMouse::LeftDoubleClick, TrayMouse::LeftUp, TrayMouse::RightDown,
                           TrayMouse::RightUp, TrayMouse::MiddleDown, TrayMouse::MiddleUp}) {
    tray.mouse(action);
  }
  host.advance(2000);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(tray.popups.empty());

  EXPECT_TRUE(icon.ShowBalloon("Vaultine", "text", 1, 10)) << "a disabled icon answers true";
  EXPECT_TRUE(tray.calls.empty());

  icon.setEnabled(true);
  tray.mouse(TrayMouse::LeftDown);
  tray.mouse(TrayMouse::LeftUp);
  host.advance(500);
  // The clock already stands at 2000, so after re-enabling, the click fires at 2000 + 500 = 2500.
  EXPECT_EQ(log, (std::vector<std::string>{"down0", "up0", "click@2500"}));
}

TEST_F(TrayIconTest, TooltipIsClippedAndFollowsShowHint) {
  icon.Loaded();
  ASSERT_TRUE(tray.shown);
  EXPECT_EQ(tray.shown->Tip, "Vaultine");

  icon.setHint(std::string(200, 'x'));
  // The tooltip is cut to 127 characters, while Hint keeps the whole 200.
  EXPECT_EQ(tray.shown->Tip, std::string(127, 'x')) << "a new hint is shown at once";
  EXPECT_EQ(icon.Hint().size(), 200u) << "the property keeps the whole text";

  std::string accented;
  // Each "é" is two bytes in UTF-8, so 127 whole characters are 254 bytes, and no character is
  // split.
  for (int i = 0; i < 130; ++i) accented += "\xC3\xA9";  // é
  icon.setHint(accented);
  EXPECT_EQ(tray.shown->Tip, accented.substr(0, 254)) << "127 characters, none cut in half";

  // With ShowHint off, or with an empty hint, the tray shows an empty tip.
  icon.setShowHint(false);
  EXPECT_EQ(tray.shown->Tip, "");
  icon.setShowHint(true);
  icon.setHint("");
  EXPECT_EQ(tray.shown->Tip, "");

  icon.setIcon(TIcon{"other"});
  EXPECT_EQ(tray.shown->Icon, TIcon{"other"});
}

TEST_F(TrayIconTest, IconIndexIsClampedToTheIconList) {
  const std::vector<TIcon> icons = {{"a"}, {"b"}, {"c"}};
  icon.Loaded();

  icon.setIconIndex(2);
  EXPECT_EQ(icon.IconIndex(), 0) << "without a list the index stays 0";
  EXPECT_EQ(tray.shown->Icon, TIcon{"vaultine"});

  icon.setIconList(icons);
  EXPECT_EQ(icon.IconIndex(), 0);
  EXPECT_EQ(tray.shown->Icon, TIcon{"a"}) << "a new list shows its first icon";

  // Indexes are clamped to the list: 3 and 99 become the last index (2), and -1 becomes 0. The
  // shown icon always follows the clamped index.
  const std::vector<std::pair<int, int>> table = {{1, 1}, {2, 2}, {3, 2}, {99, 2}, {-1, 0}};
  for (const auto& [set, expected] : table) {
    icon.setIconIndex(set);
    EXPECT_EQ(icon.IconIndex(), expected) << "set " << set;
    EXPECT_EQ(tray.shown->Icon, icons[static_cast<std::size_t>(expected)]) << "set " << set;
  }

  // An empty list, or no list, pins the index to 0.
  icon.setIconList(std::vector<TIcon>{});
  EXPECT_EQ(icon.IconIndex(), 0);
  icon.setIconList(std::nullopt);
  icon.setIconIndex(5);
  EXPECT_EQ(icon.IconIndex(), 0);
}

TEST_F(TrayIconTest, CyclingWalksTheListAndWraps) {
  icon.setIconList(std::vector<TIcon>{{"a"}, {"b"}, {"c"}});
  icon.Loaded();
  std::vector<std::string> seen;
  icon.OnCycle = [&](TSysTrayIcon& sender, int next) {
    seen.push_back(sender.Icon().Name + ">" + std::to_string(next));
  };
  icon.setIconIndex(2);
  icon.setCycleInterval(400);
  // Turning cycling on restarts at index 0, even though 2 was set.
  icon.setCycleIcons(true);  // starts again at the first icon
  EXPECT_EQ(icon.IconIndex(), 0);

  // Four 400 ms periods in 1600 ms give four OnCycle calls. Each call sees the current icon and
  // the index it moves to, wrapping from c back to 0.
  host.advance(1600);
  EXPECT_EQ(seen, (std::vector<std::string>{"a>1", "b>2", "c>0", "a>1"}));
  EXPECT_EQ(tray.shown->Icon, TIcon{"a"});
  EXPECT_EQ(icon.IconIndex(), 1);

  icon.setCycleIcons(false);
  host.advance(2000);
  EXPECT_EQ(seen.size(), 4u);

  // With a period of 0, turning cycling on again gives no calls.
  icon.setCycleInterval(0);  // no period: no cycling
  icon.setCycleIcons(true);
  host.advance(2000);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(TrayIconTest, BalloonParametersAndAnswer) {
  icon.Loaded();
  tray.calls.clear();
  // The timeout is given in seconds (10 becomes 10000 ms), and a balloon that is showing is hidden
  // before the new one is shown.
  EXPECT_TRUE(icon.ShowBalloon("Vaultine", "To open Vaultine,\rClick here", 1, 10));
  EXPECT_EQ(tray.calls, (std::vector<std::string>{"hideBalloon", "showBalloon"}))
      << "a balloon that is showing goes first";
  EXPECT_EQ(tray.balloons.back(), (TrayBalloon{"Vaultine", "To open Vaultine,\rClick here", 10000,
                                               TrayBalloonIcon::Information}));

  // Kinds 0 to 3 map to the four icons; any other kind, such as 7, falls back to None.
  const std::vector<std::pair<int, TrayBalloonIcon>> kinds = {{0, TrayBalloonIcon::None},
                                                              {1, TrayBalloonIcon::Information},
                                                              {2, TrayBalloonIcon::Warning},
                                                              {3, TrayBalloonIcon::Error},
                                                              {7, TrayBalloonIcon::None}};
  for (const auto& [kind, expected] : kinds) {
    icon.ShowBalloon("t", "x", kind, 1);
    EXPECT_EQ(tray.balloons.back().Icon, expected) << "kind " << kind;
  }

  // The title is clipped to 63 characters and the text to 255; a timeout of 0 stays 0.
  icon.ShowBalloon(std::string(100, 't'), std::string(300, 'x'), 2, 0);
  EXPECT_EQ(tray.balloons.back().Title, std::string(63, 't'));
  EXPECT_EQ(tray.balloons.back().Text, std::string(255, 'x'));
  EXPECT_EQ(tray.balloons.back().TimeoutMs, 0);

  icon.RemoveTrayIcon();
  // After RemoveTrayIcon the tray refuses the balloon, and ShowBalloon passes that refusal on as
  // false.
  EXPECT_FALSE(icon.ShowBalloon("t", "x", 1, 1)) << "the notification area refused it";
}

TEST_F(TrayIconTest, VisibleIconComesBackWhenTheTrayIsRecreated) {
  // A recreated tray before Loaded gets nothing.
  tray.recreate();
  EXPECT_TRUE(tray.calls.empty()) << "nothing is shown before Loaded";

  icon.Loaded();
  EXPECT_EQ(tray.calls, (std::vector<std::string>{"add"}));
  icon.setHint("changed");
  // Re-adding uses the current state, including the changed hint.
  tray.recreate();
  ASSERT_TRUE(tray.shown) << "the icon is back";
  EXPECT_EQ(*tray.shown, (TrayIconState{TIcon{"vaultine"}, "changed"}));

  icon.setIconVisible(false);
  EXPECT_FALSE(tray.shown);
  tray.recreate();
  EXPECT_FALSE(tray.shown) << "a hidden icon stays hidden";

  // A tray that appears after start-up gets the icon too.
  tray.available = false;
  icon.setIconVisible(true);
  EXPECT_FALSE(tray.shown);
  tray.available = true;
  tray.recreate();
  EXPECT_TRUE(tray.shown);
}

TEST_F(TrayIconTest, IconLivesFromLoadedToDestruction) {
  {
    ScriptedHost clock;
    RecordingTray backend;
    {
      // This icon has no owner window. Setters before Loaded only store their values.
      TSysTrayIcon subject(clock, backend);
      subject.setIconVisible(false);
      subject.setIconVisible(true);
      subject.setHint("h");
      EXPECT_TRUE(backend.calls.empty()) << "setters before Loaded only store";
      subject.Loaded();
      EXPECT_EQ(backend.calls, (std::vector<std::string>{"add"}));
    }
    // Destruction removes the icon and detaches from the tray's listener.
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"add", "remove"}));
    EXPECT_EQ(backend.listener, nullptr);
  }
  {
    ScriptedHost clock;
    RecordingTray backend;
    {
      TSysTrayIcon subject(clock, backend);
      subject.setIconVisible(false);
      subject.Loaded();
    }
    // An icon that was never shown is not removed either.
    EXPECT_TRUE(backend.calls.empty());
  }
}

TEST_F(TrayIconTest, HideAndRestoreTheMainWindow) {
  icon.Loaded();
  // Hiding removes both the window and its taskbar entry.
  EXPECT_TRUE(icon.HideMainWindow());
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(window.taskbarEntry);
  EXPECT_TRUE(icon.HideMainWindow()) << "hiding a hidden window is harmless";

  window.minimized = true;
  window.calls.clear();
  // Restoring brings back the taskbar entry and then the window, and adds "normal" only when the
  // window was minimized.
  icon.RestoreMainWindow();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"showTaskbarEntry", "show", "normal"}));

  window.calls.clear();
  icon.RestoreMainWindow();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"showTaskbarEntry", "show"}));

  // Without a notification area the window could never come back.
  tray.available = false;
  window.calls.clear();
  // Without a notification area, hiding is refused and the window is left untouched.
  EXPECT_FALSE(icon.HideMainWindow());
  EXPECT_TRUE(window.calls.empty());

  ScriptedHost clock;
  RecordingTray backend;
  // With no owner window there is nothing to hide, so HideMainWindow returns false and
  // RestoreMainWindow does nothing.
  TSysTrayIcon ownerless(clock, backend);
  EXPECT_FALSE(ownerless.HideMainWindow());
  ownerless.RestoreMainWindow();
}

TEST_F(TrayIconTest, StartMinimizedAndMinimizeToTray) {
  {
    ScriptedHost clock;
    RecordingTray backend;
    RecordingWindow owner;
    TSysTrayIcon subject(clock, backend, &owner);
    subject.setStartMinimized(true);
    // StartMinimized hides the owner at Loaded while the icon is shown.
    subject.Loaded();
    EXPECT_FALSE(owner.visible);
    EXPECT_FALSE(owner.taskbarEntry);
    EXPECT_TRUE(backend.shown);
  }

  icon.setIconVisible(false);
  icon.Loaded();
  icon.ApplicationMinimized();
  EXPECT_TRUE(window.visible) << "MinimizeToTray is off";
  EXPECT_FALSE(tray.shown);

  // With MinimizeToTray on, minimizing hides the window and shows the icon, even though
  // IconVisible was off.
  icon.setMinimizeToTray(true);
  icon.ApplicationMinimized();
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(icon.IconVisible());
  EXPECT_TRUE(tray.shown);
}

TEST_F(TrayIconTest, FailingHandlerIsReportedAndTheIconGoesOn) {
  icon.Loaded();
  // The handler is replaced after Loaded, so it also shows that handlers are looked up when each
  // event arrives.
  icon.OnDblClick = [](TSysTrayIcon&) { throw std::runtime_error("dbl failed"); };
  host.expect("dbl failed", platform::answer::kOk, platform::mb::kErrorOk);
  tray.mouse(TrayMouse::LeftDoubleClick);
  // The error text becomes a host message, and the icon keeps working afterwards. A double click
  // does not move the clock, so the later click fires at 500.
  EXPECT_EQ(host.asked.back().caption, "Vaultine 2500");

  tray.mouse(TrayMouse::LeftDown);
  tray.mouse(TrayMouse::LeftUp);
  host.advance(500);
  EXPECT_EQ(log, (std::vector<std::string>{"down0", "up0", "click@500"}));
}

}  // namespace
}  // namespace vaultine::desktop
