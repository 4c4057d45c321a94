// Small files written whole and swapped in at once: settings, desktop
// entries, the registry store. The new content goes to a private output in
// the file's folder (see output_file.h) and takes the name only when it is
// complete and on the disk, so the name always holds either the old file or
// the new one. What stands under the name is looked at through the folder's
// descriptor and replaced only while it is still that entry; a symbolic link
// there is replaced itself, never followed.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vaultine::platform {

// Writes `content` as the file `path` with `mode`, making missing folders
// above it (links on the way are followed: the caller chose the path).
// False with `error` (when given) set when any step fails; `path` is then
// as it was. A folder under the name is refused.
[[nodiscard]] bool writeWholeFile(const std::string& path, std::string_view content, mode_t mode,
                                  std::string* error = nullptr);

}  // namespace vaultine::platform
