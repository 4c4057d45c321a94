// vlt-stub: the self-decrypting program. Alone it has nothing to restore;
// as the first part of a stand-alone executable it finds the archive
// appended to its own file. With a display it opens its window; with
// --console, or without a display, it works in the terminal.
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/secrets.h"
#include "stub/console_view.h"
#include "stub/fltk_view.h"
#include "stub/stub_options.h"

namespace {

// The program's own file, which carries the archive. /proc is missing in a
// bare chroot or container; the path the program was started by (as the
// kernel passed it to execve) serves there.
std::string ownProgramFile() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n > 0 && static_cast<std::size_t>(n) < buffer.size()) {
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
  }
  const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (started == nullptr || *started == '\0') return {};
  if (*started == '/') return started;
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return started;
  return std::string(buffer.c_str()) + "/" + started;
}

// Every restored copy stays open, nameless, until it is decrypted (two
// descriptors each): a stand-alone file of many files needs more than the
// usual soft limit of 1024, so the program takes what the system allows it.
void allowEveryOpenFile() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

// The file's name as the recipient started it (argv[0], else the path the
// kernel was given), for the messages.
std::string baseName(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0')
    argv0 = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  const std::string path = argv0 != nullptr && *argv0 != '\0' ? argv0 : "this program";
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any password is typed: no core dump may ever hold one.
  vaultine::platform::hardenProcess();
  using namespace vaultine::stub;
  const std::string program = baseName(argc > 0 ? argv[0] : nullptr);
  StubOptions options;
  if (auto error = parseStubOptions(
          std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), options)) {
    std::fputs((program + ": " + *error + "\n" + stubUsage(program)).c_str(), stderr);
    return kStubExitUsage;
  }
  if (options.help) {
    std::fputs(stubUsage(program).c_str(), stdout);
    return kStubExitOk;
  }
  allowEveryOpenFile();
  const std::string self = ownProgramFile();
  if (options.console || !connectDisplay(program)) return runConsole(options, self, program);
  return runWindow(options, self);
}
