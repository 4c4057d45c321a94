// The settings file: an INI file read and written with the rules of the
// Windows profile functions (sections and keys without regard to case,
// values trimmed). Every call is a separate open, read or write, close, and
// every write replaces the file atomically (temporary file + rename), so a
// crash never leaves half a settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace vaultine::platform {

// The folder of our settings: $XDG_CONFIG_HOME/vaultine/ (default
// ~/.config/vaultine/), ending with "/".
std::string settingsFolder();

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file);
// Writes a value; an empty optional deletes the key. False when the file
// cannot be written (the old file is then unchanged).
[[nodiscard]] bool WritePrivateProfileString(const std::string& section, const std::string& key,
                                             const std::optional<std::string>& value,
                                             const std::string& file);

// Reads an integer setting: decimal with an optional sign, or hexadecimal
// after "$", "0x" or "0X"; anything else is not a number.
std::optional<int32_t> parseProfileInteger(const std::string& text);

// A failed write, with the message "Impossible d'écrire dans <file>".
class EIniFileException : public std::runtime_error {
 public:
  explicit EIniFileException(const std::string& file);
};

// The settings file as the program uses it.
class TIniFile {
 public:
  explicit TIniFile(std::string path) : path_(std::move(path)) {}
  const std::string& FileName() const { return path_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // A missing value or one that is not a number gives the default.
  int32_t ReadInteger(const std::string& section, const std::string& key,
                      int32_t defaultValue) const;
  // Any integer other than 0 is on.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  // These throw EIniFileException when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  std::string path_;
};

}  // namespace vaultine::platform
