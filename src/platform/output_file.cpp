// Nameless or hidden outputs, named only when complete.
#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/flush_group.h"
#include "platform/random_bytes.h"
#include "platform/temporary_registry.h"

namespace vaultine::platform {
namespace {

// Set only by testing::forceNamedTemporaries; atomic, so it can be flipped and read from different
// threads.
std::atomic<bool> namedOnly{false};

// Linking a nameless file goes through /proc/self/fd (AT_EMPTY_PATH would
// need a capability most users lack); without /proc it cannot be named.
bool canNameNamelessFiles() {
  static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  return proc && !namedOnly.load();
}

// An unguessable name (the file is created with O_EXCL all the same, so a
// name that is taken is refused, never used).
std::string randomHiddenName() {
  // Twelve bytes give 24 hex digits between ".vaultine-" and ".tmp".
  unsigned char bytes[12];
  if (!randomBytes(bytes, sizeof bytes)) {
    // If randomBytes fails, all 8 bytes of the first randomNumber() and 4 bytes of the second fill
    // the buffer.
    const uint64_t a = randomNumber();
    const uint64_t b = randomNumber();
    std::memcpy(bytes, &a, 8);
    std::memcpy(bytes + 8, &b, 4);
  }
  std::string name = ".vaultine-";
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    name += hex;
  }
  return name + ".tmp";
}

}  // namespace

namespace testing {
void forceNamedTemporaries(bool on) { namedOnly.store(on); }
}  // namespace testing

// Exchanging hiddenName_ and slot_ leaves the source with no hidden name and slot -1, so its
// destructor's discard() neither unlinks the file nor drops the clean-up entry now held here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      hiddenName_(std::exchange(other.hiddenName_, {})),
      slot_(std::exchange(other.slot_, -1)),
      error_(std::move(other.error_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    folder_ = std::move(other.folder_);
    file_ = std::move(other.file_);
    hiddenName_ = std::exchange(other.hiddenName_, {});
    slot_ = std::exchange(other.slot_, -1);
    error_ = std::move(other.error_);
  }
  return *this;
}

// Called as `return fail(errno)`, so errno is read before anything else can change it; a non-empty
// error_ takes precedence in errorText().
bool OutputFile::fail(int err) {
  error_ = std::strerror(err);
  return false;
}

bool OutputFile::fail(const std::string& text) {
  error_ = text;
  return false;
}

bool OutputFile::create(const std::string& folderPath) {
  Folder folder;
  if (!folder.open(folderPath)) return fail(folder.errorText());
  return create(folder);
}

bool OutputFile::create(const Folder& folder) {
  discard();
  error_.clear();
  if (!folder_.duplicate(folder)) return fail(folder_.errorText());

  if (canNameNamelessFiles()) {
    // O_TMPFILE on "." makes a file with no directory entry in that folder, so a process that dies
    // here leaves nothing to remove.
    const int fd = ::openat(folder_.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file_.adoptNameless(fd);
      return true;
    }
    // EOPNOTSUPP, EISDIR or EINVAL: this file system has no nameless files.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
  }
  // O_EXCL turns a taken name into EEXIST, which only moves on to a fresh name; after 16
  // collisions the call fails with EEXIST.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = randomHiddenName();
    const int fd = ::openat(folder_.fd(), name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail(errno);
    }
    // The name is stored and registered before adopt(), so that if adopt() fails, discard() can
    // still unlink the entry and drop its slot.
    hiddenName_ = name;
    slot_ = TemporaryRegistry::remember(folder_.fd(), name);
    if (!file_.adopt(fd)) {
      discard();
      return fail(file_.errorText());
    }
    return true;
  }
  return fail(EEXIST);
}

