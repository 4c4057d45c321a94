// Skin engine: skin.ini values, fallbacks, the generated style sheets and
// their application to a window.
#include "ui/skin_engine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace vaultine::ui {

// Twenty captions, indexed like kSkinCount.
const std::array<const char*, kSkinCount> kSkinCaptions = {
    "Blanc",      "XP Bleu",    "XP Metal",   "Win 98",       "Win 95",
    "Mac",        "Mac 2",      "EX",         "Syst\u00e8me", "Noir",
    "Gris metal", "Bleu metal", "Vert metal", "Gris jaune",   "Bleu satin",
    "Satin",      "Orange",     "Vert",       "Bois",         "Nature"};

namespace {

using Key = std::pair<std::string, std::string>;

// Where a value missing from a section is taken from.
const std::map<Key, Key>& fallbacks() {
  // Each entry names the value to try next, and lookups may chain. A missing menubar/background is
  // tried as window/background, then as colors/window.
  static const std::map<Key, Key> table = {
      {{"window", "background"}, {"colors", "window"}},
      {{"menubar", "background"}, {"window", "background"}},
      {{"menubar", "text"}, {"colors", "windowtext"}},
      {{"menu", "background"}, {"colors", "base"}},
      {{"menu", "text"}, {"colors", "text"}},
      {{"menu", "selected"}, {"colors", "highlight"}},
      {{"menu", "selectedtext"}, {"colors", "highlightedtext"}},
      {{"menu", "border"}, {"colors", "border"}},
      {{"toolbar", "background"}, {"window", "background"}},
      {{"toolbar", "text"}, {"colors", "windowtext"}},
      {{"toolbar", "border"}, {"colors", "border"}},
      {{"button", "background"}, {"colors", "button"}},
      {{"button", "hover"}, {"button", "background"}},
      {{"button", "pressed"}, {"button", "hover"}},
      {{"button", "text"}, {"colors", "buttontext"}},
      {{"button", "border"}, {"colors", "border"}},
      {{"edit", "background"}, {"colors", "base"}},
      {{"edit", "text"}, {"colors", "text"}},
      {{"edit", "border"}, {"colors", "border"}},
      {{"edit", "focus"}, {"colors", "highlight"}},
      {{"checkbox", "text"}, {"panel", "text"}},
      {{"checkbox", "indicator"}, {"colors", "base"}},
      {{"checkbox", "checked"}, {"colors", "accent"}},
      {{"checkbox", "border"}, {"colors", "border"}},
      {{"list", "background"}, {"colors", "base"}},
      {{"list", "alternate"}, {"colors", "alternatebase"}},
      {{"list", "text"}, {"colors", "text"}},
      {{"list", "selected"}, {"colors", "highlight"}},
      {{"list", "selectedtext"}, {"colors", "highlightedtext"}},
      {{"header", "background"}, {"colors", "button"}},
      {{"header", "text"}, {"colors", "buttontext"}},
      {{"header", "border"}, {"colors", "border"}},
      {{"progress", "background"}, {"colors", "base"}},
      {{"progress", "chunk"}, {"colors", "accent"}},
      {{"progress", "border"}, {"colors", "border"}},
      {{"scrollbar", "groove"}, {"colors", "window"}},
      {{"scrollbar", "handle"}, {"colors", "button"}},
      {{"splitter", "handle"}, {"colors", "border"}},
      {{"panel", "background"}, {"window", "background"}},
      {{"panel", "border"}, {"colors", "border"}},
      {{"panel", "text"}, {"colors", "windowtext"}},
      {{"tooltip", "background"}, {"colors", "base"}},
      {{"tooltip", "text"}, {"colors", "text"}},
      {{"tooltip", "border"}, {"colors", "border"}},
      {{"colors", "alternatebase"}, {"colors", "base"}},
      {{"colors", "accent"}, {"colors", "highlight"}},
      {{"colors", "text"}, {"colors", "windowtext"}},
      {{"colors", "buttontext"}, {"colors", "windowtext"}},
  };
  return table;
}

// Only spaces and tabs are trimmed. An all-blank string gives an empty one.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The sRGB relative luminance used by the WCAG contrast ratio: each channel is linearised, then
// weighted by how bright it looks.
double luminance(const QColor& c) {
  const auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Paths inside url() are quoted, so paths containing spaces still parse in a style sheet.
QString quoted(const QString& path) { return "\"" + path + "\""; }

}  // namespace

SkinFill parseSkinFill(const std::string& text) {
  SkinFill fill;
  std::string t = trim(text);
  std::string inner;
  // rfind at position 0 is a prefix test. An empty string fails it before back() is called.
  // "hgradient(" does not start with "gradient(", so the two forms are not confused.
  if (t.rfind("gradient(", 0) == 0 && t.back() == ')') {
    // Removes the 9-character prefix and the closing parenthesis.
    inner = t.substr(9, t.size() - 10);
  } else if (t.rfind("hgradient(", 0) == 0 && t.back() == ')') {
    inner = t.substr(10, t.size() - 11);
    fill.horizontal = true;
  } else {
    // Anything that is not a gradient is read as a single QColor. An unreadable value leaves no
    // stops, which makes the fill invalid.
    const QColor c(QString::fromStdString(t));
    if (c.isValid()) fill.stops.push_back(c);
    return fill;
  }
  std::size_t pos = 0;
  // The test is <= rather than <, so a trailing comma or empty parentheses produce one empty item,
  // which then fails as a colour.
  while (pos <= inner.size()) {
    std::size_t comma = inner.find(',', pos);
    if (comma == std::string::npos) comma = inner.size();
    const QColor c(QString::fromStdString(trim(inner.substr(pos, comma - pos))));
    // One bad stop discards the whole gradient.
    if (!c.isValid()) return {};
    fill.stops.push_back(c);
    pos = comma + 1;
  }
  // A gradient needs at least two stops, so "gradient(red)" is rejected.
  if (fill.stops.size() < 2) return {};
  return fill;
}

QString SkinFill::css() const {
  // An invalid fill becomes transparent in the sheet, and a single stop becomes a plain colour.
  if (stops.empty()) return "transparent";
  if (stops.size() == 1) return stops.front().name();
  QString g = horizontal ? "qlineargradient(x1:0, y1:0, x2:1, y2:0"
                         : "qlineargradient(x1:0, y1:0, x2:0, y2:1";
  for (std::size_t i = 0; i < stops.size(); ++i) {
    // The stops are evenly spaced with two decimals. Three stops sit at 0.00, 0.50 and 1.00.
    g += QString(", stop:%1 %2")
             .arg(double(i) / double(stops.size() - 1), 0, 'f', 2)
             .arg(stops[i].name());
  }
  return g + ")";
}

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // The ratio runs from 1 to 21. Putting the lighter colour on top makes the argument order
  // irrelevant.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const std::vector<QColor>& backgrounds) {
  // Both start at 21, the highest possible ratio. Each background can only lower them.
  double onBlack = 21, onWhite = 21;
  for (const QColor& b : backgrounds) {
    onBlack = std::min(onBlack, contrastRatio(Qt::black, b));
    onWhite = std::min(onWhite, contrastRatio(Qt::white, b));
  }
  // Whichever of black or white has the better worst-case contrast wins. Ties, including an empty
  // list, give black.
  return onBlack >= onWhite ? QColor(Qt::black) : QColor(Qt::white);
}

