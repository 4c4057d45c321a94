// The X desktop of the window tests.
#include "x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// posix_spawn takes the environment to hand on explicitly, so each started program inherits this
// process's environment, including DISPLAY once start() has set it.
extern char** environ;

namespace vaultine::test {
namespace {

// Builds a null-terminated argv whose pointers point into args, so args must stay alive until
// posix_spawn returns. args[0] is both the path run and the first argument, and there is no PATH
// search. Returns -1 when the spawn fails.
pid_t spawnProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

Display* dpy(void* d) { return static_cast<Display*>(d); }

}  // namespace

// The display is closed before the processes are ended. They end in reverse order of start, so
// trayer and openbox go before the Xvfb server they use, and waitpid reaps each one.
XDesktop::~XDesktop() {
  if (display_) XCloseDisplay(dpy(display_));
  for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
    kill(*it, SIGTERM);
    waitpid(*it, nullptr, 0);
  }
}

// Any early return keeps the processes already started in pids_, so the destructor still ends
// them.
std::string XDesktop::start() {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/trayer"}) {
    if (!std::filesystem::exists(tool)) return std::string(tool) + " is not installed";
  }
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  // -displayfd makes Xvfb pick a free display and write its number and a newline to the pipe's
  // write end, which the child inherits.
  const pid_t server = spawnProgram({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                     "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  // The parent's copy of the write end is closed, so read() sees end-of-file if Xvfb exits without
  // writing.
  close(fds[1]);
  if (server < 0) {
    close(fds[0]);
    return "Xvfb did not start";
  }
  pids_.push_back(server);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Reads one byte per poll, each poll waiting up to 10 s, and stops at a timeout, an error,
  // end-of-file or the newline. For example, "1\n" gives number "1" and DISPLAY ":1".
  while (poll(&p, 1, 10000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return "Xvfb gave no display";
  // XOpenDisplay(nullptr) reads DISPLAY, and openbox and trayer, started next, inherit it.
  setenv("DISPLAY", (":" + number).c_str(), 1);
  display_ = XOpenDisplay(nullptr);
  if (!display_) return "cannot open the display of Xvfb";

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
        std::vector<std::string>{"/usr/bin/trayer", "--edge", "top", "--align", "right",
                                 "--widthtype", "request", "--height", "32", "--SetDockType",
                                 "true"}}) {
    const pid_t pid = spawnProgram(args);
    if (pid < 0) return args[0] + " did not start";
    pids_.push_back(pid);
  }
  // Ready means two things: the tray selection has an owner (trayer is up), and the root window
  // carries _NET_SUPPORTING_WM_CHECK (openbox is up). It tries 100 times at 100 ms, about 10 s in
  // all.
  const Atom tray = XInternAtom(dpy(display_), "_NET_SYSTEM_TRAY_S0", False);
  for (int i = 0; i < 100; ++i) {
    if (XGetSelectionOwner(dpy(display_), tray) != None &&
        hasProperty(DefaultRootWindow(dpy(display_)), "_NET_SUPPORTING_WM_CHECK")) {
      return {};
    }
    usleep(100000);
  }
  return "openbox or trayer did not come up";
}

std::string XDesktop::caption(unsigned long window) const {
  Display* d = dpy(display_);
  // Makes the server handle this connection's queued requests before the property is read.
  XSync(d, False);
  const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // Asks for up to 4096 32-bit units of UTF8_STRING. When the property is absent, the result is an
  // empty string.
  if (XGetWindowProperty(d, window, name, 0, 4096, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    // For an 8-bit property such as UTF8_STRING, the item count is the byte count.
    text.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

void XDesktop::click(QPoint at, unsigned button) const {
  Display* d = dpy(display_);
  // Screen -1 means the current screen, so the position is absolute on it. The button is pressed
  // and released there, and XFlush sends the events without waiting for the server.
  XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
  XTestFakeButtonEvent(d, button, True, CurrentTime);
  XTestFakeButtonEvent(d, button, False, CurrentTime);
  XFlush(d);
}

bool XDesktop::hasProperty(unsigned long window, const char* property) const {
  Display* d = dpy(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Fetches at most one unit. A type other than None means the property exists, whatever its type.
  const bool found =
      XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, 1, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      type != None;
  if (data) XFree(data);
  return found;
}

}  // namespace vaultine::test
