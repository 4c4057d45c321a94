// The table of hidden temporaries for removeTemporariesNow().
#include "platform/temporary_registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace vaultine::platform {
namespace {

constexpr std::size_t kSlots = 64;
constexpr std::size_t kNameSize = 96;

// A slot goes from -1 to -2 while its name is copied in, then to the folder's descriptor;
// removeAll reads only values of 0 or more, so it never unlinks a half-written name.
struct Slot {
  std::atomic<int> dirFd{-1};  // -1: free; -2: being filled
  char name[kNameSize] = {};
};

std::array<Slot, kSlots>& slots() {
  static std::array<Slot, kSlots> table;
  return table;
}

}  // namespace

int TemporaryRegistry::remember(int dirFd, const std::string& name) {
  // A name of 96 bytes or more leaves no room for its terminating zero, so it is refused with -1,
  // the same answer as a full table.
  if (name.size() >= kNameSize) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    Slot& slot = slots()[i];
    int expected = -1;
    if (!slot.dirFd.compare_exchange_strong(expected, -2)) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.dirFd.store(dirFd);
    return static_cast<int>(i);
  }
  return -1;
}

void TemporaryRegistry::forget(int slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < kSlots) {
    slots()[static_cast<std::size_t>(slot)].dirFd.store(-1);
  }
}

void TemporaryRegistry::removeAll() {
  for (Slot& slot : slots()) {
    const int fd = slot.dirFd.load();
    // The slot stays remembered after the unlink and is freed only by forget.
    if (fd >= 0) ::unlinkat(fd, slot.name, 0);
  }
}

}  // namespace vaultine::platform
