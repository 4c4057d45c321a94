// File handle on top of POSIX descriptors.
#include "platform/file.h"

#include "platform/folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vaultine::platform {
namespace {

// Fault budgets shared by every File in the process. A negative value lets every byte pass;
// otherwise it holds the bytes still allowed before reads or writes fail as a full or broken disk
// would.
std::atomic<int64_t> writeBudget{-1};
std::atomic<int64_t> readBudget{-1};

// Takes up to `wanted` bytes out of a fault budget; returns what may pass.
// Several threads may take from it at once (positioned reads and writes).
std::size_t takeBudget(std::atomic<int64_t>& budget, std::size_t wanted) {
  int64_t left = budget.load();
  std::size_t granted = 0;
  // A failed compare_exchange_weak reloads `left`, so `granted` is worked out again against the
  // current budget. For example, with left 3 and wanted 4, 3 is granted and the budget becomes 0;
  // the next take gets 0, which callers turn into the injected failure.
  do {
    // A budget switched off, even while this loop runs, lets the whole request through and takes
    // nothing.
    if (left < 0) return wanted;
    granted = static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(wanted)));
  } while (!budget.compare_exchange_weak(left, left - static_cast<int64_t>(granted)));
  return granted;
}

}  // namespace

namespace testing {
void failWritesAfter(int64_t bytes) { writeBudget.store(bytes); }
void failReadsAfter(int64_t bytes) { readBudget.store(bytes); }
void clearFaults() {
  writeBudget.store(-1);
  readBudget.store(-1);
}
}  // namespace testing

File::~File() { close(); }

// The source is left at -1, so its destructor closes nothing and the descriptor, with its flock,
// now belongs to this object alone.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)),
      openedAs_(other.openedAs_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // Our own descriptor is closed first, so its lock is released rather than leaked when the
    // other's is taken.
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    openedAs_ = other.openedAs_;
  }
  return *this;
}

// Only the text is kept, and each failure overwrites the previous one.
void File::fail(int err) { error_ = std::strerror(err); }

bool File::openWith(const std::string& path, int flags) {
  close();
  // Cleared so that errorText() describes only this open's outcome.
  error_.clear();
  // Data lives in regular files only: a pipe without a writer must not hold
  // the open, and a terminal must not become ours.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    fail(errno);
    return false;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    if (!known) {
      fail(errno);
    } else if (S_ISDIR(st.st_mode)) {
      fail(EISDIR);
    } else {
      error_ = kNotRegularFile;
    }
    ::close(fd);
    return false;
  }
  // O_NONBLOCK served only the open itself; clearing just that bit makes later reads and writes
  // wait as usual and keeps the other status flags.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    fail(errno);
    ::close(fd);
    return false;
  }
  // On failure lockAndKeep has already closed `fd`, and path_ keeps no name from this attempt.
  if (!lockAndKeep(fd)) return false;
  path_ = path;
  return true;
}