QColor readableOn(const QImage& picture, const QRect& area) {
  std::vector<QColor> pixels;
  const QRect r = area.intersected(picture.rect());
  // A sample is enough: panels are plain colours, gradients or pictures.
  const int step = std::max(1, std::max(r.width(), r.height()) / 40);
  // If the area lies outside the picture, the intersection is empty, nothing is sampled, and the
  // result is black.
  for (int y = r.top(); y <= r.bottom(); y += step) {
    for (int x = r.left(); x <= r.right(); x += step) pixels.push_back(picture.pixelColor(x, y));
  }
  return readableOn(pixels);
}

QString checkMarkFile(const QColor& color) {
  // A static temporary folder lives as long as the program, so the file paths handed to the sheets
  // stay valid.
  static QTemporaryDir folder;
  // One file per colour, named by its hex digits without the '#'. Later calls with the same colour
  // reuse the file.
  const QString file = folder.path() + QString("/check-%1.png").arg(color.name().mid(1));
  if (!QFileInfo::exists(file)) {
    // The size of the indicator the sheets draw (12 px), so that the
    // picture does not make the boxes larger.
    QImage mark(12, 12, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2.5, 6.25), QPointF(5, 8.75), QPointF(9.5, 3.25)}));
    // The painter must finish before the image is saved.
    p.end();
    mark.save(file);
  }
  return file;
}

