// TKVFormAnim: makes a window appear or disappear by clipping it to a
// sequence of shapes that grow from, or shrink towards, its centre or an
// edge. The shapes are computed by buildAnimShapes() without any window, so
// they can be checked on their own; the component applies them with
// QWidget::setMask and waits between them through the host.
#pragma once

#include <QPointer>
#include <QRegion>
#include <functional>
#include <memory>
#include <vector>

#include "app/collaborators.h"
#include "platform/host.h"

class QWidget;

namespace vaultine::ui {

enum class AnimFamily {
  Ellipse,
  Rectangle,
  RoundedRectangle,
  Horizontally,
  Vertically,
  Television,
  ToBottom,
  ToTop,
};

enum class AnimShapeKind { Ellipse, Rectangle, RoundedRectangle };

// One clip shape in window coordinates; right and bottom are exclusive.
struct AnimShape {
  AnimShapeKind kind = AnimShapeKind::Rectangle;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool operator==(const AnimShape&) const = default;
};

constexpr int kMaxAnimShapes = 600;

// The shapes of one animation of a width × height window, in the order a
// disappearing window shows them (an appearing one shows them reversed).
std::vector<AnimShape> buildAnimShapes(AnimFamily family, int width, int height);

// The region a shape clips to. Empty shapes give an empty region.
QRegion animShapeRegion(const AnimShape& shape, int cornerWidth = 0, int cornerHeight = 0);

// A mask that hides the whole window. (An empty QRegion would remove the
// mask instead.)
QRegion hiddenWindowMask();

// Milliseconds waited after each shape.
int animPause(AnimFamily family, bool disappearing);

class TKVFormAnim : public app::FormAnimation {
 public:
  // `window` is the form that is animated; it may be null (nothing is shown
  // then, but the sequence and its pauses still run).
  TKVFormAnim(QWidget* window, platform::Host& host);
  ~TKVFormAnim() override;
  TKVFormAnim(const TKVFormAnim&) = delete;
  TKVFormAnim& operator=(const TKVFormAnim&) = delete;

  void DisappearEllipse();
  void DisappearRectangle() override;
  void DisappearRoundedRectangle(int CornerWidth, int CornerHeight);
  void DisappearHorizontally();
  void DisappearVertically();
  void DisappearTelevision();
  void DisappearToBottom();
  void DisappearToTop();
  void AppearEllipse();
  void AppearRectangle();
  void AppearRoundedRectangle(int CornerWidth, int CornerHeight);
  void AppearHorizontally();
  void AppearVertically();
  void AppearTelevision();
  void AppearToTop();
  void AppearToBottom();

  // Raised at the end of every animation, unless the component is being
  // destroyed by then.
  std::function<void(TKVFormAnim& sender)> OnComplete;
  // Called with every region applied, in order (for tests and for windows
  // that cannot be clipped and show the sequence another way).
  std::function<void(const QRegion& region)> OnApplyRegion;

 private:
  void disappear(AnimFamily family, int cornerWidth = 0, int cornerHeight = 0);
  void appear(AnimFamily family, int cornerWidth = 0, int cornerHeight = 0);
  // False when the component was destroyed meanwhile.
  bool apply(const QRegion& region, int pauseMs);

  QPointer<QWidget> window_;
  platform::Host& host_;
  // Cleared by the destructor, so an animation whose pause let the owner
  // destroy the component stops without touching it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vaultine::ui
