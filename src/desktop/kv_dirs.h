// TKVDirs: the standard folders of the platform, each ending with "/".
// Every read computes its value afresh; a folder Linux has no equivalent
// for reads as empty text (without a trailing "/").
//
// The shell-folder properties come from the XDG base and user folders:
// Desktop, Personal (Documents) and Templates from user-dirs.dirs, Programs
// and StartMenu the user's applications folder, Startup the autostart
// folder, ApplicationData, Cache and Fonts the user's data, cache and font
// folders.
#pragma once

#include <optional>
#include <string>

namespace vaultine::desktop {

class TKVDirs {
 public:
  // The process's current folder.
  std::string CurrentDirectory() const;
  // Where the program keeps its settings (the place Windows keeps profile
  // files): the settings folder. Its "drive" is the root "/".
  std::string WindowsDirectory() const;
  std::string SystemDirectory() const;
  // $TMPDIR when it names a folder, else /tmp/.
  std::string TempPath() const;

  std::string ApplicationData() const { return ShellFolder(0); }  // $XDG_DATA_HOME
  std::string Cache() const { return ShellFolder(1); }            // $XDG_CACHE_HOME
  std::string Cookies() const { return ShellFolder(2); }
  std::string Desktop() const { return ShellFolder(3); }  // XDG_DESKTOP_DIR
  std::string Favorites() const { return ShellFolder(4); }
  std::string Fonts() const { return ShellFolder(5); }  // $XDG_DATA_HOME/fonts
  std::string History() const { return ShellFolder(6); }
  std::string NetHood() const { return ShellFolder(7); }
  std::string Personal() const { return ShellFolder(8); }  // XDG_DOCUMENTS_DIR
  std::string Programs() const { return ShellFolder(9); }  // $XDG_DATA_HOME/applications
  // /opt/, the folder of add-on programs, when it exists.
  std::string ProgramFiles() const;
  std::string Recent() const { return ShellFolder(10); }
  std::string SendTo() const { return ShellFolder(11); }
  std::string StartMenu() const { return ShellFolder(12); }  // $XDG_DATA_HOME/applications
  std::string Startup() const { return ShellFolder(13); }    // $XDG_CONFIG_HOME/autostart
  std::string Templates() const { return ShellFolder(14); }  // XDG_TEMPLATES_DIR

 private:
  // The shell folder at a position of the list above (ApplicationData 0 to
  // Templates 14, ProgramFiles not counted).
  std::string ShellFolder(int index) const;
};

// Appends "/" to a non-empty folder that lacks it; empty stays empty.
std::string withTrailingSlash(const std::string& folder);

// A folder of $XDG_CONFIG_HOME/user-dirs.dirs ("DESKTOP", "DOCUMENTS",
// "TEMPLATES", ...), without a trailing "/": nothing when the file does not
// set it, empty when it is the home folder itself (which is how a user
// switches one off).
std::optional<std::string> xdgUserDir(const std::string& name);

}  // namespace vaultine::desktop
