// Opening an item with the user's chosen program. The real launcher runs
// xdg-open as a child process with an argument vector (never through a
// shell, so no name can change the command); tests give a recording one.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace vaultine::shell {

class TShellLauncher {
 public:
  virtual ~TShellLauncher() = default;
  // Starts the default program for an absolute path; false when it could
  // not be started.
  virtual bool open(const std::string& path) = 0;
};

class TXdgOpenLauncher : public TShellLauncher {
 public:
  TXdgOpenLauncher() = default;
  // Collects the children that have ended; the others are left running.
  ~TXdgOpenLauncher() override;
  TXdgOpenLauncher(const TXdgOpenLauncher&) = delete;
  TXdgOpenLauncher& operator=(const TXdgOpenLauncher&) = delete;

  bool open(const std::string& path) override;

 private:
  void reap();
  std::vector<pid_t> children_;
};

// The launcher used when the front gives none.
TShellLauncher& defaultLauncher();

}  // namespace vaultine::shell
