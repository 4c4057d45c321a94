// Picture transitions: the frames of the telling styles pixel by pixel,
// the extents, and the control's progress (Step, Reverse, Manual, the
// threaded mode, placement).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/scripted_host.h"
#include "ui/picture_reveal.h"
#include "ui/reveal_styles.h"

namespace vaultine::ui {
namespace {

// A 2:1 picture whose sides stay at or below 255, so coordinates() can hold x and y exactly in one
// channel each.
constexpr int W = 200, H = 100;

QImage filled(QColor c, int w = W, int h = H) {
  QImage img(w, h, kRevealFormat);
  img.fill(c);
  return img;
}

// Each pixel tells where it comes from: red = x, green = y, blue = 255.
QImage coordinates() {
  QImage img(W, H, kRevealFormat);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) img.setPixelColor(x, y, QColor(x, y, 255));
  return img;
}

// kOld has blue 30 while every pixel of coordinates() has blue 255, so isOld cannot mistake a new
// pixel for an old one.
const QColor kOld(10, 20, 30);

// Each call starts from an all-old frame and a generator seeded with 7, so styles that draw random
// numbers give the same frame every run.
QImage frameAt(int style, int percent, const QImage& newImage, int step = 4) {
  QImage frame = filled(kOld);
  crypto::KeystreamGenerator random;
  random.SetSeed(7u);
  renderRevealFrame(frame, newImage, style, percent, step, random);
  return frame;
}

bool isOld(const QImage& frame, int x, int y) { return frame.pixelColor(x, y) == kOld; }

// x and y are the given percent of the width and height: 50 % of 200 by 100 gives 100 and 50, 10 %
// of 90 by 300 gives 9 and 30.
TEST(RevealExtents, FollowThePicturesProportions) {
  const RevealExtents wide = revealExtents(200, 100, 50, 6);
  EXPECT_EQ(wide.x, 100);
  EXPECT_EQ(wide.y, 50);
  EXPECT_EQ(wide.b, 13);
  const RevealExtents tall = revealExtents(90, 300, 10, 4);
  EXPECT_EQ(tall.y, 30);
  EXPECT_EQ(tall.x, 9);
  EXPECT_EQ(tall.b, 13);
}

TEST(RevealFrames, EveryStyleShowsExactlyTheNewPictureAt100) {
  const QImage picture = coordinates();
  for (int style = 1; style <= kRevealStyleCount; ++style) {
    EXPECT_EQ(frameAt(style, 100, picture), picture) << "style " << style;
  }
}

TEST(RevealFrames, FamiliesByIndex) {
  // Adjacent indices pin the family boundaries: 17 and 18, 57 and 58, 117 and 118.
  EXPECT_EQ(revealFamily(0), RevealFamily::Custom);
  EXPECT_EQ(revealFamily(17), RevealFamily::Horizontal);
  EXPECT_EQ(revealFamily(18), RevealFamily::Vertical);
  EXPECT_EQ(revealFamily(57), RevealFamily::Diagonal);
  EXPECT_EQ(revealFamily(58), RevealFamily::Shaped);
  EXPECT_EQ(revealFamily(117), RevealFamily::Shaped);
  EXPECT_EQ(revealFamily(118), RevealFamily::Fade);
  EXPECT_EQ(revealFamily(122), RevealFamily::Rotation);
  EXPECT_EQ(revealFamily(126), RevealFamily::RaggedBand);
  EXPECT_EQ(revealFamily(127), RevealFamily::RandomBlocks);
}

// A pixel of a frame at 50 % (x = 100, y = 50): old, or the new
// picture's pixel at (sx, sy).
struct Probe {
  int x, y;
  int sx = -1, sy = -1;  // -1: the old picture
};

struct TellingRow {
  int style;
  int percent;
  std::vector<Probe> probes;
  bool stretched = false;  // scaled copies may sample the neighbouring column
};

class TellingRows : public testing::TestWithParam<TellingRow> {};

TEST_P(TellingRows, ShowTheRightPictureWhere) {
  const TellingRow row = GetParam();
  const QImage picture = coordinates();
  const QImage frame = frameAt(row.style, row.percent, picture);
  for (const Probe& p : row.probes) {
    if (p.sx < 0) {
      EXPECT_TRUE(isOld(frame, p.x, p.y)) << "style " << row.style << " at " << p.x << "," << p.y;
    } else {
      const QColor got = frame.pixelColor(p.x, p.y), want = picture.pixelColor(p.sx, p.sy);
      // Red carries x, so a stretched copy may be one column off; green carries y and must match
      // exactly, and blue 255 shows the pixel came from the new picture at all.
      EXPECT_LE(std::abs(got.red() - want.red()), row.stretched ? 1 : 0)
          << "style " << row.style << " at " << p.x << "," << p.y;
      EXPECT_EQ(got.green(), want.green()) << "style " << row.style;
      EXPECT_EQ(got.blue(), 255) << "style " << row.style;
    }
  }
}

// At 50 % x is 100: style 1 fits the whole picture into columns 100 to 199, so column c shows
// source column 2·(c − 100), 150 showing 100; style 2 fits it into 0 to 99, column 50 showing 100.
INSTANTIATE_TEST_SUITE_P(
    Styles, TellingRows,
    testing::Values(
        // 1: the whole picture squeezed into [W - x, W).
        TellingRow{
            1, 50, {{99, 40}, {100, 40, 0, 40}, {150, 40, 100, 40}, {199, 40, 198, 40}}, true},
        // 2: squeezed into [0, x).
        TellingRow{2, 50, {{0, 40, 0, 40}, {50, 40, 100, 40}, {100, 40}}, true},
        // 5: wipe from the left, same places.
        TellingRow{5, 50, {{0, 0, 0, 0}, {99, 99, 99, 99}, {100, 0}, {199, 99}}},
        // 6: wipe from the right.
        TellingRow{6, 50, {{99, 10}, {100, 10, 100, 10}, {199, 10, 199, 10}}},
        // 11: wipe from the centre outwards, [50, 150).
        TellingRow{11, 50, {{49, 5}, {50, 5, 50, 5}, {149, 5, 149, 5}, {150, 5}}},
        // 84: a rounded rectangle from the centre; the corners come last.
        TellingRow{84, 50, {{100, 50, 100, 50}, {0, 0}, {199, 99}, {180, 50, 180, 50}}},
        // 119-122 at 0 %: turned a quarter away, nothing shows.
        TellingRow{119, 0, {{0, 0}, {100, 50}, {199, 99}}},
        TellingRow{122, 0, {{0, 0}, {100, 50}, {199, 99}}},
        // 119 at 50 %: (10, 0) takes the source turned 45 degrees about (-1, -1).
        TellingRow{119, 50, {{10, 0, 6, 7}, {0, 0}}},
        // 122: about (W, H).
        TellingRow{122, 50, {{189, 99, 193, 92}, {199, 99}}},
        // 127 at 0 %: no block is chosen.
        TellingRow{127, 0, {{0, 0}, {100, 50}}}));

TEST(RevealFrames, FadeMixesEachChannelWithTruncatedTerms) {
  QImage frame = filled(QColor(200, 7, 99));
  crypto::KeystreamGenerator random;
  // Each term is truncated on its own: 7·70/100 gives 4, not 4.9, and 250·30/100 gives 75, so
  // green is 79 where rounding the sum would give 80.
  renderRevealFrame(frame, filled(QColor(100, 250, 0)), 118, 30, 4, random);
  // 200·70/100 + 100·30/100, 7·70/100 + 250·30/100, 99·70/100 + 0.
  EXPECT_EQ(frame.pixelColor(5, 5), QColor(170, 4 + 75, 69));
}

TEST(RevealFrames, RandomBlocksShowAboutTheirShareAndChangeEveryFrame) {
  QImage a = filled(kOld), b = filled(kOld);
  crypto::KeystreamGenerator random;
  // One generator serves both frames, so the second draws later numbers and picks other blocks;
  // the share shown at 40 % is bounded only loosely.
  random.SetSeed(1u);
  renderRevealFrame(a, filled(Qt::white), 127, 40, 4, random);
  renderRevealFrame(b, filled(Qt::white), 127, 40, 4, random);
  int shown = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) shown += !isOld(a, x, y);
  EXPECT_GT(shown, W * H / 5);
  EXPECT_LT(shown, W * H * 95 / 100);
  EXPECT_NE(a, b);
}

