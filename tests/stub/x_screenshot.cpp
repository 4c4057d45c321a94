// x-screenshot: waits until a top-level window whose name contains TEXT is
// shown on the X display, then writes its picture as a PNG file. Used by
// the window test of the self-decrypting program under Xvfb. With a
// rectangle it also prints how many grey levels its pixels take ("levels
// N"): text drawn with anti-aliasing has many between the ink and the
// background, text drawn without has two. It also prints where dark text
// lies in the rectangle ("ink rows N right R"): N bands of rows that hold
// ink (lines of text) and R the last column with ink (-1: none), so that a
// test can tell text wrapped inside a box from text cut off at its edge,
// and how many rows hold the dark blue of a selected item ("selected rows
// N"). A HEIGHT of 0 or below reaches that many pixels above the window's
// bottom. It always prints the window's size and where it lies on the
// screen ("at X Y", inside any window manager's frame).
//
// Usage: x-screenshot TEXT OUTPUT.png [SECONDS [X Y WIDTH HEIGHT]]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "x_windows.h"

namespace {

// A top-level window that is viewable and whose name contains `text`.
void putBig32(std::string& out, uint32_t v) {
  for (int k = 3; k >= 0; --k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  putBig32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  putBig32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                            static_cast<uInt>(body.size()))));
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<std::size_t>(y) * width * 3,
               static_cast<std::size_t>(width) * 3);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                9) != Z_OK) {
    return false;
  }
  packed.resize(size);
  std::string header;
  putBig32(header, static_cast<uint32_t>(width));
  putBig32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x-screenshot TEXT OUTPUT.png [SECONDS [X Y WIDTH HEIGHT]]\n");
    return 2;
  }
  const double seconds = argc > 3 ? std::atof(argv[3]) : 15.0;
  // Xvfb may drop a connection made while it is busy with another client.
  Display* display = XOpenDisplay(nullptr);
  for (int attempt = 0; display == nullptr && attempt < 20; ++attempt) {
    ::usleep(100000);
    display = XOpenDisplay(nullptr);
  }
  if (display == nullptr) {
    std::fprintf(stderr, "x-screenshot: no display\n");
    return 1;
  }
  Window window = 0;
  for (int waited = 0; window == 0 && waited < seconds * 10; ++waited) {
    window = vaultine::test::findWindow(display, argv[1], 0);
    if (window == 0) ::usleep(100000);
  }
  if (window == 0) {
    std::fprintf(stderr, "x-screenshot: no window named \"%s\"\n", argv[1]);
    return 1;
  }
  ::usleep(700000);  // let it finish drawing
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  int screenX = 0;
  int screenY = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &screenX, &screenY,
                        &child);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(attributes.width) * attributes.height * 3);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      rgb.push_back(static_cast<uint8_t>((pixel & image->red_mask) >> 16));
      rgb.push_back(static_cast<uint8_t>((pixel & image->green_mask) >> 8));
      rgb.push_back(static_cast<uint8_t>(pixel & image->blue_mask));
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  if (!writePng(argv[2], attributes.width, attributes.height, rgb)) return 1;
  std::printf("%dx%d\n", attributes.width, attributes.height);
  std::printf("at %d %d\n", screenX, screenY);
  if (argc > 7) {
    const int left = std::atoi(argv[4]), top = std::atoi(argv[5]);
    const int right = std::min(attributes.width, left + std::atoi(argv[6]));
    const int height = std::atoi(argv[7]);
    const int bottom =
        std::min(attributes.height, height > 0 ? top + height : attributes.height + height);
    std::set<int> levels;
    int inkRows = 0;
    int inkRight = -1;
    int selectedRows = 0;
    bool inBand = false;
    for (int y = std::max(top, 0); y < bottom; ++y) {
      bool ink = false;
      bool selected = false;
      for (int x = std::max(left, 0); x < right; ++x) {
        const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * attributes.width + x) * 3];
        if (p[0] < 40 && p[1] < 40 && p[2] >= 100) selected = true;
        const int grey = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
        levels.insert(grey);
        if (grey < 96) {
          ink = true;
          inkRight = std::max(inkRight, x - left);
        }
      }
      if (ink && !inBand) ++inkRows;
      inBand = ink;
      if (selected) ++selectedRows;
    }
    std::printf("levels %zu\n", levels.size());
    std::printf("ink rows %d right %d\n", inkRows, inkRight);
    std::printf("selected rows %d\n", selectedRows);
  }
  return 0;
}
