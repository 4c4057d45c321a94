// TFormSpl: the borderless splash window shown while the program starts.
// It seems to float on the desktop (its background is a copy of the screen
// area it covers, where the platform lets us read the screen) and reveals
// our splash picture with a transition style chosen at random.
#pragma once

#include <QWidget>

#include "platform/host.h"
#include "ui/picture_reveal.h"

namespace vaultine::gui {

class TFormSpl : public QWidget {
 public:
  static constexpr int kWidth = 500;
  static constexpr int kHeight = 400;

  explicit TFormSpl(platform::Host& host, QWidget* parent = nullptr);

  ui::TPictureReveal& PictureReveal1() { return *reveal_; }

  // Centres the window, copies the screen behind it, picks a style from 1
  // to 127, shows the window and plays the transition to its end. The
  // program entry then keeps it on screen while the other windows are made.
  void Start();

 private:
  platform::Host& host_;
  ui::TPictureReveal* reveal_;
};

}  // namespace vaultine::gui
