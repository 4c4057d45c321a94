// File-manager actions, MIME package, default application and autostart
// entry on the freedesktop.org conventions.
#include "desktop/freedesktop.h"

#include <dirent.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "desktop/desktop_entry.h"
#include "desktop/file_write.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::desktop {
namespace {

constexpr const char* kEntryGroup = "Desktop Entry";
constexpr const char* kNemoGroup = "Nemo Action";
constexpr const char* kVerbKey = "X-Vaultine-Verb";
constexpr const char* kScriptMarker = "# vaultine-verb: ";

const char* verbId(ShellVerb verb) {
  switch (verb) {
    case ShellVerb::EncryptFile:
      return "encrypt";
    case ShellVerb::DecryptFile:
      return "decrypt";
    case ShellVerb::SelectFolder:
      return "select";
  }
  return "encrypt";
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  return platform::includeTrailingSlash(home && *home ? home : "/tmp");
}

std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return platform::includeTrailingSlash(value);
  return homeFolder() + fallbackBelowHome;
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

// A label shown in a menu: one line, no control characters.
std::string menuLabel(const std::string& label) {
  std::string out;
  for (char c : label) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return trim(out);
}

void requireOneLine(const std::string& program) {
  if (std::any_of(program.begin(), program.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    throw std::runtime_error("a program path with control characters cannot be registered");
  }
}

std::string execLine(const std::string& program, const char* fieldCode) {
  std::string exec = quoteExecArgument(program);
  if (fieldCode) {
    exec += ' ';
    exec += fieldCode;
  }
  return escapeDesktopValue(exec);
}

KeyFile existing(const std::string& path) {
  auto text = readWholeFile(path);
  return text ? KeyFile(*text) : KeyFile();
}

// Adds `item` to a ";"-separated list value unless it is there.
std::string withListItem(const std::optional<std::string>& list, const std::string& item,
                         bool first) {
  std::vector<std::string> items;
  if (list) {
    std::size_t start = 0;
    while (start < list->size()) {
      std::size_t end = list->find(';', start);
      if (end == std::string::npos) end = list->size();
      std::string part = trim(std::string_view(*list).substr(start, end - start));
      if (!part.empty() && part != item) items.push_back(part);
      start = end + 1;
    }
  }
  items.insert(first ? items.begin() : items.end(), item);
  std::string out;
  for (const auto& i : items) out += i + ";";
  return out;
}

std::string toLower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void runIfInstalled(Launcher& launcher, const char* tool, const std::string& folder) {
  if (!findProgram(tool).empty()) launcher.run({tool, folder});
}

}  // namespace

const std::string& mimePackageXml() {
  static const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- The file type of files encrypted by Vaultine: every name ending in .vlt,\n"
      "     and strong-format files under any name, by their magic bytes. -->\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-vaultine\">\n"
      "    <comment>Vaultine encrypted file</comment>\n"
      "    <glob pattern=\"*.vlt\"/>\n"
      "    <magic priority=\"50\">\n"
      "      <match type=\"string\" value=\"VLTSTRG\" offset=\"0\"/>\n"
      "    </magic>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  return xml;
}

std::string FreedesktopEntries::dataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share/"); }

std::string FreedesktopEntries::configHome() { return xdgFolder("XDG_CONFIG_HOME", ".config/"); }

std::vector<std::string> FreedesktopEntries::dataDirs() {
  const char* value = std::getenv("XDG_DATA_DIRS");
  std::string dirs = value && *value ? value : "/usr/local/share/:/usr/share/";
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') out.push_back(platform::includeTrailingSlash(dir));
    start = end + 1;
  }
  return out;
}

std::string FreedesktopEntries::serviceMenuFile(ShellVerb verb) const {
  return dataHome() + "kio/servicemenus/vaultine-" + verbId(verb) + ".desktop";
}

std::string FreedesktopEntries::nautilusScriptsFolder() const {
  return dataHome() + "nautilus/scripts/";
}

