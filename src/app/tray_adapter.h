// TrayIcon1 of the main window: the window model's TrayControl on the tray
// icon model (desktop::TSysTrayIcon), set up as the main window has it. The
// back-end puts the icon on the desktop; the window is hidden and shown
// through a TrayWindow, and minimised instead when the desktop has no
// notification area to bring it back from.
//
// Use: create it before the window model, hand it over in Collaborators,
// then give it the window's tray menu:
//
//   auto tray = std::make_unique<app::TrayAdapter>(host, backend, &window);
//   app::TrayAdapter& trayIcon = *tray;
//   parts.tray = std::move(tray);
//   app::TForm1 form(host, program, std::move(parts), options);
//   trayIcon.setMenu(form.PopupMenu1());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/collaborators.h"
#include "desktop/tray_icon.h"
#include "platform/host.h"

namespace vaultine::app {

// The main window as the tray icon hides and shows it, and minimises it
// when there is no notification area.
class TrayWindow : public desktop::TrayOwnerWindow {
 public:
  virtual void minimize() = 0;
};

class TrayAdapter : public TrayControl {
 public:
  static constexpr const char* kHint = "Vaultine";
  // The program's icon (the installed icon name; the window's icon).
  static constexpr const char* kIcon = "vaultine";
  static constexpr uint32_t kCycleInterval = 400;

  // Shows the icon. `backend` and `window` outlive the adapter; `window`
  // null: there is no main window to hide or show.
  TrayAdapter(platform::Host& host, desktop::TrayBackend& backend, TrayWindow* window);

  // Hides the window into the tray; on a desktop without a notification
  // area it minimises the window and says so, the first time.
  void HideMainWindow() override;
  void RestoreMainWindow() override { TrayIcon1.RestoreMainWindow(); }
  void ShowBalloon(const std::string& title, const std::string& text, int iconKind,
                   int timeoutSeconds) override {
    (void)TrayIcon1.ShowBalloon(title, text, iconKind, timeoutSeconds);
  }

  // Fills PopupMenu1 from the window's tray menu (TForm1::PopupMenu1()):
  // an entry without caption is a separator, the default entry is drawn
  // in bold.
  void setMenu(const std::vector<TMenuEntry>& entries);

  // Declared first: the icon keeps a pointer to it.
  desktop::TPopupMenu PopupMenu1;
  desktop::TSysTrayIcon TrayIcon1;

 private:
  platform::Host& host_;
  TrayWindow* window_;
  bool saidNoTray_ = false;
};

}  // namespace vaultine::app
