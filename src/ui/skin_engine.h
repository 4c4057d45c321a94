// The skin engine: a skin package's "skin.ini" (colours, gradients,
// borders, fonts, one section per kind of control) and its images become a
// Qt style sheet. applySkinSheet() puts that sheet on a whole window except
// for panels detached from the skin, which keep the plain system style.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/skin_package.h"

class QWidget;

namespace vaultine::ui {

constexpr int kSkinCount = 20;

// The captions of the stored skins C1 to C20 (UTF-8).
extern const std::array<const char*, kSkinCount> kSkinCaptions;

// A colour or a gradient: "#rrggbb", "gradient(#top, #bottom)" (top to
// bottom, two or more stops) or "hgradient(#left, #right)".
struct SkinFill {
  std::vector<QColor> stops;
  bool horizontal = false;
  bool valid() const { return !stops.empty(); }
  // The value as a style-sheet colour or qlineargradient.
  QString css() const;
};
SkinFill parseSkinFill(const std::string& text);

// WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);
// Black or white, whichever contrasts more with every one of `backgrounds`
// (at least 4.58:1 against any single colour).
QColor readableOn(const std::vector<QColor>& backgrounds);
// The same against the pixels of `area` in a rendered picture.
QColor readableOn(const QImage& picture, const QRect& area);
// A check mark of `color` on a transparent square, as a file the style
// sheets can name (made once per colour, kept for the program's life).
QString checkMarkFile(const QColor& color);

// The dynamic properties the engine works with.
constexpr const char* kSkinPanelProperty = "vaultineSkinPanel";  // a skinned panel
constexpr const char* kSkinOwnSheetProperty = "vaultineSkinSheet";
constexpr const char* kSkinSelfProperty = "vaultineSkinSelf";
constexpr const char* kSkinDetachedProperty = "vaultineSkinDetached";

// SD1: the skin the window draws with.
class TSkinData {
 public:
  TSkinData();
  ~TSkinData();

  // Throws SkinPackageError when the package is damaged or has no
  // "skin.ini"; the skin in use then stays.
  void LoadFromPackage(std::string_view package);
  // The stored package C<n> (1 to 20) carried by the program.
  static std::string StoredSkin(int n);
  void LoadStoredSkin(int n) { LoadFromPackage(StoredSkin(n)); }

  bool Loaded() const { return !ini_.empty(); }
  QString Caption() const;
  // A value of the skin, falling back to the [Colors] section.
  SkinFill fill(const std::string& section, const std::string& key) const;
  QColor color(const std::string& section, const std::string& key) const;
  int number(const std::string& section, const std::string& key, int fallback) const;

  // The sheet for the whole window.
  const QString& StyleSheet() const { return sheet_; }
  // The rules for a window or splitter that holds detached panels: their
  // own background only, nothing for their children.
  const QString& SelfSheet() const { return selfSheet_; }

  // Every text colour the sheet puts on a background, for checking
  // legibility.
  struct TextOnFill {
    std::string what;
    QColor text;
    SkinFill background;
  };
  std::vector<TextOnFill> textPairs() const;

 private:
  std::string raw(const std::string& section, const std::string& key) const;
  void buildSheets();

  IniSections ini_;
  std::unique_ptr<QTemporaryDir> images_;
  QString sheet_;
  QString selfSheet_;
};

// Puts `skin`'s sheets on `window` and its children; the `detached` panels
// and everything in them draw in the plain system style instead. Sheets the
// engine did not set (a control's own) are left alone.
void applySkinSheet(QWidget* window, const TSkinData& skin, const QList<QWidget*>& detached);

}  // namespace vaultine::ui
