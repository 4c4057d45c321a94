// TSysTrayIcon: the program's icon in the notification area, as a model.
// It keeps the icon, tooltip, menu and click rules; a TrayBackend puts the
// icon on the desktop and reports the mouse on it, and a TrayOwnerWindow
// hides and shows the main window. Everything runs on the user-interface
// thread; the click and cycle timers are the host's, so tests drive them
// with a virtual clock.
//
// Use: create it with the host, the back-end and the main window, set the
// properties and events, then call Loaded(), which shows the icon.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/timer.h"

namespace vaultine::desktop {

class TSysTrayIcon;

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys down at the moment of a mouse action, and the button of the action.
struct TShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
  bool Left = false;
  bool Right = false;
  bool Middle = false;
  friend bool operator==(const TShiftState&, const TShiftState&) = default;
};

// An icon as the back-end knows it: a resource path or an icon-theme name.
struct TIcon {
  std::string Name;
  bool empty() const { return Name.empty(); }
  friend bool operator==(const TIcon&, const TIcon&) = default;
};

class TMenuItem {
 public:
  using TNotifyEvent = std::function<void(TMenuItem& Sender)>;

  static constexpr const char* kSeparator = "-";

  std::string Caption;   // kSeparator draws a separator line
  bool Default = false;  // drawn in bold; run by a double click on the icon
  bool Enabled = true;
  TNotifyEvent OnClick;

  // What choosing the item does: OnClick, when the item is enabled.
  void Click();
};

class TPopupMenu {
 public:
  // Items keep their place in memory as items are added.
  std::deque<TMenuItem> Items;
  // Off: the menu is never popped up by the icon.
  bool AutoPopup = true;
  // The tray icon that popped the menu up last.
  TSysTrayIcon* PopupComponent = nullptr;

  TMenuItem& Add(std::string caption, TMenuItem::TNotifyEvent onClick = {});
  // The lowest-placed item marked Default, or null.
  TMenuItem* DefaultItem();
};

// The icon and tooltip the notification area shows.
struct TrayIconState {
  TIcon Icon;
  std::string Tip;  // at most 127 characters; empty: no tooltip
  friend bool operator==(const TrayIconState&, const TrayIconState&) = default;
};

enum class TrayBalloonIcon { None, Information, Warning, Error };

struct TrayBalloon {
  std::string Title;  // at most 63 characters
  std::string Text;   // at most 255 characters
  int TimeoutMs = 0;
  TrayBalloonIcon Icon = TrayBalloonIcon::None;
  friend bool operator==(const TrayBalloon&, const TrayBalloon&) = default;
};

// Mouse actions on the icon, as the back-end reports them.
enum class TrayMouse {
  Move,
  LeftDown,
  LeftUp,
  LeftDoubleClick,
  RightDown,
  RightUp,
  MiddleDown,
  MiddleUp
};

// What the back-end reports to the icon.
class TrayBackendListener {
 public:
  virtual void trayMouse(TrayMouse action) = 0;
  // The notification area came (back): a desktop shell restart loses its icons.
  virtual void trayRecreated() = 0;

 protected:
  ~TrayBackendListener() = default;
};

// The notification area of the desktop (QSystemTrayIcon in the window
// program, a recording fake in tests).
class TrayBackend {
 public:
  virtual ~TrayBackend() = default;
  // The icon registers itself here for its lifetime (null at its end).
  virtual void setListener(TrayBackendListener* listener) = 0;
  // Whether the desktop has a notification area at all.
  virtual bool trayAvailable() = 0;
  // Each answers whether the notification area accepted the call.
  virtual bool addIcon(const TrayIconState& state) = 0;
  virtual bool updateIcon(const TrayIconState& state) = 0;
  virtual bool removeIcon() = 0;
  // Removes a balloon that is showing.
  virtual void hideBalloon() = 0;
  virtual bool showBalloon(const TrayBalloon& balloon) = 0;
  // Shows the menu at a screen position; choosing an item runs its Click.
  virtual void popupMenu(TPopupMenu& menu, TPoint at) = 0;
  // The cursor's screen position, when it can be read.
  virtual std::optional<TPoint> cursorPos() = 0;
  // Shift, Alt and Ctrl as they are down now.
  virtual TShiftState keyboardState() = 0;
  // The desktop's double-click time in milliseconds.
  virtual int doubleClickTime() = 0;
};

// The application's main window as the icon hides and shows it.
class TrayOwnerWindow {
 public:
  virtual ~TrayOwnerWindow() = default;
  virtual void setMainWindowVisible(bool visible) = 0;
  // The application's entry in the taskbar.
  virtual void setTaskbarEntryVisible(bool visible) = 0;
  virtual bool mainWindowMinimized() = 0;
  // Sets a minimised main window back to its normal state.
  virtual void restoreNormalState() = 0;
};

