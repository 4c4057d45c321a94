// vaultine-cli desktop register|unregister: the desktop entries of the
// desktop program `vaultine` (the one beside vaultine-cli, else the one on
// PATH) written or removed from a terminal.
#pragma once

#include <string>
#include <vector>

namespace vaultine::cli {

int runDesktopCommand(const std::vector<std::string>& args);

}  // namespace vaultine::cli
