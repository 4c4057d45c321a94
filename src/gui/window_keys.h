// Keeps the main window's keys (Ctrl+E, Ctrl+O, F1, F5, Alt+Up, and Escape
// while a batch runs) the window's wherever the focus is. A line edit
// claims some of them for itself before any shortcut sees them (Ctrl+E is
// "end of line" in it), so a password field would swallow Encrypt; this
// filter turns down those claims for the widgets of one window.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

namespace vaultine::gui {

class WindowKeys : public QObject {
 public:
  // `keys` are looked at on every key press: a key may be the window's only
  // at times (Escape during a batch).
  WindowKeys(QWidget* window, std::function<std::vector<QKeySequence>()> keys);
  ~WindowKeys() override;
  WindowKeys(const WindowKeys&) = delete;
  WindowKeys& operator=(const WindowKeys&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<std::vector<QKeySequence>()> keys_;
};

}  // namespace vaultine::gui
