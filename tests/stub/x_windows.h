// Finding the program's windows on the X server, for the helper programs
// that drive and photograph them under Xvfb, with or without a window
// manager (which puts each top-level window inside a frame of its own).
#pragma once

#include <X11/Xlib.h>

#include <cstring>

namespace vaultine::test {

// A window below `parent` (searched `depth` levels down: a window
// manager's frame holds the program's window one or two levels below the
// root) that is viewable, whose name contains `text` and, when `width` is
// not 0, that is that wide (a negative `width`: at least that wide); 0 when
// there is none.
inline Window findWindowBelow(Display* display, Window parent, const char* text, int width,
                              int depth) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (std::strstr(name, text) != nullptr &&
          (width == 0 || attributes.width == width || (width < 0 && attributes.width >= -width))) {
        found = children[i];
      }
      XFree(name);
      continue;  // a named window is a program's own: nothing below it is
    }
    if (depth > 1) found = findWindowBelow(display, children[i], text, width, depth - 1);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// A program's top-level window, as findWindowBelow describes.
inline Window findWindow(Display* display, const char* text, int width) {
  return findWindowBelow(display, DefaultRootWindow(display), text, width, 3);
}

}  // namespace vaultine::test
