// Shipped files lookup.
#include "gui/resource_paths.h"

#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::gui {

// Tries the program's own folder first, then ../share/vaultine/ beside it. Example: a program in
// /usr/bin/ gives /usr/bin/../share/vaultine/. When neither folder holds htmlhelp, it falls back
// to the program folder.
std::string resourceFolder(const std::string& programFile) {
  const std::string programFolder = platform::extractFilePath(programFile);
  if (platform::isDirectory(programFolder + "htmlhelp")) return programFolder;
  const std::string installed = programFolder + "../share/vaultine/";
  if (platform::isDirectory(installed + "htmlhelp")) return installed;
  return programFolder;
}

}  // namespace vaultine::gui
