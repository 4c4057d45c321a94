// A padlock on a blue rounded square.
#include "gui/app_icon.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vaultine::gui {

QPixmap drawAppIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Every coordinate is a fraction of s. For size 64, the square runs from 2.56 to 61.44 with a
  // corner radius of 11.52.
  const qreal s = size;
  QLinearGradient background(0, 0, 0, s);
  background.setColorAt(0, QColor(52, 101, 164));
  background.setColorAt(1, QColor(22, 52, 96));
  p.setPen(Qt::NoPen);
  p.setBrush(background);
  p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);

  // Shackle.
  QPen shackle(QColor(235, 240, 248), s * 0.09, Qt::SolidLine, Qt::RoundCap);
  p.setPen(shackle);
  p.setBrush(Qt::NoBrush);
  // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 is the upper half. The legs start
  // at the arc's mid-height (0.18 + 0.20 = 0.38) and reach into the body, which starts at 0.46.
  p.drawArc(QRectF(s * 0.32, s * 0.18, s * 0.36, s * 0.40), 0, 180 * 16);
  p.drawLine(QPointF(s * 0.32, s * 0.38), QPointF(s * 0.32, s * 0.48));
  p.drawLine(QPointF(s * 0.68, s * 0.38), QPointF(s * 0.68, s * 0.48));

  // Body with a keyhole.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 204, 64));
  p.drawRoundedRect(QRectF(s * 0.22, s * 0.46, s * 0.56, s * 0.40), s * 0.06, s * 0.06);
  // The keyhole uses the background's darker gradient colour.
  p.setBrush(QColor(22, 52, 96));
  p.drawEllipse(QPointF(s * 0.5, s * 0.62), s * 0.06, s * 0.06);
  p.drawRect(QRectF(s * 0.475, s * 0.62, s * 0.05, s * 0.14));
  return pixmap;
}

std::string appIconPng(int size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The PNG is encoded into the in-memory byte array, not into a file.
  drawAppIcon(size).save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace vaultine::gui
