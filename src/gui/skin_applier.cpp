// Skin selection on the Qt main window.
#include "gui/skin_applier.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <string_view>

#include "gui/main_window.h"
#include "gui/translations.h"
#include "ui/skin_engine.h"

namespace vaultine::gui {
namespace {

// Builds an entry's object name from a prefix and a skin number, so "MN" and 7 give "MN7"; attach
// and select find menu entries only by names made this way.
QString entryName(const char* prefix, int n) { return QString("%1%2").arg(prefix).arg(n); }

// The skin button's picture: a small palette.
QIcon paletteIcon() {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 70, 40), 1.2));
  p.setBrush(QColor(236, 214, 170));
  p.drawEllipse(QRectF(2, 3, 20, 18));
  const QColor dots[] = {QColor(220, 40, 40), QColor(40, 120, 220), QColor(40, 170, 70),
                         QColor(240, 190, 30)};
  const QPointF at[] = {{8, 8}, {14, 7}, {17, 12}, {8, 14}};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    p.setBrush(dots[i]);
    p.drawEllipse(at[i], 2.3, 2.3);
  }
  return QIcon(pm);
}

// The Close and Minimize buttons' pictures: plain glyphs, drawn in the
// colour that reads on the toolbar as the skin paints it.
QIcon glyphIcon(const char* control, const QColor& color) {
  // "SE8" gets a diagonal cross, and any other control name gets a bar near the bottom; the pen is
  // 3 pixels wide with round caps, in whatever colour the caller chose.
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
  if (std::string_view(control) == "SE8") {
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
  } else {
    p.drawLine(QPointF(5, 17), QPointF(19, 17));
  }
  return QIcon(pm);
}

// Redraws the "SE8" and "SE11" toolbar glyphs in a readable colour; it changes nothing when there
// is no "ToolBar", and it skips an action that is missing or has no button in the toolbar.
void fitToolbarGlyphs(QMainWindow& window, const std::vector<QColor>& toolbarFill) {
  auto* toolbar = window.findChild<QToolBar*>("ToolBar");
  if (!toolbar) return;
  // Rendering a window that is not shown yet would lay it out at its size
  // hint: before the first showing the skin's colours stand for the toolbar.
  QImage background;
  if (window.isVisible()) {
    background = QImage(toolbar->size(), QImage::Format_ARGB32_Premultiplied);
    // The window colour goes down first so that parts the toolbar leaves transparent count as that
    // colour once render paints over them.
    background.fill(window.palette().color(QPalette::Window));
    toolbar->render(&background, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  }
  for (const char* control : {"SE8", "SE11"}) {
    QAction* action = window.findChild<QAction*>(control);
    QWidget* button = action ? toolbar->widgetForAction(action) : nullptr;
    if (!button) continue;
    // With a rendered image, the colour suits the pixels under that button's own rectangle;
    // without one, it suits the skin's toolbar stops, or the plain window colour passed when no
    // skin is loaded.
    const QColor color = background.isNull() ? ui::readableOn(toolbarFill)
                                             : ui::readableOn(background, button->geometry());
    action->setIcon(glyphIcon(control, color));
  }
}

}  // namespace

// Works on a lower-cased copy, so "Mo12", "MO12" and "mn12" all give 12. The name then needs "mn"
// or "mo" and one or two digits with no leading zero, so "mn05" and "mn123" give 0, as does any
// number above kSkinCount.
int skinEntryNumber(const std::string& entryName) {
  std::string lower = entryName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A length of at least three means at least one character follows the prefix, so reading
  // digits[0] below stays in range.
  if (lower.size() < 3 || (lower.rfind("mn", 0) != 0 && lower.rfind("mo", 0) != 0)) return 0;
  const std::string digits = lower.substr(2);
  if (digits.size() > 2 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
    return 0;
  const int n = std::stoi(digits);
  return n >= 1 && n <= ui::kSkinCount ? n : 0;
}

QIcon SkinApplier::markIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 110, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
  return QIcon(pm);
}

SkinApplier::SkinApplier(platform::Host& host, QMainWindow& window)
    : host_(host), window_(&window) {}

// Changes nothing and returns false when the name names no skin; otherwise the skin is applied
// through select.
bool SkinApplier::MN1Click(const std::string& entryName) {
  const int n = skinEntryNumber(entryName);
  if (n == 0) return false;
  select(n);
  return true;
}

// Searches every descendant of the main window, at any depth, for the panel property set true; the
// list is empty once the window is destroyed, since window_ is a QPointer.
QList<QWidget*> SkinApplier::panels() const {
  QList<QWidget*> found;
  if (!window_) return found;
  for (QWidget* w : window_->findChildren<QWidget*>()) {
    if (w->property(ui::kSkinPanelProperty).toBool()) found << w;
  }
  return found;
}

