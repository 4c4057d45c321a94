// make_pictures: draws the program's own pictures into a folder:
//   splash.jpg      the splash picture (500 x 400)
//   tip1..6.png     the tips window's small pictures (150 x 150)
//   screenshot.jpg  the main window as the tips window shows it (409 x 314)
// The screenshot is made of the main window's own kinds of controls laid
// out at its design size (777 x 548) and scaled down, with every control
// a tip talks about placed where that tip's arrow and ellipse point.
//   make_pictures <folder>     (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRadialGradient>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <cstdio>

namespace {

// Palette of the splash picture: navy and teal for its diagonal background, gold for the lock and
// the second title line.
const QColor kNavy(18, 36, 74), kTeal(22, 128, 140), kGold(232, 186, 74);

// Draws a padlock whose body fills `body` and whose shackle rises above it, so callers must leave
// room over the rectangle. For the splash's closed lock, body (80, 175, 100, 85), the shackle legs
// stand at x 100 and 160, rise to y 140, and the arc peaks at y 110.
void drawPadlock(QPainter& p, const QRectF& body, bool open, const QColor& metal) {
  const double w = body.width();
  QPainterPath shackle;
  const double sx = body.left() + w * 0.2, ex = body.right() - w * 0.2;
  // Opening raises the whole shackle by 0.35 w. The right leg then also stops short of the body,
  // which leaves the visible gap.
  const double lift = open ? w * 0.35 : 0;
  shackle.moveTo(sx, body.top());
  shackle.lineTo(sx, body.top() - w * 0.35 - lift);
  // A half circle of diameter ex - sx sits on top of the legs. It starts at 180 degrees and sweeps
  // -180, so it runs from the left leg over the top to the right leg.
  shackle.arcTo(QRectF(sx, body.top() - w * 0.35 - lift - (ex - sx) / 2, ex - sx, ex - sx), 180,
                -180);
  // Closed, the right leg comes back down to the body's top. Open, with w 52 as in tip 5 (lift
  // 18.2), it ends 28.6 px above it.
  shackle.lineTo(ex, body.top() - (open ? lift + w * 0.2 : 0));
  p.setPen(QPen(metal.darker(130), w * 0.12, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shackle);
  QLinearGradient g(body.topLeft(), body.bottomLeft());
  g.setColorAt(0, metal.lighter(130));
  g.setColorAt(1, metal.darker(140));
  p.setPen(QPen(metal.darker(180), 2));
  p.setBrush(g);
  p.drawRoundedRect(body, w * 0.12, w * 0.12);
  p.setBrush(metal.darker(250));
  p.setPen(Qt::NoPen);
  // The keyhole is a round head 8% of the height above the centre, plus a slot 0.07 w wide that
  // runs a quarter of the height downward.
  const QPointF c = body.center();
  p.drawEllipse(c - QPointF(0, body.height() * 0.08), w * 0.08, w * 0.08);
  p.drawRect(
      QRectF(c.x() - w * 0.035, c.y() - body.height() * 0.05, w * 0.07, body.height() * 0.25));
}

// Builds the 500 x 400 splash in layers, each painted over the last: gradient, rings, glow, lock,
// then a text column from x 220, to the lock's right.
QImage splash() {
  // RGB32 has no alpha, so every pixel must be painted; the gradient fill below covers the whole
  // image.
  QImage img(500, 400, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 500, 400);
  bg.setColorAt(0, kNavy);
  bg.setColorAt(1, kTeal);
  p.fillRect(img.rect(), bg);
  // Faint concentric rings behind the lock, like a vault door.
  for (int r = 40; r < 420; r += 26) {
    p.setPen(QPen(QColor(255, 255, 255, 18 + (r % 3) * 6), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(130, 190), r, r);
  }
  // A warm halo of radius 120 fades from alpha 120 to fully clear at its edge. It is drawn after
  // the rings, so it softens them near the lock.
  QRadialGradient glow(QPointF(130, 190), 120);
  glow.setColorAt(0, QColor(255, 230, 160, 120));
  glow.setColorAt(1, QColor(255, 230, 160, 0));
  p.setBrush(glow);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(130, 190), 120, 120);
  // The body is centred at x 130, under the rings' centre, and its shackle peaks at y 110, inside
  // the glow.
  drawPadlock(p, QRectF(80, 175, 100, 85), false, kGold);

  p.setPen(Qt::white);
  QFont title("DejaVu Sans", 40, QFont::Bold);
  p.setFont(title);
  p.drawText(QRect(220, 130, 270, 60), Qt::AlignLeft | Qt::AlignVCenter, "Vaultine");
  p.setPen(kGold);
  p.setFont(QFont("DejaVu Sans", 22, QFont::Bold));
  p.drawText(QRect(224, 188, 270, 36), Qt::AlignLeft | Qt::AlignVCenter, "2005");
  p.setPen(QColor(220, 235, 240));
  p.setFont(QFont("DejaVu Sans", 11));
  p.drawText(QRect(224, 232, 260, 50), Qt::AlignLeft | Qt::TextWordWrap,
             "Protects your files with a password");
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.drawLine(224, 290, 470, 290);
  p.setFont(QFont("DejaVu Sans", 9));
  p.setPen(QColor(200, 215, 225));
  p.drawText(QRect(224, 296, 260, 20), Qt::AlignLeft,
             "Encrypt \u00b7 Decrypt \u00b7 Wipe \u00b7 Stand-alone");
  // Right-aligned in a 490-wide box from y 370, so the text ends 10 px from the right edge and 10
  // px above the bottom.
  p.drawText(QRect(0, 370, 490, 20), Qt::AlignRight, "for Linux");
  return img;
}

// The common frame of the tip pictures: a soft card with a number.
QImage tipCard(int number, const QColor& tint) {
  // The 150 x 150 card is a gradient between two lighter shades of the tint, with a border inset 2
  // px and the tip's number in a badge at the top right.
  QImage img(150, 150, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 0, 150);
  bg.setColorAt(0, tint.lighter(175));
  bg.setColorAt(1, tint.lighter(120));
  p.fillRect(img.rect(), bg);
  p.setPen(QPen(tint.darker(150), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(2, 2, 146, 146), 12, 12);
  p.setBrush(tint.darker(130));
  p.setPen(Qt::NoPen);
  // The badge circle's bounding box is (113, 9, 28, 28), exactly the text rectangle below, so the
  // number is centred in it.
  p.drawEllipse(QPointF(127, 23), 14, 14);
  p.setPen(Qt::white);
  p.setFont(QFont("DejaVu Sans", 12, QFont::Bold));
  p.drawText(QRectF(113, 9, 28, 28), Qt::AlignCenter, QString::number(number));
  return img;
}

// Draws the folder outline as one closed path. The body's top edge sits 15% down, and the tab
// rises between 40% and 48% of the width to the full top. For tip 1's rect (30, 50, 80, 60), the
// body starts at y 59 and the tab's slope runs from x 62 to 68.4.
void drawFolder(QPainter& p, const QRectF& r, const QColor& c) {
  QPainterPath path;
  path.moveTo(r.left(), r.top() + r.height() * 0.15);
  path.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.15);
  path.lineTo(r.left() + r.width() * 0.48, r.top());
  path.lineTo(r.right(), r.top());
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(c.darker(160), 2));
  p.setBrush(c);
  p.drawPath(path);
}

// Draws a sheet whose top-right corner is cut off by a fold 30% of the width wide. The sheet is
// ruled with lines and gets a green tick when `marked`.
void drawFile(QPainter& p, const QRectF& r, const QColor& paper, bool marked) {
  QPainterPath path;
  const double fold = r.width() * 0.3;
  path.moveTo(r.topLeft());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.bottomRight());
  path.lineTo(r.bottomLeft());
  path.closeSubpath();
  p.setPen(QPen(QColor(90, 90, 110), 1.5));
  p.setBrush(paper);
  p.drawPath(path);
  p.setPen(QPen(QColor(150, 150, 170), 1.5));
  // Rules fall every 6 px, from 4 px below the fold to 4 px above the bottom. For a 40 x 52 sheet
  // at y 30 the fold is 12, so the rules fall at y 46, 52, ..., 76, six in all.
  for (double y = r.top() + fold + 4; y < r.bottom() - 4; y += 6)
    p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
  if (marked) {
    p.setPen(QPen(QColor(30, 140, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick runs from the middle of the left side down near the bottom centre, then up to the
    // top right. It is drawn over the rules.
    p.drawPolyline(QPolygonF({QPointF(r.left() + 6, r.center().y()),
                              QPointF(r.center().x() - 2, r.bottom() - 8),
                              QPointF(r.right() - 4, r.top() + 8)}));
  }
}

// Draws an input box with `dots` filled circles, 13 px apart starting 12 px in. With 7 dots the
// last centre is 90 px in, inside a 120-wide box.
void drawField(QPainter& p, const QRectF& r, int dots, const QColor& frame) {
  p.setPen(QPen(frame, 2));
  p.setBrush(Qt::white);
  p.drawRoundedRect(r, 4, 4);
  p.setBrush(QColor(40, 40, 60));
  p.setPen(Qt::NoPen);
  for (int i = 0; i < dots; ++i)
    p.drawEllipse(QPointF(r.left() + 12 + i * 13, r.center().y()), 4, 4);
}

// n must be from 1 to 6, since it picks tints[n - 1]; main passes only those.
QImage tip(int n) {
  const QColor tints[6] = {QColor(240, 190, 90),  QColor(110, 160, 220), QColor(200, 120, 160),
                           QColor(130, 190, 140), QColor(220, 140, 90),  QColor(150, 140, 210)};
  QImage img = tipCard(n, tints[n - 1]);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  switch (n) {
    // The + box sits at (14, 24). Its connector runs down from the box's bottom at y 40 to y 80,
    // then right to x 30, which is the folder's left edge at half its height.
    case 1:  // a folder opening, with the tree's + sign
      drawFolder(p, QRectF(30, 50, 80, 60), QColor(246, 206, 96));
      p.setPen(QPen(QColor(60, 60, 60), 2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(14, 24, 16, 16));
      p.drawLine(QPointF(18, 32), QPointF(26, 32));
      p.drawLine(QPointF(22, 28), QPointF(22, 36));
      p.drawLine(QPointF(22, 40), QPointF(22, 80));
      p.drawLine(QPointF(22, 80), QPointF(30, 80));
      break;
    case 2:  // files and a folder, selected
      drawFolder(p, QRectF(18, 78, 56, 44), QColor(246, 206, 96));
      drawFile(p, QRectF(60, 30, 40, 52), Qt::white, true);
      drawFile(p, QRectF(88, 64, 40, 52), Qt::white, true);
      break;
    case 3:  // the password field
      p.setPen(QColor(40, 40, 60));
      p.setFont(QFont("DejaVu Sans", 10, QFont::Bold));
      p.drawText(QRectF(14, 46, 120, 16), "Password");
      drawField(p, QRectF(14, 66, 120, 26), 7, QColor(160, 40, 90));
      break;
    case 4:  // the password typed twice
      drawField(p, QRectF(14, 44, 120, 24), 6, QColor(60, 120, 70));
      drawField(p, QRectF(14, 80, 120, 24), 6, QColor(60, 120, 70));
      p.setPen(QPen(QColor(30, 140, 60), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(60, 120), QPointF(72, 132), QPointF(96, 110)}));
      break;
    case 5:  // closed and open locks: Encrypt, Decrypt
      drawPadlock(p, QRectF(16, 70, 52, 44), false, QColor(200, 160, 60));
      drawPadlock(p, QRectF(82, 70, 52, 44), true, QColor(170, 170, 185));
      break;
    case 6:  // a file renamed to a numbered name
      drawFile(p, QRectF(16, 40, 38, 50), Qt::white, false);
      p.setPen(QPen(QColor(80, 60, 150), 4, Qt::SolidLine, Qt::RoundCap));
      // The arrow goes from the plain file to the renamed one: a shaft from x 62 to 86, with head
      // strokes meeting at its tip (86, 65).
      p.drawLine(QPointF(62, 65), QPointF(86, 65));
      p.drawLine(QPointF(78, 57), QPointF(86, 65));
      p.drawLine(QPointF(78, 73), QPointF(86, 65));
      drawFile(p, QRectF(94, 40, 38, 50), QColor(236, 232, 255), false);
      p.setPen(QColor(40, 30, 80));
      p.setFont(QFont("DejaVu Sans", 8, QFont::Bold));
      // The name joins the prefix F and the extension vlt that the screenshot's name fields hold.
      p.drawText(QRectF(4, 100, 142, 16), Qt::AlignCenter, "F000001.vlt");
      break;
    default:
      break;
  }
  return img;
}

// The main window at its design size, its controls where the tips point
// (the tips' coordinates scaled by 777/409 and 548/314).
QImage screenshot() {
  // The top window lives on the stack and every control below takes it as parent, so Qt deletes
  // them all when it goes out of scope at the return.
  QWidget window;
  window.setFixedSize(777, 548);
  window.setAutoFillBackground(true);
  auto* menu = new QMenuBar(&window);
  for (const char* m : {"Files", "Show", "Skins", "Help", "Close"}) menu->addMenu(m);
  // Coordinates are in the 777 x 548 design size. The final scale maps a design x to about 0.526 x
  // and a y to about 0.573 y, so x 340 becomes about 179.
  menu->setGeometry(0, 0, 777, 24);

  // Places a 58 x 58 button at y 34, with a 28 px standard icon above its text. Auto-raise is off
  // so each frame shows in the picture.
  const auto tool = [&](const char* text, QStyle::StandardPixmap icon, int x) {
    auto* b = new QToolButton(&window);
    b->setText(text);
    b->setIcon(window.style()->standardIcon(icon));
    b->setIconSize(QSize(28, 28));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(false);
    b->setGeometry(x, 34, 58, 58);
  };
  tool("Encrypt", QStyle::SP_DialogSaveButton, 4);
  tool("Decrypt", QStyle::SP_DialogOpenButton, 64);
  // The right-hand group starts at 520 and steps 62 (58 wide plus a 4 px gap): 520, 582, 644, 706.
  // The last button ends at 764, inside 777.
  int x = 520;
  for (auto [text, icon] :
       {std::pair{"Delete", QStyle::SP_TrashIcon}, std::pair{"Stop", QStyle::SP_BrowserStop},
        std::pair{"Tips", QStyle::SP_MessageBoxInformation},
        std::pair{"Help", QStyle::SP_DialogHelpButton}}) {
    tool(text, icon, x);
    x += 62;
  }

  auto* names = new QCheckBox("Change the names", &window);
  names->setChecked(true);
  names->setGeometry(150, 88, 150, 22);
  auto* prefix = new QLineEdit("F", &window);
  prefix->setGeometry(300, 88, 50, 22);
  auto* exts = new QCheckBox("Change the extensions", &window);
  exts->setChecked(true);
  exts->setGeometry(356, 88, 110, 22);
  auto* ext = new QLineEdit("vlt", &window);
  ext->setGeometry(466, 88, 34, 22);

  auto* passwordLabel = new QLabel("Password", &window);
  passwordLabel->setGeometry(16, 120, 70, 24);
  auto* password = new QLineEdit("secret", &window);
  password->setEchoMode(QLineEdit::Password);
  password->setGeometry(87, 120, 124, 24);
  auto* confirmLabel = new QLabel("Confirmation", &window);
  confirmLabel->setGeometry(290, 120, 84, 24);
  auto* confirm = new QLineEdit("secret", &window);
  confirm->setEchoMode(QLineEdit::Password);
  confirm->setGeometry(376, 120, 124, 24);
  auto* standAlone = new QCheckBox("Stand alone EXE", &window);
  standAlone->setGeometry(520, 120, 140, 24);
  auto* checker = new QCheckBox("Password checker", &window);
  checker->setChecked(true);
  checker->setGeometry(520, 144, 140, 22);

  auto* tree = new QTreeWidget(&window);
  tree->setHeaderHidden(true);
  tree->setGeometry(8, 172, 214, 334);
  const QIcon folder = window.style()->standardIcon(QStyle::SP_DirIcon);
  auto* root = new QTreeWidgetItem(tree, {"/"});
  root->setIcon(0, folder);
  for (const char* name : {"etc", "home", "media", "mnt", "opt", "srv", "tmp", "usr", "var"}) {
    auto* item = new QTreeWidgetItem(root, {name});
    item->setIcon(0, folder);
    // ShowIndicator shows a + sign even on folders that hold no items, as tip 1 pictures.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (QString(name) == "home") {
      auto* user = new QTreeWidgetItem(item, {"anne"});
      user->setIcon(0, folder);
      for (const char* sub : {"Documents", "Pictures", "Projects"}) {
        auto* s = new QTreeWidgetItem(user, {sub});
        s->setIcon(0, folder);
        s->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      }
      user->setExpanded(true);
      item->setExpanded(true);
    }
  }
  root->setExpanded(true);
  // Selects the first subfolder of the one folder under home. child(1) is home only because home
  // is second in the names list, so this index chain must change along with that list and the
  // subfolder list.
  tree->setCurrentItem(root->child(1)->child(0)->child(0));

  auto* list = new QListWidget(&window);
  list->setGeometry(228, 172, 541, 334);
  list->setViewMode(QListView::IconMode);
  list->setGridSize(QSize(88, 70));
  list->setIconSize(QSize(32, 32));
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  const QIcon file = window.style()->standardIcon(QStyle::SP_FileIcon);
  const char* files[] = {"Contracts",   "Letters",    "accounts.ods", "budget.ods", "notes.txt",
                         "photo.jpg",   "plans.pdf",  "report.odt",   "scan01.png", "scan02.png",
                         "summary.odt", "taxes.pdf",  "todo.txt",     "travel.pdf", "wishes.txt",
                         "zip.tar.gz",  "agenda.ics", "cv.pdf",       "draft.odt",  "keys.txt"};
  // The count 20 matches the size of files[]; the first two entries get the folder icon.
  for (int i = 0; i < 20; ++i) {
    auto* item = new QListWidgetItem(i < 2 ? folder : file, files[i], list);
    (void)item;
  }
  // The window is shown and events are processed before item rectangles are read. This lets the
  // icon grid lay itself out, so visualItemRect gives real positions.
  list->show();
  window.show();
  QApplication::processEvents();
  // The files in the middle right are the ones selected.
  for (int i = 0; i < list->count(); ++i) {
    // visualItemRect is in viewport coordinates. Adding the viewport's offset gives list
    // coordinates, which mapTo then turns into window coordinates.
    const QRect r = list->visualItemRect(list->item(i)).translated(list->viewport()->pos());
    const QPoint centre = list->mapTo(&window, r.center());
    // Selects each item whose centre lies in (340, 270, 355, 225) in design units, which is about
    // x 179 to 366 and y 155 to 284 in the final picture.
    if (QRect(340, 270, 355, 225).contains(centre)) list->item(i)->setSelected(true);
  }

  auto* status = new QLabel("  24 files in /home/anne/Documents", &window);
  status->setGeometry(8, 514, 380, 26);
  auto* progress = new QProgressBar(&window);
  progress->setGeometry(400, 518, 369, 18);
  progress->setValue(0);
  progress->setTextVisible(false);
  status->show();
  progress->show();
  // A second event turn lays out the status label and bar, added after the first turn, before the
  // window is grabbed.
  QApplication::processEvents();
  // Renders the window and squeezes it to 409 x 314, ignoring the aspect ratio and using smooth
  // filtering.
  return window.grab().toImage().scaled(409, 314, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Writes at quality 92. On failure it names the path on stderr and returns false instead of
// stopping, so the caller can go on with the other pictures.
bool save(const QImage& image, const QString& path, const char* format) {
  if (image.save(path, format, 92)) return true;
  std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

// Exit codes: 2 for wrong usage, 1 when any picture could not be written, 0 otherwise.
int main(int argc, char** argv) {
  // QApplication is built before argc is checked because it removes its own options from argv and
  // lowers argc. That way a Qt option is not mistaken for the folder.
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures <folder>\n");
    return 2;
  }
  // The folder is decoded with the locale's 8-bit encoding, and a slash is appended so file names
  // can simply be concatenated.
  const QString dir = QString::fromLocal8Bit(argv[1]) + "/";
  bool ok = save(splash(), dir + "splash.jpg", "JPEG");
  // save comes first in each &&, so every picture is still attempted after an earlier failure.
  // Writing ok && save would skip the rest.
  for (int i = 1; i <= 6; ++i) ok = save(tip(i), dir + QString("tip%1.png").arg(i), "PNG") && ok;
  ok = save(screenshot(), dir + "screenshot.jpg", "JPEG") && ok;
  return ok ? 0 : 1;
}
