// Command-line options of the self-decrypting program.
#include "stub/stub_options.h"

#include "stub/stub_texts.h"

namespace vaultine::stub {

// Walks `args` once, left to right, setting `options` as it goes. The first unknown argument or
// missing value ends the walk with its message, and the options set before it stay set. A repeated
// option keeps its last value. An empty word after --dest or --password-file counts as missing.
std::optional<std::string> parseStubOptions(const std::vector<std::string>& args,
                                            StubOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--console") {
      options.console = true;
    } else if (a == "--dest") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return tr("--dest needs a folder");
      options.dest = args[++i];
    } else if (a == "--password-stdin") {
      options.passwordStdin = true;
    } else if (a == "--password-file") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return tr("--password-file needs a file");
      options.passwordFile = args[++i];
    } else if (a == "--yes") {
      options.yes = true;
    } else if (a == "--overwrite") {
      options.overwrite = true;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else {
      return tr("unknown argument '%1'", {a});
    }
  }
  // Checked only after the loop, so the two password sources clash in either order, e.g.
  // "--password-file p --password-stdin".
  if (options.passwordStdin && !options.passwordFile.empty()) {
    return tr("give either --password-stdin or --password-file");
  }
  return std::nullopt;
}

std::string stubUsage(const std::string& program) { return tr(kUsageText, {program}); }

}  // namespace vaultine::stub
