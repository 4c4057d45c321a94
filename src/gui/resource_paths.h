// Where the program's shipped files are: beside the program in a build
// folder, or under share/vaultine/ of an installed prefix.
#pragma once

#include <string>

namespace vaultine::gui {

// The folder holding "htmlhelp/" and "assistant/", ending with "/".
std::string resourceFolder(const std::string& programFile);

}  // namespace vaultine::gui
