// The signal guard: a flag for the first signal, clean-up and the default
// action for the second.
#include "platform/interrupt.h"

#include <csignal>

#include "platform/folder.h"

namespace vaultine::platform {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void onInterrupt(int signal) {
  if (requested == 0) {
    requested = 1;
    return;
  }
  // The second one: nothing more will be done, so nothing half-written may
  // stay. Only async-signal-safe calls from here on.
  removeTemporariesNow();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

InterruptGuard::InterruptGuard() {
  requested = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int i = 0; i < 3; ++i) {
    installed_[i] = ::sigaction(kSignals[i], &action, &previous_[i]) == 0;
  }
}

InterruptGuard::~InterruptGuard() {
  for (int i = 0; i < 3; ++i) {
    if (installed_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
  }
}

bool interruptRequested() { return requested != 0; }

}  // namespace vaultine::platform