void SkinApplier::attach(MainWindow& window) {
  main_ = &window;
  // The groups of controls that draw as skinned panels.
  for (const char* name : {"P0", "P1"}) {
    if (auto* page = window.findChild<QWidget*>(name))
      page->setProperty(ui::kSkinPanelProperty, true);
  }
  if (auto* box = window.findChild<QWidget*>("CB1")) {
    if (QWidget* panel = box->parentWidget(); panel && panel != window.centralWidget())
      panel->setProperty(ui::kSkinPanelProperty, true);
  }

  // Toolbar entries go through the form's MN1Click and then resync the window from the model,
  // rather than calling select directly.
  const auto choose = [this](const QString& name) {
    if (!main_) return;
    main_->form().MN1Click(name.toStdString());
    main_->syncFromModel();
  };
  if (auto* toolbar = window.findChild<QToolBar*>("ToolBar")) {
    auto* button = new QToolButton(toolbar);
    button->setObjectName("SkinMenuButton1");
    button->setText(modelText("Skins"));
    button->setToolTip(button->text());
    button->setAccessibleName(button->text());
    button->setAccessibleDescription(button->text());
    button->setIcon(paletteIcon());
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName("SkinMenu");
    for (int n = 1; n <= ui::kSkinCount; ++n) {
      QAction* action = menu->addAction(QString::fromUtf8(ui::kSkinCaptions[n - 1]));
      action->setObjectName(entryName("MN", n));
      QObject::connect(action, &QAction::triggered, button,
                       [choose, name = action->objectName()] { choose(name); });
    }
    button->setMenu(menu);
    toolbar->addWidget(button);
  }
  // Entries of "Skins1" that already carry a skin number are renamed "MO<n>" and given that skin's
  // caption; entries without a number are left as they are.
  if (auto* skinsMenu = window.findChild<QMenu*>("Skins1")) {
    for (QAction* action : skinsMenu->actions()) {
      const int n = skinEntryNumber(action->objectName().toStdString());
      if (n == 0) continue;
      action->setObjectName(entryName("MO", n));
      action->setText(QString::fromUtf8(ui::kSkinCaptions[n - 1]));
    }
  }
  // A first attach shows skin 1; a later one shows the current skin again, so the new button and
  // the renamed entries get the mark.
  select(current_ == 0 ? 1 : current_);
}

// Clears the mark from every MN and MO entry, marks skin n, loads it and applies its sheet, then
// refits the glyphs, frames, form views and panels; it does nothing once the main window is gone.
void SkinApplier::select(int n) {
  QMainWindow* window = window_;
  if (!window) return;
  const QIcon mark = markIcon();
  for (int k = 1; k <= ui::kSkinCount; ++k) {
    for (const char* prefix : {"MN", "MO"}) {
      if (auto* action = window->findChild<QAction*>(entryName(prefix, k)))
        action->setIcon(QIcon());
    }
    host_.processMessages();
  }
  for (const char* prefix : {"MN", "MO"}) {
    if (auto* action = window->findChild<QAction*>(entryName(prefix, n))) action->setIcon(mark);
  }

  try {
    sd1_.LoadStoredSkin(n);
  } catch (const ui::SkinPackageError&) {
    // A damaged stored skin leaves the one in use.
  }
  auto* splitter = window->findChild<QSplitter*>();
  // The panels are collected before the sheet goes on; only skin 2 passes them to applySkinSheet,
  // and every other skin passes an empty list.
  const QList<QWidget*> skinned = panels();
  // When sd1_ has never loaded a skin, no sheet is applied and the window keeps its look.
  if (sd1_.Loaded()) ui::applySkinSheet(window, sd1_, n == 2 ? skinned : QList<QWidget*>());
  if (splitter) splitter->update();
  window->update();
  if (splitter) splitter->update();
  current_ = n;
  fitToolbarGlyphs(*window, sd1_.Loaded()
                                ? sd1_.fill("toolbar", "background").stops
                                : std::vector<QColor>{window->palette().color(QPalette::Window)});

  for (const char* name : {"ShellTree1", "ShellList1", "ShellList1Report"}) {
    if (auto* frame = window->findChild<QFrame*>(name)) {
      // Skin 1 shows the tree and both lists without frames; any other skin gives them a one-pixel
      // box.
      frame->setFrameShape(n == 1 ? QFrame::NoFrame : QFrame::Box);
      frame->setLineWidth(1);
    }
  }
  if (main_) {
    // The form takes the number before the tree refresh and the list reload, which run only after
    // attach has set main_.
    main_->form().SkinNumber = n;
    main_->form().ShellTree1().Refresh();
    main_->form().ShellList1().Reload();
    // The reloaded list has nothing selected: neither have its views.
    for (const char* name : {"ShellList1", "ShellList1Report"}) {
      if (auto* view = window->findChild<QAbstractItemView*>(name)) view->clearSelection();
    }
    // The refreshed tree shows the selected folder where it was.
    if (auto* tree = window->findChild<QAbstractItemView*>("ShellTree1")) {
      tree->scrollTo(tree->currentIndex());
    }
  }
  // Each panel is repainted, with host messages handled before each one, and then the whole window
  // once more.
  for (QWidget* panel : skinned) {
    host_.processMessages();
    panel->update();
  }
  window->update();
}

}  // namespace vaultine::gui
