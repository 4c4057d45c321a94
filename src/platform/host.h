// The host: how a component reaches the window that runs it. Components
// never open a window or wait on the clock themselves; the desktop program,
// the command-line tool, the stand-alone program and the tests each give
// their own host.
#pragma once

namespace vaultine::platform {

class Host {
 public:
  virtual ~Host() = default;
  // Lets pending window messages run (painting, Stop clicks, timers).
  virtual void processMessages() {}
};

// A host that does nothing; for components used outside any window.
Host& nullHost();

}  // namespace vaultine::platform
