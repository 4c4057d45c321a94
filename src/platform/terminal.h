// Terminal helpers for the command-line programs: password prompts without
// echo and a check for an interactive terminal.
#pragma once

#include <optional>
#include <string>

namespace vaultine::platform {

bool stdinIsTerminal();
bool stderrIsTerminal();
// True when a controlling terminal can be opened for questions.
bool haveTerminal();
// Shows `prompt` on the terminal and reads one line without echo. Empty
// optional when there is no terminal or input ended.
std::optional<std::string> readSecretLine(const std::string& prompt);
// Shows `prompt` on the terminal and reads one line with echo.
std::optional<std::string> readLine(const std::string& prompt);

}  // namespace vaultine::platform
