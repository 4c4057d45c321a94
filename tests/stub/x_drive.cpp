// x-drive: plays a user's part on an X display through the XTest extension,
// for the window test of the self-decrypting program under Xvfb. Steps run
// in order; the program fails at the first that cannot be done.
//
//   wait TEXT WIDTH   wait (up to 20 s) for a shown top-level window whose
//                     name contains TEXT and whose width is WIDTH (0: any;
//                     -N: at least N, to tell a dialog with a long text from
//                     an earlier one of the same name), then put the pointer
//                     and the keyboard focus into it
//   type TEXT         type TEXT (letters, digits and spaces)
//   key KEYSYM        press and release one key (Return, Escape, Tab, ...)
//   stays TEXT WIDTH SECONDS
//                     the window (as for wait) is there, and still there
//                     at every look for SECONDS
//   wm                wait (up to 20 s) for a window manager to run
//   answer TEXT WIDTH KEYSYM
//                     press KEYSYM in the window (as for wait) until it is
//                     gone, at most 20 s: a dialog shown again right away
//                     may drop a key that comes before it takes its focus
//
// Usage: x-drive STEP...
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x_windows.h"

using vaultine::test::findWindow;

namespace {

bool waitFor(Display* display, const char* text, int width) {
  Window window = 0;
  for (int waited = 0; window == 0 && waited < 200; ++waited) {
    window = findWindow(display, text, width);
    if (window == 0) ::usleep(100000);
  }
  if (window == 0) return false;
  ::usleep(300000);  // let it take its focus and draw
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XTestFakeMotionEvent(display, DefaultScreen(display), attributes.x + attributes.width / 2,
                       attributes.y + attributes.height / 2, 0);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  ::usleep(100000);
  return true;
}

bool press(Display* display, KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) return false;
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  XSync(display, False);
  ::usleep(30000);
  return true;
}

// Whether a window manager runs: it names its check window on the root
// window (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  // Xvfb may drop a connection made while it is busy with another client.
  Display* display = XOpenDisplay(nullptr);
  for (int attempt = 0; display == nullptr && attempt < 20; ++attempt) {
    ::usleep(100000);
    display = XOpenDisplay(nullptr);
  }
  if (display == nullptr) {
    std::fprintf(stderr, "x-drive: no display\n");
    return 1;
  }
  // A window may vanish between finding it and focusing it (a dialog that
  // has just been answered): that is no reason to stop.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  int ignored = 0;
  if (!XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored)) {
    std::fprintf(stderr, "x-drive: the display has no XTest extension\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    bool done = false;
    if (step == "wait" && i + 2 < argc) {
      done = waitFor(display, argv[i + 1], std::atoi(argv[i + 2]));
      i += 2;
    } else if (step == "type" && i + 1 < argc) {
      done = true;
      for (const char* c = argv[++i]; *c != '\0' && done; ++c) {
        const char name[2] = {*c, '\0'};
        done = press(display, *c == ' ' ? XK_space : XStringToKeysym(name));
      }
    } else if (step == "key" && i + 1 < argc) {
      done = press(display, XStringToKeysym(argv[++i]));
    } else if (step == "stays" && i + 3 < argc) {
      const char* text = argv[i + 1];
      const int width = std::atoi(argv[i + 2]);
      const int looks = static_cast<int>(std::atof(argv[i + 3]) * 20);
      i += 3;
      done = waitFor(display, text, width);
      for (int look = 0; done && look < looks; ++look) {
        ::usleep(50000);
        done = findWindow(display, text, width) != 0;
      }
    } else if (step == "wm") {
      for (int waited = 0; !done && waited < 200; ++waited) {
        done = windowManagerRuns(display);
        if (!done) ::usleep(100000);
      }
    } else if (step == "answer" && i + 3 < argc) {
      const char* text = argv[i + 1];
      const int width = std::atoi(argv[i + 2]);
      const KeySym keysym = XStringToKeysym(argv[i + 3]);
      i += 3;
      for (int tries = 0; !done && tries < 28 && waitFor(display, text, width); ++tries) {
        press(display, keysym);
        ::usleep(300000);
        done = findWindow(display, text, width) == 0;
      }
    }
    if (!done) {
      std::fprintf(stderr, "x-drive: step %d (%s) failed\n", i, step.c_str());
      return 1;
    }
    std::printf("%s done\n", step.c_str());
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
