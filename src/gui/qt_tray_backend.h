// The tray icon's desktop side in the window program: the notification
// area through QSystemTrayIcon (QtTrayBackend) and the main window as a
// QMainWindow (QtTrayWindow). Both are children of the main window, so they
// outlast its model and the tray icon in it.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <initializer_list>
#include <optional>

#include "app/tray_adapter.h"
#include "desktop/tray_icon.h"
#include "gui/qt_host.h"

class QMainWindow;
class QMenu;

namespace vaultine::gui {

class QtTrayBackend : public QObject, public desktop::TrayBackend {
 public:
  // `host` shows the model's state in the window after each mouse action
  // and menu choice.
  QtTrayBackend(QtHost& host, QMainWindow* window);
  ~QtTrayBackend() override;

  void setListener(desktop::TrayBackendListener* listener) override;
  bool trayAvailable() override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  bool addIcon(const desktop::TrayIconState& state) override;
  bool updateIcon(const desktop::TrayIconState& state) override;
  bool removeIcon() override;
  void hideBalloon() override {}
  bool showBalloon(const desktop::TrayBalloon& balloon) override;
  void popupMenu(desktop::TPopupMenu& menu, desktop::TPoint at) override;
  std::optional<desktop::TPoint> cursorPos() override;
  desktop::TShiftState keyboardState() override;
  int doubleClickTime() override;

  // A click on the balloon the icon showed ("Click here").
  std::function<void()> onBalloonClicked;

 private:
  void activated(QSystemTrayIcon::ActivationReason reason);
  void report(std::initializer_list<desktop::TrayMouse> actions);
  QIcon iconOf(const desktop::TIcon& icon) const;
  void show(const desktop::TrayIconState& state);

  QtHost& host_;
  QPointer<QMainWindow> window_;
  QSystemTrayIcon* icon_;
  QPointer<QMenu> menu_;
  desktop::TrayBackendListener* listener_ = nullptr;
};

class QtTrayWindow : public QObject, public app::TrayWindow {
 public:
  explicit QtTrayWindow(QMainWindow* window);

  void setMainWindowVisible(bool visible) override;
  // A hidden top-level window has no taskbar entry of its own.
  void setTaskbarEntryVisible(bool) override {}
  bool mainWindowMinimized() override;
  void restoreNormalState() override;
  void minimize() override;

 private:
  QPointer<QMainWindow> window_;
};

}  // namespace vaultine::gui
