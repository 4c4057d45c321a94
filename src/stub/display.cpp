// The connection to the X server, made only when the window view is about to
// run and handed to FLTK, so the program connects once. Kept apart from the
// other sources because the X11 headers define short macros (None, Status,
// ...) that clash with ordinary names.
#include <FL/x.H>
#include <unistd.h>

#include <cstdlib>

#include "stub/fltk_view.h"

namespace vaultine::stub {

bool connectDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  // A server that is busy accepting other clients may drop a new connection
  // at once; a second attempt a moment later is usually taken.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) ::usleep(50000);
    if (Display* display = ::XOpenDisplay(nullptr)) {
      ::fl_open_display(display);
      return true;
    }
  }
  return false;
}

}  // namespace vaultine::stub
