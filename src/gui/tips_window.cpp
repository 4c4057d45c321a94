// The tips window's controls, drawing and storage of "Show at startup".
#include "gui/tips_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include "gui/translations.h"
#include "platform/profile.h"
#include "ui/pictures.h"
#include "ui/skin_engine.h"

namespace vaultine::gui {

using ui::TipControlGeometry;
namespace layout = ui::tips_layout;

namespace {

// Copies a layout entry's left, top, width and height into a QRect; every fixed control below is
// placed this way.
QRect rectOf(const TipControlGeometry& g) { return QRect(g.left, g.top, g.width, g.height); }

}  // namespace

// P1: a skinned panel that shows its caption in its top left corner.
class TipsPanel : public QFrame {
 public:
  explicit TipsPanel(QWidget* parent) : QFrame(parent) {}
  void setCaption(const QString& caption) {
    caption_ = caption;
    update();
  }
  const QString& caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter p(this);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(8, 8, 160, 24), Qt::AlignLeft | Qt::AlignVCenter, caption_);
  }

 private:
  QString caption_;
};

// Arrow1: a red arrow on a transparent ground, turned per tip.
class TipsArrow : public QWidget {
 public:
  explicit TipsArrow(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through the arrow, so clicks reach whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setDirection(ui::TPointDirection d) {
    direction_ = d;
    update();
  }
  ui::TPointDirection direction() const { return direction_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn pointing up in a 41 x 49 box, then turned.
    QPainterPath arrow;
    arrow.moveTo(20.5, 0);
    arrow.lineTo(41, 22);
    arrow.lineTo(28, 22);
    arrow.lineTo(28, 49);
    arrow.lineTo(13, 49);
    arrow.lineTo(13, 22);
    arrow.lineTo(0, 22);
    arrow.closeSubpath();
    const QPointF c(width() / 2.0, height() / 2.0);
    p.translate(c);
    switch (direction_) {
      case ui::TPointDirection::pdLeft:
        p.rotate(-90);
        break;
      case ui::TPointDirection::pdRight:
        p.rotate(90);
        break;
      case ui::TPointDirection::pdDown:
        p.rotate(180);
        break;
      case ui::TPointDirection::pdUp:
        break;
    }
    // Turned sideways the arrow is longer than its box is wide: shorten it.
    if (direction_ == ui::TPointDirection::pdLeft || direction_ == ui::TPointDirection::pdRight)
      p.scale(1.0, 41.0 / 49.0);
    // Shifts the path by half its 41 by 49 box, so the box centre (20.5, 24.5) lands on the widget
    // centre; sideways, the scale leaves the 49-long shaft at 49 × 41/49 = 41.
    p.translate(-20.5, -24.5);
    p.setPen(QPen(QColor(128, 0, 0), 1));
    p.setBrush(QColor(230, 0, 0));
    p.drawPath(arrow);
  }

 private:
  ui::TPointDirection direction_ = ui::TPointDirection::pdUp;
};

// Shape1: an ellipse outline, 3 pixels of red drawn in mask mode (the
// pen is and-ed with what lies below, so the screenshot shows through).
class TipsEllipse : public QWidget {
 public:
  explicit TipsEllipse(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.setPen(QPen(QColor(255, 0, 0), 3));
    p.setBrush(Qt::NoBrush);
    // Inset by half the 3-pixel pen, so the whole stroke, from 0 to 3 and from width−3 to width,
    // stays inside the widget.
    p.drawEllipse(QRectF(1.5, 1.5, width() - 3.0, height() - 3.0));
  }
};

namespace {

// The angled "Tips" label and the small decorative picture.
class TipsDecoration : public QWidget {
 public:
  explicit TipsDecoration(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    // The word is drawn at (30, 100), turned 30 degrees counter-clockwise; save and restore keep
    // that turn off the bulb drawn next.
    p.translate(30, 100);
    p.rotate(-30);
    QFont f("Times New Roman", 34, QFont::Bold);
    f.setItalic(true);
    f.setStyleHint(QFont::Serif);
    p.setFont(f);
    p.setPen(QColor(180, 30, 30));
    p.drawText(0, 0, TForm4::tr("Tips"));
    p.restore();
    // A small light bulb.
    const QPointF bulb(120, 170);
    QRadialGradient glow(bulb, 26);
    glow.setColorAt(0, QColor(255, 240, 150));
    glow.setColorAt(1, QColor(240, 190, 40));
    p.setBrush(glow);
    p.setPen(QPen(QColor(150, 110, 20), 1.5));
    p.drawEllipse(bulb, 20, 20);
    p.setBrush(QColor(160, 160, 170));
    p.drawRoundedRect(QRectF(bulb.x() - 9, bulb.y() + 18, 18, 14), 3, 3);
  }
};

}  // namespace

TForm4::TForm4(platform::Host& host, batch::ProgramState& program,
               std::function<std::string()> settingsFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host),
      program_(program),
      settingsFile_(std::move(settingsFile)) {
  setObjectName("Form4");
  setWindowTitle(tr("Tips"));
  setModal(true);
  setFixedSize(layout::kClient.width, layout::kClient.height);
  setStyleSheet("QDialog#Form4 { background: black; }");
  // The dialog gets the layout's fixed client size and is centred on the primary screen's
  // available area; with no primary screen it keeps its default place.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->availableGeometry();
    move(desk.left() + (desk.width() - width()) / 2, desk.top() + (desk.height() - height()) / 2);
  }

