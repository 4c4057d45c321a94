// The file operations behind the context-menu verbs and drag and drop:
// copying and moving items into a folder, renaming in place. None of them
// ever replaces an existing item: a name already taken in the target folder
// gets a free " (copy)" / " (copy N)" variant for a copy, and a move or a
// rename onto a taken name fails.
#pragma once

#include <string>

namespace vaultine::shell {

// A free name for a copy of `name` in `folder` (ending in "/"): the name
// itself when free, else "stem (copy).ext", "stem (copy 2).ext", ...
std::string freeCopyName(const std::string& folder, const std::string& name);

// Copies a file, link or folder tree into `folder`; `target` receives the
// new path. Refuses to copy a folder into itself.
[[nodiscard]] bool copyInto(const std::string& source, const std::string& folder,
                            std::string* target, std::string* error);
// Moves an item into `folder` (a rename, or a copy and delete across file
// systems). Moving an item to where it already is does nothing and succeeds.
[[nodiscard]] bool moveInto(const std::string& source, const std::string& folder,
                            std::string* target, std::string* error);
// Gives an item a new name in its folder; the name must be a single free
// name (no "/", not "." or "..").
[[nodiscard]] bool renameItem(const std::string& path, const std::string& newName,
                              std::string* target, std::string* error);

}  // namespace vaultine::shell
