// The hidden temporaries that exist right now, kept where a signal handler
// can remove them: a fixed table, no allocation, only async-signal-safe
// calls in removeAll(). Internal to src/platform.
#pragma once

#include <string>

namespace vaultine::platform {

class TemporaryRegistry {
 public:
  // Remembers `name` in the folder open as `dirFd` (the caller keeps the
  // descriptor open until it forgets the slot); -1 when the table is full.
  static int remember(int dirFd, const std::string& name);
  static void forget(int slot);
  // Removes every remembered file. Safe in a signal handler.
  static void removeAll();
};

}  // namespace vaultine::platform
