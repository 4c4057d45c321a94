// The shell entries on a Linux desktop, per user: the three context-menu
// verbs as file-manager actions (a Dolphin service menu, a Nautilus script,
// a Nemo action, each labelled with the verb's caption), the ".vlt"
// association as a shared-mime-info package plus the program's .desktop
// file (with its icon), and the start at log-on as an XDG autostart entry.
//
// Every file goes through OwnedFiles: it carries our marker, is listed in
// the manifest, is written only when its content changes, and a file of the
// user's under the same name, or one the user deleted, is left alone. A
// file of ours is rewritten from what it holds, so keys the desktop added
// (an autostart entry switched off, a translated name) stay.
//
// When an installation ships its own copy of an entry (setShippedData),
// that copy serves and a per-user copy is written only where it would
// differ (a caption the user changed in the registry store).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/launcher.h"
#include "desktop/owned_files.h"

namespace vaultine::desktop {

enum class ShellVerb { EncryptFile, DecryptFile, SelectFolder };

constexpr const char* kMimeType = "application/x-vaultine";
// The menu entry's name: the program's reverse-DNS id, as its AppStream
// metainfo and the windows (their desktop file name) give it.
constexpr const char* kDesktopId = "io.github.vaultine.Vaultine.desktop";
// The menu entry's name in earlier releases; one of ours left under it is
// removed when the entry is written under the new name.
constexpr const char* kEarlierDesktopId = "vaultine.desktop";
// The autostart entry keeps its name, so that a user's choice on it (the
// desktop's Hidden key) stays.
constexpr const char* kAutostartId = "vaultine.desktop";

// The shared-mime-info package that gives "*.vlt" its type.
const std::string& mimePackageXml();

// What sits under the autostart entry's name and what the desktop made of it.
struct AutostartEntry {
  bool exists = false;
  bool ours = false;  // carries our marker
  // The desktop's own choice: Hidden or X-GNOME-Autostart-enabled set on
  // the entry (we write neither); nothing when it made none.
  std::optional<bool> desktopEnabled;
  // Ours was deleted by the user (or the desktop): the option is off.
  bool removedByUser = false;
};

class FreedesktopEntries {
 public:
  explicit FreedesktopEntries(Launcher& launcher = systemLauncher(),
                              OwnedFiles files = OwnedFiles())
      : launcher_(&launcher), files_(std::move(files)) {}

  OwnedFiles& files() { return files_; }
  // "<prefix>/share/" of the installation the program runs from, whose
  // shipped entries serve; empty when it runs from no installation.
  void setShippedData(std::string folder) { shipped_ = std::move(folder); }
  const std::string& shippedData() const { return shipped_; }

  // $XDG_DATA_HOME (default ~/.local/share/) and $XDG_CONFIG_HOME (default
  // ~/.config/), ending with "/"; read from the environment at each call.
  static std::string dataHome();
  static std::string configHome();
  // $XDG_DATA_DIRS (default /usr/local/share/ and /usr/share/).
  static std::vector<std::string> dataDirs();

  std::string serviceMenuFile(ShellVerb verb) const;
  std::string nautilusScriptsFolder() const;
  std::string nemoActionFile(ShellVerb verb) const;
  std::string mimePackageFile() const;
  std::string applicationFile() const;
  std::string mimeappsFile() const;
  std::string autostartFile() const;
  std::string iconFile() const;

  // The file-manager entries of one verb. A Nautilus script carries its
  // label as file name: one of ours under an older label is removed. The
  // script refuses (with a notification) a selection its verb cannot
  // handle. Throws std::runtime_error when an entry cannot be written.
  void writeVerb(ShellVerb verb, const std::string& label, const std::string& program);
  // The MIME package and the program's .desktop file, which lists the type
  // so that the desktop offers the program for it; then the MIME and
  // desktop databases are rebuilt when their tools are installed. Throws
  // on a write failure.
  void writeAssociation(const std::string& program);
  // The icon the entries name, as a PNG; nothing is written for empty bytes.
  void writeIcon(const std::string& png);

  AutostartEntry autostart() const;
  // Writes our autostart entry, starting the program in the tray. An entry
  // of the user's, or ours switched off by the desktop, is left as it is.
  void writeAutostart(const std::string& program);
  // Removes our autostart entry unless the desktop switched it off (its
  // choice stays recorded there); a user's entry stays.
  void removeAutostart();

  // Removes every file of ours listed in the manifest, rebuilds the
  // databases they were in and forgets the manifest. Returns the files.
  std::set<std::string> unregisterAll();

  // The MIME type of a file by the glob tables of the MIME database, else
  // as `xdg-mime query filetype` tells; empty when unknown.
  std::string mimeTypeOf(const std::string& path);
  // The program that the default application of a type runs, as a full
  // path; empty when there is none (or xdg-mime is not installed).
  std::string defaultProgramFor(const std::string& mimeType);

 private:
  // The installation's copy of a file below the data folders, when it ships one.
  bool shipped(const std::string& belowShare) const;
  void updateDatabases(bool mime, bool applications);

  Launcher* launcher_;
  OwnedFiles files_;
  std::string shipped_;
};

}  // namespace vaultine::desktop
