// The main window's shell entries: the three context-menu verbs, the ".vlt"
// association and the start at log-on. They are kept in the registry store
// (below HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE, as the rest of the
// program expects them) and mirrored to the Linux desktop (FreedesktopEntries)
// so that they work in file managers and at log-on.
//
// Start-up calls, in this order: CB5Click with the stored Autorun option
// (the window is not visible yet, so no note is shown), then Button8Click,
// then Button7Click. Every entry names the running program by its full
// path, and the verbs and the association are checked at every start, so a
// moved program repairs its own entries at its next start.
//
// What reaches the desktop depends on where the program runs from (see
// ProgramPlace): an installation's shipped entries serve and only what
// differs is written per user; a program in a temporary folder or a build
// tree writes nothing outside the settings folder unless asked to
// (RegisterDesktop); and a copy of the program does not take the entries
// over from another copy that is still there. RegisterDesktop and
// UnregisterDesktop are what "vaultine --register", "--unregister" and
// "vaultine-cli desktop register|unregister" run.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "desktop/freedesktop.h"
#include "desktop/kv_dirs.h"
#include "desktop/kv_registry.h"
#include "desktop/launcher.h"
#include "desktop/registry_store.h"

namespace vaultine::desktop {

// Where the entries live in the registry store.
namespace shellkeys {
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "vaultine2005";
constexpr const char* kExtension = ".vlt";
constexpr const char* kFileType = "vltfile";
constexpr const char* kProbeName = "tmmdp.vlt";
}  // namespace shellkeys

// Where a program runs from.
enum class Placement {
  Installed,  // <prefix>/bin of an installation that ships its desktop entries
  Stable,     // a folder of its own: it may register itself per user
  Temporary,  // below a temporary folder or in a build tree
};
struct ProgramPlace {
  Placement placement = Placement::Stable;
  std::string shippedData;  // "<prefix>/share/" of an installation
};
// The temporary folders: /tmp, /var/tmp, /dev/shm and $TMPDIR, each ending with "/".
std::vector<std::string> temporaryFolders();
ProgramPlace placeOf(const std::string& programPath,
                     const std::vector<std::string>& temporary = temporaryFolders());

class TShellIntegration {
 public:
  // `programPath`: the running executable; `settingsFile`: the settings
  // file the Autorun option is written to.
  TShellIntegration(std::string programPath, std::string settingsFile,
                    RegistryStore& store = RegistryStore::standard(),
                    Launcher& launcher = systemLauncher());

  // Registers the three verbs; a caption the user changed is kept, only a
  // missing or different command is rewritten. Fails silently.
  void Button8Click();
  // Checks that ".vlt" files open with this program and registers the
  // association (Button6Click) when they do not. Fails silently.
  void Button7Click();
  // Registers the association. Failures reach the caller.
  void Button6Click();
  // Applies the start-at-log-on option: Run value and autostart entry
  // written or removed (failures swallowed), option written to the settings
  // file (a failure there throws platform::EIniFileException), and the note
  // window shown when the option is on and the main window is visible.
  // The desktop has the last word: an autostart entry that it switched off
  // (or on) sets the option so, and that entry is never overwritten.
  // Returns the option in force.
  bool CB5Click(bool checked);

  // Whether this run mirrors its entries to the desktop.
  bool MirrorsToDesktop();
  // Writes every entry for this program, whatever its place, also the ones
  // the user removed before; the autostart entry follows the stored option.
  void RegisterDesktop();
  // Removes every desktop file this program wrote and that still carries
  // its marker, and the list of them. Returns the files removed.
  std::set<std::string> UnregisterDesktop();
  void setPlace(ProgramPlace place);
  const ProgramPlace& Place() const { return place_; }

  // The short form of a path: Linux has none, so the path itself when it
  // exists, empty otherwise.
  static std::string ShortPathName(const std::string& path);

  // The program that opens `file` (a name inside `folder`, or a path): from
  // the store's HKEY_CLASSES_ROOT association first, else from the desktop's
  // default application for the file's type. Empty when there is none or
  // the file does not exist.
  std::string FindExecutable(const std::string& file, const std::string& folder);

  const std::string& ProgramPath() const { return programPath_; }
  bool AutorunEnabled() const { return autorunEnabled_; }
  FreedesktopEntries& Freedesktop() { return freedesktop_; }

  // DR1: Root HKEY_CLASSES_ROOT, ReadOrWrite, pString, default values.
  TKVRegistry DR1;
  TKVDirs KVDirs1;

  // Asked by CB5Click before showing the note; unset means "not visible".
  std::function<bool()> MainWindowVisible;
  // Shows the autorun note window (TForm2) modally.
  std::function<void()> ShowAutorunNote;
  // Told the option's new state (the main window's start-at-log-on flag).
  std::function<void(bool)> OnAutorunChanged;
  // The program's icon as PNG bytes, installed per user with the menu
  // entry; unset or empty: a "vaultine.png" found near the program is used.
  std::function<std::string()> IconPng;

 private:
  std::string iconPng() const;

  std::string programPath_;
  std::string settingsFile_;
  RegistryStore* store_;
  FreedesktopEntries freedesktop_;
  ProgramPlace place_;
  bool forced_ = false;
  bool autorunEnabled_ = false;
};

}  // namespace vaultine::desktop
