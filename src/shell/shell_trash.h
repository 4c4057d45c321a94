// Moving files to the desktop Trash the way every Linux file manager does
// (the freedesktop Trash layout): the item goes to Trash/files/ under a free
// name and Trash/info/<name>.trashinfo records where it came from
// (Path=, percent-encoded) and when (DeletionDate=, local time), so that
// the user can restore it.
//
// Items on the home file system go to $XDG_DATA_HOME/Trash (default
// ~/.local/share/Trash); items on another file system go to that file
// system's $topdir/.Trash/$uid (when the administrator prepared a sticky
// .Trash) or else $topdir/.Trash-$uid, with paths relative to $topdir.
// Nothing is ever deleted outright: when no Trash can take the item, the
// move fails and the item stays.
#pragma once

#include <string>

namespace vaultine::shell {

struct TrashEntry {
  std::string trashFolder;  // the Trash used, ending in "/"
  std::string filesPath;    // where the item now is
  std::string infoPath;     // its .trashinfo file
};

// The home Trash: $XDG_DATA_HOME/Trash/ (ending in "/"); not created here.
std::string homeTrashFolder();

// Moves a file, link or folder (with everything in it) to the Trash. On
// failure `error` (when given) receives the reason and nothing has moved.
[[nodiscard]] bool moveToTrash(const std::string& path, TrashEntry* entry = nullptr,
                               std::string* error = nullptr);

}  // namespace vaultine::shell