class TSysTrayIcon : private TrayBackendListener {
 public:
  using TNotifyEvent = std::function<void(TSysTrayIcon& Sender)>;
  using TMouseEvent = std::function<void(TSysTrayIcon& Sender, TMouseButton Button,
                                         TShiftState Shift, int X, int Y)>;
  using TMouseMoveEvent =
      std::function<void(TSysTrayIcon& Sender, TShiftState Shift, int X, int Y)>;
  using TCycleEvent = std::function<void(TSysTrayIcon& Sender, int NextIndex)>;

  static constexpr std::size_t kMaxTip = 127;
  static constexpr std::size_t kMaxBalloonText = 255;
  static constexpr std::size_t kMaxBalloonTitle = 63;

  // `owner` null: there is no main window to hide or show.
  TSysTrayIcon(platform::Host& host, TrayBackend& backend, TrayOwnerWindow* owner = nullptr);
  // Removes the icon.
  ~TSysTrayIcon();
  TSysTrayIcon(const TSysTrayIcon&) = delete;
  TSysTrayIcon& operator=(const TSysTrayIcon&) = delete;

  // Once the properties are set: hides the main window for StartMinimized,
  // then shows the icon when IconVisible is set. Until then the setters
  // only store their values.
  void Loaded();

  // Shows a balloon; IconKind 0 none, 1 information, 2 warning, 3 error.
  // Disabled: shows nothing and answers true. Otherwise answers whether
  // the notification area took it.
  bool ShowBalloon(const std::string& Title, const std::string& Text, int IconKind,
                   int TimeoutSeconds);
  // Hides the main window and its taskbar entry. Refused (false) when the
  // desktop has no notification area: the window could not be brought back.
  bool HideMainWindow();
  // Shows the taskbar entry and the main window, in its normal state.
  void RestoreMainWindow();
  // From the owner window: the application was minimised.
  void ApplicationMinimized();

  // Set IconVisible and add, remove or refresh the icon in the notification area.
  void AddTrayIcon();
  void RemoveTrayIcon();
  void UpdateTrayIcon();
  // The icon and tooltip as the notification area gets them.
  TrayIconState currentState() const;

  const std::optional<std::vector<TIcon>>& IconList() const { return iconList_; }
  void setIconList(std::optional<std::vector<TIcon>> value);
  bool CycleIcons() const { return cycleIcons_; }
  void setCycleIcons(bool value);
  uint32_t CycleInterval() const { return cycleInterval_; }
  void setCycleInterval(uint32_t value);
  // False: mouse actions on the icon are ignored and balloons not shown.
  bool Enabled() const { return enabled_; }
  void setEnabled(bool value) { enabled_ = value; }
  const std::string& Hint() const { return hint_; }
  void setHint(const std::string& value);
  bool ShowHint() const { return showHint_; }
  void setShowHint(bool value);
  const TIcon& Icon() const { return icon_; }
  void setIcon(const TIcon& value);
  bool IconVisible() const { return iconVisible_; }
  void setIconVisible(bool value);
  // Set with an IconList: clamped to the list and shown; without one: 0.
  int IconIndex() const { return iconIndex_; }
  void setIconIndex(int value);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void setPopupMenu(TPopupMenu* value) { popupMenu_ = value; }
  // The left button pops the menu up too (and a double click then runs no default item).
  bool LeftPopup() const { return leftPopup_; }
  void setLeftPopup(bool value) { leftPopup_ = value; }
  bool StartMinimized() const { return startMinimized_; }
  void setStartMinimized(bool value) { startMinimized_ = value; }
  bool MinimizeToTray() const { return minimizeToTray_; }
  void setMinimizeToTray(bool value) { minimizeToTray_ = value; }
  bool TrayAvailable() const { return backend_.trayAvailable(); }

  // A single click is reported once the double-click time has passed; a
  // double click reports OnDblClick and no OnClick.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TCycleEvent OnCycle;

 private:
  void trayMouse(TrayMouse action) override;
  void trayRecreated() override;

  void clickTimerExpired();
  void cycleTick();
  void updateCycleTimer();
  void popUpMenu();
  void mouseDown(TMouseButton button);
  void mouseUp(TMouseButton button);
  // Runs an event handler; a failure goes to the standard failure report.
  template <typename Call>
  void fire(Call&& call);

  platform::Host& host_;
  TrayBackend& backend_;
  TrayOwnerWindow* owner_;
  platform::TTimer clickTimer_;
  platform::TTimer cycleTimer_;

  std::optional<std::vector<TIcon>> iconList_;
  bool cycleIcons_ = false;
  uint32_t cycleInterval_ = 0;
  bool enabled_ = true;
  std::string hint_;
  bool showHint_ = true;
  TIcon icon_;
  bool iconVisible_ = true;
  int iconIndex_ = 0;
  TPopupMenu* popupMenu_ = nullptr;
  bool leftPopup_ = false;
  bool startMinimized_ = false;
  bool minimizeToTray_ = false;

  bool loaded_ = false;
  bool added_ = false;  // the notification area has the icon
  bool leftDown_ = false;
  bool clickPending_ = false;
  bool doubleClickSeen_ = false;
};

// The first `count` characters of UTF-8 text (never half a character).
std::string clipCharacters(const std::string& text, std::size_t count);

}  // namespace vaultine::desktop
