// The Ctrl-C guard shared by the batch commands and the stand-alone build.
#include "cli/interrupt.h"

#include <csignal>

namespace vaultine::cli {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void onInterrupt(int) { requested = 1; }

}  // namespace

InterruptGuard::InterruptGuard() {
  requested = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  // The handler goes after the first Ctrl-C, so a second one ends the program.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  installed_ = ::sigaction(SIGINT, &action, &previous_) == 0;
}

InterruptGuard::~InterruptGuard() {
  if (installed_) ::sigaction(SIGINT, &previous_, nullptr);
}

bool interruptRequested() { return requested != 0; }

}  // namespace vaultine::cli
