// Where restored files are written: a destination folder opened once, the
// folders below it walked and made one name at a time relative to their
// parent's descriptor, never through a symbolic link, and each file written
// to a temporary that only its owner can read before it is put under its
// name. A link planted below the destination (as a folder on the way or
// under the file's own name) therefore never sends a write elsewhere.
//
// Usage: DestFolder::open the folder the caller named (its own path may
// hold links: the caller chose it), folderOf the target's folders below it,
// then NewFile::create in that folder, write through fd(), and commit.
// Every refusal comes back as a short reason for the report.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/folder.h"
#include "platform/output_file.h"

namespace vaultine::exebuilder {

// A file descriptor, closed by its destructor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

class DestFolder {
 public:
  // Opens `path` as the folder everything is walked from, making it (and
  // the folders above it) when missing. An empty path means "/".
  [[nodiscard]] bool open(const std::string& path, std::string& why);
  // The mode of the folders open and folderOf make (less the umask); 0777
  // unless set.
  void setNewFolderMode(mode_t mode) { newFolderMode_ = mode; }
  bool isOpen() const { return fd_.valid(); }
  const std::string& path() const { return path_; }

  // The folder `relative` below this one ("a/b", "" for this folder), made
  // where missing when `create` is set. An invalid descriptor and `why`
  // when a name on the way is a symbolic link, a file, "..", too long, or a
  // folder cannot be made or opened.
  [[nodiscard]] UniqueFd folderOf(std::string_view relative, bool create, std::string& why) const;

 private:
  UniqueFd fd_;
  std::string path_;
  mode_t newFolderMode_ = 0777;
};

// How an existing entry under the file's name is met.
enum class Existing { Absent, File, ReadOnlyFile, Folder, Link, Other };
// `name` in `folder`, without following a link.
Existing existingEntry(int folder, const std::string& name);

// A restored file in the making: a platform::OutputFile in the file's
// folder (nameless where the file system allows it, else under an
// unguessable hidden name), mode 0600 until commit. Dropped (removed)
// unless committed.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Starts the file `name` in `folder` (taking the descriptor). Refuses a
  // name that cannot be a file's, and anything but a writable regular file
  // under that name.
  [[nodiscard]] bool create(UniqueFd folder, const std::string& name, std::string& why);
  int fd() const { return out_.isOpen() ? out_.file().descriptor() : -1; }
  bool isOpen() const { return out_.isOpen(); }

  // Gives the file `mode` (set-id bits dropped) and `mtime`, flushes it and
  // puts it under its name; an existing file there is replaced in one
  // rename, only now that the new content is complete, and only while it is
  // still the file that was looked at.
  [[nodiscard]] bool commit(mode_t mode, const struct timespec* mtime, std::string& why);
  // Removes the unfinished file.
  void discard() { out_.discard(); }

 private:
  bool putInPlace(mode_t mode, std::string& why);

  platform::Folder folder_;
  platform::OutputFile out_;
  std::string name_;
};

// 0666 minus the process's umask: the mode of a new file when nothing else
// says otherwise.
mode_t defaultFileMode();

namespace testing {
// Makes NewFile use hidden names as on a file system without nameless files
// (platform::testing::forceNamedTemporaries, for every output).
void forceHiddenTemporaries(bool on);
}  // namespace testing

}  // namespace vaultine::exebuilder
