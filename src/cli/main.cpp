// vaultine-cli: the command-line front of Vaultine.
#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/archive_command.h"
#include "cli/batch_command.h"
#include "cli/desktop_command.h"
#include "cli/engine_command.h"
#include "cli/exit_codes.h"
#include "cli/sfx_command.h"
#include "platform/cli_help.h"
#include "platform/printable.h"
#include "platform/secrets.h"
#include "platform/translation.h"

namespace {

constexpr const char* kVersion = "2.5.0";

void printHelp() { std::cout << vaultine::platform::tr(vaultine::platform::help::kMain); }

}  // namespace

int main(int argc, char** argv) {
  // Before any password is typed: no core dump may ever hold one.
  vaultine::platform::hardenProcess();
  // A batch sets up and frees the same few megabytes of buffers for every
  // file: taken from the heap (not mapped anew) and kept there when freed,
  // they spare each small file fresh pages from the kernel (a page fault
  // apiece, and zeroing). Setting one of these stops glibc's own tuning of
  // both, so both are set.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TOP_PAD, 16 << 20);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    printHelp();
    return vaultine::cli::kExitUsage;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") {
    printHelp();
    return vaultine::cli::kExitOk;
  }
  if (command == "--version") {
    std::cout << "vaultine-cli " << kVersion << "\n";
    return vaultine::cli::kExitOk;
  }
  if (command == "engine") return vaultine::cli::runEngineCommand(args);
  if (command == "archive") return vaultine::cli::runArchiveCommand(args);
  if (command == "sfx") return vaultine::cli::runSfxCommand(args);
  if (command == "desktop") return vaultine::cli::runDesktopCommand(args);
  if (vaultine::cli::isBatchCommand(command)) return vaultine::cli::runBatchCommand(command, args);
  std::cerr << "vaultine-cli: "
            << vaultine::platform::tr("unknown command '%1'",
                                      {vaultine::platform::printableName(command)})
            << "\n"
            << vaultine::platform::tr("Try 'vaultine-cli --help'.") << "\n";
  return vaultine::cli::kExitUsage;
}