class RevealControl : public testing::Test {
 protected:
  // setThreaded(false) makes Play() run to its end on the test thread, pausing through the
  // scripted host's virtual clock; style 5 wipes from the left, and with no background picture the
  // part not yet reached shows kOld.
  RevealControl() : reveal(host) {
    reveal.setAutoSize(true);
    reveal.setThreaded(false);
    reveal.setStyle(5);
    reveal.setColor(kOld);
    reveal.OnProgress = [this](TCustomPictureReveal& r) { progress.push_back(r.Percent()); };
    reveal.OnComplete = [this](TCustomPictureReveal&) { ++completed; };
  }
  test::ScriptedHost host;
  TPictureReveal reveal;
  std::vector<int> progress;
  int completed = 0;
};

TEST_F(RevealControl, StepIsClampedToOneThroughHundred) {
  reveal.setStep(0);
  EXPECT_EQ(reveal.Step(), 1);
  reveal.setStep(250);
  EXPECT_EQ(reveal.Step(), 100);
  reveal.setStep(37);
  EXPECT_EQ(reveal.Step(), 37);
}

TEST_F(RevealControl, SplashSettingsMakeSeventeenFramesAtTheirPace) {
  reveal.setPicture(coordinates());
  reveal.setStep(6);
  reveal.setDelay(30);
  reveal.Play();
  std::vector<int> expected;
  // Step 6 gives 6, 12 up to 96, sixteen frames, then a last one clamped to 100; the delay of 30
  // follows all but the last, 480 in all.
  for (int p = 6; p < 100; p += 6) expected.push_back(p);
  expected.push_back(100);
  EXPECT_EQ(progress, expected);
  EXPECT_EQ(progress.size(), 17u);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(reveal.Busy());
  EXPECT_EQ(reveal.Frame(), coordinates());
  EXPECT_EQ(host.tickCount(), 16 * 30);  // a pause after every frame but the last
}

