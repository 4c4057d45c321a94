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
#include "desktop/owned_files.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::desktop {
namespace {

constexpr const char* kEntryGroup = "Desktop Entry";
constexpr const char* kNemoGroup = "Nemo Action";
// Written into each service menu and Nemo action so the file names the verb it serves.
constexpr const char* kVerbKey = "X-Vaultine-Verb";
// Each Nautilus script carries this prefix followed by the verb id on its own line; writeVerb
// finds a verb's earlier scripts by that line.
constexpr const char* kScriptMarker = "# vaultine-verb: ";
// Appended unquoted after the program in the autostart Exec.
constexpr const char* kTrayOption = "--tray";

const char* verbId(ShellVerb verb) {
  switch (verb) {
    case ShellVerb::EncryptFile:
      return "encrypt";
    case ShellVerb::DecryptFile:
      return "decrypt";
    case ShellVerb::SelectFolder:
      return "select";
  }
  // Reached only for a value outside the enumerators.
  return "encrypt";
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME gives "/tmp/"; the result always ends in a slash.
  return platform::includeTrailingSlash(home && *home ? home : "/tmp");
}

std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  // A variable counts only when it holds an absolute path. Unset, empty or relative values fall
  // back below home, for example "$HOME/.local/share/".
  if (value && *value == '/') return platform::includeTrailingSlash(value);
  return homeFolder() + fallbackBelowHome;
}

// Unlike the key-file trim this also strips '\n', which is needed for command output.
std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

// A label shown in a menu: one line, no control characters.
std::string menuLabel(const std::string& label) {
  std::string out;
  // Each byte below 0x20 becomes a space and the ends are trimmed, so "Encrypt\n" gives "Encrypt".
  // Bytes at or above 0x80 are kept, so UTF-8 labels pass.
  for (char c : label) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return trim(out);
}

// Every writer calls this first, so a path with a control byte stops before any file is changed.
void requireOneLine(const std::string& program) {
  if (std::any_of(program.begin(), program.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    throw std::runtime_error("a program path with control characters cannot be registered");
  }
}

// The field code is left outside the quotes so the file manager replaces it. For "/opt/my app"
// with "%f", this gives "\"/opt/my app\" %f", and escaping then doubles any backslash that
// quoteExecArgument added.
std::string execLine(const std::string& program, const char* fieldCode) {
  std::string exec = quoteExecArgument(program);
  if (fieldCode) {
    exec += ' ';
    exec += fieldCode;
  }
  return escapeDesktopValue(exec);
}

// Adds `item` to a ";"-separated list value unless it is there.
std::string withListItem(const std::optional<std::string>& list, const std::string& item,
                         bool first) {
  // Items are trimmed, and empty ones and copies of `item` are dropped before `item` is placed
  // first or last. For example, "a; b;;x" with x at the end gives "a;b;x;", and no list at all
  // gives "x;".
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
  // A tool that is not installed is skipped without notice, and the result of the run is not
  // checked.
  if (!findProgram(tool).empty()) launcher.run({tool, folder});
}

// A file of ours to rewrite from what it holds; a fresh one otherwise.
KeyFile ours(const std::string& path) {
  auto text = readWholeFile(path);
  // Only a readable file carrying the marker is reused, so keys added to it survive. Anything else
  // starts from an empty key file.
  return text && carriesMarker(*text) ? KeyFile(*text) : KeyFile();
}

const char* defaultCaption(ShellVerb verb) {
  switch (verb) {
    case ShellVerb::EncryptFile:
      return "Encrypt with Vaultine";
    case ShellVerb::DecryptFile:
      return "Decrypt with Vaultine";
    case ShellVerb::SelectFolder:
      return "Select with Vaultine";
  }
  return "";
}

// Every file is an application/octet-stream (directories are not).
const char* serviceMenuTypes(ShellVerb verb) {
  // Decrypt targets the Vaultine type and Select targets directories.
  return verb == ShellVerb::EncryptFile   ? "application/octet-stream;"
         : verb == ShellVerb::DecryptFile ? "application/x-vaultine;"
                                          : "inode/directory;";
}

std::string markedMimePackage() {
  std::string xml = mimePackageXml();
  // The marker comment goes right after the first line, since nothing may come before the XML
  // declaration.
  const auto afterDeclaration = xml.find('\n') + 1;
  xml.insert(afterDeclaration, std::string("<!-- ") + kMarker + " -->\n");
  return xml;
}

// The script for one verb: takes the selection from Nautilus's variable
// (full paths, one a line), else from its arguments, and hands the one
// item to the program when the verb can take it.
std::string nautilusScript(ShellVerb verb, const std::string& name, const std::string& marker,
                           const std::string& program) {
  std::string check;
  std::string refusal;
  switch (verb) {
    case ShellVerb::EncryptFile:
      // Each check is a shell condition on $first; the template runs it after the one-item test.
      check = R"SH([ -f "$first" ])SH";
      refusal = name + ": select one file.";
      break;
    case ShellVerb::DecryptFile:
      // A strong-format file may have any name; its first bytes tell.
      check = R"SH([ -f "$first" ] && case $first in
  *.[vV][lL][tT]) true ;;
  *) [ "$(head -c 7 -- "$first" 2>/dev/null)" = VLTSTRG ] ;;
esac)SH";
      // Accepts a .vlt name in any letter case, or else a file whose first seven bytes are
      // VLTSTRG.
      refusal = name + ": select one encrypted file.";
      break;
    case ShellVerb::SelectFolder:
      check = R"SH([ -d "$first" ])SH";
      refusal = name + ": select one folder.";
      break;
  }
  // grep -c . counts the non-empty lines, so the script goes on only for exactly one item. A
  // relative argument is made absolute with $PWD, and exec hands that path to the program in place
  // of the shell.
  std::string script = R"SH(#!/bin/sh
