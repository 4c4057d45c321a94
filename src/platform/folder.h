// Files handled through the descriptor of their folder. A path is resolved
// once, when its folder is opened; every later step (reading, deleting,
// replacing, naming a new file) names an entry of that open folder, never
// follows a symbolic link in that entry, and first checks that the entry is
// still the very file (device and inode) that was looked at. Another process
// that swaps a folder for a link, or an editor that saves a new version
// under the same name meanwhile, then makes the step fail instead of acting
// on a file nobody selected.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vaultine::platform {

// The reasons the file layer gives for a file it left alone.
constexpr const char* kChangedWhileRunning = "changed while the batch ran";
constexpr const char* kNotRegularFile = "not a regular file";
constexpr const char* kSymbolicLink = "a symbolic link";

// Which file an entry is: equal identities are the same file.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;

  bool known() const { return device != 0 || inode != 0; }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identityOf(const struct stat& st);

// An open folder, closed with the object.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;

  // Opens the folder `path` names ("" is the current folder). Links on the
  // way are followed: the caller chose this path.
  [[nodiscard]] bool open(const std::string& path);
  // Opens `relative` (one or more names separated by "/") below `parent`
  // without following any link on the way and without leaving `parent`.
  [[nodiscard]] bool openBelow(const Folder& parent, const std::string& relative);
  // Opens the same folder as `other`, on a descriptor of its own.
  [[nodiscard]] bool duplicate(const Folder& other);
  // Takes over `fd`, a folder descriptor the caller opened (and no longer
  // closes itself).
  void adopt(int fd);

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& errorText() const { return error_; }

  // What the entry `name` is, without following a link; false when there
  // is no such entry (errno tells why).
  [[nodiscard]] bool statEntry(const std::string& name, struct stat& st) const;
  bool hasEntry(const std::string& name) const;
  // The folder's own identity when its file system is one whose listings
  // give each entry the inode number a look-up gives; none elsewhere (an
  // overlay or network file system may not) or when it cannot be looked at.
  std::optional<FileIdentity> identityIfListingsExact() const;

  // Deletes the file `name` when it is still `expected`; refuses a folder
  // and a read-only file (no owner write bit), as deleteFile does. With
  // `readAs`, only while its size and modification time are still those
  // (a file written to since it was read is kept: its copy is older).
  [[nodiscard]] bool removeIfSame(const std::string& name, const FileIdentity& expected,
                                  std::string& error, const struct stat* readAs = nullptr) const;
  // Renames within this folder; fails when `to` exists.
  [[nodiscard]] bool moveNoReplace(const std::string& from, const std::string& to,
                                   std::string& error) const;
  // Writes the folder's entries to the device (after a rename).
  bool sync() const;

 private:
  bool fail(int err);

  int fd_ = -1;
  std::string error_;
};

// The folder a batch is working in, opened once by its path: the next
// files of that folder are reached through the same descriptor rather than
// by walking the path again (a batch's files come folder by folder). The
// owner clears it when the batch ends.
class FolderCache {
 public:
  // The open folder `path` names, or null with `error` set.
  const Folder* open(const std::string& path, std::string& error);
  // Whether `path` names an entry (a link is not followed), looked up in
  // its folder opened here.
  bool exists(const std::string& path);
  void clear();

 private:
  std::string path_;
  Folder folder_;
};

// The folder part of a path as Folder::open takes it, and the last name.
std::string folderPart(const std::string& path);
std::string namePart(const std::string& path);

// Cleans up after a signal that ends the program at once: every temporary
// that is still registered is removed. Only async-signal-safe calls.
void removeTemporariesNow();

}  // namespace vaultine::platform
