// Folder descriptors and the steps taken on their entries.
#include "platform/folder.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/flush_group.h"
#include "platform/temporary_registry.h"

namespace vaultine::platform {
namespace {

// Every folder descriptor is opened read-only and closed on exec. O_DIRECTORY makes anything that
// is not a folder fail with ENOTDIR.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// openat2 with RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH: the kernel refuses any
// link and any step out of `dirFd`. -1 with ENOSYS where the kernel is older
// than 5.6 (or a filter refuses the call).
int openBeneath(int dirFd, const std::string& relative) {
  open_how how{};
  how.flags = static_cast<uint64_t>(kFolderFlags | O_NOFOLLOW);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
  // EAGAIN and EINTR are retried. Any other errno, ENOSYS included, goes back to openBelow, which
  // decides whether to fall back to the name-by-name walk.
  for (;;) {
    const long fd = ::syscall(SYS_openat2, dirFd, relative.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno != EAGAIN && errno != EINTR) return -1;
  }
}

// The same, one name at a time, for kernels without openat2.
int openStepByStep(int dirFd, const std::string& relative) {
  // Works on a duplicate of `dirFd` so each step can close the descriptor it leaves without
  // closing the parent's. If the duplicate fails, current is -1 and is returned at once.
  int current = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  std::size_t start = 0;
  // `start <= size` lets the last name after the final "/" be handled. For "a/b" (size 3), "a" is
  // opened, then "b", and start ends at 4.
  while (current >= 0 && start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(start, end - start);
    start = end + 1;
    // Empty names from doubled or trailing slashes, and ".", stay in the current folder.
    if (name.empty() || name == ".") continue;
    // ".." could climb out of `dirFd`, so it is refused with EXDEV, the errno openat2 gives for a
    // step outside, which openBelow reports as a changed folder.
    if (name == "..") {
      ::close(current);
      errno = EXDEV;
      return -1;
    }
    const int next = ::openat(current, name.c_str(), kFolderFlags | O_NOFOLLOW);
    // close may overwrite errno, so the openat errno is kept for the caller. A link there fails
    // through O_NOFOLLOW.
    const int saved = errno;
    ::close(current);
    errno = saved;
    // A failed step leaves current at -1, which ends the loop and is what gets returned.
    current = next;
  }
  return current;
}

}  // namespace

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_)) {}

// A self-move is skipped; otherwise the descriptor would be closed and then kept as fd_.
Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::move(other.error_);
  }
  return *this;
}

// Stores the system text for `err` and returns false, so callers can write `return fail(errno)`.
bool Folder::fail(int err) {
  error_ = std::strerror(err);
  return false;
}

bool Folder::open(const std::string& path) {
  // Each opening method first drops the held descriptor and the old error, so a failed call leaves
  // the folder closed.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  error_.clear();
  fd_ = ::open(path.empty() ? "." : path.c_str(), kFolderFlags);
  return fd_ >= 0 || fail(errno);
}

bool Folder::openBelow(const Folder& parent, const std::string& relative) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  error_.clear();
  // An empty or absolute `relative` is refused with EINVAL before any system call, since either
  // would not name something below `parent`.
  if (relative.empty() || relative.front() == '/') return fail(EINVAL);
  int fd = openBeneath(parent.fd(), relative);
  // ENOSYS or EPERM from openat2 switches to the name-by-name walk, which also refuses links and
  // "..".
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) fd = openStepByStep(parent.fd(), relative);
  if (fd < 0) {
    // A link anywhere on the way: the folder is no longer what was listed.
    if (errno == ELOOP || errno == EXDEV || errno == ENOTDIR) {
      // EXDEV (a step outside) and ENOTDIR (an entry that is no longer a folder) are reported the
      // same way as a link.
      error_ = kChangedWhileRunning;
      return false;
    }
    return fail(errno);
  }
  fd_ = fd;
  return true;
}

bool Folder::duplicate(const Folder& other) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  error_.clear();
  fd_ = ::fcntl(other.fd(), F_DUPFD_CLOEXEC, 0);
  return fd_ >= 0 || fail(errno);
}

void Folder::adopt(int fd) {
  if (fd_ >= 0) ::close(fd_);
  error_.clear();
  fd_ = fd;
}

