// vlt-stub: the self-decrypting program. Alone it has nothing to restore;
// as the first part of a stand-alone executable it finds the archive
// appended to its own file. With a display it opens its window; with
// --console, or without a display, it works in the terminal.
#include <unistd.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "platform/secrets.h"
#include "stub/console_view.h"
#include "stub/fltk_view.h"
#include "stub/stub_options.h"

namespace {

std::string ownProgramFile() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

std::string baseName(const char* argv0) {
  const std::string path = argv0 != nullptr ? argv0 : "vlt-stub";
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
    std::cerr << program << ": " << *error << "\n" << stubUsage(program);
    return kStubExitUsage;
  }
  if (options.help) {
    std::cout << stubUsage(program);
    return kStubExitOk;
  }
  // Stored dates are shown in the user's short date form.
  std::setlocale(LC_TIME, "");
  const std::string self = ownProgramFile();
  if (options.console || !displayAvailable()) return runConsole(options, self);
  return runWindow(options, self);
}
