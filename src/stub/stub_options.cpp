// Command-line options of the self-decrypting program.
#include "stub/stub_options.h"

namespace vaultine::stub {

std::optional<std::string> parseStubOptions(const std::vector<std::string>& args,
                                            StubOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--console") {
      options.console = true;
    } else if (a == "--dest") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return "--dest needs a folder";
      options.dest = args[++i];
    } else if (a == "--password-stdin") {
      options.passwordStdin = true;
    } else if (a == "--password-file") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return "--password-file needs a file";
      options.passwordFile = args[++i];
    } else if (a == "--yes") {
      options.yes = true;
    } else if (a == "--overwrite") {
      options.overwrite = true;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else {
      return "unknown argument '" + a + "'";
    }
  }
  if (options.passwordStdin && !options.passwordFile.empty()) {
    return "give either --password-stdin or --password-file";
  }
  return std::nullopt;
}

std::string stubUsage(const std::string& program) {
  return "Usage: " + program +
         " [--console] [--dest DIR] [--password-stdin | --password-file FILE]\n"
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
}

}  // namespace vaultine::stub
