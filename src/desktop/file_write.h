// Whole-file reading and atomic replacement for the files this program keeps
// for the desktop (registry store, file-manager entries, MIME package). A
// replaced file is either the old one or the new one, never half of each.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace vaultine::desktop {

// The bytes of a file; nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

// Writes `content` as `path` with `mode`, creating missing parent folders;
// the old file is replaced only once the new one is complete and on the
// disk (platform::writeWholeFile). False when any step fails; `path` is then
// unchanged.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const std::string& content,
                                       mode_t mode = 0644);

// Writes only when the content or the permission bits differ, so that an
// unchanged entry keeps its time stamp. Throws std::runtime_error naming the
// file when it cannot be written. Returns whether the file was written.
bool updateFile(const std::string& path, const std::string& content, mode_t mode = 0644);

}  // namespace vaultine::desktop
