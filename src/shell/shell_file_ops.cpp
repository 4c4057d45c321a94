// Copy, move and rename without ever replacing an existing item.
#include "shell/shell_file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vaultine::shell {
namespace {

namespace fs = std::filesystem;

// Strips every trailing "/" but keeps a lone "/". Example: "/a/b//" becomes "/a/b", and "///"
// becomes "/".
std::string withoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An empty path stays empty rather than becoming "/".
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

// Example: "/a/b/" gives "b". A path without "/" is returned whole, because npos + 1 is 0.
std::string nameOf(const std::string& path) {
  const std::string bare = withoutSlash(path);
  return bare.substr(bare.rfind('/') + 1);
}

// Keeps the trailing "/". Example: "/a/b" gives "/a/", and "b" gives "".
std::string folderOf(const std::string& path) {
  const std::string bare = withoutSlash(path);
  return bare.substr(0, bare.rfind('/') + 1);
}

// lstat does not follow links, so a dangling symbolic link still counts as taken and is never
// overwritten.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Always returns false, so callers can `return fail(...)` in one step.
bool fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

// Renames unless the target exists (atomically where the file system can).
int renameNoReplace(const std::string& from, const std::string& to) {
  // Returns 0 or an errno value. EINVAL or ENOSYS means the file system or kernel lacks
  // RENAME_NOREPLACE, so it falls back to checking the target and then calling rename. Any other
  // failure is returned as it is.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (exists(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Links are recreated as links, not followed. A folder gets its permissions only after its
// contents are copied, so a read-only folder can still be filled. copy_options::none makes
// copy_file throw if the target exists. Any failure escapes as filesystem_error for the caller to
// clean up.
void copyTree(const fs::path& from, const fs::path& to) {
  const fs::file_status status = fs::symlink_status(from);
  if (fs::is_symlink(status)) {
    fs::create_symlink(fs::read_symlink(from), to);
  } else if (fs::is_directory(status)) {
    fs::create_directory(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
      copyTree(entry.path(), to / entry.path().filename());
    }
    fs::permissions(to, status.permissions());
  } else if (fs::is_regular_file(status)) {
    fs::copy_file(from, to, fs::copy_options::none);
    fs::last_write_time(to, fs::last_write_time(from));
  } else {
    throw fs::filesystem_error("Cannot copy a special file", from,
                               std::make_error_code(std::errc::not_supported));
  }
}

// The appended "/" keeps "/a/bc/" from matching source "/a/b". The folder itself ("/a/b/") counts
// as inside. The strings are compared as given.
bool insideItself(const std::string& source, const std::string& folder) {
  const std::string root = withSlash(withoutSlash(source));
  return withSlash(folder).compare(0, root.size(), root) == 0;
}

}  // namespace

// A leading dot is not an extension, so ".bashrc" becomes ".bashrc (copy)". Example: "a.tar.gz"
// becomes "a.tar (copy).gz", then "a.tar (copy 2).gz". The loop runs until a free name turns up.
std::string freeCopyName(const std::string& folder, const std::string& name) {
  if (!exists(folder + name)) return name;
  const auto dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot != 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  for (int n = 1;; ++n) {
    const std::string candidate =
        stem + (n == 1 ? " (copy)" : " (copy " + std::to_string(n) + ")") + extension;
    if (!exists(folder + candidate)) return candidate;
  }
}

bool copyInto(const std::string& source, const std::string& folder, std::string* target,
              std::string* error) {
  const std::string from = withoutSlash(source);
  const std::string into = withSlash(folder);
  if (!exists(from)) return fail(error, "Cannot find " + source);
  if (insideItself(from, into)) return fail(error, "Cannot copy " + source + " into itself");
  // The free name is chosen before copying, so copyTree's no-replace copy normally meets no
  // existing target.
  const std::string to = into + freeCopyName(into, nameOf(from));
  try {
    copyTree(from, to);
  } catch (const fs::filesystem_error& e) {
    std::error_code ignored;
    // A failed copy removes whatever part of the target was made, ignoring errors from that
    // removal.
    fs::remove_all(to, ignored);
    return fail(error, "Cannot copy " + source + ": " + e.code().message());
  }
  if (target != nullptr) *target = to;
  return true;
}

bool moveInto(const std::string& source, const std::string& folder, std::string* target,
              std::string* error) {
  const std::string from = withoutSlash(source);
  const std::string into = withSlash(folder);
  if (!exists(from)) return fail(error, "Cannot find " + source);
  // The plain string comparison relies on both sides being normalised above. Example: "/a/x" into
  // "/a" gives "/a/" on both sides.
  if (folderOf(from) == into) {
    if (target != nullptr) *target = from;
    return true;
  }
  if (insideItself(from, into)) return fail(error, "Cannot move " + source + " into itself");
  const std::string to = into + nameOf(from);
  const int reason = renameNoReplace(from, to);
  // ENOTEMPTY is what rename gives when a folder lands on a non-empty folder, so it is treated as
  // a taken name.
  if (reason == EEXIST || reason == ENOTEMPTY) return fail(error, to + " already exists");
  if (reason == EXDEV) {
    // Another file system: copy, then remove the original only when the
    // copy is complete.
    if (exists(to)) return fail(error, to + " already exists");
    try {
      copyTree(from, to);
    } catch (const fs::filesystem_error& e) {
      std::error_code ignored;
      fs::remove_all(to, ignored);
      return fail(error, "Cannot move " + source + ": " + e.code().message());
    }
    std::error_code removeError;
    fs::remove_all(from, removeError);
    // If removal fails after a full copy, the item exists in both places, the call returns false
    // and target is left unset.
    if (removeError) {
      return fail(error, "Copied " + source + " but cannot remove it: " + removeError.message());
    }
  } else if (reason != 0) {
    return fail(error, "Cannot move " + source + ": " + std::strerror(reason));
  }
  if (target != nullptr) *target = to;
  return true;
}

bool renameItem(const std::string& path, const std::string& newName, std::string* target,
                std::string* error) {
  // The NUL check matters because a std::string can hold one that the system call would cut off.
  if (newName.empty() || newName == "." || newName == ".." ||
      newName.find('/') != std::string::npos || newName.find('\0') != std::string::npos) {
    return fail(error, "Not a valid name: " + newName);
  }
  const std::string from = withoutSlash(path);
  const std::string to = folderOf(from) + newName;
  // Renaming to the same name succeeds without touching the disk.
  if (to == from) {
    if (target != nullptr) *target = to;
    return true;
  }
  const int reason = renameNoReplace(from, to);
  if (reason == EEXIST || reason == ENOTEMPTY) return fail(error, to + " already exists");
  if (reason != 0) return fail(error, "Cannot rename " + path + ": " + std::strerror(reason));
  if (target != nullptr) *target = to;
  return true;
}

}  // namespace vaultine::shell
