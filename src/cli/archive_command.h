// `vaultine-cli archive create|list|extract`: the archive component on its
// own, for scripts and for looking into stand-alone files' archives.
#pragma once

#include <string>
#include <vector>

namespace vaultine::cli {

int runArchiveCommand(const std::vector<std::string>& args);
void printArchiveHelp();

}  // namespace vaultine::cli
