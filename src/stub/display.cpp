// Whether the window view can run: an X display that answers. Kept apart
// from the other sources because the X11 headers define short macros
// (None, Status, ...) that clash with ordinary names.
#include <X11/Xlib.h>

#include <cstdlib>

#include "stub/fltk_view.h"

namespace vaultine::stub {

bool displayAvailable() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  Display* display = ::XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  ::XCloseDisplay(display);
  return true;
}

}  // namespace vaultine::stub
