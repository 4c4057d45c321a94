// The self-decrypting program's command line:
//   PROGRAM [--console] [--dest DIR] [--password-stdin | --password-file FILE]
//           [--yes] [--overwrite]
// Scripts call stand-alone files exactly this way; options may be added,
// none may change meaning.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vaultine::stub {

struct StubOptions {
  bool console = false;
  std::string dest;  // empty: the current folder
  bool passwordStdin = false;
  std::string passwordFile;
  bool yes = false;
  bool overwrite = false;
  bool help = false;
};

// The options of `args` (without the program name); a usage error as text.
std::optional<std::string> parseStubOptions(const std::vector<std::string>& args,
                                            StubOptions& options);
// The help, with the program's name for %1.
inline constexpr const char* kUsageText =
    "Usage: %1 [--console] [--dest DIR] [--password-stdin | --password-file FILE]\n"
    "           [--yes] [--overwrite]\n"
    "\n"
    "Restores the encrypted files this program carries below DIR (default: the\n"
    "current folder), recreating their folders, and decrypts them under their\n"
    "original names. With a display it opens a window; with --console, or\n"
    "without a display, it works in the terminal.\n"
    "\n"
    "  --console          work in the terminal even when a display is there\n"
    "  --dest DIR         the destination folder\n"
    "  --password-stdin   read the password from the first line of standard input\n"
    "  --password-file F  read the password from the first line of F\n"
    "  --yes              answer Yes to \"Extract and decrypt all files ?\"\n"
    "  --overwrite        replace files that are already there\n"
    "\n"
    "Exit status: 0 every file restored and decrypted, 1 wrong password or some\n"
    "files not restored, 2 usage error or damaged file.\n";
std::string stubUsage(const std::string& program);

// Exit statuses of the stand-alone files.
constexpr int kStubExitOk = 0;
constexpr int kStubExitNotDone = 1;  // wrong password, or some files not restored
constexpr int kStubExitUsage = 2;    // usage error, no way to ask, damaged file

}  // namespace vaultine::stub
