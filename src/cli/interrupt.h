// Ctrl-C during a long command: the first one asks the command to stop at
// its next check, a second one ends the program at once.
#pragma once

#include <signal.h>

namespace vaultine::cli {

// Catches the first Ctrl-C while it exists; the previous handling comes
// back with its end.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// True once Ctrl-C was pressed under the current guard.
bool interruptRequested();

}  // namespace vaultine::cli
