// The desktop command of vaultine-cli.
#include "cli/desktop_command.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "desktop/desktop_command.h"
#include "desktop/launcher.h"
#include "platform/cli_help.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

std::string ownFolder() {
  std::string path(4096, '\0');
  // One byte of the buffer is kept unused. On failure the folder is "", and the caller skips the
  // beside-this-program candidates.
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  path.resize(static_cast<std::size_t>(n));
  return platform::extractFilePath(path);
}

// The desktop program: beside this one when installed, in its own folder
// of the build tree, else on PATH.
std::string desktopProgram() {
  const std::string folder = ownFolder();
  for (const char* candidate : {"vaultine", "../gui/vaultine"}) {
    const std::string path = folder + candidate;
    // Candidates are tried in order, installed layout first. The emptiness check stops an unknown
    // folder from turning them into bare names looked up elsewhere.
    if (!folder.empty() && !desktop::findProgram(path).empty()) {
      std::error_code ec;
      // `canonical` resolves "../" and symbolic links into an absolute path. If it fails, the path
      // is used as written.
      const auto canonical = std::filesystem::canonical(path, ec);
      return ec ? path : canonical.string();
    }
  }
  return desktop::findProgram("vaultine");
}

}  // namespace

int runDesktopCommand(const std::vector<std::string>& args) {
  CommandLine line("desktop");
  if (auto error = line.parse(args)) return line.usageError(*error);
  if (line.helpAsked()) {
    std::cout << platform::tr(platform::help::kDesktop);
    return kExitOk;
  }
  const std::vector<std::string>& operands = line.operands();
  // Exactly one operand is accepted, and it must be "register" or "unregister".
  if (operands.size() != 1 || (operands[0] != "register" && operands[0] != "unregister")) {
    return line.usageError(platform::tr("expects register|unregister"));
  }
  desktop::DesktopCommand command;
  command.action = operands[0] == "register" ? desktop::DesktopAction::Register
                                             : desktop::DesktopAction::Unregister;
  command.programPath = desktopProgram();
  command.settingsFile = platform::settingsFolder() + "winkvvaultine9200pro.ini";
  // Only registering needs the program's path; unregistering goes on even when no program is
  // found.
  if (command.action == desktop::DesktopAction::Register && command.programPath.empty()) {
    std::cerr << "vaultine-cli: the vaultine program is neither beside vaultine-cli nor on PATH\n";
    return kExitUsage;
  }
  return desktop::runDesktopCommand(command, std::cout, std::cerr);
}

}  // namespace vaultine::cli