bool File::lockAndKeep(int fd) {
  // LOCK_NB refuses at once a file already locked through another open, even one in this process.
  // EWOULDBLOCK is reported as EBUSY rather than leaving the caller waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    fail(errno == EWOULDBLOCK ? EBUSY : errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

// The descriptor is kept as given: no lock and no check that it is open or regular.
void File::adoptNameless(int fd) {
  close();
  error_.clear();
  path_.clear();
  fd_ = fd;
}

// After a false return the descriptor has been closed, so the caller must not use it.
bool File::adopt(int fd) {
  close();
  error_.clear();
  path_.clear();
  return lockAndKeep(fd);
}

bool File::openReadAt(const Folder& folder, const std::string& name, const FileIdentity* expected) {
  close();
  error_.clear();
  path_.clear();
  // O_NONBLOCK keeps a named pipe without a writer from holding the open;
  // O_NOCTTY keeps a terminal device from becoming ours.
  const int fd = ::openat(folder.fd(), name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // O_NOFOLLOW makes the open fail with ELOOP when `name` itself is a symbolic link.
    if (errno == ELOOP) {
      error_ = kSymbolicLink;
    } else {
      fail(errno);
    }
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    fail(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : kNotRegularFile;
    ::close(fd);
    return false;
  }
  // The identity is compared on the opened descriptor, so a name swapped after the check cannot
  // pass. An unknown identity skips the check.
  if (expected != nullptr && expected->known() && !(identityOf(st) == *expected)) {
    error_ = kChangedWhileRunning;
    ::close(fd);
    return false;
  }
  // Of the flags F_SETFL changes, only O_NONBLOCK was given: clear them.
  if (::fcntl(fd, F_SETFL, 0) != 0) {
    fail(errno);
    ::close(fd);
    return false;
  }
  openedAs_ = st;
  return lockAndKeep(fd);
}

bool File::openRead(const std::string& path) { return openWith(path, O_RDONLY); }

bool File::createNew(const std::string& path) {
  // O_CREAT with O_EXCL fails with EEXIST whenever the name exists, a symbolic link included.
  return openWith(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
}

bool File::openWrite(const std::string& path) {
  struct stat st {};
  // When stat fails, for example on a missing file, the check is skipped and the open below
  // reports its own error.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
    // The read-only attribute wins over root's right to write anyway.
    close();
    fail(EACCES);
    return false;
  }
  return openWith(path, O_WRONLY);
}

int64_t File::read(void* buffer, std::size_t size) {
  if (fd_ < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  // ::read may return fewer bytes than asked, so the loop goes on; a return of 0 means end of file
  // and yields the short count.
  while (done < size) {
    std::size_t want = takeBudget(readBudget, size - done);
    // With a read budget of 40 and size 100, 40 bytes are read and the next take gets 0. The call
    // then returns -1 with EIO, although 40 bytes are in the buffer.
    if (want == 0) {
      fail(EIO);
      return -1;
    }
    ssize_t n = ::read(fd_, out + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t File::write(const void* buffer, std::size_t size) {
  // A closed handle returns 0 and sets no error text, unlike read's -1.
  if (fd_ < 0) return 0;
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    std::size_t want = takeBudget(writeBudget, size - done);
    if (want == 0) {
      fail(ENOSPC);
      break;
    }
    ssize_t n = ::write(fd_, in + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      break;
    }
    // A write that stores nothing would loop forever, so it counts as a full disk.
    if (n == 0) {
      fail(ENOSPC);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// Being const, it never touches error_, so threads reading at once share no state except the fault
// budget.
int64_t File::readAt(void* buffer, std::size_t size, int64_t offset, int& error) const {
  if (fd_ < 0) return error = EBADF, -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t want = takeBudget(readBudget, size - done);
    if (want == 0) return error = EIO, -1;
    const ssize_t n =
        ::pread(fd_, out + done, want, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return error = errno, -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t File::writeAt(const void* buffer, std::size_t size, int64_t offset, int& error) const {
  if (fd_ < 0) return error = EBADF, 0;
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t want = takeBudget(writeBudget, size - done);
    // The bytes already stored are returned along with the error, so the caller knows how much of
    // the range was written.
    if (want == 0) return error = ENOSPC, static_cast<int64_t>(done);
    const ssize_t n =
        ::pwrite(fd_, in + done, want, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return error = errno, static_cast<int64_t>(done);
    }
    if (n == 0) return error = ENOSPC, static_cast<int64_t>(done);
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t File::position() {
  if (fd_ < 0) return -1;
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) fail(errno);
  return at;
}

void File::noteFailure(int error) { fail(error); }

bool File::seek(int64_t position) {
  if (fd_ < 0) return false;
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    fail(errno);
    return false;
  }
  return true;
}

int64_t File::size() {
  if (fd_ < 0) return -1;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    fail(errno);
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

bool File::status(struct stat& st) {
  if (fd_ < 0) return false;
  if (::fstat(fd_, &st) != 0) {
    fail(errno);
    return false;
  }
  return true;
}

bool File::setMode(mode_t mode) {
  if (fd_ < 0) return false;
  if (::fchmod(fd_, mode) != 0) {
    fail(errno);
    return false;
  }
  return true;
}

bool File::truncate(int64_t size) {
  if (fd_ < 0) return false;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    fail(errno);
    return false;
  }
  return true;
}

bool File::flush() {
  if (fd_ < 0) return false;
  // EINVAL (a descriptor that cannot be synced) and EROFS mean there is nothing to flush, so they
  // count as success.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    fail(errno);
    return false;
  }
  return true;
}

bool File::close() {
  if (fd_ < 0) return true;
  // fd_ is reset before ::close, so a failed close is never retried on a descriptor Linux has
  // already released. EINTR is not treated as a failure.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) {
    fail(errno);
    return false;
  }
  return true;
}

}  // namespace vaultine::platform
