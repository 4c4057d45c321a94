// Frame composition of the 127 transition effects.
#include "ui/reveal_styles.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace vaultine::ui {
namespace {

// A copy along one axis: destination [d0, d1) from source [s0, s1),
// stretched when the lengths differ, optionally mirrored.
struct AxisPart {
  // Pixel positions on the one axis. linearFrame always copies the other axis whole, from 0 to the
  // picture's full width or height.
  int d0, d1, s0, s1;
  // Flips the copied source strip along this axis. linearFrame makes it a horizontal flip for
  // styles 1-17 and a vertical one for 18-34.
  bool mirror = false;
};

// The horizontal styles 1-17 along an axis of length l at extent e; the
// vertical styles 18-34 are the same along the other axis.
std::vector<AxisPart> axisParts(int style, int l, int e) {
  // Worked numbers for l = 800, e = 200: s20 = 40, s5 = 160, h = 100, mid = 300. Style 7 then
  // draws destination [300, 500) from the whole source [0, 800). Because h = e / 2 rounds down, an
  // odd e leaves the two-part styles one pixel short.
  const int s20 = l / 20, s5 = l / 5, h = e / 2, mid = (l - e) / 2;
  switch (style) {
    case 1:  // squeezed into a strip growing from the far edge
      return {{l - e, l, 0, l}};
    case 2:  // squeezed into a strip growing from the near edge
      return {{0, e, 0, l}};
    case 3:  // slides in from the far edge
      return {{l - e, l, 0, e}};
    case 4:  // slides in from the near edge
      return {{0, e, l - e, l}};
    case 5:  // wipe from the near edge
      return {{0, e, 0, e}};
    case 6:  // wipe from the far edge
      return {{l - e, l, l - e, l}};
    case 7:  // squeezed into a strip growing from the centre
      return {{mid, mid + e, 0, l}};
    case 8:  // wipe from both edges towards the centre
      return {{0, h, 0, h}, {l - h, l, l - h, l}};
    case 9:  // both halves slide in from the edges
      // Each half shows the part of the picture next to the centre line first. With l = 800 and e
      // = 200, the left part is [0, 100) from [300, 400) and the right part is [700, 800) from
      // [400, 500).
      return {{0, h, l / 2 - h, l / 2}, {l - h, l, l / 2, l / 2 + h}};
    case 10:  // both halves squeezed in from the edges
      return {{0, h, 0, l / 2}, {l - h, l, l / 2, l}};
    case 11:  // wipe from the centre outwards
      return {{mid, mid + e, mid, mid + e}};
    case 12:  // wipe from the near edge, its leading column smeared
      // The single source column at e is stretched s20 wide. With l = 800 and e = 200, destination
      // [200, 240) comes from [200, 201). When e reaches l, that column lies outside the picture
      // and drawPart skips it.
      return {{0, e, 0, e}, {e, e + s20, e, e + 1}};
    case 13:
      // The mirror image of style 12, from the far edge. The column just before the revealed strip
      // is stretched s20 wide in front of it.
      return {{l - e, l, l - e, l}, {l - e - s20, l - e, l - e - 1, l - e}};
    case 14: {  // wipe from the near edge with a mirrored leading strip
      // Clamping to 0 keeps the mirrored strip no wider than what is already revealed. With e = 20
      // and s20 = 40, from = 0, so [20, 40) is drawn from [0, 20) flipped.
      const int from = std::max(0, e - s20);
      return {{0, e, 0, e}, {e, e + (e - from), from, e, true}};
    }
    case 15: {
      // Clamped to l for the same reason as style 14, so the flipped strip never reads past the
      // far edge.
      const int to = std::min(l, l - e + s20);
      return {{l - e, l, l - e, l}, {l - e - (to - (l - e)), l - e, l - e, to, true}};
    }
    case 16:  // squeezed from the far edge, dragging a stretched first column
      // The picture's first source column is stretched s5 wide just ahead of the squeezed strip.
      // Style 17 does the same at the near edge with the last column.
      return {{l - e, l, 0, l}, {l - e - s5, l - e, 0, 1}};
    case 17:
      return {{0, e, 0, l}, {e, e + s5, l - 1, l}};
    default:
      // Unknown axis styles give no parts. linearFrame then draws nothing and returns an empty
      // rectangle.
      return {};
  }
}

void drawPart(QPainter& painter, const QRect& dst, const QImage& src, const QRect& srcRect,
              bool mirrorH, bool mirrorV) {
  // Empty rectangles occur at zero extent, and wherever a part's computed width comes out zero or
  // negative.
  if (dst.isEmpty() || srcRect.isEmpty()) return;
  // A source rectangle that reaches outside the picture is skipped whole rather than clipped. This
  // is how the smeared and dragged parts vanish at the edges.
  if (!src.rect().contains(srcRect)) return;
  if (mirrorH || mirrorV) {
    // drawImage cannot flip, so only the source piece is copied and mirrored before drawing.
    const QImage piece = src.copy(srcRect).mirrored(mirrorH, mirrorV);
    // Drawing into a target rectangle of a different size stretches the piece to fill it. The
    // squeeze styles rely on this.
    painter.drawImage(QRectF(dst), piece, QRectF(piece.rect()));
  } else {
    painter.drawImage(QRectF(dst), src, QRectF(srcRect));
  }
}

QRect linearFrame(QImage& frame, const QImage& img, int style, const RevealExtents& ext) {
  const int w = img.width(), h = img.height();
  const bool vertical = style >= 18;
  const int axisStyle = vertical ? style - 17 : style;
  QPainter painter(&frame);
  QRect changed;
  for (const AxisPart& p : axisParts(axisStyle, vertical ? h : w, vertical ? ext.y : ext.x)) {
    const QRect dst = vertical ? QRect(0, p.d0, w, p.d1 - p.d0) : QRect(p.d0, 0, p.d1 - p.d0, h);
    const QRect src = vertical ? QRect(0, p.s0, w, p.s1 - p.s0) : QRect(p.s0, 0, p.s1 - p.s0, h);
    drawPart(painter, dst, img, src, p.mirror && !vertical, p.mirror && vertical);
    // QRect's |= gives the bounding rectangle of both. The result is one rectangle covering every
    // part, clipped to the picture.
    changed |= dst & img.rect();
  }
  return changed;
}

// The order matters: opposite() computes 3 - c, pairing TopLeft with BottomRight and TopRight with
// BottomLeft.
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// An x by y rectangle sitting in corner c. For w = 800, h = 600, x = 200, y = 150, BottomRight
// gives (600, 450, 200, 150).
QRect anchored(Corner c, int w, int h, int x, int y) {
  const int left = (c == TopLeft || c == BottomLeft) ? 0 : w - x;
  const int top = (c == TopLeft || c == TopRight) ? 0 : h - y;
  return {left, top, x, y};
}

Corner opposite(Corner c) { return static_cast<Corner>(3 - c); }

QRect diagonalFrame(QImage& frame, const QImage& img, int style, const RevealExtents& ext) {
  const int w = img.width(), h = img.height(), x = ext.x, y = ext.y;
  QPainter painter(&frame);
  std::vector<std::pair<QRect, QRect>> parts;  // destination, source
  if (style <= 54) {
    // Styles 35-54 are 5 modes times 4 corners. Style 42 gives (42 - 35) % 4 = 3, which is
    // BottomRight, and 7 / 4 = 1, which is the squeeze mode.
    const Corner c = static_cast<Corner>((style - 35) % 4);
    const QRect dst = anchored(c, w, h, x, y);
    // The source at the opposite corner makes the picture's far part appear first, as if the
    // picture entered through corner c.
    const QRect slide = anchored(opposite(c), w, h, x, y);
    switch ((style - 35) / 4) {
      case 0:  // wipe from the corner
        parts.push_back({dst, dst});
        break;
      case 1:  // the whole picture squeezed into the corner
        parts.push_back({dst, img.rect()});
        break;
      case 2:  // slides in from the corner
        parts.push_back({dst, slide});
        break;
      case 3:  // squeezed across, sliding down or up
        // Full width squeezed into x, while a y-high band moves from the opposite edge as the
        // picture slides.
        parts.push_back({dst, QRect(0, slide.top(), w, y)});
        break;
      default:  // sliding across, squeezed down or up
        parts.push_back({dst, QRect(slide.left(), 0, x, h)});
        break;
    }
  } else if (style == 55 || style == 56) {
    const QRect centre((w - x) / 2, (h - y) / 2, x, y);
    // Style 55 wipes the centre open. Style 56 squeezes the whole picture into the growing centre
    // rectangle.
    parts.push_back({centre, style == 55 ? centre : img.rect()});
  } else {  // 57: wipe from the four corners
    // Rounding up makes the four quarters meet or overlap at odd extents. With x = 201, hx = 101,
    // and the two quarters cover 202 pixels.
    const int hx = (x + 1) / 2, hy = (y + 1) / 2;
    for (Corner c : {TopLeft, TopRight, BottomLeft, BottomRight}) {
      const QRect r = anchored(c, w, h, hx, hy);
      parts.push_back({r, r});
    }
  }
  QRect changed;
  for (const auto& [dst, src] : parts) {
    drawPart(painter, dst, img, src, false, false);
    changed |= dst & img.rect();
  }
  return changed;
}

// Shapes the shaped styles are made of.
enum Shape : unsigned {
  RRLeft,
  RRRight,
  RRTop,
  RRBottom,
  RRTopLeft,
  RRTopRight,
  RRBottomLeft,
  RRBottomRight,
  RRCentre,
  EllipseCentre,
  Diamond,
  Cross,
  InterlacedH,
  InterlacedV,
  RaggedLeft,
  RaggedRight,
  RaggedTop,
  RaggedBottom,
  TriTL,
  TriTR,
  TriBL,
  TriBR,
};

constexpr unsigned bit(Shape s) { return 1u << s; }

// Styles 58-117: the shapes whose union reveals the new picture.
constexpr std::array<unsigned, 60> kShapedStyles = {
    bit(RRLeft),
    bit(RRRight),
    bit(RRTop),
    bit(RRBottom),  // 58
    bit(RRTopLeft),
    bit(RRTopRight),
    bit(RRBottomLeft),
    bit(RRBottomRight),  // 62
    bit(InterlacedH),
    bit(InterlacedV),  // 66
    bit(RaggedLeft),
    bit(RaggedRight),
    bit(RaggedTop),
    bit(RaggedBottom),  // 68
    bit(TriTL),
    bit(TriTR),
    bit(TriBL),
    bit(TriBR),  // 72
    bit(EllipseCentre),
    bit(Diamond),
    bit(Cross),  // 76
    bit(TriTL) | bit(TriBR),
    bit(TriTR) | bit(TriBL),  // 79
    bit(RRLeft) | bit(RRRight),
    bit(RRTop) | bit(RRBottom),           // 81
    bit(InterlacedH) | bit(InterlacedV),  // 83
    bit(RRCentre),                        // 84
    bit(RRTopLeft) | bit(RRBottomRight),
    bit(RRTopRight) | bit(RRBottomLeft),                // 85
    bit(TriTL) | bit(TriTR) | bit(TriBL) | bit(TriBR),  // 87
    bit(RaggedLeft) | bit(RaggedRight),
    bit(RaggedTop) | bit(RaggedBottom),  // 88
    bit(EllipseCentre) | bit(Cross),
    bit(Diamond) | bit(Cross),  // 90
    bit(InterlacedH) | bit(EllipseCentre),
    bit(InterlacedV) | bit(EllipseCentre),  // 92
    bit(InterlacedH) | bit(Diamond),
    bit(InterlacedV) | bit(Diamond),  // 94
    bit(RRLeft) | bit(InterlacedH),
    bit(RRRight) | bit(InterlacedH),  // 96
    bit(RRTop) | bit(InterlacedV),
    bit(RRBottom) | bit(InterlacedV),  // 98
    bit(TriTL) | bit(InterlacedH),
    bit(TriBR) | bit(InterlacedV),  // 100
    bit(RaggedLeft) | bit(InterlacedH),
    bit(RaggedTop) | bit(InterlacedV),  // 102
    bit(RRCentre) | bit(Cross),         // 104
    bit(RRCentre) | bit(InterlacedH),
    bit(RRCentre) | bit(InterlacedV),                                           // 105
    bit(EllipseCentre) | bit(TriTL) | bit(TriBR),                               // 107
    bit(EllipseCentre) | bit(TriTR) | bit(TriBL),                               // 108
    bit(RRTopLeft) | bit(RRTopRight) | bit(RRBottomLeft) | bit(RRBottomRight),  // 109
    bit(RRLeft) | bit(RRRight) | bit(RRTop) | bit(RRBottom),                    // 110
    bit(RaggedLeft) | bit(RaggedRight) | bit(RaggedTop) | bit(RaggedBottom),    // 111
    bit(Diamond) | bit(TriTL) | bit(TriTR) | bit(TriBL) | bit(TriBR),           // 112
    bit(Cross) | bit(TriTL) | bit(TriBR),
    bit(Cross) | bit(TriTR) | bit(TriBL),                               // 113
    bit(InterlacedH) | bit(InterlacedV) | bit(Cross),                   // 115
    bit(RRCentre) | bit(TriTL) | bit(TriTR) | bit(TriBL) | bit(TriBR),  // 116
    bit(EllipseCentre) | bit(RaggedLeft) | bit(RaggedRight),            // 117
};

// Curves are flattened to a polygon with integer points. Winding fill keeps the whole inside of
// the shape.
QRegion pathRegion(const QPainterPath& path) {
  return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

// A large rounded rectangle (twice the picture) whose leading side or
// corner sweeps in: dx, dy = +1 from the left or top, -1 from the right or
// bottom, 0 centred on that axis.
QRegion sweep(int w, int h, int x, int y, int dx, int dy) {
  // For dx > 0 the rectangle's right side sits at x; for dx < 0 its left side sits at w - x; for
  // dx = 0 it spans -w/2 to 3w/2 and covers the full width. With w = 800 and x = 200, left = -1400
  // and the right side is at 200.
  const double left = dx > 0 ? x - 2.0 * w : dx < 0 ? w - x : -w / 2.0;
  const double top = dy > 0 ? y - 2.0 * h : dy < 0 ? h - y : -h / 2.0;
  QPainterPath path;
  // The radii are half the picture's width and height, so the leading side is a long curve rather
  // than a straight edge.
  path.addRoundedRect(QRectF(left, top, 2.0 * w, 2.0 * h), w / 2.0, h / 2.0);
  return pathRegion(path);
}

QRegion ragged(int w, int h, int extent, int b, bool horizontal, bool fromStart,
               crypto::KeystreamGenerator& random) {
  QRegion region;
  // At least 2 pixels, so the loop always advances even when b is 0 or 1.
  const int strip = std::max(2, b / 2);
  const int across = horizontal ? h : w, along = horizontal ? w : h;
  for (int at = 0; at < across; at += strip) {
    // Each strip's length is the extent moved by the draw less b / 2, then kept within the
    // picture. The strips stick out or fall short independently of each other.
    const int len = std::clamp(extent + static_cast<int>(random.Random(b + 1)) - b / 2, 0, along);
    // A strip of zero length would add nothing to the region.
    if (len == 0) continue;
    const int start = fromStart ? 0 : along - len;
    region += horizontal ? QRect(start, at, len, strip) : QRect(at, start, strip, len);
  }
  return region;
}

QRegion shapeRegion(Shape s, int w, int h, const RevealExtents& e,
                    crypto::KeystreamGenerator& random) {
  const int x = e.x, y = e.y;
  QPainterPath path;
  switch (s) {
    case RRLeft:
      return sweep(w, h, x, y, 1, 0);
    case RRRight:
      return sweep(w, h, x, y, -1, 0);
    case RRTop:
      return sweep(w, h, x, y, 0, 1);
    case RRBottom:
      return sweep(w, h, x, y, 0, -1);
    case RRTopLeft:
      return sweep(w, h, x, y, 1, 1);
    case RRTopRight:
      return sweep(w, h, x, y, -1, 1);
    case RRBottomLeft:
      return sweep(w, h, x, y, 1, -1);
    case RRBottomRight:
      return sweep(w, h, x, y, -1, -1);
    case RRCentre:
      // Corner ellipse 9/5 of the extents: nearly an ellipse at first,
      // filling the corners as it grows past the picture.
      path.addRoundedRect(QRectF(w / 2.0 - x, h / 2.0 - y, 2.0 * x, 2.0 * y), 0.9 * x, 0.9 * y);
      return pathRegion(path);
    case EllipseCentre:
      // Radii are 0.75 of the extents. Because y keeps the picture's proportions, the corners fall
      // inside once x reaches about 0.94·w.
      path.addEllipse(QPointF(w / 2.0, h / 2.0), 0.75 * x, 0.75 * y);
      return pathRegion(path);
    case Diamond:
      return QRegion(QPolygon({QPoint(w / 2, h / 2 - y), QPoint(w / 2 + x, h / 2),
                               QPoint(w / 2, h / 2 + y), QPoint(w / 2 - x, h / 2)}));
    case Cross:
      // A vertical band x wide and a horizontal band y high, both centred.
      return QRegion((w - x) / 2, 0, x, h) + QRegion(0, (h - y) / 2, w, y);
    case InterlacedH: {  // 5-pixel rows on a 10-pixel pitch, from alternate sides
      QRegion r;
      for (int top = 0; top < h; top += 10) {
        r += QRect(0, top, x, 5);
        // Odd rows grow from the right edge while even rows grow from the left, so the two sets of
        // rows interleave.
        r += QRect(w - x, top + 5, x, 5);
      }
      return r;
    }
    case InterlacedV: {
      QRegion r;
      for (int left = 0; left < w; left += 10) {
        r += QRect(left, 0, 5, y);
        // Odd columns grow from the bottom while even columns grow from the top.
        r += QRect(left + 5, h - y, 5, y);
      }
      return r;
    }
    case RaggedLeft:
      return ragged(w, h, x, e.b, true, true, random);
    case RaggedRight:
      return ragged(w, h, x, e.b, true, false, random);
    case RaggedTop:
      return ragged(w, h, y, e.b, false, true, random);
    case RaggedBottom:
      return ragged(w, h, y, e.b, false, false, random);
    case TriTL:
      // The legs are twice the extents, so the long side passes the far corner exactly when x
      // reaches w and y reaches h.
      return QRegion(QPolygon({QPoint(0, 0), QPoint(2 * x, 0), QPoint(0, 2 * y)}));
    case TriTR:
      return QRegion(QPolygon({QPoint(w, 0), QPoint(w - 2 * x, 0), QPoint(w, 2 * y)}));
    case TriBL:
      return QRegion(QPolygon({QPoint(0, h), QPoint(2 * x, h), QPoint(0, h - 2 * y)}));
    case TriBR:
      return QRegion(QPolygon({QPoint(w, h), QPoint(w - 2 * x, h), QPoint(w, h - 2 * y)}));
  }
  // Reached only by a value outside the enumeration.
  return {};
}

QRect shapedFrame(QImage& frame, const QImage& img, int style, const RevealExtents& ext,
                  crypto::KeystreamGenerator& random) {
  // The caller passes only styles 58-117, so the index runs from 0 to 59.
  const unsigned shapes = kShapedStyles[static_cast<std::size_t>(style - 58)];
  QRegion region;
  // Shapes are built in bit order. The ragged shapes therefore take their draws from random in a
  // fixed order, and the same generator state gives the same frame.
  for (unsigned s = 0; s < 32; ++s) {
    if (shapes & (1u << s))
      region += shapeRegion(static_cast<Shape>(s), img.width(), img.height(), ext, random);
  }
  // Sweeps, triangles and ragged strips may extend past the picture. Clipping here keeps the
  // returned rectangle inside it.
  region &= img.rect();
  if (region.isEmpty()) return {};
  QPainter painter(&frame);
  painter.setClipRegion(region);
  // Drawing the whole new picture through the clip copies its pixels unchanged to the same
  // positions inside the region.
  painter.drawImage(0, 0, img);
  return region.boundingRect();
}

QRect fadeFrame(QImage& frame, const QImage& img, int p) {
  // This relies on kRevealFormat's 3 bytes per pixel. Only width × 3 bytes of each line are
  // touched, never any padding at the line's end.
  const int rowBytes = img.width() * 3;
  for (int row = 0; row < img.height(); ++row) {
    uchar* out = frame.scanLine(row);
    const uchar* in = img.constScanLine(row);
    for (int i = 0; i < rowBytes; ++i)
      out[i] = static_cast<uchar>(out[i] * (100 - p) / 100 + in[i] * p / 100);
  }
  return img.rect();
}

QRect rotationFrame(QImage& frame, const QImage& img, int style, int p) {
  const int w = img.width(), h = img.height();
  // Style 119 turns about the point just outside the top-left corner, 120 the bottom-left, 121 the
  // top-right and 122 the bottom-right.
  const std::array<QPoint, 4> pivots = {QPoint(-1, -1), QPoint(-1, h), QPoint(w, -1), QPoint(w, h)};
  const QPoint pivot = pivots[static_cast<std::size_t>(style - 119)];
  // The angle runs from 90° at p = 0, through 45° at p = 50, to 0° at p = 100.
  const double angle = (100 - p) * std::numbers::pi / 200.0;
  const double c = std::cos(angle), s = std::sin(angle);
  for (int row = 0; row < h; ++row) {
    uchar* out = frame.scanLine(row);
    const double dy = row - pivot.y();
    for (int col = 0; col < w; ++col) {
      const double dx = col - pivot.x();
      // Each frame pixel is rotated about the pivot to find its source pixel. This way every frame
      // pixel is visited exactly once.
      const long sx = std::lround(pivot.x() + dx * c - dy * s);
      const long sy = std::lround(pivot.y() + dx * s + dy * c);
      // Pixels whose source falls outside the new picture keep what the frame already held.
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      std::memcpy(out + col * 3, img.constScanLine(static_cast<int>(sy)) + sx * 3, 3);
    }
  }
  return img.rect();
}

// Styles 123-126: a band whose edge wanders a little from line to line.
QRect raggedBandFrame(QImage& frame, const QImage& img, int style, const RevealExtents& ext,
                      crypto::KeystreamGenerator& random) {
  const int w = img.width(), h = img.height();
  // Styles 123 and 124 are rows from the right and the left. Styles 125 and 126 are columns from
  // the bottom and the top.
  const bool horizontal = style <= 124;  // from the right or the left
  const bool fromEnd = style == 123 || style == 125;
  const int lines = horizontal ? h : w, along = horizontal ? w : h;
  // The spread is at least 1, so the edge still wanders when b is 0.
  const int extent = horizontal ? ext.x : ext.y, spread = std::max(1, ext.b);
  int offset = 0;
  for (int line = 0; line < lines; ++line) {
    // The offset carries over from line to line and moves by the draw less one. The edge therefore
    // drifts gradually and never lies more than spread from the extent.
    offset = std::clamp(offset + static_cast<int>(random.Random(3)) - 1, -spread, spread);
    const int len = std::clamp(extent + offset, 0, along);
    const int start = fromEnd ? along - len : 0;
    if (horizontal) {
      // In a row the revealed run is contiguous, so one copy covers len pixels.
      std::memcpy(frame.scanLine(line) + start * 3, img.constScanLine(line) + start * 3,
                  static_cast<std::size_t>(len) * 3);
    } else {
      // In a column each revealed pixel sits on a different line, so pixels are copied one at a
      // time.
      for (int row = start; row < start + len; ++row)
        std::memcpy(frame.scanLine(row) + line * 3, img.constScanLine(row) + line * 3, 3);
    }
  }
  return img.rect();
}

QRect randomBlocksFrame(QImage& frame, const QImage& img, int p,
                        crypto::KeystreamGenerator& random) {
  const int w = img.width(), h = img.height();
  // The cell size grows with progress and picture size. For 800×600 at p = 40, d = 4 + 12 = 16.
  const int d = std::max(1, p / 10 + std::min(w, h) / 50);
  QPainter painter(&frame);
  for (int top = 0; top < h; top += d) {
    for (int left = 0; left < w; left += d) {
      // A cell is drawn only when the draw from Random(100) is below p, so later frames fill more
      // cells.
      if (static_cast<int>(random.Random(100)) >= p) continue;
      // A square of side 2d ending at the cell's lower right corner.
      const QRect square = QRect(left + d - 2 * d, top + d - 2 * d, 2 * d, 2 * d) & img.rect();
      // Source and destination positions match, so new pixels land in place.
      painter.drawImage(square.topLeft(), img, square);
    }
  }
  return img.rect();
}

}  // namespace

// The longer side takes the percentage and the other side follows in proportion. For 800×600 at 25
// %, x = 200 and y = 200·600/800 = 150. The block size b is the longer side times step / 90, so
// step 9 on 800 gives 80.
RevealExtents revealExtents(int width, int height, int percent, int step) {
  RevealExtents e;
  // A picture with no area gives all-zero extents.
  if (width <= 0 || height <= 0) return e;
  if (width >= height) {
    e.x = width * percent / 100;
    e.y = e.x * height / width;
  } else {
    e.y = height * percent / 100;
    e.x = e.y * width / height;
  }
  e.b = std::max(width, height) * step / 90;
  return e;
}

RevealFamily revealFamily(int style) {
  // The checks run upward, so every style above 126 counts as RandomBlocks. renderRevealFrame
  // rejects styles above kRevealStyleCount before asking.
  if (style <= 0) return RevealFamily::Custom;
  if (style <= 17) return RevealFamily::Horizontal;
  if (style <= 34) return RevealFamily::Vertical;
  if (style <= 57) return RevealFamily::Diagonal;
  if (style <= 117) return RevealFamily::Shaped;
  if (style == 118) return RevealFamily::Fade;
  if (style <= 122) return RevealFamily::Rotation;
  if (style <= 126) return RevealFamily::RaggedBand;
  return RevealFamily::RandomBlocks;
}

QRect renderRevealFrame(QImage& frame, const QImage& newImage, int style, int percent, int step,
                        crypto::KeystreamGenerator& random) {
  const int p = std::clamp(percent, 0, 100);
  // At full progress, or for a style outside 1..127, the frame becomes a deep copy of the new
  // picture and the whole rectangle is reported.
  if (p >= 100 || style <= 0 || style > kRevealStyleCount) {
    frame = newImage.copy();
    return newImage.rect();
  }
  const RevealExtents ext = revealExtents(newImage.width(), newImage.height(), p, step);
  switch (revealFamily(style)) {
    case RevealFamily::Horizontal:
    case RevealFamily::Vertical:
      return linearFrame(frame, newImage, style, ext);
    case RevealFamily::Diagonal:
      return diagonalFrame(frame, newImage, style, ext);
    case RevealFamily::Shaped:
      return shapedFrame(frame, newImage, style, ext, random);
    case RevealFamily::Fade:
      return fadeFrame(frame, newImage, p);
    case RevealFamily::Rotation:
      return rotationFrame(frame, newImage, style, p);
    case RevealFamily::RaggedBand:
      return raggedBandFrame(frame, newImage, style, ext, random);
    case RevealFamily::RandomBlocks:
      return randomBlocksFrame(frame, newImage, p, random);
    // Not reached here, because styles of 0 or below have already returned above.
    case RevealFamily::Custom:
      break;
  }
  return {};
}

}  // namespace vaultine::ui
