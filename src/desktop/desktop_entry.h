// Desktop entry files (.desktop, Dolphin service menus, Nemo actions,
// mimeapps.list): reading them, changing a few keys while keeping every
// other line the user has, and the quoting rules of their Exec key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaultine::desktop {

// A key file edited in place: set() changes or adds one key and leaves the
// other lines, comments and groups as they were.
class KeyFile {
 public:
  KeyFile() = default;
  explicit KeyFile(std::string_view text);

  // The raw value of a key (without the value escapes resolved).
  std::optional<std::string> get(std::string_view group, std::string_view key) const;
  // Sets a key, adding the group at the end when it is missing.
  void set(std::string_view group, std::string_view key, std::string_view value);
  void remove(std::string_view group, std::string_view key);
  std::string text() const;

 private:
  // Index of a group's header line, or -1.
  long groupLine(std::string_view group) const;
  // Index one past the group's last line.
  std::size_t groupEnd(std::size_t header) const;
  long keyLine(std::string_view group, std::string_view key) const;

  std::vector<std::string> lines_;
};

// Escapes a text for a desktop entry string value ("\" "\n" "\t" "\r").
std::string escapeDesktopValue(std::string_view text);
// Resolves the string value escapes.
std::string unescapeDesktopValue(std::string_view value);

// One Exec argument quoted by the desktop entry rules: wrapped in double
// quotes with '"', '`', '$' and '\' escaped, and '%' doubled so that it is
// not a field code. The result still needs escapeDesktopValue.
std::string quoteExecArgument(std::string_view argument);
// Splits an Exec value (escapes already resolved) into its arguments;
// field codes are kept as they stand.
std::vector<std::string> splitExec(std::string_view exec);

// Quotes a text for a POSIX shell script (single quotes).
std::string shellQuote(std::string_view text);

}  // namespace vaultine::desktop
