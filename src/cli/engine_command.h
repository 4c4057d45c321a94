// `vaultine-cli engine encrypt|decrypt`: one engine call on one file, for
// scripts and tests that need the bare file formats.
#pragma once

#include <string>
#include <vector>

namespace vaultine::cli {

int runEngineCommand(const std::vector<std::string>& args);
void printEngineHelp();

}  // namespace vaultine::cli
