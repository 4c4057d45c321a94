// TKVDirs: the standard folders of the platform, each ending with "/".
// Every read computes its value afresh; an unknown folder reads as empty
// text (without a trailing "/").
#pragma once

#include <string>

namespace vaultine::desktop {

class TKVDirs {
 public:
  // The process's current folder.
  std::string CurrentDirectory() const;
  // Where the program keeps its settings (the place Windows keeps profile
  // files): the settings folder. Its "drive" is the root "/".
  std::string WindowsDirectory() const;
  std::string SystemDirectory() const;
  // $TMPDIR when it names a folder, else /tmp/.
  std::string TempPath() const;
};

// Appends "/" to a non-empty folder that lacks it; empty stays empty.
std::string withTrailingSlash(const std::string& folder);

}  // namespace vaultine::desktop
