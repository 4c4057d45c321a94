// A real X desktop for window tests: an Xvfb server on a free display
// (-displayfd), the openbox window manager and the trayer notification
// area, with input sent through the server (XTest) and window properties
// read back from it. Kept apart from the Qt code: the X headers' macros
// clash with Qt's.
#pragma once

#include <QPoint>
#include <string>
#include <vector>

namespace vaultine::test {

class XDesktop {
 public:
  XDesktop() = default;
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // Starts the server, the window manager and the notification area and
  // sets DISPLAY; empty when all run, else why they do not.
  std::string start();

  // The caption the window manager gets for a top-level window (its
  // _NET_WM_NAME).
  std::string caption(unsigned long window) const;
  // A click of the real pointer at a global position (button 3: right).
  void click(QPoint at, unsigned button = 1) const;

 private:
  bool hasProperty(unsigned long window, const char* property) const;

  void* display_ = nullptr;
  std::vector<int> pids_;  // the processes started here, ended by their id
};

}  // namespace vaultine::test
