// Window animations: the shape sequences of every family and their
// application as window masks.
#include "ui/form_anim.h"

#include <QPainterPath>
#include <QPolygon>
#include <QWidget>

namespace vaultine::ui {
namespace {

// Only the three shrinking families reach this mapping; any other family falls to Rectangle.
AnimShapeKind kindOf(AnimFamily family) {
  switch (family) {
    case AnimFamily::Ellipse:
      return AnimShapeKind::Ellipse;
    case AnimFamily::RoundedRectangle:
      return AnimShapeKind::RoundedRectangle;
    default:
      return AnimShapeKind::Rectangle;
  }
}

// Ellipse, Rectangle and RoundedRectangle: insets of 2 pixels a step on
// every side. Once the vertical inset passes the middle the shape is empty
// and the sequence ends with the next step.
std::vector<AnimShape> shrinking(AnimShapeKind kind, int w, int h) {
  std::vector<AnimShape> shapes;
  const int halfW = w / 2, halfH = h / 2;
  bool endNext = false;
  for (int k = 0; k < kMaxAnimShapes; ++k) {
    // The horizontal inset reaching half the width also ends the sequence, so a narrow window
    // stops without the forced empty step.
    if (endNext || 2 * k >= halfW) break;
    // The top inset runs one step ahead of the left inset. For a 10 × 8 window, k=0 gives
    // (0,2)-(10,6) and k=1 gives (2,4)-(8,4), which is already empty. k=2 passes the vertical
    // middle, is forced empty and ends the sequence, so there are three shapes.
    AnimShape s{kind, 2 * k, 2 * (k + 1), w - 2 * k, h - 2 * (k + 1)};
    if (2 * (k + 1) > halfH) {
      // With left at w and right at 0 the shape is empty whatever the width, so its region hides
      // the window.
      s.left = w;
      s.right = 0;
      endNext = true;
    }
    shapes.push_back(s);
  }
  return shapes;
}

// Closes in from top and bottom over the full width, 2 pixels a step, then narrows the strip by 8
// pixels a side. For 40 × 10 this gives (0,2)-(40,8), (0,4)-(40,6), (8,4)-(32,6) and
// (16,4)-(24,6).
std::vector<AnimShape> television(int w, int h) {
  std::vector<AnimShape> shapes;
  const int halfW = w / 2, halfH = h / 2;
  // Stays 0 for heights of 5 or less, and the second phase then narrows the whole height.
  int lastT = 0;
  for (int t = 2; t < halfH && static_cast<int>(shapes.size()) < kMaxAnimShapes; t += 2) {
    shapes.push_back({AnimShapeKind::Rectangle, 0, t, w, h - t});
    lastT = t;
  }
  int previous = 0;
  while (static_cast<int>(shapes.size()) < kMaxAnimShapes && previous + 6 < halfW) {
    const int c = previous + 8;
    shapes.push_back({AnimShapeKind::Rectangle, c, lastT, w - c, h - lastT});
    previous = c;
  }
  return shapes;
}

}  // namespace

std::vector<AnimShape> buildAnimShapes(AnimFamily family, int w, int h) {
  std::vector<AnimShape> shapes;
  const auto rect = AnimShapeKind::Rectangle;
  switch (family) {
    case AnimFamily::Ellipse:
    case AnimFamily::Rectangle:
    case AnimFamily::RoundedRectangle:
      return shrinking(kindOf(family), w, h);
    case AnimFamily::Television:
      return television(w, h);
    case AnimFamily::Horizontally:
      // Only the left and right edges move; the last shape can still be non-empty, and disappear()
      // hides the rest with its final empty region.
      for (int k = 0; k < kMaxAnimShapes && 2 * k < w / 2; ++k)
        shapes.push_back({rect, 2 * k, 0, w - 2 * k, h});
      break;
    case AnimFamily::Vertically:
      for (int k = 0; k < kMaxAnimShapes && 2 * k < h / 2; ++k) {
        AnimShape s{rect, 0, 2 * (k + 1), w, h - 2 * (k + 1)};
        // Past the middle, the shape is set to left w and right 0, which makes it empty, as in
        // shrinking().
        if (2 * (k + 1) > h / 2) s = {rect, w, s.top, 0, s.bottom};
        shapes.push_back(s);
      }
      break;
    case AnimFamily::ToBottom:
      // The top moves down 2 pixels a step; with h = 5 the tops are 2, 4 and 6, and the last of
      // these is empty.
      for (int k = 0; k < kMaxAnimShapes && 2 * k < h; ++k)
        shapes.push_back({rect, 0, 2 * (k + 1), w, h});
      break;
    case AnimFamily::ToTop:
      for (int k = 0; k < kMaxAnimShapes && 2 * k < h; ++k)
        shapes.push_back({rect, 0, 0, w, h - 2 * (k + 1)});
      break;
  }
  return shapes;
}

QRegion animShapeRegion(const AnimShape& shape, int cornerWidth, int cornerHeight) {
  if (shape.empty()) return {};
  const QRect box(shape.left, shape.top, shape.right - shape.left, shape.bottom - shape.top);
  switch (shape.kind) {
    case AnimShapeKind::Ellipse:
      return QRegion(box, QRegion::Ellipse);
    case AnimShapeKind::Rectangle:
      return QRegion(box);
    case AnimShapeKind::RoundedRectangle: {
      QPainterPath path;
      // The corner sizes are taken as diameters and halved into radii; the path is flattened to a
      // polygon because QRegion has no rounded-rectangle form.
      path.addRoundedRect(box, cornerWidth / 2.0, cornerHeight / 2.0);
      return QRegion(path.toFillPolygon().toPolygon());
    }
  }
  return {};
}

// The one pixel at (-1, -1) lies outside the window, so this mask shows nothing.
QRegion hiddenWindowMask() { return QRegion(-1, -1, 1, 1); }

int animPause(AnimFamily family, bool disappearing) {
  return disappearing && family == AnimFamily::Television ? 5 : 10;
}

TKVFormAnim::TKVFormAnim(QWidget* window, platform::Host& host) : window_(window), host_(host) {}

TKVFormAnim::~TKVFormAnim() { *alive_ = false; }

bool TKVFormAnim::apply(const QRegion& region, int pauseMs) {
  // Copied before the callback and the sleep, either of which may destroy the component; the copy
  // is what is read at the end.
  const std::shared_ptr<bool> alive = alive_;
  if (OnApplyRegion) OnApplyRegion(region);
  if (window_) {
    window_->setMask(region.isEmpty() ? hiddenWindowMask() : region);
    window_->repaint();
  }
  if (pauseMs > 0) host_.sleep(pauseMs);
  return *alive;
}

void TKVFormAnim::disappear(AnimFamily family, int cornerWidth, int cornerHeight) {
  const std::shared_ptr<bool> alive = alive_;
  // Without a window the size is 0 × 0, for which every family gives no shapes, so only the final
  // hiding step runs.
  const int w = window_ ? window_->width() : 0, h = window_ ? window_->height() : 0;
  const std::vector<AnimShape> shapes = buildAnimShapes(family, w, h);
  const int pause = animPause(family, true);
  for (const AnimShape& s : shapes) {
    if (!apply(animShapeRegion(s, cornerWidth, cornerHeight), pause)) return;
  }
  // Horizontally and Television can end on a non-empty shape; this empty region leaves the window
  // fully hidden.
  if (!apply(QRegion(), 0)) return;
  if (*alive && OnComplete) OnComplete(*this);
}

void TKVFormAnim::appear(AnimFamily family, int cornerWidth, int cornerHeight) {
  const std::shared_ptr<bool> alive = alive_;
  const int w = window_ ? window_->width() : 0, h = window_ ? window_->height() : 0;
  const std::vector<AnimShape> shapes = buildAnimShapes(family, w, h);
  // Masked before show(), so the window is never seen whole before the smallest shape.
  if (!apply(QRegion(), 0)) return;
  if (window_) window_->show();
  const int pause = animPause(family, false);
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
    if (!apply(animShapeRegion(*it, cornerWidth, cornerHeight), pause)) return;
  }
  // The largest shape can still be inset (a shrinking sequence starts 2 pixels down), so the mask
  // is removed to show the whole window.
  if (window_) window_->clearMask();
  if (*alive && OnComplete) OnComplete(*this);
}

