// Where a command gets its password: --password-stdin, --password-file FILE,
// or the terminal without echo. Never from an argument value.
#pragma once

#include <optional>
#include <string>

namespace vaultine::cli {

struct PasswordSource {
  bool fromStdin = false;
  std::string file;  // --password-file, empty when not given
};

struct PasswordResult {
  std::optional<std::string> password;
  std::string error;  // set when no password could be had
};

// `confirm` asks twice on a terminal (encryption) and refuses a mismatch.
PasswordResult readPassword(const PasswordSource& source, bool confirm);

}  // namespace vaultine::cli