TEST_F(RevealControl, ReverseRunsDownToZero) {
  reveal.setPicture(coordinates());
  reveal.setReverse(true);
  reveal.setStep(30);
  reveal.Play();
  // Counting down from 100 by 30 gives 70, 40 and 10; the next value, −20, is clamped to 0.
  EXPECT_EQ(progress, (std::vector<int>{70, 40, 10, 0}));
  EXPECT_EQ(completed, 1);
}

TEST_F(RevealControl, PlayWithoutAPictureDoesNothing) {
  int frames = 0;
  reveal.OnAfterNewFrame = [&](TCustomPictureReveal&, const QImage&, QImage&) { ++frames; };
  reveal.Play();
  EXPECT_FALSE(reveal.Busy());
  EXPECT_EQ(frames, 0);
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(completed, 0);
}

TEST_F(RevealControl, ManualProgressIsSetByTheProgramUntilManualIsCleared) {
  reveal.setPicture(coordinates());
  reveal.setManual(true);
  reveal.Play();
  // In manual mode Play() moves nothing on its own and leaves the control busy at 0 until
  // setPercent() is called.
  EXPECT_TRUE(reveal.Busy());
  EXPECT_EQ(reveal.Percent(), 0);
  reveal.setPercent(50);
  // At 50 % the left wipe covers columns 0 to 99, so column 99 shows the new pixel and column 100
  // still the old colour.
  EXPECT_EQ(reveal.Frame().pixelColor(99, 0), QColor(99, 0, 255));
  EXPECT_EQ(reveal.Frame().pixelColor(100, 0), kOld);
  reveal.setPercent(50);  // unchanged: ignored
  reveal.setPercent(20);  // backwards
  EXPECT_EQ(reveal.Frame().pixelColor(50, 0), kOld);
  reveal.setPercent(400);
  EXPECT_EQ(reveal.Percent(), 100);
  // The repeated 50 adds no progress entry; the backward 20 and the clamped 400 each add one.
  EXPECT_EQ(progress, (std::vector<int>{50, 20, 100}));
  EXPECT_TRUE(reveal.Busy());  // stays busy at the end in manual mode
  EXPECT_EQ(completed, 0);
  reveal.setManual(false);
  EXPECT_FALSE(reveal.Busy());
  EXPECT_EQ(completed, 1);
}

