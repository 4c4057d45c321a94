// The terminal view of the self-decrypting program: lists the stored files,
// asks the password and the questions of the main window on the terminal
// (or takes the answers from the options), restores and decrypts, and
// reports what was done.
#pragma once

#include <string>

#include "stub/stub_options.h"

namespace vaultine::stub {

// Runs the program in the terminal; returns the exit status. Reports start
// with `programName`, the file's name as it was started.
int runConsole(const StubOptions& options, const std::string& programFile,
               const std::string& programName);

}  // namespace vaultine::stub