TSkinData::TSkinData() = default;
TSkinData::~TSkinData() = default;

// Values and images are committed only after every image has been written. A package that throws
// leaves the current skin's ini_, images_ and sheets untouched.
void TSkinData::LoadFromPackage(std::string_view package) {
  const std::vector<SkinFile> files = unpackSkin(package);
  const auto ini = std::find_if(files.begin(), files.end(),
                                [](const SkinFile& f) { return f.name == kSkinIni; });
  if (ini == files.end()) throw SkinPackageError("skin package: no skin.ini");
  IniSections sections = parseIni(ini->data);

  auto images = std::make_unique<QTemporaryDir>();
  // Entries are taken by reference, so the loop can replace each package file name with the path
  // of the extracted copy.
  for (auto& [element, file] : sections["images"]) {
    const auto it =
        std::find_if(files.begin(), files.end(), [&](const SkinFile& f) { return f.name == file; });
    if (it == files.end()) throw SkinPackageError("skin package: missing image " + file);
    // Each image is written under its element name, inside a folder of its own.
    QFile out(images->filePath(QString::fromStdString(element)));
    // A short write counts as a failure just like a failed open.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(it->data.data(), static_cast<qint64>(it->data.size())) !=
            static_cast<qint64>(it->data.size())) {
      throw SkinPackageError("skin package: cannot unpack image " + file);
    }
    file = out.fileName().toStdString();
  }
  ini_ = std::move(sections);
  // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder and the
  // old images.
  images_ = std::move(images);
  // The sheets are rebuilt only after ini_ holds the new values and the images exist on disk.
  buildSheets();
}