bool Folder::statEntry(const std::string& name, struct stat& st) const {
  // AT_SYMLINK_NOFOLLOW describes a link itself, so a link never passes as its target.
  return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<FileIdentity> Folder::identityIfListingsExact() const {
  struct stat st {};
  struct statfs fsInfo {};
  // If either call fails, no identity is given, the same as for an unlisted file system.
  if (::fstat(fd_, &st) != 0 || ::fstatfs(fd_, &fsInfo) != 0) return std::nullopt;
  // Local file systems that store the entry's inode number in the folder
  // itself and report that same number from a look-up.
  switch (static_cast<unsigned long>(fsInfo.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
      // The identity is the folder's own, from fstat of its descriptor.
      return identityOf(st);
    default:
      return std::nullopt;
  }
}

bool Folder::hasEntry(const std::string& name) const {
  struct stat st {};
  return statEntry(name, st);
}

bool Folder::removeIfSame(const std::string& name, const FileIdentity& expected, std::string& error,
                          const struct stat* readAs) const {
  struct stat st {};
  if (!statEntry(name, st)) {
    error = std::strerror(errno);
    return false;
  }
  // Only checked when `readAs` is given. A change in size or in the nanosecond modification time
  // counts; the same size with the mtime moved by 1 ns is still refused.
  const bool rewritten = readAs != nullptr && (st.st_size != readAs->st_size ||
                                               st.st_mtim.tv_sec != readAs->st_mtim.tv_sec ||
                                               st.st_mtim.tv_nsec != readAs->st_mtim.tv_nsec);
  // An unknown `expected` (device and inode both 0) skips the identity test, leaving only the
  // rewrite test.
  if ((expected.known() && !(identityOf(st) == expected)) || rewritten) {
    error = kChangedWhileRunning;
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  // A link is removed whatever its mode bits. Any other entry needs the owner write bit, the same
  // read-only rule as deleteFile.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
    error = std::strerror(EACCES);
    return false;
  }
  if (::unlinkat(fd_, name.c_str(), 0) != 0) {
    error = std::strerror(errno);
    return false;
  }
  testing::traceDurableStep(testing::DurableStep::Removed, name);
  return true;
}

bool Folder::moveNoReplace(const std::string& from, const std::string& to,
                           std::string& error) const {
  // RENAME_NOREPLACE makes the kernel fail with EEXIST when `to` exists, checked and renamed in
  // one step.
  if (::renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS means the flag is unsupported. linkat fails with EEXIST on an existing `to`,
  // so linking and then unlinking `from` cannot overwrite.
  if (errno == EINVAL || errno == ENOSYS) {
    // File systems without RENAME_NOREPLACE: a hard link never replaces.
    if (::linkat(fd_, from.c_str(), fd_, to.c_str(), 0) == 0) {
      ::unlinkat(fd_, from.c_str(), 0);
      return true;
    }
  }
  // errno comes from the last call that failed, either renameat2 or linkat.
  error = std::strerror(errno);
  return false;
}

bool Folder::sync() const {
  // A closed folder gives false. EINVAL and EROFS count as success, because fsync cannot apply
  // there.
  return fd_ >= 0 && (::fsync(fd_) == 0 || errno == EINVAL || errno == EROFS);
}

const Folder* FolderCache::open(const std::string& path, std::string& error) {
  // Reused only for the identical path string; a different spelling of the same folder opens it
  // again.
  if (folder_.isOpen() && path == path_) return &folder_;
  clear();
  if (!folder_.open(path)) {
    error = folder_.errorText();
    // The error text was copied before this reset, which clears it.
    folder_ = Folder();
    return nullptr;
  }
  path_ = path;
  return &folder_;
}

bool FolderCache::exists(const std::string& path) {
  std::string error;
  // folderPart keeps the slash, so "dir/file" opens "dir/" and looks up "file". A bare name gives
  // "", the current folder.
  const Folder* folder = open(folderPart(path), error);
  if (folder == nullptr) {
    struct stat st {};
    // When the folder cannot be opened, the whole path is checked with lstat, still without
    // following a final link.
    return ::lstat(path.c_str(), &st) == 0;
  }
  return folder->hasEntry(namePart(path));
}

void FolderCache::clear() {
  folder_ = Folder();
  path_.clear();
}

std::string folderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // The slash is kept so that "/file" gives "/", the root, rather than "", which Folder::open
  // takes as the current folder.
  return path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
  const auto slash = path.rfind('/');
  // With no slash the whole path is the name; a trailing slash gives "".
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void removeTemporariesNow() { TemporaryRegistry::removeAll(); }

}  // namespace vaultine::platform
