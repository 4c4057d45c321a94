// Qt versions of the main window's collaborators: tray icon, About window,
// tips window.
#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>

#include "app/collaborators.h"
#include "platform/host.h"

class QMainWindow;
class QMenu;

namespace vaultine::gui {

// TrayIcon1 on QSystemTrayIcon. Without a system tray, hiding minimises
// to the taskbar instead (and says so once), so the window stays reachable.
class QtTray : public app::TrayControl {
 public:
  QtTray(platform::Host& host, QMainWindow* window);
  ~QtTray() override;
  void HideMainWindow() override;
  void RestoreMainWindow() override;
  void ShowBalloon(const std::string& title, const std::string& text, int iconKind,
                   int timeoutSeconds) override;
  // The tray menu: entries and the default entry for a double click.
  void setMenu(std::vector<app::TMenuEntry> entries);

 private:
  platform::Host& host_;
  QPointer<QMainWindow> window_;
  QSystemTrayIcon* icon_ = nullptr;
  QMenu* menu_ = nullptr;
  std::vector<app::TMenuEntry> entries_;
  bool saidNoTray_ = false;
};

class QtAbout : public app::AboutWindow {
 public:
  explicit QtAbout(QWidget* parent) : parent_(parent) {}
  void ShowModal() override;

 private:
  QPointer<QWidget> parent_;
};

class QtTips : public app::TipsCommand {
 public:
  explicit QtTips(QWidget* parent) : parent_(parent) {}
  void SE12Click() override;

 private:
  QPointer<QWidget> parent_;
};

// TForm2, the note shown when the program could not register its start at
// log-on for every user.
void showAutorunNote(QWidget* parent);

}  // namespace vaultine::gui
