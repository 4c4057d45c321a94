// The window view of the self-decrypting program, drawn with FLTK: the main
// window (destination folder tree, password box, Decrypt / About / Close,
// progress bar) and the completion, wrong-password and About windows.
#pragma once

#include <string>

#include "stub/stub_options.h"

namespace vaultine::stub {

// Connects to the X display named by $DISPLAY and hands the connection to
// FLTK; false when $DISPLAY is unset, the display does not answer, or no
// font can be drawn with there (said in one line on standard error).
bool connectDisplay(const std::string& programName);
// Runs the program with its windows; returns the exit status.
int runWindow(const StubOptions& options, const std::string& programFile);

}  // namespace vaultine::stub