std::string FreedesktopEntries::nemoActionFile(ShellVerb verb) const {
  return dataHome() + "nemo/actions/vaultine-" + verbId(verb) + ".nemo_action";
}

std::string FreedesktopEntries::mimePackageFile() const {
  return dataHome() + "mime/packages/vaultine.xml";
}

std::string FreedesktopEntries::applicationFile() const {
  return dataHome() + "applications/" + kDesktopId;
}

std::string FreedesktopEntries::mimeappsFile() const { return configHome() + "mimeapps.list"; }

std::string FreedesktopEntries::autostartFile() const {
  return configHome() + "autostart/" + kDesktopId;
}

void FreedesktopEntries::writeVerb(ShellVerb verb, const std::string& label,
                                   const std::string& program) {
  requireOneLine(program);
  const std::string name = menuLabel(label);
  const std::string id = verbId(verb);

  // Dolphin: one service menu per verb, since a menu's types apply to all
  // its actions. Service menus of a user must be executable to be shown.
  {
    const std::string path = serviceMenuFile(verb);
    KeyFile menu = existing(path);
    const char* types = verb == ShellVerb::EncryptFile   ? "all/allfiles;"
                        : verb == ShellVerb::DecryptFile ? "application/x-vaultine;"
                                                         : "inode/directory;";
    menu.set(kEntryGroup, "Type", "Service");
    menu.set(kEntryGroup, "MimeType", types);
    menu.set(kEntryGroup, "Actions", "vaultine");
    menu.set(kEntryGroup, "X-KDE-ServiceTypes", "KonqPopupMenu/Plugin");
    menu.set(kEntryGroup, kVerbKey, id);
    const std::string action = "Desktop Action vaultine";
    menu.set(action, "Name", escapeDesktopValue(name));
    if (!menu.get(action, "Icon")) menu.set(action, "Icon", "vaultine");
    menu.set(action, "Exec", execLine(program, "%f"));
    updateFile(path, menu.text(), 0755);
  }

  // Nemo: an action with its own selection rule.
  {
    const std::string path = nemoActionFile(verb);
    KeyFile action = existing(path);
    action.set(kNemoGroup, "Name", escapeDesktopValue(name));
    if (!action.get(kNemoGroup, "Comment")) {
      action.set(kNemoGroup, "Comment", escapeDesktopValue(name));
    }
    // Nemo splits Exec like a shell command line (without running a shell).
    action.set(kNemoGroup, "Exec", escapeDesktopValue(shellQuote(program) + " %F"));
    if (!action.get(kNemoGroup, "Icon-Name")) action.set(kNemoGroup, "Icon-Name", "vaultine");
    action.set(kNemoGroup, "Selection", "s");
    action.remove(kNemoGroup, verb == ShellVerb::DecryptFile ? "Extensions" : "Mimetypes");
    if (verb == ShellVerb::DecryptFile) {
      action.set(kNemoGroup, "Mimetypes", "application/x-vaultine;");
    } else {
      action.set(kNemoGroup, "Extensions", verb == ShellVerb::EncryptFile ? "nodirs;" : "dir;");
    }
    action.set(kNemoGroup, "Quote", "double");
    action.set(kNemoGroup, kVerbKey, id);
    updateFile(path, action.text(), 0644);
  }

  // Nautilus: a script whose file name is the menu label. It takes the
  // first selected path from Nautilus's variable (full paths), else from
  // its first argument.
  {
    const std::string folder = nautilusScriptsFolder();
    std::string fileName = name;
    std::replace(fileName.begin(), fileName.end(), '/', '-');
    if (fileName.empty() || fileName == "." || fileName == "..") fileName = "Vaultine " + id;
    const std::string marker = kScriptMarker + id;
    auto isOurs = [&](const std::string& path) {
      auto text = readWholeFile(path);
      return text && text->find(marker + "\n") != std::string::npos;
    };
    if (DIR* d = ::opendir(folder.c_str())) {
      std::vector<std::string> stale;
      while (dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry != "." && entry != ".." && entry != fileName && isOurs(folder + entry)) {
          stale.push_back(folder + entry);
        }
      }
      ::closedir(d);
      for (const auto& path : stale) ::unlink(path.c_str());
    }
    const std::string path = folder + fileName;
    if (platform::pathExists(path) && !isOurs(path)) return;  // the user's own script
    const std::string script =
        "#!/bin/sh\n"
        "# " +
        name +
        ": a file-manager script of Vaultine, rewritten by Vaultine\n"
        "# at its start when the program has moved.\n" +
        marker +
        "\n"
        "first=${NAUTILUS_SCRIPT_SELECTED_FILE_PATHS%%\n*}\n"
        "[ -n \"$first\" ] || first=$1\n"
        "case $first in\n"
        "  /*) ;;\n"
        "  ?*) first=$PWD/$first ;;\n"
        "esac\n"
        "exec " +
        shellQuote(program) + " \"$first\"\n";
    updateFile(path, script, 0755);
  }
}

