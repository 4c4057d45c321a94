// File-system tests and operations on POSIX calls.
#include "platform/fs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vaultine::platform {
namespace {

// Fills `error` only when the caller passed one, and returns false so callers can write `return
// fail(...)`.
bool fail(std::string* error, int err) {
  if (error) *error = std::strerror(err);
  return false;
}

}  // namespace

bool fileExists(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  // For a link, stat reads the target. A dangling link counts as present, a link to a folder does
  // not, and a link to a file does.
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return true;
  return !S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isReadOnly(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link is judged by its target. A missing path is not read-only.
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool deleteFile(const std::string& path, std::string* error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return fail(error, errno);
  if (S_ISDIR(st.st_mode)) return fail(error, EISDIR);
  // A link is deleted whatever its mode; unlink removes the link, not its target.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return fail(error, EACCES);
  if (::unlink(path.c_str()) != 0) return fail(error, errno);
  return true;
}

bool moveFile(const std::string& from, const std::string& to, std::string* error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // Any error other than missing support, such as EEXIST, is final.
  if (errno != EINVAL && errno != ENOSYS) return fail(error, errno);
  // File systems without RENAME_NOREPLACE: check, then rename.
  if (pathExists(to)) return fail(error, EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(error, errno);
  return true;
}

bool replaceFile(const std::string& from, const std::string& to, std::string* error) {
  // rename overwrites an existing `to` in one step and fails with EXDEV across file systems.
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(error, errno);
  return true;
}

bool setReadOnly(const std::string& path, bool readOnly) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // Keeps the permission, set-id and sticky bits and drops the file-type bits, which chmod does
  // not take.
  mode_t mode = st.st_mode & 07777;
  // Making a file read-only clears every write bit; making it writable adds only the owner's. For
  // example, 0664 becomes 0444, then 0644.
  mode = readOnly ? (mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (mode | S_IWUSR);
  return ::chmod(path.c_str(), mode) == 0;
}

}  // namespace vaultine::platform

namespace vaultine::platform {
std::string shortPathName(const std::string& path) {
  return pathExists(path) ? path : std::string();
}
}  // namespace vaultine::platform
