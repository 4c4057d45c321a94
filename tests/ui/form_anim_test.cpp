// Window animations: the shape sequences, and the component clipping a
// window with them, pausing through the host.
#include "ui/form_anim.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "support/scripted_host.h"

namespace vaultine::ui {
namespace {

// One row of the shape table: the family and window size given to buildAnimShapes and the count it
// must return.
struct SequenceCase {
  AnimFamily family;
  int width, height;
  std::size_t shapes;
  std::size_t emptyAtEnd;  // how many of the last shapes are empty
};

class AnimSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(AnimSequence, CountsAndEmptyTail) {
  const SequenceCase c = GetParam();
  const auto shapes = buildAnimShapes(c.family, c.width, c.height);
  ASSERT_EQ(shapes.size(), c.shapes);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    // Exactly the last emptyAtEnd shapes must be empty and every earlier one non-empty; with
    // emptyAtEnd 0 the condition never holds, so no shape may be empty.
    EXPECT_EQ(shapes[i].empty(), i >= shapes.size() - c.emptyAtEnd) << "shape " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, AnimSequence,
                         testing::Values(
                             // The vertical inset passes half of 300 at step 75: empty, then end.
                             SequenceCase{AnimFamily::Rectangle, 400, 300, 76, 2},
                             SequenceCase{AnimFamily::Ellipse, 400, 300, 76, 2},
                             SequenceCase{AnimFamily::RoundedRectangle, 400, 300, 76, 2},
                             // Odd half height: the inset jumps over the middle, one empty shape.
                             SequenceCase{AnimFamily::Rectangle, 400, 303, 76, 1},
                             // Narrow: the horizontal inset ends it at half the width.
                             SequenceCase{AnimFamily::Ellipse, 100, 300, 25, 0},
                             SequenceCase{AnimFamily::Horizontally, 400, 300, 100, 0},
                             SequenceCase{AnimFamily::Vertically, 400, 300, 75, 1},
                             SequenceCase{AnimFamily::ToBottom, 400, 300, 150, 1},
                             SequenceCase{AnimFamily::ToTop, 400, 300, 150, 1},
                             SequenceCase{AnimFamily::ToBottom, 300, 2000, 600, 0},
                             SequenceCase{AnimFamily::Television, 400, 300, 99, 1}));

// Shape 0 is inset 2 pixels vertically and 0 horizontally, and each step adds 2 on every side, so
// shape 10 is (20, 22, 380, 278); the last, shape 75, is a reversed box with left 400 and right 0.
TEST(AnimShapes, RectangleEdgesAndForcedEmptyShape) {
  const auto shapes = buildAnimShapes(AnimFamily::Rectangle, 400, 300);
  EXPECT_EQ(shapes[0], (AnimShape{AnimShapeKind::Rectangle, 0, 2, 400, 298}));
  EXPECT_EQ(shapes[10], (AnimShape{AnimShapeKind::Rectangle, 20, 22, 380, 278}));
  EXPECT_EQ(shapes[75].left, 400);
  EXPECT_EQ(shapes[75].right, 0);
}

// Shape 73 is the 4-pixel band from 148 to 152; after it only the sides move, 8 pixels a step, so
// shapes 74 through 98 take left from 8 to 200, the table's 99 shapes.
TEST(AnimShapes, TelevisionClosesToABandThenShortensIt) {
  const auto shapes = buildAnimShapes(AnimFamily::Television, 400, 300);
  EXPECT_EQ(shapes[0], (AnimShape{AnimShapeKind::Rectangle, 0, 2, 400, 298}));
  EXPECT_EQ(shapes[73], (AnimShape{AnimShapeKind::Rectangle, 0, 148, 400, 152}));
  EXPECT_EQ(shapes[74], (AnimShape{AnimShapeKind::Rectangle, 8, 148, 392, 152}));
  EXPECT_EQ(shapes.back(), (AnimShape{AnimShapeKind::Rectangle, 200, 148, 200, 152}));
  EXPECT_EQ(animPause(AnimFamily::Television, true), 5);
  EXPECT_EQ(animPause(AnimFamily::Television, false), 10);
}

TEST(AnimShapes, RegionsFollowTheShapeKind) {
  const AnimShape box{AnimShapeKind::Rectangle, 10, 10, 110, 60};
  EXPECT_TRUE(animShapeRegion(box).contains(QPoint(10, 10)));
  AnimShape ellipse = box;
  ellipse.kind = AnimShapeKind::Ellipse;
  EXPECT_FALSE(animShapeRegion(ellipse).contains(QPoint(11, 11)));
  EXPECT_TRUE(animShapeRegion(ellipse).contains(QPoint(60, 35)));
  AnimShape rounded = box;
  rounded.kind = AnimShapeKind::RoundedRectangle;
  EXPECT_FALSE(animShapeRegion(rounded, 40, 40).contains(QPoint(11, 11)));
  EXPECT_TRUE(animShapeRegion(rounded, 40, 40).contains(QPoint(40, 12)));
  // A box whose left lies beyond its right, like the last rectangle shape, gives an empty region.
  EXPECT_TRUE(animShapeRegion(AnimShape{AnimShapeKind::Rectangle, 400, 2, 0, 298}).isEmpty());
}

class FormAnimTest : public testing::Test {
 protected:
  // The 400 by 300 size matches the table's first rows, so their shape counts apply here.
  FormAnimTest() { window.resize(400, 300); }
  test::ScriptedHost host;
  QWidget window;
};

TEST_F(FormAnimTest, DisappearRectangleClipsStepByStepThenHidesTheWindow) {
  TKVFormAnim anim(&window, host);
  std::vector<QRegion> applied;
  int completed = 0;
  anim.OnApplyRegion = [&](const QRegion& r) { applied.push_back(r); };
  anim.OnComplete = [&](TKVFormAnim&) { ++completed; };
  window.show();
  anim.DisappearRectangle();
  ASSERT_EQ(applied.size(), 77u);  // 76 shapes, then the hidden window
  // A shape (left, top, right, bottom) becomes a region right − left wide and bottom − top high:
  // shape 0, (0, 2, 400, 298), gives 400 by 296.
  EXPECT_EQ(applied[0], QRegion(0, 2, 400, 296));
  EXPECT_TRUE(applied.back().isEmpty());
  EXPECT_EQ(window.mask(), hiddenWindowMask());
  // 760 matches 76 shapes at 10 ms each on the host's virtual clock.
  EXPECT_EQ(host.tickCount(), 760);
  EXPECT_EQ(completed, 1);
}

TEST_F(FormAnimTest, AppearShowsTheShapesReversedAndEndsUnclipped) {
  TKVFormAnim anim(&window, host);
  std::vector<QRegion> applied;
  anim.OnApplyRegion = [&](const QRegion& r) { applied.push_back(r); };
  anim.AppearHorizontally();
  ASSERT_EQ(applied.size(), 101u);
  EXPECT_TRUE(applied.front().isEmpty());
  // Shapes run last to first: after the empty one comes the narrowest band, 4 pixels around x =
  // 200, and the full window ends it.
  EXPECT_EQ(applied[1], QRegion(198, 0, 4, 300));
  EXPECT_EQ(applied.back(), QRegion(0, 0, 400, 300));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.mask().isEmpty());
  // 1000 matches 100 shapes at 10 ms each.
  EXPECT_EQ(host.tickCount(), 1000);
}

TEST_F(FormAnimTest, DestroyedDuringItsPausesItStopsWithoutCompleting) {
  auto anim = std::make_unique<TKVFormAnim>(&window, host);
  int completed = 0, applied = 0;
  anim->OnComplete = [&](TKVFormAnim&) { ++completed; };
  anim->OnApplyRegion = [&](const QRegion&) { ++applied; };
  // The host's sleep advances the virtual clock, so this timer fires inside one of the animation's
  // pauses and destroys it while DisappearTelevision is still running; the raw pointer keeps that
  // call possible after the reset.
  const int timer = host.startTimer(100, [&] { anim.reset(); });
  TKVFormAnim* running = anim.get();
  running->DisappearTelevision();
  // Removed here because its lambda refers to locals of this test.
  host.stopTimer(timer);
  EXPECT_EQ(completed, 0);
  // Fewer than 30 regions, of the 99 a full television sequence has, shows it stopped early.
  EXPECT_LT(applied, 30);
}

}  // namespace
}  // namespace vaultine::ui
