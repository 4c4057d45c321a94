// The Trash: choosing the Trash folder, reserving a name through an
// exclusively created .trashinfo file, then renaming the item in.
#include "shell/shell_trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "shell/shell_namespace.h"

namespace vaultine::shell {
namespace {

// Trailing slashes go but a lone "/" stays: "/a/b//" becomes "/a/b".
std::string withoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Creates each prefix that ends before a '/' and then the whole path, ignoring EEXIST; for "/a/b"
// it tries "/a", then "/a/b". Success rests only on the final stat, so an existing non-folder at
// the end gives false.
bool makeFolders(const std::string& folder, mode_t mode) {
  std::string partial;
  std::size_t start = 1;
  while (start <= folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    partial = folder.substr(0, end);
    if (!partial.empty() && ::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
    start = end + 1;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mount point of the file system that holds `path` (walking up while the
// device stays the same).
std::string topDirectory(const std::string& path, dev_t device) {
  std::string current = withoutSlash(path);
  for (;;) {
    const auto slash = current.rfind('/');
    // A slash at index 0 makes the parent "/", and for "/" the parent equals current, which ends
    // the walk; "/mnt/usb/a" with "/mnt" on another device yields "/mnt/usb".
    const std::string parent = slash == 0 ? "/" : current.substr(0, slash);
    struct stat st {};
    if (parent == current || ::stat(parent.c_str(), &st) != 0 || st.st_dev != device) {
      return current;
    }
    current = parent;
  }
}

// The Trash of another file system, created when needed; empty when none
// can be had.
std::string topDirTrash(const std::string& top) {
  // The root's base is empty so the Trash is "/.Trash", not "//.Trash".
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(::getuid());
  const std::string shared = base + "/.Trash";
  struct stat st {};
  // A shared .Trash counts only when it is a real sticky folder, never a link.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    const std::string mine = shared + "/" + uid + "/";
    // When the per-user folders cannot be made in the shared .Trash, the code falls through to
    // .Trash-$uid.
    if (makeFolders(mine + "files", 0700) && makeFolders(mine + "info", 0700)) return mine;
  }
  const std::string own = base + "/.Trash-" + uid;
  // lstat sees a link as a non-folder, so an existing .Trash-$uid that is a link, a file or
  // another user's folder is refused.
  if (::lstat(own.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())) {
    return {};
  }
  if (makeFolders(own + "/files", 0700) && makeFolders(own + "/info", 0700)) return own + "/";
  return {};
}

std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  // Local time without a zone; n is the count strftime wrote, so a failed format yields an empty
  // string.
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, n);
}

// Returns false so that callers can set the reason and leave in one return statement.
bool fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

}  // namespace

std::string homeTrashFolder() { return xdgDataHome() + "/Trash/"; }

bool moveToTrash(const std::string& rawPath, TrashEntry* entry, std::string* error) {
  const std::string path = withoutSlash(rawPath);
  if (path.empty() || path.front() != '/') return fail(error, "Not an absolute path: " + rawPath);
  const std::string name = path.substr(path.rfind('/') + 1);
  struct stat item {};
  // lstat acts on a link itself, so a link is trashed rather than its target.
  if (path == "/" || ::lstat(path.c_str(), &item) != 0) {
    return fail(error, "Cannot find " + rawPath + ": " + std::strerror(errno ? errno : ENOENT));
  }

  std::string trash;
  std::string recordedPath = path;
  const std::string home = homeTrashFolder();
  const std::string dataHome = xdgDataHome();
  struct stat homeStat {};
  // The home Trash is used only when the data home, created here if missing, is on the item's
  // device, since rename cannot cross file systems.
  if (makeFolders(dataHome, 0700) && ::stat(dataHome.c_str(), &homeStat) == 0 &&
      homeStat.st_dev == item.st_dev) {
    if (makeFolders(home + "files", 0700) && makeFolders(home + "info", 0700)) trash = home;
  } else {
    const std::string top = topDirectory(path, item.st_dev);
    // An item that is itself a mount point has nothing above it on its own device.
    if (top == path) return fail(error, "Cannot move a mount point to the Trash: " + rawPath);
    trash = topDirTrash(top);
    // Path= is relative to topdir: top "/mnt/usb" and path "/mnt/usb/a/b" record "a/b".
    if (top != "/")
      recordedPath = path.substr(top.size() + 1);
    else
      recordedPath = path.substr(1);
  }
  if (trash.empty()) return fail(error, "No Trash can take " + rawPath);
  // trash ends in "/", so the prefix test catches anything inside it, and path + "/" catches the
  // Trash folder itself.
  if (path.compare(0, trash.size(), trash) == 0 || path + "/" == trash) {
    return fail(error, "Cannot move the Trash into itself: " + rawPath);
  }

  // Reserve a free name: the .trashinfo file is created exclusively first.
  std::string trashName;
  std::string infoPath;
  int fd = -1;
  // Candidates run name, name.2, name.3 up to name.9999; O_EXCL fails with EEXIST on a taken name,
  // so two movers never hold the same one, and any other error ends the move.
  for (int n = 1; n < 10000 && fd < 0; ++n) {
    trashName = n == 1 ? name : name + "." + std::to_string(n);
    infoPath = trash + "info/" + trashName + ".trashinfo";
    fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
      return fail(error, "Cannot write " + infoPath + ": " + std::strerror(errno));
    }
    if (fd >= 0 && ::access((trash + "files/" + trashName).c_str(), F_OK) == 0) {
      // A stray entry without its info file: keep it, take another name.
      ::close(fd);
      ::unlink(infoPath.c_str());
      fd = -1;
    }
  }
  // fd stays negative only when every candidate was taken.
  if (fd < 0) return fail(error, "No free name in the Trash for " + rawPath);
  const std::string info = "[Trash Info]\nPath=" + percentEncode(recordedPath) +
                           "\nDeletionDate=" + deletionDate() + "\n";
  const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
  const bool closed = ::close(fd) == 0;
  // A short write or a failed close removes the reservation, so no info file is left without its
  // item.
  if (!written || !closed) {
    ::unlink(infoPath.c_str());
    return fail(error, "Cannot write " + infoPath);
  }
  const std::string filesPath = trash + "files/" + trashName;
  if (::rename(path.c_str(), filesPath.c_str()) != 0) {
    // errno is saved before unlink can change it.
    const int reason = errno;
    ::unlink(infoPath.c_str());
    return fail(error, "Cannot move " + rawPath + " to the Trash: " + std::strerror(reason));
  }
  // entry is filled only on success.
  if (entry != nullptr) *entry = {trash, filesPath, infoPath};
  return true;
}

}  // namespace vaultine::shell
