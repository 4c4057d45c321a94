// Skin packages and the skin engine: the package format, the twenty stored
// skins (captions, legibility, distinctness), images carried in a package,
// and a sheet applied to a window with detached panels.
#include "ui/skin_engine.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>
#include <QWidget>

#include "gui/skin_applier.h"

namespace vaultine::ui {
namespace {

// Tests the skin package format and the skin data built from it. Packages are made with packSkin
// and read back with unpackSkin or TSkinData::LoadFromPackage, while stored skins are loaded by
// number through LoadStoredSkin and checked for caption, text contrast and distinctness. The sheet
// a TSkinData produces is handed to applySkinSheet, whose placement over a window and its detached
// panels is checked, and menu entry names are mapped to skin numbers.
TEST(SkinPackage, RoundTripsItsFiles) {
  // The explicit length of 7 keeps every byte past the embedded zero, and the empty entry checks
  // that a zero-length file survives; names, data and order must all come back unchanged.
  const std::vector<SkinFile> files = {{"skin.ini", "[Skin]\nCaption=T\n"},
                                       {"wood.png", std::string("\x89PNG\0\1\2", 7)},
                                       {"empty", ""}};
  const auto back = unpackSkin(packSkin(files));
  ASSERT_EQ(back.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(back[i].name, files[i].name);
    EXPECT_EQ(back[i].data, files[i].data);
  }
}

TEST(SkinPackage, DamagedPackagesAreRefused) {
  // A 2000-byte body gives the damaged copies below room to be cut or altered inside the data.
  const std::string good = packSkin({{"skin.ini", std::string(2000, 'x')}});
  std::string flipped = good;
  // Toggles one bit of byte 20, leaving the package length unchanged.
  flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
  // Covers an empty input, a lone four-byte string, a package cut by three bytes, the bit-flipped
  // copy and one whose first four bytes are replaced.
  for (const std::string& bad :
       {std::string(), std::string("VSK1"), good.substr(0, good.size() - 3), flipped,
        std::string("PK\3\4") + good.substr(4)}) {
    EXPECT_THROW(unpackSkin(bad), SkinPackageError);
  }
  TSkinData data;
  // A well-formed package that lacks the skin ini is refused too, and the failed load leaves the
  // data unloaded.
  EXPECT_THROW(data.LoadFromPackage(packSkin({{"other.ini", "[Skin]"}})), SkinPackageError);
  EXPECT_FALSE(data.Loaded());
}

TEST(SkinIni, SectionsAndKeysWithoutCase) {
  // Section and key names are found in lower case, the value is trimmed of spaces, CRLF endings
  // are accepted, and the comment and the line without an equals sign do not stop parsing.
  const auto ini = parseIni("; note\n[Colors]\r\n Window = #FFFFFF \nbad line\n[BUTTON]\nRadius=4");
  EXPECT_EQ(ini.at("colors").at("window"), "#FFFFFF");
  EXPECT_EQ(ini.at("button").at("radius"), "4");
}

TEST(SkinFillValues, ColoursAndGradients) {
  EXPECT_EQ(parseSkinFill("#102030").css(), "#102030");
  // A two-colour gradient becomes a vertical qlineargradient whose stops run evenly from 0.00 to
  // 1.00.
  EXPECT_EQ(parseSkinFill("gradient(#ffffff, #000000)").css(),
            "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0.00 #ffffff, stop:1.00 #000000)");
  EXPECT_TRUE(parseSkinFill("hgradient(#fff, #000, #f00)").horizontal);
  // A gradient needs at least two colours, and each of them must parse.
  EXPECT_FALSE(parseSkinFill("gradient(#fff)").valid());
  EXPECT_FALSE(parseSkinFill("gradient(#fff, nonsense)").valid());
}

class StoredSkins : public testing::TestWithParam<int> {};

TEST_P(StoredSkins, LoadWithTheirCaptionAndReadableText) {
  // Parameters start at 1, so the zero-based caption table is read at n - 1.
  const int n = GetParam();
  TSkinData skin;
  skin.LoadStoredSkin(n);
  EXPECT_EQ(skin.Caption(), QString::fromUtf8(kSkinCaptions[n - 1]));
  for (const auto& pair : skin.textPairs()) {
    ASSERT_TRUE(pair.text.isValid()) << pair.what;
    ASSERT_TRUE(pair.background.valid()) << pair.what;
    // Every stop of a gradient background is checked, so the text stays legible across the whole
    // fill and not only at one end.
    for (const QColor& stop : pair.background.stops) {
      EXPECT_GE(contrastRatio(pair.text, stop), 4.5)
          << kSkinCaptions[n - 1] << ": " << pair.what << " " << pair.text.name().toStdString()
          << " on " << stop.name().toStdString();
    }
  }
}

// testing::Range excludes its end, hence kSkinCount + 1 to reach the last skin.
INSTANTIATE_TEST_SUITE_P(All, StoredSkins, testing::Range(1, kSkinCount + 1));

TEST(StoredSkinsTogether, EachLooksDifferent) {
  QSet<QString> sheets, windows, toolbars;
  for (int n = 1; n <= kSkinCount; ++n) {
    TSkinData skin;
    skin.LoadStoredSkin(n);
    sheets << skin.StyleSheet();
    windows << skin.fill("window", "background").css() + skin.fill("toolbar", "background").css() +
                   skin.fill("button", "background").css();
  }
  // QSet drops duplicates, so a size equal to kSkinCount means no two skins share a sheet or the
  // same window, toolbar and button fills.
  EXPECT_EQ(sheets.size(), kSkinCount);
  EXPECT_EQ(windows.size(), kSkinCount);
  // Numbers below the first skin and past the last yield no stored skin.
  EXPECT_TRUE(TSkinData::StoredSkin(0).empty());
  EXPECT_TRUE(TSkinData::StoredSkin(21).empty());
}

TEST(SkinImages, AreUnpackedAndUsedByTheSheet) {
  QImage wood(8, 8, QImage::Format_RGB32);
  wood.fill(QColor(140, 90, 40));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The image is encoded into memory so it can travel as a package file.
  wood.save(&buffer, "PNG");
  const std::string ini =
      "[Skin]\nCaption=Wood\n[Colors]\nWindow=#eeeeee\n[Images]\nWindow=wood.png\n";
  TSkinData skin;
  skin.LoadFromPackage(packSkin({{kSkinIni, ini}, {"wood.png", png.toStdString()}}));
  // Captures the url in the window and dialog rule; loading that path and reading its colour shows
  // the packaged image was written out where the sheet points.
  const auto match = QRegularExpression("QMainWindow, QDialog \\{[^}]*url\\(\"([^\"]+)\"\\)")
                         .match(skin.StyleSheet());
  ASSERT_TRUE(match.hasMatch()) << skin.StyleSheet().toStdString();
  EXPECT_EQ(QImage(match.captured(1)).pixelColor(0, 0), QColor(140, 90, 40));
  // The only change from the earlier load is the missing wood.png, and that alone makes the
  // package refused.
  EXPECT_THROW(skin.LoadFromPackage(packSkin({{kSkinIni, ini}})), SkinPackageError);
  EXPECT_EQ(skin.Caption(), "Wood");  // the failed load kept the skin in use
}

TEST(SkinApplication, DetachedPanelsKeepThePlainStyle) {
  TSkinData skin;
  skin.LoadStoredSkin(10);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* panel = new QWidget(&window);
  auto* inPanel = new QCheckBox("in panel", panel);
  auto* other = new QWidget(&window);
  auto* own = new QCheckBox("own sheet", other);
  own->setStyleSheet("color: red;");
  layout->addWidget(panel);
  layout->addWidget(other);

  // With panel detached, the window's own sheet carries the vaultineSkinSelf marker, its other
  // child gets the full sheet, the panel and what it holds stay unstyled with the panel filling
  // its own background, and a widget with its own sheet is left alone.
  applySkinSheet(&window, skin, {panel});
  EXPECT_TRUE(window.styleSheet().contains("vaultineSkinSelf"));
  EXPECT_EQ(other->styleSheet(), skin.StyleSheet());
  EXPECT_TRUE(panel->styleSheet().isEmpty());
  EXPECT_TRUE(inPanel->styleSheet().isEmpty());
  EXPECT_TRUE(panel->autoFillBackground());
  EXPECT_EQ(own->styleSheet(), "color: red;");

  // An empty panel list puts the full sheet back on the window and undoes what the first call set
  // on the child and the panel.
  applySkinSheet(&window, skin, {});
  EXPECT_EQ(window.styleSheet(), skin.StyleSheet());
  EXPECT_TRUE(other->styleSheet().isEmpty());
  EXPECT_FALSE(panel->autoFillBackground());
  EXPECT_EQ(own->styleSheet(), "color: red;");
}

TEST(SkinEntries, NamesOfTheTwoMenus) {
  // Names take Mn or Mo in any case and a number from 1 to 20 written without a leading zero;
  // anything else, including trailing characters, maps to 0.
  const std::pair<const char*, int> cases[] = {{"Mn1", 1}, {"MN20", 20}, {"mo7", 7}, {"MO12", 12},
                                               {"Mn0", 0}, {"Mn21", 0},  {"Mnx", 0}, {"Mn01", 0},
                                               {"Mn", 0},  {"X1", 0},    {"Mn1a", 0}};
  for (auto [name, n] : cases) EXPECT_EQ(gui::skinEntryNumber(name), n) << name;
}

}  // namespace
}  // namespace vaultine::ui
