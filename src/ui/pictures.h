// The program's own pictures, carried as resources: the splash picture
// (a JPEG, decoded through Qt's JPEG plug-in, which uses libjpeg), the six
// tip pictures and the screenshot of the main window the tips point at.
#pragma once

#include <QImage>

namespace vaultine::ui {

QImage splashPicture();
// IM1 .. IM6 as 0 .. 5; a null image for other numbers.
QImage tipPicture(int index);
QImage tipsScreenshot();

}  // namespace vaultine::ui