TEST_F(RevealControl, ManualHaltsARunningTransitionAndResumesIt) {
  reveal.setPicture(coordinates());
  reveal.setStep(10);
  reveal.setDelay(20);
  reveal.OnProgress = [this](TCustomPictureReveal& r) {
    progress.push_back(r.Percent());
    // Turning manual mode on from inside OnProgress halts the run after the frame at 30, and
    // Play() returns with the control still busy.
    if (r.Percent() == 30) r.setManual(true);
  };
  reveal.Play();
  EXPECT_TRUE(reveal.Busy());
  EXPECT_EQ(progress, (std::vector<int>{10, 20, 30}));
  // Clearing manual mode resumes from 30 and reaches 100 before setManual returns.
  reveal.setManual(false);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(completed, 1);
}

TEST_F(RevealControl, CustomStyleWithoutAHandlerJumpsTo100) {
  reveal.setPicture(coordinates());
  reveal.setStyle(0);
  reveal.Play();
  EXPECT_EQ(reveal.Percent(), 100);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(reveal.Frame(), coordinates());
}

TEST_F(RevealControl, OldImageIsWhatTheControlShowedWhereThePictureGoes) {
  reveal.setAutoSize(false);
  reveal.resize(300, 200);
  reveal.setCenter(true);
  reveal.setBgMode(TBackgroundMode::bmStretched);
  reveal.setBgPicture(filled(QColor(0, 200, 0), 3, 2));
  reveal.setPicture(coordinates());
  reveal.setManual(true);
  reveal.Play();
  // The 200 by 100 picture centred in 300 by 200 starts at (300 − 200) / 2 = 50 across and (200 −
  // 100) / 2 = 50 down.
  EXPECT_EQ(reveal.FrameRect(), QRect(50, 50, W, H));
  reveal.setPercent(50);
  const QImage shown = reveal.Composite();
  // At 50 % frame columns 0 to 99, control columns 50 to 149, are new; control column 200 is frame
  // column 150, still old, and old here is the stretched green background that lay under the
  // picture.
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(0, 200, 0));   // background
  EXPECT_EQ(shown.pixelColor(50, 50), QColor(0, 0, 255));   // new, top left
  EXPECT_EQ(shown.pixelColor(200, 60), QColor(0, 200, 0));  // old: background
  reveal.setStretch(true);
  reveal.setStretchFine(true);
  // The 2:1 frame fitted into 300 x 200: 300 x 150, centred.
  EXPECT_EQ(reveal.Composite().pixelColor(150, 20), QColor(0, 200, 0));
  // Point (1, 26) lies just inside the fitted frame, whose top is at 25, in its new left half,
  // hence blue 255.
  EXPECT_EQ(reveal.Composite().pixelColor(1, 26).blue(), 255);
}

// Threaded mode stays on with a plain QueueHost, so the test pumps messages itself until the
// control is no longer busy or 5000 rounds have passed.
TEST(RevealThreaded, FramesAreComposedOnTheUserInterfaceThread) {
  platform::QueueHost host;
  TPictureReveal reveal(host);
  reveal.setPicture(filled(Qt::white));
  reveal.setStep(25);
  reveal.setDelay(1);
  std::vector<std::thread::id> threads;
  int completed = 0;
  reveal.OnProgress = [&](TCustomPictureReveal&) { threads.push_back(std::this_thread::get_id()); };
  reveal.OnComplete = [&](TCustomPictureReveal&) { ++completed; };
  reveal.Play();
  for (int i = 0; i < 5000 && reveal.Busy(); ++i) {
    host.processMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(reveal.Busy());
  EXPECT_EQ(completed, 1);
  // Step 25 gives progress at 25, 50, 75 and 100, four calls, each of which must come on the test
  // thread that pumps messages.
  ASSERT_EQ(threads.size(), 4u);
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// With step 1 and a delay of 20 the run is far from done after about 15 ms; the control is
// destroyed then, and messages pumped afterwards must bring no completion.
TEST(RevealThreaded, DestroyingTheControlStopsItsWorker) {
  platform::QueueHost host;
  int completed = 0;
  {
    TPictureReveal reveal(host);
    reveal.setPicture(filled(Qt::white));
    reveal.setStep(1);
    reveal.setDelay(20);
    reveal.OnComplete = [&](TCustomPictureReveal&) { ++completed; };
    reveal.Play();
    for (int i = 0; i < 3; ++i) {
      host.processMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  host.processMessages();
  EXPECT_EQ(completed, 0);
}

}  // namespace
}  // namespace vaultine::ui
