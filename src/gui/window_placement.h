// Where the main window opens: centred when no position was stored, else
// where it was, brought back onto the nearest screen when it lies off
// every screen (a screen unplugged since, a resolution lowered).
#pragma once

#include <QList>
#include <QRect>

namespace vaultine::gui {

// `frame` moved so that it lies on one of `screens` (available areas):
// unchanged when it overlaps one, else moved onto the screen nearest to it,
// as far inside as its size allows.
QRect onNearestScreen(const QRect& frame, const QList<QRect>& screens);

// `size` centred on `screen`.
QRect centredOn(const QSize& size, const QRect& screen);

}  // namespace vaultine::gui
