// Loading the stored pictures.
#include "ui/pictures.h"

#include <QString>

namespace vaultine::ui {

QImage splashPicture() { return QImage(":/pictures/splash.jpg", "JPEG"); }

QImage tipPicture(int index) {
  if (index < 0 || index > 5) return {};
  // Resource file names count from one, so index 0 loads tip1.png and index 5 loads tip6.png.
  return QImage(QString(":/pictures/tip%1.png").arg(index + 1), "PNG");
}

QImage tipsScreenshot() { return QImage(":/pictures/screenshot.jpg", "JPEG"); }

}  // namespace vaultine::ui
