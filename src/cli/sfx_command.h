// `vaultine-cli sfx`: builds a stand-alone self-decrypting executable from
// files and folders, as the main window does with "Compile the encrypted
// files in a stand alone EXE" checked.
#pragma once

#include <string>
#include <vector>

namespace vaultine::cli {

// `args` are the arguments after "sfx"; returns the exit status.
int runSfxCommand(const std::vector<std::string>& args);
void printSfxHelp();

}  // namespace vaultine::cli
