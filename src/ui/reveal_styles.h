// The transition effects of the picture reveal, as pure functions over
// 24-bit images: given the old picture, the new one, a style and the
// progress, they compose one frame. No window is involved, so a frame can
// be checked pixel by pixel.
#pragma once

#include <QImage>
#include <QRect>

#include "crypto/keystream_generator.h"

namespace vaultine::ui {

constexpr int kRevealStyleCount = 127;

// The extents of a frame at progress `percent` (0..100) of a width × height
// picture: x and y grow together in the picture's proportions, b is the
// block size used by the ragged and random styles.
struct RevealExtents {
  int x = 0;
  int y = 0;
  int b = 0;
};
RevealExtents revealExtents(int width, int height, int percent, int step);

enum class RevealFamily {
  Custom,        // 0
  Horizontal,    // 1-17
  Vertical,      // 18-34
  Diagonal,      // 35-57
  Shaped,        // 58-117
  Fade,          // 118
  Rotation,      // 119-122
  RaggedBand,    // 123-126
  RandomBlocks,  // 127
};
RevealFamily revealFamily(int style);

// The image format every frame, old and new image use.
constexpr QImage::Format kRevealFormat = QImage::Format_RGB888;

// Draws the frame of `style` (1..127) at `percent` into `frame`, which holds
// a copy of `oldImage` on entry; all three images have the same size. At
// 100 % the frame is exactly `newImage`. Ragged and random styles draw from
// `random`. Returns the part of the frame that may differ from the old
// image.
QRect renderRevealFrame(QImage& frame, const QImage& newImage, int style, int percent, int step,
                        crypto::KeystreamGenerator& random);

}  // namespace vaultine::ui
