// The splash window.
#include "gui/splash_window.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "crypto/keystream_generator.h"
#include "gui/translations.h"
#include "ui/pictures.h"
#include "ui/reveal_styles.h"

namespace vaultine::gui {
namespace {

// Behind the splash when the screen cannot be read (Wayland, offscreen).
const QColor kPlainBackground(18, 36, 74);

}  // namespace

TFormSpl::TFormSpl(platform::Host& host, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), host_(host) {
  setObjectName("FormSpl");
  setWindowTitle(modelText("Vaultine 2005"));
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::BusyCursor);
  reveal_ = new ui::TPictureReveal(host_, this);
  reveal_->setObjectName("PictureReveal1");
  reveal_->setAutoSize(false);
  reveal_->setGeometry(0, 0, kWidth, kHeight);
  reveal_->setBgMode(ui::TBackgroundMode::bmCentered);
  reveal_->setDelay(30);
  reveal_->setStep(6);
  reveal_->setThreaded(false);
  reveal_->setPicture(ui::splashPicture());
}

void TFormSpl::Start() {
  const int left = (host_.screenWidth() - width()) / 2;
  const int top = (host_.screenHeight() - height()) / 2;
  move(left, top);

  // The grab comes in device pixels (1.5 times the window's size under a
  // scale factor of 1.5): it is compared and used in the window's own,
  // logical, pixels.
  QImage behind;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QPixmap grab = screen->grabWindow(0, left, top, width(), height());
    const QSize logical = (QSizeF(grab.size()) / screen->devicePixelRatio()).toSize();
    if (!grab.isNull() && logical == size()) {
      behind = grab.toImage().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      behind.setDevicePixelRatio(1);
    }
  }
  if (behind.isNull()) {
    behind = QImage(size(), ui::kRevealFormat);
    behind.fill(kPlainBackground);
  }
  reveal_->setBgPicture(behind);
  reveal_->setColor(behind.pixelColor(0, 0));

  auto& random = crypto::sharedGenerator();
  random.Randomize();
  reveal_->setStyle(1 + static_cast<int>(random.Random(ui::kRevealStyleCount)));

  show();
  repaint();
  host_.processMessages();
  reveal_->Play();
}

}  // namespace vaultine::gui
