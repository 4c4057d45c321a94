// The tray icon model: icon and tooltip, click timing, menu rules, balloons
// and hiding the main window.
#include "desktop/tray_icon.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "desktop/thread_timer.h"

namespace vaultine::desktop {

// The handler runs only while the item is enabled and has one; a disabled item swallows the click.
void TMenuItem::Click() {
  if (Enabled && OnClick) OnClick(*this);
}

TMenuItem& TPopupMenu::Add(std::string caption, TMenuItem::TNotifyEvent onClick) {
  TMenuItem& item = Items.emplace_back();
  item.Caption = std::move(caption);
  item.OnClick = std::move(onClick);
  return item;
}

// Searches from the back, so when several items are marked Default the last one wins; null when
// none is.
TMenuItem* TPopupMenu::DefaultItem() {
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
    if (it->Default) return &*it;
  }
  return nullptr;
}

// Counts UTF-8 characters, not bytes, so a cut never splits a multi-byte sequence: "héllo" with
// count 2 takes 'h', then the two bytes of 'é', and returns "hé" (3 bytes); count 0 returns an
// empty string.
std::string clipCharacters(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
    ++end;
    // Continuation bytes belong to the character before them.
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

// The listener is set last, once both timers have their handlers.
TSysTrayIcon::TSysTrayIcon(platform::Host& host, TrayBackend& backend, TrayOwnerWindow* owner)
    : host_(host), backend_(backend), owner_(owner), clickTimer_(host, 500), cycleTimer_(host, 0) {
  clickTimer_.OnTimer = [this] { clickTimerExpired(); };
  cycleTimer_.OnTimer = [this] { cycleTick(); };
  backend_.setListener(this);
}

// The timers are switched off and the listener cleared before the icon goes, so no tick or
// back-end event reaches an object being destroyed.
TSysTrayIcon::~TSysTrayIcon() {
  clickTimer_.setEnabled(false);
  cycleTimer_.setEnabled(false);
  backend_.setListener(nullptr);
  if (added_) backend_.removeIcon();
}

void TSysTrayIcon::Loaded() {
  loaded_ = true;
  // Starting minimized hides the window only when a tray exists, so the window never vanishes
  // without an icon to bring it back.
  if (owner_ && startMinimized_ && backend_.trayAvailable()) {
    owner_->setMainWindowVisible(false);
    owner_->setTaskbarEntryVisible(false);
  }
  if (iconVisible_ && !added_) {
    AddTrayIcon();
  } else {
    UpdateTrayIcon();
  }
}

template <typename Call>
void TSysTrayIcon::fire(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (...) {
    reportFailure(host_, std::current_exception());
  }
}

TrayIconState TSysTrayIcon::currentState() const {
  TrayIconState state;
  state.Icon = icon_;
  // With ShowHint off the tip stays empty; otherwise it is clipped to kMaxTip characters.
  if (showHint_) state.Tip = clipCharacters(hint_, kMaxTip);
  return state;
}

void TSysTrayIcon::AddTrayIcon() {
  iconVisible_ = true;
  // added_ records whether the back-end accepted the icon; iconVisible_ stays true either way, so
  // trayRecreated tries again later.
  added_ = backend_.addIcon(currentState());
}

void TSysTrayIcon::RemoveTrayIcon() {
  iconVisible_ = false;
  if (added_) backend_.removeIcon();
  added_ = false;
}

void TSysTrayIcon::UpdateTrayIcon() {
  if (added_) backend_.updateIcon(currentState());
}

void TSysTrayIcon::setHint(const std::string& value) {
  hint_ = value;
  UpdateTrayIcon();
}

void TSysTrayIcon::setShowHint(bool value) {
  showHint_ = value;
  UpdateTrayIcon();
}

void TSysTrayIcon::setIcon(const TIcon& value) {
  icon_ = value;
  UpdateTrayIcon();
}

void TSysTrayIcon::setIconVisible(bool value) {
  // Before Loaded only the wish is stored; Loaded adds the icon.
  if (!loaded_) {
    iconVisible_ = value;
  } else if (value) {
    AddTrayIcon();
  } else {
    RemoveTrayIcon();
  }
}

void TSysTrayIcon::setIconIndex(int value) {
  // Without a list the index resets to 0 and the current icon is kept.
  if (!iconList_ || iconList_->empty()) {
    iconIndex_ = 0;
    return;
  }
  // With 3 icons, 7 becomes 2 and -1 becomes 0.
  iconIndex_ = std::clamp(value, 0, static_cast<int>(iconList_->size()) - 1);
  icon_ = (*iconList_)[static_cast<std::size_t>(iconIndex_)];
  UpdateTrayIcon();
}

void TSysTrayIcon::setIconList(std::optional<std::vector<TIcon>> value) {
  iconList_ = std::move(value);
  setIconIndex(0);
}

void TSysTrayIcon::setCycleIcons(bool value) {
  cycleIcons_ = value;
  if (value) setIconIndex(0);
  updateCycleTimer();
}

void TSysTrayIcon::setCycleInterval(uint32_t value) {
  cycleInterval_ = value;
  // Values above INT32_MAX are capped before the narrowing to int.
  cycleTimer_.setInterval(static_cast<int>(std::min<uint32_t>(value, INT32_MAX)));
  updateCycleTimer();
}

void TSysTrayIcon::updateCycleTimer() {
  cycleTimer_.setEnabled(cycleIcons_ && cycleInterval_ != 0);
}

void TSysTrayIcon::cycleTick() {
  if (!iconList_ || iconList_->empty()) return;
  const int count = static_cast<int>(iconList_->size());
  // Shows the icon at the current index, then moves on with wrap-around: with 3 icons, index 2
  // shows icon 2 and the next index is 0. OnCycle learns the next index before the icon is
  // updated.
  const int index = std::clamp(iconIndex_, 0, count - 1);
  const int next = index + 1 < count ? index + 1 : 0;
  icon_ = (*iconList_)[static_cast<std::size_t>(index)];
  if (OnCycle) fire([&] { OnCycle(*this, next); });
  UpdateTrayIcon();
  iconIndex_ = next;
}

bool TSysTrayIcon::ShowBalloon(const std::string& Title, const std::string& Text, int IconKind,
                               int TimeoutSeconds) {
  // A disabled icon claims success without showing anything.
  if (!enabled_) return true;
  backend_.hideBalloon();
  TrayBalloon balloon;
  balloon.Title = clipCharacters(Title, kMaxBalloonTitle);
  balloon.Text = clipCharacters(Text, kMaxBalloonText);
  // Seconds are capped at INT32_MAX / 1000 (2147483) so the product fits an int; negative values
  // become 0.
  balloon.TimeoutMs = std::clamp(TimeoutSeconds, 0, INT32_MAX / 1000) * 1000;
  switch (IconKind) {
    case 1:
      balloon.Icon = TrayBalloonIcon::Information;
      break;
    case 2:
      balloon.Icon = TrayBalloonIcon::Warning;
      break;
    case 3:
      balloon.Icon = TrayBalloonIcon::Error;
      break;
    default:
      balloon.Icon = TrayBalloonIcon::None;
      break;
  }
  return backend_.showBalloon(balloon);
}

bool TSysTrayIcon::HideMainWindow() {
  // Refuses without an owner or a tray, so the window cannot disappear with nothing to restore it
  // from.
  if (!owner_ || !backend_.trayAvailable()) return false;
  owner_->setMainWindowVisible(false);
  owner_->setTaskbarEntryVisible(false);
  return true;
}

void TSysTrayIcon::RestoreMainWindow() {
  if (!owner_) return;
  // The taskbar entry comes back before the window, and a minimized window is then restored to its
  // normal state.
  owner_->setTaskbarEntryVisible(true);
  owner_->setMainWindowVisible(true);
  if (owner_->mainWindowMinimized()) owner_->restoreNormalState();
}

void TSysTrayIcon::ApplicationMinimized() {
  if (!minimizeToTray_) return;
  // The icon is added only when the window really was hidden.
  if (HideMainWindow()) AddTrayIcon();
}

void TSysTrayIcon::trayRecreated() {
  // Re-adds directly rather than through AddTrayIcon: iconVisible_ is left as it is, and nothing
  // happens before Loaded.
  if (loaded_ && iconVisible_) added_ = backend_.addIcon(currentState());
}

void TSysTrayIcon::mouseDown(TMouseButton button) {
  if (!OnMouseDown) return;
  TShiftState shift = backend_.keyboardState();
  // The keyboard's shift keys are kept; only the button in question is marked as pressed.
  shift.Left = button == mbLeft;
  shift.Right = button == mbRight;
  shift.Middle = button == mbMiddle;
  // An unknown cursor position is reported as (0, 0).
  const TPoint at = backend_.cursorPos().value_or(TPoint{});
  fire([&] { OnMouseDown(*this, button, shift, at.X, at.Y); });
}

void TSysTrayIcon::mouseUp(TMouseButton button) {
  if (!OnMouseUp) return;
  TShiftState shift = backend_.keyboardState();
  shift.Left = button == mbLeft;
  shift.Right = button == mbRight;
  shift.Middle = button == mbMiddle;
  const TPoint at = backend_.cursorPos().value_or(TPoint{});
  fire([&] { OnMouseUp(*this, button, shift, at.X, at.Y); });
}

void TSysTrayIcon::trayMouse(TrayMouse action) {
  if (!enabled_) return;
  switch (action) {
    case TrayMouse::Move:
      if (OnMouseMove) {
        const TShiftState shift = backend_.keyboardState();
        const TPoint at = backend_.cursorPos().value_or(TPoint{});
        fire([&] { OnMouseMove(*this, shift, at.X, at.Y); });
      }
      break;
    case TrayMouse::LeftDown:
      // The click is decided once the double-click time has passed. A press
      // after that time begins afresh: a double click the back-end reported
      // on its own must not swallow the next click.
      if (!clickTimer_.Enabled()) doubleClickSeen_ = false;
      clickTimer_.setEnabled(false);
      // The timer is restarted for every press, with at least 1 ms when the back-end reports a
      // double-click time of 0 or less.
      clickTimer_.setInterval(std::max(1, backend_.doubleClickTime()));
      clickTimer_.setEnabled(true);
      mouseDown(mbLeft);
      leftDown_ = true;
      if (leftPopup_) popUpMenu();
      break;
    case TrayMouse::LeftUp: {
      // A button held past the double-click time clicks on release.
      const bool clickNow = leftDown_ && !clickTimer_.Enabled();
      // The click is left to the timer while it still runs; a release after it has expired clicks
      // at once.
      if (leftDown_) clickPending_ = true;
      leftDown_ = false;
      if (clickNow) {
        clickPending_ = false;
        if (OnClick) fire([&] { OnClick(*this); });
      }
      mouseUp(mbLeft);
      break;
    }
    case TrayMouse::LeftDoubleClick:
      // Cancels the pending single click and tells the timer not to fire one.
      clickPending_ = false;
      doubleClickSeen_ = true;
      if (OnDblClick) fire([&] { OnDblClick(*this); });
      // The default item runs on a double click only when the menu does not already open on the
      // left button.
      if (popupMenu_ && popupMenu_->AutoPopup && !leftPopup_) {
        if (TMenuItem* item = popupMenu_->DefaultItem()) fire([&] { item->Click(); });
      }
      break;
    case TrayMouse::RightDown:
      mouseDown(mbRight);
      popUpMenu();
      break;
    case TrayMouse::RightUp:
      mouseUp(mbRight);
      break;
    case TrayMouse::MiddleDown:
      mouseDown(mbMiddle);
      break;
    case TrayMouse::MiddleUp:
      mouseUp(mbMiddle);
      break;
  }
}

void TSysTrayIcon::clickTimerExpired() {
  clickTimer_.setEnabled(false);
  // A single click fires only if the button was released and no double click came within the time.
  if (!doubleClickSeen_ && clickPending_) {
    clickPending_ = false;
    if (OnClick) fire([&] { OnClick(*this); });
  }
  doubleClickSeen_ = false;
}

void TSysTrayIcon::popUpMenu() {
  if (!popupMenu_ || !popupMenu_->AutoPopup) return;
  const std::optional<TPoint> at = backend_.cursorPos();
  // Without a cursor position no menu is shown.
  if (!at) return;
  // Whatever waits (a repaint, a pending close) is done before the menu
  // takes over.
  host_.processMessages();
  // The menu's PopupComponent points at this icon before it opens.
  popupMenu_->PopupComponent = this;
  backend_.popupMenu(*popupMenu_, *at);
}

}  // namespace vaultine::desktop
