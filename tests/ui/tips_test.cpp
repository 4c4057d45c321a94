// The tips window's model: the tip table as it stands and the Last/Next
// rules.
#include "ui/tips.h"

#include <gtest/gtest.h>

namespace vaultine::ui {
namespace {

// Tests TTipsModel, which holds the six tips and the index of the one shown. FormActivate starts a
// showing, B1Click and B2Click step back and forth, and display() returns the caption, texts,
// arrow and ellipse geometry and picture of the current tip. The Last and Next enabled flags
// follow the index.
TEST(TipTable, TextsAndPlacesOfEveryTip) {
  TTipsModel tips;
  // A fresh model activated once starts at tip 1, and each B2Click moves on, so shown ends up
  // holding the six tips in order.
  tips.FormActivate(true);
  std::vector<TipDisplay> shown;
  for (int i = 0; i < kTipCount; ++i) {
    shown.push_back(tips.display());
    tips.B2Click();
  }
  EXPECT_EQ(shown[0].caption, "Help 1/6");
  EXPECT_EQ(shown[0].title,
            "Open the directory with the files or directories to encrypt or decrypt");
  EXPECT_EQ(shown[0].direction, TPointDirection::pdLeft);
  EXPECT_EQ(shown[0].arrowLeft, 296);
  EXPECT_EQ(shown[0].arrowTop, 264);
  EXPECT_EQ(shown[1].direction, TPointDirection::pdRight);
  EXPECT_EQ(shown[1].ellipse.left, 360);
  EXPECT_EQ(shown[1].ellipse.height, 137);
  EXPECT_EQ(shown[2].caption, "Help 3/6");
  EXPECT_EQ(shown[2].sentence, "Be carefull with your country law");
  EXPECT_EQ(shown[3].title, "Confirme the password");
  EXPECT_EQ(shown[4].title, "Click on \"Encrypt\",  \"Decrypt\" ");
  EXPECT_EQ(shown[4].sentence, "You can compil the encrypted files in an EXE stand alone file");
  EXPECT_EQ(shown[4].ellipse.top, 139);
  EXPECT_EQ(shown[5].caption, "Help 6/6");
  EXPECT_EQ(shown[5].sentence,
            "When you decrypt all the files will be renamed with the origin names and extensions");
  EXPECT_EQ(shown[5].ellipse.width, 184);
  EXPECT_EQ(shown[5].picture, 5);
}

TEST(TipTable, DirectionTexts) {
  // Each direction name maps to its enum value.
  EXPECT_EQ(pointDirection("pdLeft"), TPointDirection::pdLeft);
  EXPECT_EQ(pointDirection("pdRight"), TPointDirection::pdRight);
  EXPECT_EQ(pointDirection("pdUp"), TPointDirection::pdUp);
  EXPECT_EQ(pointDirection("pdDown"), TPointDirection::pdDown);
}

TEST(TipsNavigation, EndsStayPutAndButtonsFollow) {
  TTipsModel tips;
  tips.FormActivate(true);
  // Last on the first tip, and Next on the sixth further down, leave the index where it is.
  tips.B1Click();  // Last on tip 1
  EXPECT_EQ(tips.index(), 0);
  EXPECT_FALSE(tips.lastEnabled());
  EXPECT_TRUE(tips.nextEnabled());
  for (int i = 0; i < 5; ++i) tips.B2Click();
  EXPECT_EQ(tips.index(), 5);
  EXPECT_FALSE(tips.nextEnabled());
  EXPECT_TRUE(tips.lastEnabled());
  tips.B2Click();  // Next on tip 6
  EXPECT_EQ(tips.index(), 5);
  tips.B1Click();
  EXPECT_EQ(tips.index(), 4);
  EXPECT_TRUE(tips.nextEnabled());
}

TEST(TipsNavigation, OnlyAFreshOpeningStartsAgainAtTip1) {
  TTipsModel tips;
  // On the first activation the argument sets showAtStartup.
  tips.FormActivate(false);
  EXPECT_FALSE(tips.showAtStartup());
  for (int i = 0; i < 5; ++i) tips.B2Click();
  // A second activation while freshOpening is still set keeps tip 6 and the earlier showAtStartup.
  tips.FormActivate(true);  // a later activation of the same showing
  EXPECT_EQ(tips.index(), 5);
  EXPECT_FALSE(tips.showAtStartup());
  tips.freshOpening = false;  // the main window shows it again
  // Once freshOpening is cleared, activation goes back to tip 1 with Last disabled and takes the
  // new showAtStartup value.
  tips.FormActivate(true);
  EXPECT_EQ(tips.index(), 0);
  EXPECT_TRUE(tips.nextEnabled());
  EXPECT_FALSE(tips.lastEnabled());
  EXPECT_TRUE(tips.showAtStartup());
}

}  // namespace
}  // namespace vaultine::ui
