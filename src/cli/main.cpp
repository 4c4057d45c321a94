// vaultine-cli: the command-line front of Vaultine.
#include <iostream>
#include <string>
#include <vector>

#include "cli/archive_command.h"
#include "cli/batch_command.h"
#include "cli/desktop_command.h"
#include "cli/engine_command.h"
#include "cli/exit_codes.h"
#include "cli/sfx_command.h"
#include "platform/printable.h"
#include "platform/secrets.h"
#include "platform/translation.h"

namespace {

constexpr const char* kVersion = "2.5.0";

constexpr const char* kHelp =
    "Usage: vaultine-cli COMMAND [OPTIONS] ...\n"
    "\n"
    "Protects files with a password.\n"
    "\n"
    "Commands:\n"
    "  encrypt PATH...          encrypt files and folders (see encrypt --help)\n"
    "  decrypt PATH...          decrypt files and folders (see decrypt --help)\n"
    "  wipe PATH...             destroy files for ever; folders are emptied\n"
    "  sfx -o TARGET PATH...    build a stand-alone self-decrypting executable\n"
    "  engine encrypt|decrypt   one engine call on one file (see engine --help)\n"
    "  archive create|list|extract  archives of compressed pieces (see archive --help)\n"
    "  desktop register|unregister  vaultine's desktop entries\n"
    "\n"
    "  --version                print the version\n"
    "  --help                   print this help\n"
    "\n"
    "Passwords are never taken as argument values: use --password-stdin,\n"
    "--password-file FILE, or answer the prompt on the terminal.\n";

void printHelp() { std::cout << vaultine::platform::tr(kHelp); }

}  // namespace

int main(int argc, char** argv) {
  // Before any password is typed: no core dump may ever hold one.
  vaultine::platform::hardenProcess();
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
