// Timer component on top of the host's timers.
#include "platform/timer.h"

namespace vaultine::platform {

void TTimer::setInterval(int value) {
  interval_ = value;
  if (Enabled()) {
    setEnabled(false);
    setEnabled(true);
  }
}

void TTimer::setEnabled(bool value) {
  if (value == Enabled()) return;
  if (value) {
    id_ = host_.startTimer(interval_, [this] {
      if (OnTimer) OnTimer();
    });
  } else {
    host_.stopTimer(id_);
    id_ = 0;
  }
}

}  // namespace vaultine::platform
