// The notification area and the main window as the tray icon model sees
// them, on Qt.
#include "gui/qt_tray_backend.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QStyleHints>

#include "gui/app_icon.h"
#include "gui/translations.h"

namespace vaultine::gui {
namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// Maps the model's balloon icon to Qt's. Error becomes Critical; None, and any value the switch
// does not list, falls through to NoIcon.
QSystemTrayIcon::MessageIcon messageIcon(desktop::TrayBalloonIcon icon) {
  switch (icon) {
    case desktop::TrayBalloonIcon::Information:
      return QSystemTrayIcon::Information;
    case desktop::TrayBalloonIcon::Warning:
      return QSystemTrayIcon::Warning;
    case desktop::TrayBalloonIcon::Error:
      return QSystemTrayIcon::Critical;
    case desktop::TrayBalloonIcon::None:
      break;
  }
  return QSystemTrayIcon::NoIcon;
}

}  // namespace

// Parented to the window, so Qt deletes it along with the window. The tray icon is a child of this
// object. A click on a balloon runs onBalloonClicked when it is set, then syncs so the window
// shows whatever the handler changed in the model.
QtTrayBackend::QtTrayBackend(QtHost& host, QMainWindow* window)
    : QObject(window), host_(host), window_(window), icon_(new QSystemTrayIcon(this)) {
  connect(icon_, &QSystemTrayIcon::activated, this, &QtTrayBackend::activated);
  connect(icon_, &QSystemTrayIcon::messageClicked, this, [this] {
    if (onBalloonClicked) onBalloonClicked();
    host_.sync();
  });
}

// The menu's parent is the window, not this object, so it is deleted here by hand. The QPointer
// reads null once Qt has already deleted the menu, and deleting null does nothing.
QtTrayBackend::~QtTrayBackend() { delete menu_.data(); }

void QtTrayBackend::setListener(desktop::TrayBackendListener* listener) {
  listener_ = listener;
  // The menu's items belong to the icon that is going away.
  if (!listener) delete menu_.data();
}

// A name starting with '/' is read as a file path and one starting with ':' as a Qt resource path.
// Any other name uses the window's icon, or the application's icon when the window is gone. If
// that icon is null, a freshly drawn 64-pixel icon is used.
QIcon QtTrayBackend::iconOf(const desktop::TIcon& icon) const {
  if (icon.Name.starts_with('/') || icon.Name.starts_with(':')) return QIcon(qs(icon.Name));
  const QIcon windowIcon = window_ ? window_->windowIcon() : QApplication::windowIcon();
  return windowIcon.isNull() ? QIcon(drawAppIcon(64)) : windowIcon;
}

void QtTrayBackend::show(const desktop::TrayIconState& state) {
  icon_->setIcon(iconOf(state.Icon));
  icon_->setToolTip(qs(state.Tip));
}

// The result tells the model whether a notification area exists now, even though the icon was
// already shown either way.
bool QtTrayBackend::addIcon(const desktop::TrayIconState& state) {
  show(state);
  // Shown even without a notification area: Qt docks the icon when one
  // appears later.
  icon_->show();
  return trayAvailable();
}

// Returns false when the icon is hidden (removed or never added) or there is no notification area;
// the icon and tip are set in either case.
bool QtTrayBackend::updateIcon(const desktop::TrayIconState& state) {
  show(state);
  return icon_->isVisible() && trayAvailable();
}

// Reports whether the icon was visible before this call, so a second removal in a row returns
// false.
bool QtTrayBackend::removeIcon() {
  const bool had = icon_->isVisible();
  icon_->hide();
  return had;
}

// Returns false without showing anything when the icon is hidden or no notification area exists.
bool QtTrayBackend::showBalloon(const desktop::TrayBalloon& balloon) {
  if (!icon_->isVisible() || !trayAvailable()) return false;
  // The texts break their lines with a carriage return, notifications with a line feed.
  icon_->showMessage(modelText(balloon.Title), modelText(balloon.Text).replace('\r', '\n'),
                     messageIcon(balloon.Icon), balloon.TimeoutMs);
  return true;
}

