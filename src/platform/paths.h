// Path text helpers with the design's folder rules: a folder part ends
// with "/", the name part is what follows the last "/".
#pragma once

#include <string>
#include <string_view>

namespace vaultine::platform {

// Text up to and including the last "/" (empty when there is none).
std::string extractFilePath(std::string_view path);
// Text after the last "/".
std::string extractFileName(std::string_view path);
// Appends "/" unless the text already ends with one (or is empty).
std::string includeTrailingSlash(std::string_view folder);
// Makes a path absolute against the current folder (no normalisation).
std::string absolutePath(std::string_view path);
// The deepest folder (ending in "/") holding both folders `a` and `b` (each
// ending in "/"); `b` when `a` is empty.
std::string commonFolder(std::string_view a, std::string_view b);

}  // namespace vaultine::platform
