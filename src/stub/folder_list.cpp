// Reading the destination tree's folders through descriptors.
#include "stub/folder_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace vaultine::stub {
namespace {

using FolderHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

// Opens `name` relative to the descriptor `at` as a directory stream; if fdopendir fails the
// descriptor is closed here, and the handle holds null, so callers test it before reading.
FolderHandle openFolder(int at, const char* name, int flags) {
  const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr && fd >= 0) ::close(fd);
  return {dir, &::closedir};
}

// Whether `entry` of `dir` is a folder the tree lists: a real one, not
// hidden.
bool isListedFolder(DIR* dir, const dirent& entry) {
  // A leading dot skips ".", ".." and hidden folders alike.
  if (entry.d_name[0] == '\0' || entry.d_name[0] == '.') return false;
  // When the file system reports the type, a link shows as DT_LNK, not DT_DIR, so it is not
  // listed.
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  // Without a reported type, AT_SYMLINK_NOFOLLOW reads the entry itself, so a link to a folder
  // still fails S_ISDIR.
  struct stat st {};
  return ::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(st.st_mode);
}

// Stops at the first listed entry; a folder that cannot be opened, including a link refused by
// O_NOFOLLOW, counts as having none.
bool hasSubfolder(DIR* parent, const char* name) {
  const FolderHandle dir = openFolder(::dirfd(parent), name, O_NOFOLLOW);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (isListedFolder(dir.get(), *entry)) return true;
  }
  return false;
}

}  // namespace

std::vector<Subfolder> listSubfolders(const std::string& folder) {
  std::vector<Subfolder> found;
  if (const FolderHandle dir = openFolder(AT_FDCWD, folder.c_str(), 0)) {
    while (const dirent* entry = ::readdir(dir.get())) {
      if (isListedFolder(dir.get(), *entry)) {
        found.push_back({entry->d_name, hasSubfolder(dir.get(), entry->d_name)});
      }
    }
  }
  // Case is ignored, so "apple", "Banana", "cherry" stay in that order; names differing only in
  // case compare equal and std::sort may leave them either way.
  std::sort(found.begin(), found.end(), [](const Subfolder& a, const Subfolder& b) {
    return ::strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  return found;
}

}  // namespace vaultine::stub
