// `vaultine-cli encrypt|decrypt|wipe`: the main window's batches over files
// and folders named on the command line.
#pragma once

#include <string>
#include <vector>

namespace vaultine::cli {

// True for the commands runBatchCommand handles.
bool isBatchCommand(const std::string& command);
// `args` are the arguments after the command name; returns the exit status.
int runBatchCommand(const std::string& command, const std::vector<std::string>& args);
void printBatchHelp(const std::string& command);

}  // namespace vaultine::cli
