// Where a command gets its password: --password-stdin, --password-file FILE,
// or the terminal without echo. Never from an argument value.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/secrets.h"

namespace vaultine::cli {

struct PasswordSource {
  bool fromStdin = false;
  std::string file;  // --password-file, empty when not given
};

using platform::kMaxPasswordBytes;

struct PasswordResult {
  // In locked memory; null when no password could be had.
  std::unique_ptr<platform::SecretText> password;
  std::string error;  // set when no password could be had
};

// `confirm` asks twice on a terminal (encryption) and refuses a mismatch.
// A password file that group or others may read is still used, with a
// warning on standard error.
PasswordResult readPassword(const PasswordSource& source, bool confirm);

}  // namespace vaultine::cli
