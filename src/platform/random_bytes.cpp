// Random bytes through the getrandom system call, /dev/urandom otherwise.
#include "platform/random_bytes.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vaultine::platform {
namespace {

// The kernel gives at most 33554431 bytes per call, and may stop early when
// a signal arrives; the loop asks again for the rest.
enum class Kernel { kFilled, kUnavailable };

Kernel fromKernel(unsigned char* out, std::size_t size) {
  while (size > 0) {
    const long n = ::syscall(SYS_getrandom, out, size, 0u);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Kernel::kUnavailable;  // ENOSYS before 3.17, EPERM under some sandboxes
    }
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return Kernel::kFilled;
}

}  // namespace

bool randomBytesFromDevice(void* buffer, std::size_t size, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  auto* out = static_cast<unsigned char*>(buffer);
  bool ok = true;
  while (size > 0) {
    const ssize_t n = ::read(fd, out, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

bool randomBytes(void* buffer, std::size_t size) {
  if (fromKernel(static_cast<unsigned char*>(buffer), size) == Kernel::kFilled) return true;
  return randomBytesFromDevice(buffer, size, "/dev/urandom");
}

uint64_t randomNumber() {
  uint64_t value = 0;
  if (randomBytes(&value, sizeof value)) return value;
  const auto now =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return now * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(::getpid());
}

}  // namespace vaultine::platform
