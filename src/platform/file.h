// A file handle with 64-bit sizes and positions, closed by its destructor.
// Opening follows the Windows "no sharing" rule of the design: every open
// takes an exclusive advisory lock (flock), so two operations of ours never
// work on the same file at once.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vaultine::platform {

class Folder;
struct FileIdentity;

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens an existing file for reading.
  [[nodiscard]] bool openRead(const std::string& path);
  // Opens the entry `name` of `folder` for reading, safely for data: a
  // symbolic link is not followed, a pipe or a device neither blocks nor is
  // accepted (only a regular file is), and with `expected` any file other
  // than that one is refused (errorText() then says kChangedWhileRunning).
  [[nodiscard]] bool openReadAt(const Folder& folder, const std::string& name,
                                const FileIdentity* expected = nullptr);
  // Takes over an open descriptor (locked like any other open).
  [[nodiscard]] bool adopt(int fd);
  // Takes over the descriptor of a nameless file, which no other open can
  // reach: no lock is needed.
  void adoptNameless(int fd);
  // Creates a new file for reading and writing; fails when anything exists
  // under that name (symbolic links are not followed).
  [[nodiscard]] bool createNew(const std::string& path);
  // Opens an existing file for writing from its first byte, refusing a
  // read-only file even for root.
  [[nodiscard]] bool openWrite(const std::string& path);

  // Reads until `size` bytes or the end of the file; returns the count, or -1.
  [[nodiscard]] int64_t read(void* buffer, std::size_t size);
  // Writes all `size` bytes; returns the count stored, less on failure.
  [[nodiscard]] int64_t write(const void* buffer, std::size_t size);
  // The same at `offset`, leaving the file's position alone. Several
  // threads may use them at once on one file: a failure is returned in
  // `error` (an errno value) and not kept; noteFailure() keeps it for
  // errorText() once the threads are done.
  [[nodiscard]] int64_t readAt(void* buffer, std::size_t size, int64_t offset, int& error) const;
  [[nodiscard]] int64_t writeAt(const void* buffer, std::size_t size, int64_t offset,
                                int& error) const;
  void noteFailure(int error);
  [[nodiscard]] bool seek(int64_t position);
  // Where the next read or write goes, or -1.
  [[nodiscard]] int64_t position();
  // Size of the open file, or -1.
  [[nodiscard]] int64_t size();
  // What the open file is (fstat); false on failure.
  [[nodiscard]] bool status(struct stat& st);
  // What openReadAt found the file to be when it opened it.
  const struct stat& openedAs() const { return openedAs_; }
  // Sets the permission bits (fchmod).
  [[nodiscard]] bool setMode(mode_t mode);
  int descriptor() const { return fd_; }
  [[nodiscard]] bool truncate(int64_t size);
  // Flushes written data to the device.
  [[nodiscard]] bool flush();
  // Closes the handle; false when the close reported a write error.
  bool close();

  bool isOpen() const { return fd_ >= 0; }
  // Text of the last failure, e.g. "No space left on device".
  const std::string& errorText() const { return error_; }

 private:
  bool openWith(const std::string& path, int flags);
  bool lockAndKeep(int fd);
  void fail(int err);

  int fd_ = -1;
  std::string path_;
  std::string error_;
  struct stat openedAs_ {};
};

// Fault injection for tests: the hooks make later File reads or writes fail
// as a full or broken disk would. A negative budget switches a hook off.
namespace testing {
void failWritesAfter(int64_t bytes);
void failReadsAfter(int64_t bytes);
void clearFaults();
}  // namespace testing

}  // namespace vaultine::platform
