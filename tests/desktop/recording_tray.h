// A notification area and a main window that record what the tray icon
// asks of them, for the tray icon tests. The menu is "shown" by recording
// it; the test picks an item by clicking it itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/tray_icon.h"

namespace vaultine::test {

class RecordingTray : public desktop::TrayBackend {
 public:
  void setListener(desktop::TrayBackendListener* value) override { listener = value; }
  bool trayAvailable() override { return available; }
  bool addIcon(const desktop::TrayIconState& state) override {
    calls.push_back("add");
    if (!available) return false;
    shown = state;
    return true;
  }
  bool updateIcon(const desktop::TrayIconState& state) override {
    calls.push_back("update");
    if (!shown) return false;
    shown = state;
    return true;
  }
  bool removeIcon() override {
    calls.push_back("remove");
    const bool had = shown.has_value();
    shown.reset();
    return had;
  }
  void hideBalloon() override { calls.push_back("hideBalloon"); }
  bool showBalloon(const desktop::TrayBalloon& balloon) override {
    calls.push_back("showBalloon");
    balloons.push_back(balloon);
    return shown.has_value();
  }
  void popupMenu(desktop::TPopupMenu& menu, desktop::TPoint at) override {
    calls.push_back("popup");
    popups.push_back({&menu, at});
  }
  std::optional<desktop::TPoint> cursorPos() override { return cursor; }
  desktop::TShiftState keyboardState() override { return keys; }
  int doubleClickTime() override { return doubleClickMs; }

  // The desktop shell restarts: every icon is gone until added again.
  void recreate() {
    shown.reset();
    if (listener) listener->trayRecreated();
  }
  void mouse(desktop::TrayMouse action) {
    if (listener) listener->trayMouse(action);
  }

  struct Popup {
    desktop::TPopupMenu* menu;
    desktop::TPoint at;
  };

  desktop::TrayBackendListener* listener = nullptr;
  bool available = true;
  std::optional<desktop::TrayIconState> shown;  // what the notification area shows
  std::vector<std::string> calls;
  std::vector<desktop::TrayBalloon> balloons;
  std::vector<Popup> popups;
  std::optional<desktop::TPoint> cursor = desktop::TPoint{800, 600};
  desktop::TShiftState keys;
  int doubleClickMs = 500;
};

class RecordingWindow : public desktop::TrayOwnerWindow {
 public:
  void setMainWindowVisible(bool value) override {
    visible = value;
    calls.push_back(value ? "show" : "hide");
  }
  void setTaskbarEntryVisible(bool value) override {
    taskbarEntry = value;
    calls.push_back(value ? "showTaskbarEntry" : "hideTaskbarEntry");
  }
  bool mainWindowMinimized() override { return minimized; }
  void restoreNormalState() override {
    minimized = false;
    calls.push_back("normal");
  }

  bool visible = true;
  bool taskbarEntry = true;
  bool minimized = false;
  std::vector<std::string> calls;
};

}  // namespace vaultine::test
