// The main window's tray icon: its settings, its menu, and hiding the
// window where there may be no notification area.
#include "app/tray_adapter.h"

#include "batch/batch_form.h"

namespace vaultine::app {

TrayAdapter::TrayAdapter(platform::Host& host, desktop::TrayBackend& backend, TrayWindow* window)
    : TrayIcon1(host, backend, window), host_(host), window_(window) {
  TrayIcon1.setCycleInterval(kCycleInterval);
  TrayIcon1.setHint(kHint);
  TrayIcon1.setShowHint(false);
  TrayIcon1.setIcon(desktop::TIcon{kIcon});
  TrayIcon1.setIconIndex(0);
  TrayIcon1.setPopupMenu(&PopupMenu1);
  // The menu also opens on a left press, so a double click does not run
  // "Show": the window comes back through the menu.
  TrayIcon1.setLeftPopup(true);
  TrayIcon1.Loaded();
}

void TrayAdapter::setMenu(const std::vector<TMenuEntry>& entries) {
  PopupMenu1.Items.clear();
  for (const TMenuEntry& entry : entries) {
    if (entry.caption.empty()) {
      PopupMenu1.Add(desktop::TMenuItem::kSeparator);
      continue;
    }
    desktop::TMenuItem& item =
        PopupMenu1.Add(entry.caption, [run = entry.run](desktop::TMenuItem&) {
          if (run) run();
        });
    item.Default = entry.isDefault;
  }
}

void TrayAdapter::HideMainWindow() {
  if (TrayIcon1.HideMainWindow() || !window_) return;
  // Hidden with no icon to click, the window could not be brought back.
  window_->minimize();
  if (saidNoTray_) return;
  saidNoTray_ = true;
  host_.messageBox(
      "This desktop has no notification area: Vaultine is minimised to the taskbar instead.",
      batch::kCaption, platform::mb::kInformationOk);
}

}  // namespace vaultine::app
