// Path text helpers.
#include "platform/paths.h"

#include <unistd.h>

#include <vector>

namespace vaultine::platform {

std::string extractFilePath(std::string_view path) {
  auto slash = path.rfind('/');
  // The slash is kept: "a/b/c" gives "a/b/", and "c" gives an empty string.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string extractFileName(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string includeTrailingSlash(std::string_view folder) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  return out;
}

std::string absolutePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::vector<char> buf(4096);
  // Each failure doubles the buffer, starting from 4096; once a 2 MiB buffer has failed too, the
  // path is returned as given.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (buf.size() > (1u << 20)) return std::string(path);
    buf.resize(buf.size() * 2);
  }
  return includeTrailingSlash(buf.data()) + std::string(path);
}

std::string commonFolder(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  std::size_t common = 0;
  // Tracks the end of the last shared "/": "/a/bc/" and "/a/bd/" share "/a/b", whose last slash is
  // at index 2, which gives "/a/".
  for (std::size_t k = 0; k < a.size() && k < b.size() && a[k] == b[k]; ++k) {
    if (a[k] == '/') common = k + 1;
  }
  return std::string(a.substr(0, common));
}

}  // namespace vaultine::platform
