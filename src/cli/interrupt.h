// Ctrl-C, SIGTERM and SIGHUP during a long command (platform/interrupt.h):
// the first one asks the command to stop at its next block (the unfinished
// output is removed and every original kept); a second one ends the program
// at once, after removing any hidden temporary that is still there.
#pragma once

#include "platform/interrupt.h"

namespace vaultine::cli {

using platform::InterruptGuard;
using platform::interruptRequested;

// For a signal that came while a command still asked its questions (the
// password, a confirmation): says "stopped" on standard error and gives the
// status of a stop. Nothing has been changed at that point.
int stoppedAtPrompt();

}  // namespace vaultine::cli