std::string TSkinData::StoredSkin(int n) {
  QFile file(QString(":/skins/C%1.vsk").arg(n));
  // A skin number with no stored resource gives an empty string.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  // Built with an explicit size, so bytes that are zero stay in the data.
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

QString TSkinData::Caption() const { return QString::fromStdString(raw("skin", "caption")); }

std::string TSkinData::raw(const std::string& section, const std::string& key) const {
  Key at{section, key};
  // An empty value counts as missing. The cap of 8 hops stops a looping chain; the longest chain,
  // button/pressed through button/hover and button/background to colors/button, takes 4 lookups.
  for (int depth = 0; depth < 8; ++depth) {
    const auto s = ini_.find(at.first);
    if (s != ini_.end()) {
      const auto v = s->second.find(at.second);
      if (v != s->second.end() && !v->second.empty()) return v->second;
    }
    const auto next = fallbacks().find(at);
    if (next == fallbacks().end()) break;
    at = next->second;
  }
  return {};
}

SkinFill TSkinData::fill(const std::string& section, const std::string& key) const {
  return parseSkinFill(raw(section, key));
}

QColor TSkinData::color(const std::string& section, const std::string& key) const {
  const SkinFill f = fill(section, key);
  // A gradient reduces to its first stop. An unusable value gives an invalid QColor.
  return f.valid() ? f.stops.front() : QColor();
}

int TSkinData::number(const std::string& section, const std::string& key, int fallback) const {
  try {
    const std::string v = raw(section, key);
    // std::stoi reads a leading number, so "12px" gives 12. Text that does not start with a
    // number, or is too large, throws and falls back.
    return v.empty() ? fallback : std::stoi(v);
  } catch (const std::exception&) {
    return fallback;
  }
}

std::vector<TSkinData::TextOnFill> TSkinData::textPairs() const {
  // Each text colour paired with the fill it is drawn on in the sheets. Check box text sits on the
  // panel background.
  return {
      {"window text", color("colors", "windowtext"), fill("window", "background")},
      {"panel text", color("panel", "text"), fill("panel", "background")},
      {"check box text", color("checkbox", "text"), fill("panel", "background")},
      {"menu bar", color("menubar", "text"), fill("menubar", "background")},
      {"menu", color("menu", "text"), fill("menu", "background")},
      {"menu selection", color("menu", "selectedtext"), fill("menu", "selected")},
      {"toolbar", color("toolbar", "text"), fill("toolbar", "background")},
      {"button", color("button", "text"), fill("button", "background")},
      {"button hover", color("button", "text"), fill("button", "hover")},
      {"button pressed", color("button", "text"), fill("button", "pressed")},
      {"edit", color("edit", "text"), fill("edit", "background")},
      {"list", color("list", "text"), fill("list", "background")},
      {"list alternate", color("list", "text"), fill("list", "alternate")},
      {"list selection", color("list", "selectedtext"), fill("list", "selected")},
      {"header", color("header", "text"), fill("header", "background")},
      {"tooltip", color("tooltip", "text"), fill("tooltip", "background")},
  };
}

void TSkinData::buildSheets() {
  const auto f = [this](const char* s, const char* k) { return fill(s, k).css(); };
  const auto c = [this](const char* s, const char* k) { return color(s, k).name(); };
  // Images come straight from the images section, with no fallback chain. Their paths are the
  // extracted files written by LoadFromPackage.
  const auto image = [this](const char* element) {
    const auto s = ini_.find("images");
    if (s == ini_.end()) return QString();
    const auto it = s->second.find(element);
    if (it == s->second.end()) return QString();
    return QString(" background-image: url(%1);").arg(quoted(QString::fromStdString(it->second)));
  };
  const int buttonRadius = number("button", "radius", 3);
  const int buttonBorder = number("button", "borderwidth", 1);
  const int editRadius = number("edit", "radius", 2);
  const int boxRadius = number("checkbox", "radius", 2);
  const int panelRadius = number("panel", "radius", 0);
  const int progressRadius = number("progress", "radius", 2);
  // Panels are chosen by a dynamic property rather than by class, so only widgets marked with
  // kSkinPanelProperty get the panel look.
  const QString panel = QString("QWidget[%1=\"true\"]").arg(kSkinPanelProperty);

  QString s;
  const std::string font = raw("skin", "font");
  const int fontSize = number("skin", "fontsize", 0);
  // The font rule is emitted only when the skin sets a font or a positive size. Otherwise the
  // application font is left alone.
  if (!font.empty() || fontSize > 0) {
    s += "* {";
    if (!font.empty()) s += QString(" font-family: \"%1\";").arg(QString::fromStdString(font));
    if (fontSize > 0) s += QString(" font-size: %1pt;").arg(fontSize);
    s += " }\n";
  }
  s += QString("QMainWindow, QDialog { background: %1;%2 }\n")
           .arg(f("window", "background"), image("window"));
  s += QString("QWidget { color: %1; }\n").arg(c("colors", "windowtext"));
  s += QString("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: %5px;%6 }\n")
           .arg(panel, f("panel", "background"), c("panel", "text"), c("panel", "border"))
           .arg(panelRadius)
           .arg(image("panel"));
  // Labels stay transparent, so a panel's fill or picture shows through behind them.
  s += "QLabel { background: transparent; }\n";
  s += QString("QMenuBar { background: %1; color: %2; border-bottom: 1px solid %3; }\n")
           .arg(f("menubar", "background"), c("menubar", "text"), c("colors", "border"));
  s += "QMenuBar::item { background: transparent; padding: 3px 8px; }\n";
  s += QString("QMenuBar::item:selected, QMenuBar::item:pressed { background: %1; color: %2; }\n")
           .arg(f("menu", "selected"), c("menu", "selectedtext"));
  s += QString("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 2px; }\n")
           .arg(f("menu", "background"), c("menu", "text"), c("menu", "border"));
  s += "QMenu::item { padding: 4px 20px 4px 26px; background: transparent; }\n";
  s += QString("QMenu::item:selected { background: %1; color: %2; }\n")
           .arg(f("menu", "selected"), c("menu", "selectedtext"));
  s += QString("QMenu::separator { height: 1px; background: %1; margin: 3px 6px; }\n")
           .arg(c("menu", "border"));
  s += QString(
           "QToolBar { background: %1; border: none; border-bottom: 1px solid %2; spacing: 3px; "
           "padding: 2px;%3 }\n")
           .arg(f("toolbar", "background"), c("toolbar", "border"), image("toolbar"));
  s += QString(
           "QToolButton { color: %1; background: transparent; border: 1px solid transparent; "
           "border-radius: %2px; padding: 3px; }\n")
           .arg(c("toolbar", "text"))
           .arg(buttonRadius);
  s += QString("QToolButton:hover { background: %1; color: %2; border-color: %3; }\n")
           .arg(f("button", "hover"), c("button", "text"), c("button", "border"));
  s += QString("QToolButton:pressed { background: %1; color: %2; }\n")
           .arg(f("button", "pressed"), c("button", "text"));
  s += QString(
           "QPushButton { background: %1; color: %2; border: %3px solid %4; border-radius: %5px; "
           "padding: 4px 10px; }\n")
           .arg(f("button", "background"), c("button", "text"))
           .arg(buttonBorder)
           .arg(c("button", "border"))
           .arg(buttonRadius);
  s += QString("QPushButton:hover { background: %1; }\n").arg(f("button", "hover"));
  s += QString("QPushButton:pressed { background: %1; }\n").arg(f("button", "pressed"));
  s += QString("QPushButton:disabled { color: %1; }\n").arg(c("colors", "border"));
  s += QString(
           "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
           "padding: 2px 4px; selection-background-color: %5; selection-color: %6; }\n")
           .arg(f("edit", "background"), c("edit", "text"), c("edit", "border"))
           .arg(editRadius)
           .arg(c("list", "selected"), c("list", "selectedtext"));
  s += QString("QLineEdit:focus { border-color: %1; }\n").arg(c("edit", "focus"));
  s += QString("QCheckBox { color: %1; background: transparent; spacing: 6px; }\n")
           .arg(c("checkbox", "text"));
  s += QString(
           "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid %1; background: "
           "%2; border-radius: %3px; }\n")
           .arg(c("checkbox", "border"), f("checkbox", "indicator"))
           .arg(boxRadius);
  // The tick takes black or white, whichever reads on the box's fill.
  s += QString("QCheckBox::indicator:checked { background: %1; image: url(%2); }\n")
           .arg(f("checkbox", "checked"),
                quoted(checkMarkFile(readableOn(fill("checkbox", "checked").stops))));
  s += QString(
           "QAbstractItemView { background: %1; alternate-background-color: %2; color: %3; "
           "selection-background-color: %4; selection-color: %5; }\n")
           .arg(f("list", "background"), c("list", "alternate"), c("list", "text"),
                c("list", "selected"), c("list", "selectedtext"));
  s += QString("QAbstractItemView::item:selected { background: %1; color: %2; }\n")
           .arg(f("list", "selected"), c("list", "selectedtext"));
  s += QString(
           "QHeaderView::section { background: %1; color: %2; border: none; border-right: 1px "
           "solid %3; border-bottom: 1px solid %3; padding: 3px 6px; }\n")
           .arg(f("header", "background"), c("header", "text"), c("header", "border"));
  s += QString(
           "QProgressBar { background: %1; border: 1px solid %2; border-radius: %3px; color: %4; "
           "text-align: center; }\n")
           .arg(f("progress", "background"), c("progress", "border"))
           .arg(progressRadius)
           .arg(c("colors", "text"));
  s += QString("QProgressBar::chunk { background: %1; border-radius: %2px; }\n")
           .arg(f("progress", "chunk"))
           .arg(progressRadius);
  s += QString("QSplitter::handle { background: %1; }\n").arg(f("splitter", "handle"));
  s += QString("QScrollBar:vertical { background: %1; width: 12px; margin: 0; }\n")
           .arg(f("scrollbar", "groove"));
  s += QString("QScrollBar:horizontal { background: %1; height: 12px; margin: 0; }\n")
           .arg(f("scrollbar", "groove"));
  s += QString(
           "QScrollBar::handle { background: %1; border: 1px solid %2; border-radius: 4px; "
           "min-height: 20px; min-width: 20px; margin: 1px; }\n")
           .arg(f("scrollbar", "handle"), c("colors", "border"));
  s += "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n";
  s += "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n";
  s += QString("QToolTip { background: %1; color: %2; border: 1px solid %3; }\n")
           .arg(f("tooltip", "background"), c("tooltip", "text"), c("tooltip", "border"));
  sheet_ = s;

  // This sheet covers only the widget carrying kSkinSelfProperty. It is used on ancestors of
  // detached panels, where the full sheet would cascade into them.
  const QString self = QString("[%1=\"true\"]").arg(kSkinSelfProperty);
  selfSheet_ = QString("QMainWindow%1, QDialog%1 { background: %2;%3 }\n")
                   .arg(self, f("window", "background"), image("window"));
  selfSheet_ +=
      QString("QSplitter%1::handle { background: %2; }\n").arg(self, f("splitter", "handle"));
}

namespace {

// True for a detached widget itself and for any of its ancestors.
bool holdsAny(QWidget* w, const QList<QWidget*>& detached) {
  return std::any_of(detached.begin(), detached.end(),
                     [w](QWidget* d) { return d == w || w->isAncestorOf(d); });
}

void setOwnSheet(QWidget* w, const QString& sheet) {
  // Marking the sheet as ours lets the next applySkinSheet remove it. A setStyleSheet call
  // repolishes the widget, so it is skipped when the sheet is unchanged.
  w->setProperty(kSkinOwnSheetProperty, true);
  if (w->styleSheet() != sheet) w->setStyleSheet(sheet);
}

void applyTo(QWidget* w, const TSkinData& skin, const QList<QWidget*>& detached) {
  // A sheet set by anything other than this engine is never replaced, but the children of such a
  // widget are still visited.
  const bool foreign = !w->styleSheet().isEmpty() && !w->property(kSkinOwnSheetProperty).toBool();
  if (detached.contains(w)) {
    // The plain style: no sheet of ours below, and the system palette.
    w->setProperty(kSkinDetachedProperty, true);
    w->setPalette(QApplication::palette(w));
    // A detached widget gets the system palette and its own background fill. Its children are not
    // visited, so none of them gets a sheet from the engine.
    w->setAutoFillBackground(true);
    return;
  }
  if (!foreign && !holdsAny(w, detached)) {
    // Nothing detached lies below, so the full sheet on this widget cascades to the whole subtree
    // and the recursion stops here.
    setOwnSheet(w, skin.StyleSheet());
    return;
  }
  if (!foreign) {
    // Ancestors of detached widgets get only their own look. Their children are then skinned one
    // by one.
    w->setProperty(kSkinSelfProperty, true);
    setOwnSheet(w, skin.SelfSheet());
  }
  for (QObject* child : w->children()) {
    if (auto* cw = qobject_cast<QWidget*>(child)) applyTo(cw, skin, detached);
  }
}

}  // namespace

void applySkinSheet(QWidget* window, const TSkinData& skin, const QList<QWidget*>& detached) {
  if (!window) return;
  // findChildren searches the whole tree, so widgets at every depth are reset.
  QList<QWidget*> all = window->findChildren<QWidget*>();
  all.prepend(window);
  // Undo what the previous skin did, so the new one starts from the same
  // state whichever panels it detaches.
  for (QWidget* w : all) {
    // Undoes what applyTo set for detached widgets: the property, the palette and the automatic
    // background fill.
    if (w->property(kSkinDetachedProperty).toBool()) {
      w->setProperty(kSkinDetachedProperty, QVariant());
      w->setPalette(QPalette());
      w->setAutoFillBackground(false);
    }
    w->setProperty(kSkinSelfProperty, QVariant());
  }
  for (QWidget* w : all) {
    if (!w->property(kSkinOwnSheetProperty).toBool()) continue;
    // When nothing is detached, the window will receive the same full sheet again. Keeping it
    // avoids clearing and repolishing the whole window.
    bool keep = w == window && detached.isEmpty();
    if (!keep) {
      // Sheets set by other code are left alone, because only widgets marked as holding the
      // engine's own sheet reach this point.
      w->setStyleSheet(QString());
      w->setProperty(kSkinOwnSheetProperty, QVariant());
    }
  }
  applyTo(window, skin, detached);
}

}  // namespace vaultine::ui