// Each public method only picks the family; the corner sizes stay 0 except in the
// rounded-rectangle methods.
void TKVFormAnim::DisappearEllipse() { disappear(AnimFamily::Ellipse); }
void TKVFormAnim::DisappearRectangle() { disappear(AnimFamily::Rectangle); }
void TKVFormAnim::DisappearRoundedRectangle(int CornerWidth, int CornerHeight) {
  disappear(AnimFamily::RoundedRectangle, CornerWidth, CornerHeight);
}
void TKVFormAnim::DisappearHorizontally() { disappear(AnimFamily::Horizontally); }
void TKVFormAnim::DisappearVertically() { disappear(AnimFamily::Vertically); }
void TKVFormAnim::DisappearTelevision() { disappear(AnimFamily::Television); }
void TKVFormAnim::DisappearToBottom() { disappear(AnimFamily::ToBottom); }
void TKVFormAnim::DisappearToTop() { disappear(AnimFamily::ToTop); }
void TKVFormAnim::AppearEllipse() { appear(AnimFamily::Ellipse); }
void TKVFormAnim::AppearRectangle() { appear(AnimFamily::Rectangle); }
void TKVFormAnim::AppearRoundedRectangle(int CornerWidth, int CornerHeight) {
  appear(AnimFamily::RoundedRectangle, CornerWidth, CornerHeight);
}
void TKVFormAnim::AppearHorizontally() { appear(AnimFamily::Horizontally); }
void TKVFormAnim::AppearVertically() { appear(AnimFamily::Vertically); }
void TKVFormAnim::AppearTelevision() { appear(AnimFamily::Television); }
void TKVFormAnim::AppearToTop() { appear(AnimFamily::ToTop); }
void TKVFormAnim::AppearToBottom() { appear(AnimFamily::ToBottom); }

}  // namespace vaultine::ui
