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
std::string stubUsage(const std::string& program);

// Exit statuses of the stand-alone files.
constexpr int kStubExitOk = 0;
constexpr int kStubExitNotDone = 1;  // wrong password, or some files not restored
constexpr int kStubExitUsage = 2;    // usage error, no way to ask, damaged file

}  // namespace vaultine::stub
