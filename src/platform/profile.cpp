// INI reading and atomic INI writing.
#include "platform/profile.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "platform/integer_text.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace vaultine::platform {
namespace {

std::string trim(const std::string& s) {
  // Only space, tab and CR are trimmed; a line that is all blanks becomes empty.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool sameName(const std::string& a, const std::string& b) {
  // Case is folded byte by byte with std::tolower, so only single-byte letters match regardless of
  // case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> readLines(const std::string& file) {
  std::vector<std::string> lines;
  // A missing or unreadable file yields no lines, so a read returns the default and a write starts
  // a new file.
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The CR of a CRLF line is dropped; a write always ends lines with LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Section name of a "[name]" line, or nothing.
std::optional<std::string> sectionOf(const std::string& line) {
  const std::string t = trim(line);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return trim(t.substr(1, t.size() - 2));
  return std::nullopt;
}

// Key of a "key=value" line, or nothing.
std::optional<std::string> keyOf(const std::string& line) {
  const std::string t = trim(line);
  // Lines starting with ';' and lines without '=' carry no key.
  if (t.empty() || t[0] == ';') return std::nullopt;
  const auto eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return trim(t.substr(0, eq));
}

}  // namespace

std::string settingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, and with no usable HOME the base is /tmp/.config; for
  // example, HOME=/home/u gives /home/u/.config/vaultine/.
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  return includeTrailingSlash(base) + "vaultine/";
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file) {
  bool inSection = false;
  for (const auto& line : readLines(file)) {
    if (auto s = sectionOf(line)) {
      // Every section with a matching name is searched, and the first matching key wins.
      inSection = sameName(*s, section);
      continue;
    }
    if (!inSection) continue;
    if (auto k = keyOf(line); k && sameName(*k, key)) {
      // Everything after the first '=' is the value, so "k = a=b" gives "a=b".
      std::string value = trim(line.substr(line.find('=') + 1));
      // One pair of matching quotes is stripped, so 'x' gives x, while a lone quote or a
      // mismatched pair stays.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return defaultValue;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::optional<std::string>& value, const std::string& file) {
  std::vector<std::string> lines = readLines(file);
  std::string entry = key;
  entry += '=';
  entry += value.value_or("");
  bool inSection = false;
  bool done = false;
  std::optional<std::size_t> insertAt;  // after the last entry of the section
  // The loop stops at the first match, so erasing a line never shifts lines that are still to be
  // scanned.
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (auto s = sectionOf(lines[i])) {
      inSection = sameName(*s, section);
      // insertAt starts just under the header and moves past every non-blank line of the section,
      // comments included, so a new entry follows the section's last non-blank line rather than
      // any trailing blank lines.
      if (inSection && !insertAt) insertAt = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (auto k = keyOf(lines[i]); k && sameName(*k, key)) {
      if (value) {
        lines[i] = *k + "=" + *value;  // keeps the spelling the file had
      } else {
        lines.erase(lines.begin() + static_cast<long>(i));
      }
      done = true;
    } else if (!trim(lines[i]).empty()) {
      insertAt = i + 1;
    }
  }
  // For example, the lines "[A]", "x=1", "", "[B]" written with A, y, 2 give insertAt 2, so y=2
  // lands right after x=1; deleting an absent key changes nothing, but the file is still
  // rewritten.
  if (!done && value) {
    if (insertAt) {
      lines.insert(lines.begin() + static_cast<long>(*insertAt), entry);
    } else {
      std::string header = "[";
      header += section;
      header += ']';
      lines.push_back(header);
      lines.push_back(entry);
    }
  }
  std::string content;
  for (const auto& l : lines) {
    content += l;
    content += '\n';
  }
  return writeWholeFile(file, content, 0600);
}

std::optional<int32_t> parseProfileInteger(const std::string& text) {
  const std::string t = trim(text);
  // A text beginning with x or X is refused before strToInt sees it.
  if (!t.empty() && (t[0] == 'x' || t[0] == 'X')) return std::nullopt;
  return strToInt(t);
}

EIniFileException::EIniFileException(const std::string& file)
    : std::runtime_error(
          "Impossible d'\xC3\xA9"
          "crire dans " +
          file) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  return GetPrivateProfileString(section, key, defaultValue, path_);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t defaultValue) const {
  // The empty default sends a missing key through parseProfileInteger as well, and whatever it
  // refuses yields defaultValue.
  return parseProfileInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  // The default maps to 1 or 0, and any non-zero integer reads as true, so a value of "yes" gives
  // the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  if (!WritePrivateProfileString(section, key, value, path_)) throw EIniFileException(path_);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  // Written as "1" or "0", which ReadBool reads back.
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace vaultine::platform