void FreedesktopEntries::writeAssociation(const std::string& program) {
  requireOneLine(program);
  updateFile(mimePackageFile(), mimePackageXml(), 0644);

  const std::string appPath = applicationFile();
  KeyFile app = existing(appPath);
  app.set(kEntryGroup, "Type", "Application");
  if (!app.get(kEntryGroup, "Name")) app.set(kEntryGroup, "Name", "Vaultine");
  if (!app.get(kEntryGroup, "GenericName")) {
    app.set(kEntryGroup, "GenericName", "File encryption");
  }
  if (!app.get(kEntryGroup, "Comment")) {
    app.set(kEntryGroup, "Comment", "Protect files with a password");
  }
  app.set(kEntryGroup, "Exec", execLine(program, "%f"));
  if (!app.get(kEntryGroup, "Icon")) app.set(kEntryGroup, "Icon", "vaultine");
  app.set(kEntryGroup, "Terminal", "false");
  if (!app.get(kEntryGroup, "Categories")) app.set(kEntryGroup, "Categories", "Utility;Security;");
  app.set(kEntryGroup, "MimeType",
          withListItem(app.get(kEntryGroup, "MimeType"), kMimeType, false));
  updateFile(appPath, app.text(), 0644);

  const std::string listPath = mimeappsFile();
  KeyFile list = existing(listPath);
  list.set("Default Applications", kMimeType,
           withListItem(list.get("Default Applications", kMimeType), kDesktopId, true));
  list.set("Added Associations", kMimeType,
           withListItem(list.get("Added Associations", kMimeType), kDesktopId, true));
  updateFile(listPath, list.text(), 0644);

  // The desktop's equivalent of telling the shell that associations changed.
  runIfInstalled(*launcher_, "update-mime-database", dataHome() + "mime");
  runIfInstalled(*launcher_, "update-desktop-database", dataHome() + "applications");
}

void FreedesktopEntries::writeAutostart(const std::string& program) {
  requireOneLine(program);
  const std::string path = autostartFile();
  KeyFile entry = existing(path);
  entry.set(kEntryGroup, "Type", "Application");
  if (!entry.get(kEntryGroup, "Name")) entry.set(kEntryGroup, "Name", "Vaultine");
  if (!entry.get(kEntryGroup, "Comment")) {
    entry.set(kEntryGroup, "Comment", "Starts Vaultine in the notification area");
  }
  entry.set(kEntryGroup, "Exec", execLine(program, nullptr));
  if (!entry.get(kEntryGroup, "Icon")) entry.set(kEntryGroup, "Icon", "vaultine");
  entry.set(kEntryGroup, "Terminal", "false");
  entry.remove(kEntryGroup, "Hidden");
  entry.set(kEntryGroup, "X-GNOME-Autostart-enabled", "true");
  updateFile(path, entry.text(), 0644);
}