// Gives a nameless file a hidden name (a hidden file keeps its own).
bool OutputFile::linkHidden(std::string& name) {
  if (!hiddenName_.empty()) {
    name = hiddenName_;
    return true;
  }
  // Linking /proc/self/fd/N with AT_SYMLINK_FOLLOW gives the open file itself a directory entry;
  // for example, descriptor 7 is linked from "/proc/self/fd/7".
  const std::string source = "/proc/self/fd/" + std::to_string(file_.descriptor());
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = randomHiddenName();
    if (::linkat(AT_FDCWD, source.c_str(), folder_.fd(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      hiddenName_ = name;
      slot_ = TemporaryRegistry::remember(folder_.fd(), name);
      return true;
    }
    if (errno != EEXIST) return fail(errno);
  }
  return fail(EEXIST);
}

bool OutputFile::publish(const std::string& name, mode_t mode, bool replace,
                         const FileIdentity* expected, bool flush) {
  using testing::DurableStep;
  error_.clear();
  if (!file_.isOpen()) return fail(EBADF);
  // Masking with 0777 drops the set-id and sticky bits, so 04755 becomes 0755.
  if (!file_.setMode(mode & 0777)) return false;
  if (flush) {
    if (!file_.flush()) return false;
    testing::traceDurableStep(DurableStep::Flushed, name);
  }

  // New name only: linkat fails with EEXIST on a taken name, and a hidden file goes through
  // moveNoReplace, so nothing is overwritten.
  if (!replace && expected == nullptr) {
    if (hiddenName_.empty()) {
      const std::string source = "/proc/self/fd/" + std::to_string(file_.descriptor());
      if (::linkat(AT_FDCWD, source.c_str(), folder_.fd(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return fail(errno);
      }
    } else {
      std::string why;
      if (!folder_.moveNoReplace(hiddenName_, name, why)) return fail(why);
      hiddenName_.clear();
    }
    testing::traceDurableStep(DurableStep::Named, name);
  } else {
    // Rename and exchange need a source name, so a nameless file is linked under a hidden one
    // first; on any failure below, hiddenName_ and slot_ stay set, so discard() removes that name.
    std::string hidden;
    if (!linkHidden(hidden)) return false;
    if (expected != nullptr) {
      // Exchange first, then look at what came out: no moment in which the
      // name could be taken over between the check and the replacement.
      if (::renameat2(folder_.fd(), hidden.c_str(), folder_.fd(), name.c_str(), RENAME_EXCHANGE) ==
          0) {
        // After the exchange, `hidden` names what used to be at `name`; on a mismatch, a second
        // exchange swaps both files back.
        struct stat st {};
        if (!folder_.statEntry(hidden, st) || !(identityOf(st) == *expected)) {
          ::renameat2(folder_.fd(), hidden.c_str(), folder_.fd(), name.c_str(), RENAME_EXCHANGE);
          return fail(kChangedWhileRunning);
        }
        // `hidden` now holds the replaced file.
        ::unlinkat(folder_.fd(), hidden.c_str(), 0);
        hiddenName_.clear();
      } else if (errno == ENOENT) {
        return fail(kChangedWhileRunning);
      } else if (errno == EINVAL || errno == ENOSYS) {
        struct stat st {};
        if (!folder_.statEntry(name, st) || !(identityOf(st) == *expected)) {
          return fail(kChangedWhileRunning);
        }
        if (::renameat(folder_.fd(), hidden.c_str(), folder_.fd(), name.c_str()) != 0) {
          return fail(errno);
        }
        hiddenName_.clear();
      } else {
        return fail(errno);
      }
    } else {
      if (::renameat(folder_.fd(), hidden.c_str(), folder_.fd(), name.c_str()) != 0) {
        return fail(errno);
      }
      hiddenName_.clear();
    }
  }
  if (replace || expected != nullptr) testing::traceDurableStep(DurableStep::Replaced, name);
  // The file now lives under `name`, so its clean-up entry is dropped.
  TemporaryRegistry::forget(slot_);
  slot_ = -1;
  // The result of the folder sync is ignored, because the file is already named.
  if (flush) (void)folder_.sync();
  if (!file_.close()) return false;
  return true;
}

void OutputFile::discard() {
  // Closing is enough to remove a nameless file; a hidden one also needs its name unlinked through
  // the folder descriptor.
  file_.close();
  if (!hiddenName_.empty() && folder_.isOpen()) ::unlinkat(folder_.fd(), hiddenName_.c_str(), 0);
  hiddenName_.clear();
  TemporaryRegistry::forget(slot_);
  slot_ = -1;
}

}  // namespace vaultine::platform
