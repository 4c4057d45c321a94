// Destination folders walked by descriptor, and restored files put in place
// only when complete.
#include "exebuilder/dest_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vaultine::exebuilder {
namespace {

std::string systemError(int err) { return std::strerror(err); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Makes every missing folder of `path`, following links: the caller named it.
void makeFolders(const std::string& path, mode_t mode) {
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    ::mkdir(path.substr(0, at).c_str(), mode);
  }
  ::mkdir(path.c_str(), mode);
}

// Why `existing` keeps a file from going under its name; empty when it
// does not.
std::string refusalFor(Existing existing) {
  switch (existing) {
    case Existing::Absent:
    case Existing::File:
      return {};
    case Existing::ReadOnlyFile:
      return "the file there is read-only";
    case Existing::Folder:
      return "a folder is in the way";
    case Existing::Link:
      return "a symbolic link is in the way";
    case Existing::Other:
      return "something other than a file is in the way";
  }
  return {};
}

}  // namespace

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool DestFolder::open(const std::string& path, std::string& why) {
  path_ = path.empty() ? std::string("/") : path;
  if (path_.back() != '/') path_ += '/';
  const std::string folder = path_.size() > 1 ? path_.substr(0, path_.size() - 1) : path_;
  fd_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_.valid() && errno == ENOENT) {
    makeFolders(folder, newFolderMode_);
    fd_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (fd_.valid()) return true;
  why = "the folder " + quoted(folder) + " cannot be opened: " + systemError(errno);
  return false;
}

UniqueFd DestFolder::folderOf(std::string_view relative, bool create, std::string& why) const {
  UniqueFd current(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) {
    why = systemError(errno);
    return {};
  }
  std::string shown = path_;
  std::size_t at = 0;
  while (at < relative.size()) {
    const auto slash = relative.find('/', at);
    const std::string name(
        relative.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    at = slash == std::string_view::npos ? relative.size() : slash + 1;
    if (name.empty() || name == ".") continue;
    shown += name;
    if (name == "..") {
      why = "its path leaves the destination";
      return {};
    }
    if (name.size() > NAME_MAX) {
      why = "the name is too long: " + quoted(name);
      return {};
    }
    UniqueFd next;
    for (int attempt = 0; attempt < 3 && !next.valid(); ++attempt) {
      next.reset(
          ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (next.valid()) break;
      const int err = errno;
      if (err == ENOENT && create) {
        if (::mkdirat(current.get(), name.c_str(), newFolderMode_) == 0 || errno == EEXIST)
          continue;
        why = "the folder " + quoted(shown) + " cannot be made: " + systemError(errno);
        return {};
      }
      struct stat st {};
      if (::fstatat(current.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
          why = "a symbolic link is in the way: " + quoted(shown);
          return {};
        }
        if (!S_ISDIR(st.st_mode)) {
          why = "a file is in the way: " + quoted(shown);
          return {};
        }
      }
      why = "the folder " + quoted(shown) + " cannot be opened: " + systemError(err);
      return {};
    }
    if (!next.valid()) {
      why = "the folder " + quoted(shown) + " keeps changing";
      return {};
    }
    current = std::move(next);
    shown += '/';
  }
  return current;
}

Existing existingEntry(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Existing::Absent : Existing::Other;
  }
  if (S_ISLNK(st.st_mode)) return Existing::Link;
  if (S_ISDIR(st.st_mode)) return Existing::Folder;
  if (!S_ISREG(st.st_mode)) return Existing::Other;
  return (st.st_mode & 0222) == 0 ? Existing::ReadOnlyFile : Existing::File;
}

bool NewFile::create(UniqueFd folder, const std::string& name, std::string& why) {
  discard();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    why = "it has no file name";
    return false;
  }
  if (name.size() > NAME_MAX) {
    why = "the name is too long";
    return false;
  }
  if (const std::string refused = refusalFor(existingEntry(folder.get(), name)); !refused.empty()) {
    why = refused;
    return false;
  }
  folder_.adopt(folder.release());
  if (!out_.create(folder_)) {
    why = out_.errorText();
    return false;
  }
  name_ = name;
  return true;
}

bool NewFile::commit(mode_t mode, const struct timespec* mtime, std::string& why) {
  if (!out_.isOpen()) {
    why = "the file is not open";
    return false;
  }
  if (mtime != nullptr) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, *mtime};
    (void)::futimens(out_.file().descriptor(), times);
  }
  // Each restored file is flushed on its own; the folder's entries are left
  // to the system, as for any file a program makes.
  if (!out_.file().flush()) {
    why = out_.errorText();
    return false;
  }
  return putInPlace(mode, why);
}

bool NewFile::putInPlace(mode_t mode, std::string& why) {
  // What is under the name is looked at again now: it is replaced only
  // while it is that very file, and a name that was free is taken only
  // while it still is; one that changes in between is looked at once more.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat st {};
    const bool exists = folder_.statEntry(name_, st);
    const Existing existing = existingEntry(folder_.fd(), name_);
    if (const std::string refused = refusalFor(existing); !refused.empty()) {
      why = refused;
      return false;
    }
    const platform::FileIdentity old = platform::identityOf(st);
    const bool done = exists && existing == Existing::File
                          ? out_.publish(name_, mode, true, &old, false)
                          : out_.publish(name_, mode, false, nullptr, false);
    if (done) return true;
    if (out_.errorText() == platform::kChangedWhileRunning ||
        (!exists && folder_.hasEntry(name_))) {
      continue;
    }
    why =
        out_.errorText() == std::strerror(ENAMETOOLONG) ? "the name is too long" : out_.errorText();
    return false;
  }
  why = platform::kChangedWhileRunning;
  return false;
}

// Read with plain system calls: the self-decrypting program links this, and
// the C++ stream library would add a few hundred kilobytes to it.
mode_t defaultFileMode() {
  const UniqueFd status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  std::string text;
  char buffer[1024];
  ssize_t n = 0;
  while (status.valid() && (n = ::read(status.get(), buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t at = text.find("\nUmask:");
  if (at != std::string::npos) {
    return 0666 & ~static_cast<mode_t>(std::strtoul(text.c_str() + at + 7, nullptr, 8));
  }
  // Without /proc the mask can only be read by setting it for a moment.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

namespace testing {
void forceHiddenTemporaries(bool on) { platform::testing::forceNamedTemporaries(on); }
}  // namespace testing

}  // namespace vaultine::exebuilder
