// The connection to the X server, made only when the window view is about to
// run and handed to FLTK, so the program connects once. Kept apart from the
// other sources because the X11 headers define short macros (None, Status,
// ...) that clash with ordinary names.
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "stub/fltk_view.h"
#include "stub/stub_texts.h"

namespace vaultine::stub {
namespace {

// Whether FLTK will find a font to draw with on `display`: it opens its
// fonts through Xft and ends the program ("Unable to find fonts") when not
// even the plain sans-serif one opens, as on a server reached over ssh -X
// that has no fonts installed.
bool hasUsableFont(Display* display) {
  XftFont* font =
      ::XftFontOpen(display, DefaultScreen(display), XFT_FAMILY, XftTypeString, "sans",
                    XFT_PIXEL_SIZE, XftTypeDouble, 14.0, static_cast<const char*>(nullptr));
  if (font == nullptr) return false;
  ::XftFontClose(display, font);
  return true;
}

}  // namespace

bool connectDisplay(const std::string& programName) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  // A server that is busy accepting other clients may drop a new connection
  // at once; a second attempt a moment later is usually taken.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) ::usleep(50000);
    if (Display* display = ::XOpenDisplay(nullptr)) {
      if (!hasUsableFont(display)) {
        ::XCloseDisplay(display);
        std::fputs((programName + ": " +
                    tr("no font to draw the window with on the display %1; working in "
                       "the terminal",
                       {name}) +
                    "\n")
                       .c_str(),
                   stderr);
        return false;
      }
      ::fl_open_display(display);
      return true;
    }
  }
  return false;
}

}  // namespace vaultine::stub