  P1_ = new TipsPanel(this);
  P1_->setObjectName("P1");
  // Marks P1 as a skinned panel, so lookups that go by this property, such as SkinApplier::panels,
  // find it while this dialog is a child of the main window.
  P1_->setProperty(ui::kSkinPanelProperty, true);
  P1_->setAutoFillBackground(true);
  P1_->setFrameShape(QFrame::StyledPanel);
  P1_->setGeometry(rectOf(layout::kP1));

  auto* decoration = new TipsDecoration(P1_);
  decoration->setGeometry(8, 190, 170, 250);

  image1_ = new QLabel(P1_);
  image1_->setObjectName("Image1");
  image1_->setGeometry(rectOf(layout::kImage1));

  QFont titleFont("Times New Roman", 14, QFont::Bold);
  titleFont.setItalic(true);
  titleFont.setStyleHint(QFont::Serif);
  L1_ = new QLabel(P1_);
  L1_->setObjectName("L1");
  L1_->setGeometry(rectOf(layout::kL1));
  L1_->setFont(titleFont);
  L1_->setWordWrap(true);
  L1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  QFont textFont("Times New Roman", 11);
  textFont.setStyleHint(QFont::Serif);
  L2_ = new QLabel(P1_);
  L2_->setObjectName("L2");
  L2_->setGeometry(rectOf(layout::kL2));
  L2_->setFont(textFont);
  L2_->setWordWrap(true);
  L2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  image2_ = new QLabel(P1_);
  image2_->setObjectName("Image2");
  image2_->setGeometry(rectOf(layout::kImage2));
  image2_->setPixmap(QPixmap::fromImage(ui::tipsScreenshot()));

  // Shape1 and Arrow1 get their places from each tip in displayTip; only the arrow's size is fixed
  // here.
  shape_ = new TipsEllipse(P1_);
  shape_->setObjectName("Shape1");
  arrow_ = new TipsArrow(P1_);
  arrow_->setObjectName("Arrow1");
  arrow_->resize(layout::kArrow.width, layout::kArrow.height);

  const auto button = [this](const char* name, const QString& text, const TipControlGeometry& g) {
    auto* b = new QPushButton(text, P1_);
    b->setObjectName(name);
    b->setGeometry(rectOf(g));
    return b;
  };
  B1_ = button("B1", tr("Last"), layout::kB1);
  B2_ = button("B2", tr("Next"), layout::kB2);
  B3_ = button("B3", tr("Close"), layout::kB3);
  // Last starts disabled; displayTip then sets both Last and Next from the model at each showing
  // and each step.
  B1_->setEnabled(false);
  CB1_ = new QCheckBox(tr("Show at startup"), P1_);
  CB1_->setObjectName("CB1");
  CB1_->move(layout::kCB1.left, layout::kCB1.top);
  CB1_->adjustSize();

  QObject::connect(B1_, &QPushButton::clicked, this, [this] { B1Click(); });
  QObject::connect(B2_, &QPushButton::clicked, this, [this] { B2Click(); });
  // Closing a QDialog goes through reject and so through done, which means the box is stored here
  // too.
  QObject::connect(B3_, &QPushButton::clicked, this, &QDialog::close);
  QObject::connect(CB1_, &QCheckBox::clicked, this, [this] { CB1Click(); });
}

