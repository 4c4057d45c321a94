// Exit statuses shared by every command of vaultine-cli.
#pragma once

namespace vaultine::cli {

constexpr int kExitOk = 0;
constexpr int kExitNotDone = 1;  // wrong password, output exists, some files not done
constexpr int kExitUsage = 2;    // usage error or bad input; nothing changed

}  // namespace vaultine::cli