void FreedesktopEntries::removeAutostart() {
  const std::string path = autostartFile();
  if (platform::pathExists(path) && ::unlink(path.c_str()) != 0) {
    throw std::runtime_error("cannot remove " + path);
  }
}

std::string FreedesktopEntries::mimeTypeOf(const std::string& path) {
  const std::string name = platform::extractFileName(path);
  const std::string lowerName = toLower(name);
  std::vector<std::string> dirs{dataHome()};
  for (const auto& d : dataDirs()) dirs.push_back(d);
  std::string best;
  int bestWeight = -1;
  std::size_t bestLength = 0;
  for (const auto& dir : dirs) {
    auto table = readWholeFile(dir + "mime/globs2");
    if (!table) continue;
    std::size_t start = 0;
    while (start < table->size()) {
      std::size_t end = table->find('\n', start);
      if (end == std::string::npos) end = table->size();
      const std::string line = table->substr(start, end - start);
      start = end + 1;
      if (line.empty() || line[0] == '#') continue;
      // weight:type:glob[:flags[:...]]
      const auto c1 = line.find(':');
      const auto c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
      if (c2 == std::string::npos) continue;
      const auto c3 = line.find(':', c2 + 1);
      const std::string glob = line.substr(c2 + 1, c3 == std::string::npos ? c3 : c3 - c2 - 1);
      const std::string flags = c3 == std::string::npos ? "" : line.substr(c3 + 1);
      const int weight = std::atoi(line.substr(0, c1).c_str());
      const bool caseSensitive = flags.find("cs") != std::string::npos;
      const bool match = caseSensitive
                             ? ::fnmatch(glob.c_str(), name.c_str(), 0) == 0
                             : ::fnmatch(toLower(glob).c_str(), lowerName.c_str(), 0) == 0;
      if (!match) continue;
      if (weight > bestWeight || (weight == bestWeight && glob.size() > bestLength)) {
        best = line.substr(c1 + 1, c2 - c1 - 1);
        bestWeight = weight;
        bestLength = glob.size();
      }
    }
  }
  if (!best.empty() || findProgram("xdg-mime").empty()) return best;
  const CommandResult r = launcher_->run({"xdg-mime", "query", "filetype", path});
  return r.exitCode == 0 ? trim(r.output) : std::string();
}

std::string FreedesktopEntries::defaultProgramFor(const std::string& mimeType) {
  if (mimeType.empty() || findProgram("xdg-mime").empty()) return {};
  const CommandResult r = launcher_->run({"xdg-mime", "query", "default", mimeType});
  if (r.exitCode != 0) return {};
  const std::string id = trim(r.output.substr(0, r.output.find('\n')));
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) {
    return {};
  }
  std::vector<std::string> dirs{dataHome()};
  for (const auto& d : dataDirs()) dirs.push_back(d);
  for (const auto& dir : dirs) {
    // A desktop id "a-b.desktop" may also live as "a/b.desktop".
    std::vector<std::string> candidates{dir + "applications/" + id};
    if (auto dash = id.find('-'); dash != std::string::npos) {
      candidates.push_back(dir + "applications/" + id.substr(0, dash) + "/" + id.substr(dash + 1));
    }
    for (const auto& file : candidates) {
      auto text = readWholeFile(file);
      if (!text) continue;
      auto exec = KeyFile(*text).get(kEntryGroup, "Exec");
      if (!exec) return {};
      auto args = splitExec(unescapeDesktopValue(*exec));
      if (args.empty()) return {};
      std::string programName = args[0];
      for (std::size_t p = programName.find("%%"); p != std::string::npos;
           p = programName.find("%%", p + 1)) {
        programName.erase(p, 1);
      }
      return programName.find('/') == std::string::npos ? findProgram(programName) : programName;
    }
  }
  return {};
}

}  // namespace vaultine::desktop
