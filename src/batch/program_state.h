// Values the whole program shares, one each per process: the Stop flag, the
// listing accumulator and the settings every window may read or write.
#pragma once

#include <memory>
#include <string>

#include "batch/found_files.h"

namespace vaultine::batch {

struct ProgramState {
  bool StopRequested = false;
  // Created at the first activation of the main window.
  std::unique_ptr<TFoundFiles> FoundFiles;
  bool WipeFailed = false;
  bool DeleteOriginals = true;  // settings key InDel
  bool ShowTipsAtStart = true;  // settings key Ass
  bool AutorunEnabled = false;  // settings key Autorun
  std::string HelpFilePath;
  std::string ApplicationTitle;
  std::string ApplicationHelpFile;
};

}  // namespace vaultine::batch
