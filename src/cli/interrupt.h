// Ctrl-C, SIGTERM and SIGHUP during a long command: the first one asks the
// command to stop at its next block (the unfinished output is removed and
// every original kept); a second one ends the program at once, after
// removing any hidden temporary that is still there.
#pragma once

#include <signal.h>

namespace vaultine::cli {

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

// For a signal that came while a command still asked its questions (the
// password, a confirmation): says "stopped" on standard error and gives the
// status of a stop. Nothing has been changed at that point.
int stoppedAtPrompt();

}  // namespace vaultine::cli
