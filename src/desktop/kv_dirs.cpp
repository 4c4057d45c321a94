// Standard folders on Linux.
#include "desktop/kv_dirs.h"

#include <cstdlib>
#include <fstream>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace vaultine::desktop {
namespace {

// Returns $HOME with trailing slashes stripped, or "/" when HOME is unset or empty. The loop
// always keeps one character, so "/" stays "/" and "/home/a//" becomes "/home/a".
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "/";
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  return h;
}

// An XDG base folder without its trailing "/".
std::string xdgBase(const char* variable, const char* belowHome) {
  const char* value = std::getenv(variable);
  // Only an absolute value is used. A relative or empty value falls back to the home folder plus
  // `belowHome`, so an unset XDG_CACHE_HOME gives "<home>/.cache".
  std::string folder = value && *value == '/' ? std::string(value) : homeFolder() + belowHome;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string withTrailingSlash(const std::string& folder) {
  return platform::includeTrailingSlash(folder);
}

std::optional<std::string> xdgUserDir(const std::string& name) {
  // A missing or unreadable file makes the first getline fail, so `found` stays false and the
  // result is nullopt.
  std::ifstream in(xdgBase("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
  const std::string key = "XDG_" + name + "_DIR";
  std::string value;
  bool found = false;
  std::string line;
  while (std::getline(in, line)) {
    const auto start = line.find_first_not_of(" \t");
    // Blank lines and '#' comment lines are skipped. Spaces or tabs may come before the key.
    if (start == std::string::npos || line[start] == '#') continue;
    const auto eq = line.find('=', start);
    // The key must be exactly the text from `start` to the first '='. "XDG_DESKTOP_DIR =..." with
    // a space before '=' does not match.
    if (eq == std::string::npos || line.substr(start, eq - start) != key) continue;
    std::string v = line.substr(eq + 1);
    // One pair of surrounding quotes is removed only when both ends have one. The text between
    // them is taken as it stands, with no escape handling.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    value = v;  // the last line for a name wins
    found = true;
  }
  if (!found) return std::nullopt;
  // "$HOME/Documents" becomes homeFolder() + "/Documents".
  if (value.rfind("$HOME", 0) == 0) {
    value = homeFolder() + value.substr(5);
  } else if (value.empty() || value[0] != '/') {
    return std::string();
  }
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  // "$HOME/" strips down to the home folder itself and so reads as empty.
  return value == homeFolder() ? std::string() : value;
}

std::string TKVDirs::CurrentDirectory() const {
  return withTrailingSlash(platform::absolutePath(""));
}

std::string TKVDirs::WindowsDirectory() const { return platform::settingsFolder(); }

// Linux has no system folder, so this is empty without a trailing "/".
std::string TKVDirs::SystemDirectory() const { return {}; }

std::string TKVDirs::TempPath() const {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is non-empty and names an existing directory.
  if (tmp && *tmp && platform::isDirectory(tmp)) return withTrailingSlash(tmp);
  return "/tmp/";
}

std::string TKVDirs::ProgramFiles() const {
  // Empty rather than "/opt/" when /opt is not a directory.
  return platform::isDirectory("/opt") ? "/opt/" : std::string();
}

// Indices 2, 4, 6, 7, 10 and 11 reach the default case and return empty text, because
// withTrailingSlash leaves empty text empty.
std::string TKVDirs::ShellFolder(int index) const {
  std::string folder;
  switch (index) {
    case 0:  // AppData
      folder = xdgBase("XDG_DATA_HOME", "/.local/share");
      break;
    case 1:  // Cache
      folder = xdgBase("XDG_CACHE_HOME", "/.cache");
      break;
    case 3:  // Desktop; xdg-user-dirs' own default when the file has none
      // The home/Desktop fallback applies only when the file does not set the name. A Desktop
      // switched off in the file stays empty.
      folder = xdgUserDir("DESKTOP").value_or(homeFolder() + "/Desktop");
      break;
    case 5:  // Fonts
      folder = xdgBase("XDG_DATA_HOME", "/.local/share") + "/fonts";
      break;
    case 8:  // Personal
      // Personal and Templates have no fallback, so an unset name reads as empty.
      folder = xdgUserDir("DOCUMENTS").value_or("");
      break;
    case 9:   // Programs
    case 12:  // Start Menu
      folder = xdgBase("XDG_DATA_HOME", "/.local/share") + "/applications";
      break;
    case 13:  // Startup
      folder = xdgBase("XDG_CONFIG_HOME", "/.config") + "/autostart";
      break;
    case 14:  // Templates
      folder = xdgUserDir("TEMPLATES").value_or("");
      break;
    default:  // Cookies, Favorites, History, NetHood, Recent, SendTo
      break;
  }
  return withTrailingSlash(folder);
}

}  // namespace vaultine::desktop
