// Ctrl-C, SIGTERM and SIGHUP during a long operation: the first one asks the
// operation to stop at its next block (its unfinished output is removed and
// every original kept); a second one ends the program at once, after
// removing any hidden temporary that is still there. Shared by vaultine-cli
// and the self-decrypting program.
#pragma once

#include <signal.h>

namespace vaultine::platform {

// Catches the three signals while it exists; the previous handling comes
// back with its end.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[3]{};
  bool installed_[3] = {};
};

// True once one of the signals came under the current guard.
bool interruptRequested();

}  // namespace vaultine::platform
