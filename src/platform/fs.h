// File-system tests and operations with the Windows meanings the design
// relies on, mapped onto Linux (read-only = no owner write bit).
#pragma once

#include <string>

namespace vaultine::platform {

// True when something that is not a directory exists under `path`
// (a dangling symbolic link counts: a new file may not be created there).
bool fileExists(const std::string& path);
// True when anything exists under `path`.
bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);
// No owner write bit: the Windows read-only attribute.
bool isReadOnly(const std::string& path);

// Deletes a file; refuses a read-only file and a directory. On failure
// `error` (when given) receives the reason.
[[nodiscard]] bool deleteFile(const std::string& path, std::string* error = nullptr);
// Renames; fails when the target exists (the Windows MoveFile rule).
[[nodiscard]] bool moveFile(const std::string& from, const std::string& to,
                            std::string* error = nullptr);
// Renames over an existing target in one atomic step.
[[nodiscard]] bool replaceFile(const std::string& from, const std::string& to,
                               std::string* error = nullptr);
// Makes a file read-only or writable for its owner.
[[nodiscard]] bool setReadOnly(const std::string& path, bool readOnly);

}  // namespace vaultine::platform

namespace vaultine::platform {
// The Windows short (8.3) form of a path. Linux has no short names: the path
// itself when it exists, empty otherwise.
std::string shortPathName(const std::string& path);
}  // namespace vaultine::platform