# @NAME@: a file-manager script of Vaultine.
# @MARKER@
@VERB@
refuse() {
  if command -v notify-send >/dev/null 2>&1; then
    notify-send -a Vaultine Vaultine "$1" 2>/dev/null
  fi
  printf '%s\n' "$1" >&2
  exit 1
}
if [ -n "$NAUTILUS_SCRIPT_SELECTED_FILE_PATHS" ]; then
  selection=$NAUTILUS_SCRIPT_SELECTED_FILE_PATHS
else
  selection=$(printf '%s\n' "$@")
fi
[ "$(printf '%s\n' "$selection" | grep -c .)" -eq 1 ] || refuse @REFUSAL@
first=$(printf '%s\n' "$selection" | grep .)
case $first in
  /*) ;;
  *) first=$PWD/$first ;;
esac
@CHECK@ || refuse @REFUSAL@
exec @PROGRAM@ "$first"
)SH";
  // Each search resumes after the inserted text, so a value that itself contains a placeholder is
  // not substituted again.
  auto replace = [&script](const std::string& what, const std::string& with) {
    for (auto at = script.find(what); at != std::string::npos; at = script.find(what, at)) {
      script.replace(at, what.size(), with);
      at += with.size();
    }
  };
  // The name has passed through menuLabel, so it holds no control bytes and stays on the comment
  // line.
  replace("@NAME@", name);
  replace("@MARKER@", kMarker);
  // The verb marker line, for example "# vaultine-verb: decrypt", is what isOurScript looks for,
  // together with its newline.
  replace("@VERB@", marker);
  // Both the refusal and the program are single-quoted, so spaces or quotes in the label or path
  // stay one shell word.
  replace("@REFUSAL@", shellQuote(refusal));
  replace("@CHECK@", check);
  replace("@PROGRAM@", shellQuote(program));
  return script;
}
}  // namespace

const std::string& mimePackageXml() {
  // Built once on first use; markedMimePackage copies it before inserting the marker.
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
  // Used when the variable is unset or empty. Relative and empty entries are dropped, and each
  // kept one gets a trailing slash, so "/a::rel:/b" gives "/a/" and "/b/".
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
  return configHome() + "autostart/" + kAutostartId;
}

std::string FreedesktopEntries::iconFile() const {
  return dataHome() + "icons/hicolor/256x256/apps/vaultine.png";
}

// With no installation tree set this is always false, so the per-user entries are written.
bool FreedesktopEntries::shipped(const std::string& belowShare) const {
  return !shipped_.empty() && platform::fileExists(shipped_ + belowShare);
}

void FreedesktopEntries::writeVerb(ShellVerb verb, const std::string& label,
                                   const std::string& program) {
  requireOneLine(program);
  const std::string name = menuLabel(label);
  const std::string id = verbId(verb);
  // The installation's entries carry the standard caption; a caption the
  // user changed needs entries of its own.
  const bool standardCaption = name == defaultCaption(verb);

  // Dolphin: one service menu per verb, since a menu's types apply to all
  // its actions. Service menus of a user must be executable to be shown.
  {
    const std::string path = serviceMenuFile(verb);
    // With the standard caption and an installed copy, the per-user file is removed and the
    // installation's entry is left in use.
    if (standardCaption && shipped("kio/servicemenus/vaultine-" + id + ".desktop")) {
      files_.remove(path);
    } else {
      KeyFile menu = ours(path);
      menu.set(kEntryGroup, "Type", "Application");
      menu.set(kEntryGroup, "Name", escapeDesktopValue(name));
      menu.set(kEntryGroup, "NoDisplay", "true");
      menu.set(kEntryGroup, "Exec", execLine(program, "%f"));
      menu.set(kEntryGroup, "MimeType", serviceMenuTypes(verb));
      // Points to the "Desktop Action vaultine" group written below.
      menu.set(kEntryGroup, "Actions", "vaultine;");
      menu.set(kEntryGroup, "X-KDE-ServiceTypes", "KonqPopupMenu/Plugin");
      menu.set(kEntryGroup, kVerbKey, id);
      menu.set(kEntryGroup, kMarkerKey, "true");
      const std::string action = "Desktop Action vaultine";
      menu.set(action, "Name", escapeDesktopValue(name));
      // The icon is set only when missing, so an icon the user chose stays, while Name and Exec
      // are always rewritten.
      if (!menu.get(action, "Icon")) menu.set(action, "Icon", "vaultine");
      menu.set(action, "Exec", execLine(program, "%f"));
      files_.put(path, menu.text(), 0755);
    }
  }

  // Nemo: an action with its own selection rule.
  {
    const std::string path = nemoActionFile(verb);
    if (standardCaption && shipped("nemo/actions/vaultine-" + id + ".nemo_action")) {
      files_.remove(path);
    } else {
      KeyFile action = ours(path);
      action.set(kNemoGroup, "Name", escapeDesktopValue(name));
      if (!action.get(kNemoGroup, "Comment")) {
        action.set(kNemoGroup, "Comment", escapeDesktopValue(name));
      }
      // Nemo splits Exec like a shell command line (without running a shell).
      action.set(kNemoGroup, "Exec", escapeDesktopValue(shellQuote(program) + " %F"));
      if (!action.get(kNemoGroup, "Icon-Name")) action.set(kNemoGroup, "Icon-Name", "vaultine");
      action.set(kNemoGroup, "Selection", "s");
      // Removes the selection key this verb does not use, so a reused file keeps only one
      // selection rule.
      action.remove(kNemoGroup, verb == ShellVerb::DecryptFile ? "Extensions" : "Mimetypes");
      if (verb == ShellVerb::DecryptFile) {
        action.set(kNemoGroup, "Mimetypes", "application/x-vaultine;");
      } else {
        // "nodirs;" lets Encrypt take any file, while "dir;" limits Select to folders.
        action.set(kNemoGroup, "Extensions", verb == ShellVerb::EncryptFile ? "nodirs;" : "dir;");
      }
      action.set(kNemoGroup, "Quote", "double");
      action.set(kNemoGroup, kVerbKey, id);
      action.set(kNemoGroup, kMarkerKey, "true");
      files_.put(path, action.text(), 0644);
    }
  }

  // Nautilus: a script whose file name is the menu label. Nautilus offers
  // every script for every selection, so the script checks the selection
  // itself and refuses what its verb cannot take.
  {
    const std::string folder = nautilusScriptsFolder();
    std::string fileName = name;
    // The label becomes the file name, so slashes turn into dashes. An empty name, ".", or ".."
    // becomes "Vaultine <id>" instead.
    std::replace(fileName.begin(), fileName.end(), '/', '-');
    if (fileName.empty() || fileName == "." || fileName == "..") fileName = "Vaultine " + id;
    const std::string marker = kScriptMarker + id;
    auto isOurScript = [&](const std::string& path) {
      auto text = readWholeFile(path);
      // A script counts as this verb's only if it carries this verb's marker line and files_
      // records it as ours; a user's script with the same text stays.
      return text && text->find(marker + "\n") != std::string::npos && files_.isOurs(path);
    };
    if (DIR* d = ::opendir(folder.c_str())) {
      std::vector<std::string> stale;
      while (dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        // Scripts of this verb under another name, such as an earlier label, are collected first
        // and removed only after closedir, so the folder is not changed while it is being read. A
        // missing folder skips this step.
        if (entry != "." && entry != ".." && entry != fileName && isOurScript(folder + entry)) {
          stale.push_back(folder + entry);
        }
      }
      ::closedir(d);
      for (const auto& path : stale) files_.remove(path);
    }
    files_.put(folder + fileName, nautilusScript(verb, name, marker, program), 0755);
  }
}

void FreedesktopEntries::writeAssociation(const std::string& program) {
  requireOneLine(program);
  bool mimeChanged = false;
  bool appChanged = false;
  if (shipped("mime/packages/vaultine.xml")) {
    // Set only when a file was actually removed or written, so the MIME database is rebuilt only
    // after a change.
    mimeChanged = files_.remove(mimePackageFile());
  } else {
    mimeChanged =
        files_.put(mimePackageFile(), markedMimePackage(), 0644) == OwnedFiles::Put::Written;
  }

  const std::string appPath = applicationFile();
  // The file under the earlier desktop id is removed in both branches, and its removal alone
  // counts as a change to the applications.
  const bool earlierRemoved = files_.remove(dataHome() + "applications/" + kEarlierDesktopId);
  if (shipped(std::string("applications/") + kDesktopId)) {
    appChanged = files_.remove(appPath) || earlierRemoved;
  } else {
    KeyFile app = ours(appPath);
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
    if (!app.get(kEntryGroup, "Categories")) {
      app.set(kEntryGroup, "Categories", "Utility;Security;");
    }
    // The Vaultine type is appended to any types already listed, and never twice.
    app.set(kEntryGroup, "MimeType",
            withListItem(app.get(kEntryGroup, "MimeType"), kMimeType, false));
    app.set(kEntryGroup, kMarkerKey, "true");
    appChanged =
        files_.put(appPath, app.text(), 0644) == OwnedFiles::Put::Written || earlierRemoved;
  }
  // The desktop's equivalent of telling the shell that associations changed.
  updateDatabases(mimeChanged, appChanged);
}

void FreedesktopEntries::writeIcon(const std::string& png) {
  if (shipped("icons/hicolor/256x256/apps/vaultine.png")) {
    files_.remove(iconFile());
  } else if (!png.empty()) {
    files_.put(iconFile(), markedPng(png), 0644);
  }
}

void FreedesktopEntries::updateDatabases(bool mime, bool applications) {
  // Each rebuild runs on the user's own data folder only.
  if (mime) runIfInstalled(*launcher_, "update-mime-database", dataHome() + "mime");
  if (applications) {
    runIfInstalled(*launcher_, "update-desktop-database", dataHome() + "applications");
  }
}

AutostartEntry FreedesktopEntries::autostart() const {
  AutostartEntry out;
  const std::string path = autostartFile();
  out.exists = platform::pathExists(path);
  if (!out.exists) {
    const Manifest m = files_.load();
    // A missing file counts as removed by the user when the manifest lists it as removed or as
    // written by us.
    out.removedByUser = m.removed.count(path) || m.written.count(path);
    return out;
  }
  out.ours = files_.isOurs(path);
  const auto text = readWholeFile(path);
  if (!text) return out;
  const KeyFile entry(*text);
  // Only "true", in any letter case, counts as true; "1" or "yes" gives false.
  auto flag = [&](const char* key) -> std::optional<bool> {
    const auto value = entry.get(kEntryGroup, key);
    if (!value) return std::nullopt;
    return toLower(*value) == "true";
  };
  const auto hidden = flag("Hidden");
  const auto enabled = flag("X-GNOME-Autostart-enabled");
  // Hidden=true or X-GNOME-Autostart-enabled=false gives false, and either key present with any
  // other value gives true. With neither key, desktopEnabled stays unset; for example,
  // Hidden=false alone gives true.
  if ((hidden && *hidden) || (enabled && !*enabled)) {
    out.desktopEnabled = false;
  } else if (hidden || enabled) {
    out.desktopEnabled = true;
  }
  return out;
}

void FreedesktopEntries::writeAutostart(const std::string& program) {
  requireOneLine(program);
  const AutostartEntry now = autostart();
  const std::string path = autostartFile();
  // A file that is not ours is left untouched and only noted in the manifest.
  if (now.exists && !now.ours) {
    files_.noteUsersFile(path);
    return;
  }
  // True only when the flag is set to false: an entry of ours that is switched off is not
  // rewritten or switched back on.
  if (now.desktopEnabled == false) return;
  KeyFile entry = ours(path);
  entry.set(kEntryGroup, "Type", "Application");
  if (!entry.get(kEntryGroup, "Name")) entry.set(kEntryGroup, "Name", "Vaultine");
  if (!entry.get(kEntryGroup, "Comment")) {
    entry.set(kEntryGroup, "Comment", "Starts Vaultine in the notification area");
  }
  // The option follows the escaped, quoted program, for example "/usr/bin/vaultine" --tray.
  entry.set(kEntryGroup, "Exec", execLine(program, nullptr) + " " + kTrayOption);
  if (!entry.get(kEntryGroup, "Icon")) entry.set(kEntryGroup, "Icon", "vaultine");
  entry.set(kEntryGroup, "Terminal", "false");
  entry.set(kEntryGroup, kMarkerKey, "true");
  files_.put(path, entry.text(), 0644);
}

void FreedesktopEntries::removeAutostart() {
  const AutostartEntry now = autostart();
  if (!now.exists) return;
  if (!now.ours) {
    files_.noteUsersFile(autostartFile());
    return;
  }
  // An entry of ours that is switched off is kept rather than deleted.
  if (now.desktopEnabled == false) return;
  files_.remove(autostartFile());
}

std::set<std::string> FreedesktopEntries::unregisterAll() {
  const std::set<std::string> removed = files_.unregisterAll();
  const std::string mimeFolder = dataHome() + "mime/";
  const std::string appFolder = dataHome() + "applications/";
  // A path counts when it starts with the folder, because rfind from position 0 is a prefix test.
  auto below = [&](const std::string& folder) {
    return std::any_of(removed.begin(), removed.end(),
                       [&](const std::string& p) { return p.rfind(folder, 0) == 0; });
  };
  // Rebuilds only the databases whose folders lost a file.
  updateDatabases(below(mimeFolder), below(appFolder));
  return removed;
}

std::string FreedesktopEntries::mimeTypeOf(const std::string& path) {
  const std::string name = platform::extractFileName(path);
  const std::string lowerName = toLower(name);
  // The data home is read first, then each of the system data folders in order.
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
      // Lines with fewer than two colons are skipped.
      if (c2 == std::string::npos) continue;
      const auto c3 = line.find(':', c2 + 1);
      // With no third colon, substr with npos takes the rest of the line as the glob.
      const std::string glob = line.substr(c2 + 1, c3 == std::string::npos ? c3 : c3 - c2 - 1);
      const std::string flags = c3 == std::string::npos ? "" : line.substr(c3 + 1);
      // atoi gives 0 for a weight that is not numeric.
      const int weight = std::atoi(line.substr(0, c1).c_str());
      const bool caseSensitive = flags.find("cs") != std::string::npos;
      // Matching ignores letter case, comparing the lowered glob with the lowered name, unless the
      // flags contain "cs".
      const bool match = caseSensitive
                             ? ::fnmatch(glob.c_str(), name.c_str(), 0) == 0
                             : ::fnmatch(toLower(glob).c_str(), lowerName.c_str(), 0) == 0;
      if (!match) continue;
      // The higher weight wins, and on equal weight the longer glob wins, so "*.tar.gz" beats
      // "*.gz" at weight 50. On a full tie the first line seen stays, which favours the data home.
      if (weight > bestWeight || (weight == bestWeight && glob.size() > bestLength)) {
        best = line.substr(c1 + 1, c2 - c1 - 1);
        bestWeight = weight;
        bestLength = glob.size();
      }
    }
  }
  // xdg-mime is asked only when no glob matched and the tool is installed.
  if (!best.empty() || findProgram("xdg-mime").empty()) return best;
  const CommandResult r = launcher_->run({"xdg-mime", "query", "filetype", path});
  // A non-zero exit gives an empty type, and trim drops the trailing newline.
  return r.exitCode == 0 ? trim(r.output) : std::string();
}

std::string FreedesktopEntries::defaultProgramFor(const std::string& mimeType) {
  if (mimeType.empty() || findProgram("xdg-mime").empty()) return {};
  const CommandResult r = launcher_->run({"xdg-mime", "query", "default", mimeType});
  if (r.exitCode != 0) return {};
  // Only the first line of output counts. An id with '/' or ".." is refused, so it cannot reach
  // outside the applications folders.
  const std::string id = trim(r.output.substr(0, r.output.find('\n')));
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) {
    return {};
  }
  std::vector<std::string> dirs{dataHome()};
  for (const auto& d : dataDirs()) dirs.push_back(d);
  for (const auto& dir : dirs) {
    // A desktop id "a-b.desktop" may also live as "a/b.desktop".
    std::vector<std::string> candidates{dir + "applications/" + id};
    // Only the first dash splits, so "org-foo-bar.desktop" is also tried as "org/foo-bar.desktop".
    if (auto dash = id.find('-'); dash != std::string::npos) {
      candidates.push_back(dir + "applications/" + id.substr(0, dash) + "/" + id.substr(dash + 1));
    }
    for (const auto& file : candidates) {
      auto text = readWholeFile(file);
      if (!text) continue;
      auto exec = KeyFile(*text).get(kEntryGroup, "Exec");
      // The first file found decides: with no Exec or no arguments the result is empty, and later
      // folders are not searched.
      if (!exec) return {};
      auto args = splitExec(unescapeDesktopValue(*exec));
      if (args.empty()) return {};
      std::string programName = args[0];
      // Each "%%" becomes "%" by erasing one character, and the search resumes after it, so
      // "a%%%%b" gives "a%%b".
      for (std::size_t p = programName.find("%%"); p != std::string::npos;
           p = programName.find("%%", p + 1)) {
        programName.erase(p, 1);
      }
      // A bare name is resolved through findProgram, while a name containing a slash is returned
      // as it stands.
      return programName.find('/') == std::string::npos ? findProgram(programName) : programName;
    }
  }
  return {};
}

}  // namespace vaultine::desktop
