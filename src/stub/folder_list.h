// The folders the destination tree of the stand-alone program's window
// shows: the real subfolders of a folder, each with whether it has any of
// its own (whether the tree gives it an open button).
//
// Read through descriptors. Links are never followed: a link to a folder is
// neither listed nor looked into. Hidden folders are left out. Whether a
// subfolder has subfolders is read only up to its first one, so a large
// folder of files costs one reading of its names.
#pragma once

#include <string>
#include <vector>

namespace vaultine::stub {

struct Subfolder {
  std::string name;
  bool hasSubfolders = false;
  bool operator==(const Subfolder&) const = default;
};

// The subfolders of `folder`, sorted by name without regard to case; none
// when it cannot be read.
std::vector<Subfolder> listSubfolders(const std::string& folder);

}  // namespace vaultine::stub