QString TForm4::panelCaption() const { return P1_->caption(); }

ui::TPointDirection TForm4::arrowDirection() const { return arrow_->direction(); }

void TForm4::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
  // Colours are fitted after FormActivate; they depend only on the panel's background as the
  // current skin paints it.
  fitTextColours();
}

// The skin paints the panel (a colour, a gradient or a picture); the tips
// texts take black or white, whichever reads on the panel as drawn behind
// each of them.
void TForm4::fitTextColours() {
  // Polishing first applies any style sheet, so the render below shows the skinned panel rather
  // than an unstyled one.
  ensurePolished();
  P1_->ensurePolished();
  QImage panel(P1_->size(), QImage::Format_ARGB32_Premultiplied);
  panel.fill(palette().color(QPalette::Window));
  // Only P1 itself is rendered, without DrawChildren, so the labels' current text colour cannot
  // sway the choice.
  P1_->render(&panel, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  for (QLabel* label : {L1_, L2_}) {
    // Each label is judged on the pixels of its own rectangle, which is in P1's coordinates just
    // like the image.
    const QColor text = ui::readableOn(panel, label->geometry());
    label->setStyleSheet(QString("color: %1;").arg(text.name()));
  }
}

void TForm4::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // A style change while shown, such as a new skin sheet, fits the colours again; while hidden,
  // the next showEvent does it.
  if (event->type() == QEvent::StyleChange && isVisible()) fitTextColours();
}

void TForm4::FormActivate() {
  if (model_.freshOpening) return;
  model_.FormActivate(program_.ShowTipsAtStart);
  // The box follows the model after the model has taken ShowTipsAtStart; setChecked does not emit
  // clicked, so this writes nothing to the settings file.
  CB1_->setChecked(model_.showAtStartup());
  displayTip();
}

void TForm4::B1Click() {
  // The model moves to the previous tip, and displayTip redraws everything from it, including
  // which buttons are enabled.
  model_.B1Click();
  displayTip();
}

void TForm4::B2Click() {
  model_.B2Click();
  displayTip();
}

void TForm4::CB1Click() { storeShowAtStartup(); }

void TForm4::done(int result) {
  // Every way the dialog ends, accepted or rejected, stores the box first.
  storeShowAtStartup();
  QDialog::done(result);
}

void TForm4::storeShowAtStartup() {
  // The model, the program state and the settings file each take the box's value; the first two
  // are updated even when writing the file fails.
  model_.setShowAtStartup(CB1_->isChecked());
  program_.ShowTipsAtStart = CB1_->isChecked();
  try {
    // Each store opens the file at the path settingsFile_ returns at that moment and writes key
    // "Ass" in section "Ass".
    platform::TIniFile(settingsFile_()).WriteBool("Ass", "Ass", CB1_->isChecked());
  } catch (const platform::EIniFileException& e) {
    // A write failure is shown in an error box and not rethrown, so closing the dialog still goes
    // on.
    host_.messageBox(e.what(), batch::kCaption, platform::mb::kErrorOk);
  }
}

void TForm4::displayTip() {
  // Everything shown comes from one model snapshot: caption, title and sentence pass through
  // modelText, and the arrow's turn and place, the ellipse and the small picture all follow the
  // same tip.
  const ui::TipDisplay d = model_.display();
  P1_->setCaption(modelText(d.caption));
  L1_->setText(modelText(d.title));
  L2_->setText(modelText(d.sentence));
  arrow_->setDirection(d.direction);
  arrow_->move(d.arrowLeft, d.arrowTop);
  shape_->setGeometry(d.ellipse.left, d.ellipse.top, d.ellipse.width, d.ellipse.height);
  image1_->setPixmap(QPixmap::fromImage(ui::tipPicture(d.picture)));
  B1_->setEnabled(model_.lastEnabled());
  B2_->setEnabled(model_.nextEnabled());
  // Raised last, so the ellipse and the arrow stay above the screenshot and every other child of
  // P1, with the arrow on top.
  shape_->raise();
  arrow_->raise();
}

}  // namespace vaultine::gui
