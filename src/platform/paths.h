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

}  // namespace vaultine::platform
