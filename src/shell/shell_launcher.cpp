// xdg-open through posix_spawnp.
#include "shell/shell_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace vaultine::shell {

TXdgOpenLauncher::~TXdgOpenLauncher() { reap(); }

void TXdgOpenLauncher::reap() {
  std::erase_if(children_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool TXdgOpenLauncher::open(const std::string& path) {
  reap();
  // xdg-open takes a leading "-" for an option: our paths are absolute, and
  // anything else is made to start with "./".
  std::string argument = (!path.empty() && path.front() == '/') ? path : "./" + path;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  children_.push_back(pid);
  return true;
}

TShellLauncher& defaultLauncher() {
  static TXdgOpenLauncher launcher;
  return launcher;
}

}  // namespace vaultine::shell
