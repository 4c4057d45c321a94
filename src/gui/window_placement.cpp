// Placing the main window on the screens.
#include "gui/window_placement.h"

#include <algorithm>
#include <limits>

namespace vaultine::gui {
namespace {

// Squared distance between two rectangles (0 when they touch or overlap).
qint64 distance2(const QRect& a, const QRect& b) {
  const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
  const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
  return dx * dx + dy * dy;
}

}  // namespace

QRect onNearestScreen(const QRect& frame, const QList<QRect>& screens) {
  if (screens.isEmpty()) return frame;
  const QRect* nearest = nullptr;
  qint64 best = std::numeric_limits<qint64>::max();
  for (const QRect& screen : screens) {
    if (screen.intersects(frame)) return frame;
    const qint64 d = distance2(frame, screen);
    if (d < best) best = d, nearest = &screen;
  }
  QRect placed = frame;
  // Inside the screen where it fits; the top left corner (title bar and
  // menu) stays visible where it does not.
  placed.moveLeft(
      std::max(nearest->left(), std::min(frame.left(), nearest->right() + 1 - frame.width())));
  placed.moveTop(
      std::max(nearest->top(), std::min(frame.top(), nearest->bottom() + 1 - frame.height())));
  return placed;
}

QRect centredOn(const QSize& size, const QRect& screen) {
  QRect r(QPoint(0, 0), size);
  r.moveCenter(screen.center());
  return r;
}

}  // namespace vaultine::gui
