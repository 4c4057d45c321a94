// Whole-file reading and atomic replacement.
#include "desktop/file_write.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace vaultine::desktop {
namespace {

// Whether `path` is a regular file with `mode` and exactly `content`. Read
// through the folder's descriptor without following a link (a link there is
// always rewritten), and only when the sizes already agree.
bool holds(const std::string& path, const std::string& content, mode_t mode) {
  platform::Folder folder;
  const std::string absolute = platform::absolutePath(path);
  if (!folder.open(platform::extractFilePath(absolute))) return false;
  const std::string name = platform::extractFileName(absolute);
  struct stat st {};
  if (!folder.statEntry(name, st) || !S_ISREG(st.st_mode) || (st.st_mode & 07777) != mode ||
      static_cast<uint64_t>(st.st_size) != content.size()) {
    return false;
  }
  const platform::FileIdentity seen = platform::identityOf(st);
  platform::File file;
  if (!file.openReadAt(folder, name, &seen)) return false;
  std::string old(content.size() + 1, '\0');
  return file.read(old.data(), old.size()) == static_cast<int64_t>(content.size()) &&
         old.compare(0, content.size(), content) == 0;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return content;
}

bool writeFileAtomically(const std::string& path, const std::string& content, mode_t mode) {
  return platform::writeWholeFile(path, content, mode);
}

bool updateFile(const std::string& path, const std::string& content, mode_t mode) {
  if (holds(path, content, mode)) return false;
  if (!writeFileAtomically(path, content, mode)) {
    throw std::runtime_error("cannot write " + path);
  }
  return true;
}

}  // namespace vaultine::desktop