// The previous menu is released with deleteLater, so a call made while Qt is still delivering that
// menu's events does not free it mid-event.
void QtTrayBackend::popupMenu(desktop::TPopupMenu& menu, desktop::TPoint at) {
  if (menu_) menu_->deleteLater();
  menu_ = new QMenu(window_);
  for (std::size_t i = 0; i < menu.Items.size(); ++i) {
    const desktop::TMenuItem& item = menu.Items[i];
    // An item whose caption is the separator marker becomes a separator and gets no action.
    if (item.Caption == desktop::TMenuItem::kSeparator) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(modelText(item.Caption));
    action->setEnabled(item.Enabled);
    // The default item is marked by a bold font.
    if (item.Default) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
    // Each action keeps its item's index and checks it against the current item count before
    // calling Click. The window is then synced even when the index no longer exists.
    connect(action, &QAction::triggered, this, [this, &menu, i] {
      if (i < menu.Items.size()) menu.Items[i].Click();
      host_.sync();
    });
  }
  menu_->popup(QPoint(at.X, at.Y));
}

// Always returns a point; the empty optional is never used here.
std::optional<desktop::TPoint> QtTrayBackend::cursorPos() {
  const QPoint at = QCursor::pos();
  return desktop::TPoint{at.x(), at.y()};
}

// Only Shift, Alt and Control are read; other modifiers are ignored.
desktop::TShiftState QtTrayBackend::keyboardState() {
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  desktop::TShiftState shift;
  shift.Shift = keys.testFlag(Qt::ShiftModifier);
  shift.Alt = keys.testFlag(Qt::AltModifier);
  shift.Ctrl = keys.testFlag(Qt::ControlModifier);
  return shift;
}

int QtTrayBackend::doubleClickTime() {
  return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// Each action goes to the listener when one is set. The sync runs once after all of them, even
// with no listener.
void QtTrayBackend::report(std::initializer_list<desktop::TrayMouse> actions) {
  for (desktop::TrayMouse action : actions) {
    if (listener_) listener_->trayMouse(action);
  }
  host_.sync();
}

// Qt reports whole clicks; the icon wants presses and releases.
void QtTrayBackend::activated(QSystemTrayIcon::ActivationReason reason) {
  using desktop::TrayMouse;
  // Unknown reports nothing, and no sync follows for it.
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      report({TrayMouse::LeftDown, TrayMouse::LeftUp});
      break;
    case QSystemTrayIcon::DoubleClick:
      report({TrayMouse::LeftDoubleClick, TrayMouse::LeftUp});
      break;
    case QSystemTrayIcon::Context:
      report({TrayMouse::RightDown, TrayMouse::RightUp});
      break;
    case QSystemTrayIcon::MiddleClick:
      report({TrayMouse::MiddleDown, TrayMouse::MiddleUp});
      break;
    case QSystemTrayIcon::Unknown:
      break;
  }
}

// Parented to the main window. The QPointer reads null once the window is gone, which turns each
// method into a no-op.
QtTrayWindow::QtTrayWindow(QMainWindow* window) : QObject(window), window_(window) {}

// Showing also raises the window and activates it, so it comes to the front with keyboard focus
// rather than just becoming visible.
void QtTrayWindow::setMainWindowVisible(bool visible) {
  if (!window_) return;
  if (!visible) {
    window_->hide();
    return;
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

// False when the window is gone.
bool QtTrayWindow::mainWindowMinimized() { return window_ && window_->isMinimized(); }

void QtTrayWindow::restoreNormalState() {
  if (!window_) return;
  // Only the minimised state goes: a maximised window comes back maximised.
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
}

// Does nothing when the window is gone.
void QtTrayWindow::minimize() {
  if (window_) window_->showMinimized();
}

}  // namespace vaultine::gui
