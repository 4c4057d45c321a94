// Whole-file reading and atomic replacement.
#include "desktop/file_write.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/paths.h"

namespace vaultine::desktop {

std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return content;
}

bool writeFileAtomically(const std::string& path, const std::string& content, mode_t mode) {
  const std::string folder = platform::extractFilePath(platform::absolutePath(path));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string temp = folder + ".vaultine-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool updateFile(const std::string& path, const std::string& content, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 07777) == mode) {
    if (auto old = readWholeFile(path); old && *old == content) return false;
  }
  if (!writeFileAtomically(path, content, mode)) {
    throw std::runtime_error("cannot write " + path);
  }
  return true;
}

}  // namespace vaultine::desktop
