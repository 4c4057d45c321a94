// The private folder of `vaultine-cli engine` for "-", and the copies in and
// out of it.
#include "cli/engine_staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/interrupt.h"
#include "platform/file.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

// One mebibyte (1 << 20 = 1048576 bytes) is the chunk size for both copies here: the staging of
// standard input reads up to this much per call, and the copy to standard output reads this much
// from the file per call.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

// Removes every entry below the open folder `fd`, which it takes over, and
// what is below its subfolders; links are removed, never followed.
void emptyFolder(int fd) {
  // On success the DIR takes over `fd` and closedir closes it at the end; on failure `fd` is still
  // ours, so it is closed here to keep the promise of taking it over.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  // The names are all read first and only then removed, so readdir never walks a folder whose
  // entries are being unlinked under it.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    // Flag 0 removes files and links themselves. A folder fails with EISDIR (or EPERM, which POSIX
    // also allows), and only those two errors lead to descending. Any other failure leaves the
    // entry in place and goes on.
    if (::unlinkat(fd, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
    // O_NOFOLLOW with O_DIRECTORY makes the open fail if the entry is a link, so the recursion
    // never leaves the staging folder.
    const int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (below < 0) continue;
    // The call takes over `below`, so it is not closed here. The subfolder, now empty, is then
    // removed with AT_REMOVEDIR.
    emptyFolder(below);
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
  ::closedir(dir);
}

// SIGPIPE ignored while it exists, so that a write to a closed pipe fails
// with EPIPE instead of ending the program.
class IgnoreBrokenPipe {
 public:
  IgnoreBrokenPipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // installed_ records whether the handler was replaced, so the destructor restores the saved
    // one only in that case.
    installed_ = ::sigaction(SIGPIPE, &ignore, &previous_) == 0;
  }
  ~IgnoreBrokenPipe() {
    if (installed_) ::sigaction(SIGPIPE, &previous_, nullptr);
  }
  // A copy would restore the same saved handler a second time, so copying is refused.
  IgnoreBrokenPipe(const IgnoreBrokenPipe&) = delete;
  IgnoreBrokenPipe& operator=(const IgnoreBrokenPipe&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// write may take fewer bytes than asked. For example, a pipe taking 65536 of a 1048576-byte chunk
// leaves the loop to go on with the data pointer advanced by 65536. EINTR is retried. On failure
// errno is left for the caller's message.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// An empty path_ means mkdtemp never succeeded, so there is nothing to remove. emptyFolder takes
// over the descriptor it is given, so it gets a dup and folder_ keeps its own. The rmdir
// afterwards fails quietly if anything stayed.
StagingFolder::~StagingFolder() {
  if (path_.empty()) return;
  if (folder_.isOpen()) {
    const int fd = ::dup(folder_.fd());
    if (fd >= 0) emptyFolder(fd);
  }
  ::rmdir(path_.c_str());
}

// TMPDIR is used only when it is absolute, and its trailing slashes are cut. For example,
// "/var/tmp//" gives the pattern "/var/tmp/vaultine-engine-XXXXXX", whose X's mkdtemp replaces in
// place.
bool StagingFolder::create(std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string pattern = base + "/vaultine-engine-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = platform::tr("cannot make a private temporary folder below \"%1\": %2",
                         {base, std::strerror(errno)});
    return false;
  }
  // path_ is set before the subfolders are made, so if they fail the destructor still removes the
  // folder mkdtemp made.
  path_ = pattern;
  if (!folder_.open(path_) || ::mkdirat(folder_.fd(), "in", 0700) != 0 ||
      ::mkdirat(folder_.fd(), "out", 0700) != 0) {
    error = platform::tr("cannot make a private temporary folder below \"%1\": %2",
                         {base, std::strerror(errno)});
    return false;
  }
  return true;
}

bool StagingFolder::stageStandardInput(const std::string& name, std::string& error) const {
  platform::Folder in;
  platform::File file;
  // "in" is opened through folder_'s descriptor, not by path.
  if (!in.openBelow(folder_, "in")) {
    error = platform::tr("cannot stage standard input: %1", {in.errorText()});
    return false;
  }
  // O_EXCL and O_NOFOLLOW make the open fail on any existing entry, a link included.
  const int fd =
      ::openat(in.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || !file.adopt(fd)) {
    error = platform::tr("cannot stage standard input: %1",
                         {fd < 0 ? std::string(std::strerror(errno)) : file.errorText()});
    return false;
  }
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    // The check comes before every read. A partly written file stays and goes with the folder in
    // the destructor.
    if (interruptRequested()) {
      error = platform::tr("stopped");
      return false;
    }
    const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = platform::tr("cannot read standard input: %1", {std::strerror(errno)});
      return false;
    }
    if (got == 0) break;
    // A short write counts as a failure, like an error.
    if (file.write(buffer.data(), static_cast<std::size_t>(got)) != got) {
      error = platform::tr("cannot stage standard input: %1", {file.errorText()});
      return false;
    }
  }
  // Write errors can first show at close, so its result is checked.
  if (!file.close()) {
    error = platform::tr("cannot stage standard input: %1", {file.errorText()});
    return false;
  }
  return true;
}

bool copyToStandardOutput(const std::string& path, std::string& error) {
  platform::Folder folder;
  platform::File file;
  if (!folder.open(platform::folderPart(path)) ||
      !file.openReadAt(folder, platform::namePart(path))) {
    error = platform::tr("cannot write to standard output: %1",
                         {folder.isOpen() ? file.errorText() : folder.errorText()});
    return false;
  }
  // Ignoring SIGPIPE lasts for the whole loop and ends on every return.
  const IgnoreBrokenPipe ignore;
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    const int64_t got = file.read(buffer.data(), buffer.size());
    if (got < 0) {
      error = platform::tr("cannot write to standard output: %1", {file.errorText()});
      return false;
    }
    if (got == 0) return true;
    if (!writeAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(got))) {
      error = platform::tr("cannot write to standard output: %1", {std::strerror(errno)});
      return false;
    }
  }
}

}  // namespace vaultine::cli
