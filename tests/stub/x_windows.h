// Finding the program's windows on the X server, for the helper programs
// that drive and photograph them under Xvfb.
#pragma once

#include <X11/Xlib.h>

#include <cstring>

namespace vaultine::test {

// A top-level window that is viewable, whose name contains `text` and, when
// `width` is not 0, that is that wide (a negative `width`: at least that
// wide); 0 when there is none.
inline Window findWindow(Display* display, const char* text, int width) {
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    char* name = nullptr;
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable &&
        (width == 0 || attributes.width == width || (width < 0 && attributes.width >= -width)) &&
        XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (std::strstr(name, text) != nullptr) found = children[i];
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace vaultine::test
