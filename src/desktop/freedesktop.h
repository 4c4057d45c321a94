// The shell entries on a Linux desktop, per user: the three context-menu
// verbs as file-manager actions (a Dolphin service menu, a Nautilus script,
// a Nemo action, each labelled with the verb's caption), the ".vlt"
// association as a shared-mime-info package plus the program's .desktop
// file registered as the default for its type, and the start at log-on as
// an XDG autostart entry.
//
// Existing files are merged, not replaced: only the keys that carry the
// program path, the label and the types are set, and whatever else a user
// put in them stays. Entries are written only when their content changes,
// so calling these at every start costs nothing once the entries are right
// and repairs them when the program has moved.
#pragma once

#include <string>
#include <vector>

#include "desktop/launcher.h"

namespace vaultine::desktop {

enum class ShellVerb { EncryptFile, DecryptFile, SelectFolder };

constexpr const char* kMimeType = "application/x-vaultine";
constexpr const char* kDesktopId = "vaultine.desktop";

// The shared-mime-info package that gives "*.vlt" its type.
const std::string& mimePackageXml();

class FreedesktopEntries {
 public:
  explicit FreedesktopEntries(Launcher& launcher = systemLauncher()) : launcher_(&launcher) {}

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

  // The file-manager entries of one verb. A Nautilus script carries its
  // label as file name: one of ours under an older label is removed, and a
  // script of the user's with the same name is left alone. Throws
  // std::runtime_error when an entry cannot be written.
  void writeVerb(ShellVerb verb, const std::string& label, const std::string& program);
  // The MIME package, the program's .desktop file and the default
  // application for the type; then the MIME and desktop databases are
  // rebuilt when their tools are installed. Throws on a write failure.
  void writeAssociation(const std::string& program);
  void writeAutostart(const std::string& program);
  void removeAutostart();

  // The MIME type of a file by the glob tables of the MIME database, else
  // as `xdg-mime query filetype` tells; empty when unknown.
  std::string mimeTypeOf(const std::string& path);
  // The program that the default application of a type runs, as a full
  // path; empty when there is none (or xdg-mime is not installed).
  std::string defaultProgramFor(const std::string& mimeType);

 private:
  Launcher* launcher_;
};

}  // namespace vaultine::desktop
