// Shell entries in the registry store and on the desktop.
#include "desktop/shell_integration.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "desktop/file_write.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace vaultine::desktop {
namespace {

struct VerbEntry {
  const char* key;
  const char* caption;
  const char* commandKey;
  ShellVerb verb;
};

constexpr VerbEntry kVerbs[] = {
    {"*\\shell\\Vaultine", "Encrypt with Vaultine", "*\\shell\\Vaultine\\command",
     ShellVerb::EncryptFile},
    {"vltfile\\shell\\Vaultine", "Decrypt with Vaultine", "vltfile\\shell\\Vaultine\\command",
     ShellVerb::DecryptFile},
    {"Directory\\shell\\Vaultine", "Select with Vaultine", "Directory\\shell\\Vaultine\\command",
     ShellVerb::SelectFolder},
};

// Blanks and control characters off both ends.
std::string trimControls(const std::string& s) {
  std::size_t first = 0;
  std::size_t last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

// The program of a registered command: a quoted path up to its closing
// quote, else the shortest prefix ending before a blank that names an
// existing file (an unquoted path may hold blanks), else the first word.
std::string programOfCommand(const std::string& command) {
  const std::string c = trimControls(command);
  if (c.empty()) return {};
  if (c[0] == '"') {
    const auto close = c.find('"', 1);
    return c.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  for (std::size_t blank = c.find(' '); blank != std::string::npos;
       blank = c.find(' ', blank + 1)) {
    const std::string prefix = c.substr(0, blank);
    if (platform::fileExists(prefix)) return prefix;
  }
  if (platform::fileExists(c)) return c;
  return c.substr(0, c.find(' '));
}

// A private folder in the temporary folder for the association probe, so
// that nobody can have placed a link under the probe's fixed name. Removed
// with the probe when it goes out of scope.
class ProbeFile {
 public:
  explicit ProbeFile(const std::string& tempFolder) {
    std::string pattern = tempFolder + "vaultine-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = pattern + "/";
    path_ = folder_ + shellkeys::kProbeName;
    const int fd =
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      ::rmdir(folder_.c_str());
      throw std::runtime_error("cannot create " + path_);
    }
    ::close(fd);  // the hidden list of lines to write holds none
  }
  ~ProbeFile() {
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
  }
  ProbeFile(const ProbeFile&) = delete;
  ProbeFile& operator=(const ProbeFile&) = delete;

  const std::string& folder() const { return folder_; }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace

std::vector<std::string> temporaryFolders() {
  std::vector<std::string> temporary{"/tmp/", "/var/tmp/", "/dev/shm/"};
  if (const char* t = std::getenv("TMPDIR"); t && *t == '/') {
    temporary.push_back(platform::includeTrailingSlash(t));
  }
  return temporary;
}

ProgramPlace placeOf(const std::string& programPath, const std::vector<std::string>& temporary) {
  const std::string folder = platform::extractFilePath(programPath);
  for (const auto& t : temporary) {
    if (folder.rfind(t, 0) == 0) return {Placement::Temporary, {}};
  }
  constexpr std::string_view kBin = "/bin/";
  if (folder.size() > kBin.size() && folder.ends_with(kBin)) {
    const std::string share = folder.substr(0, folder.size() - kBin.size() + 1) + "share/";
    if (platform::fileExists(share + "applications/" + kDesktopId)) {
      return {Placement::Installed, share};
    }
  }
  // A build tree: some folder above the program holds a CMake cache.
  for (std::string dir = folder; dir.size() > 1;) {
    if (platform::fileExists(dir + "CMakeCache.txt")) return {Placement::Temporary, {}};
    dir = platform::extractFilePath(dir.substr(0, dir.size() - 1));
  }
  return {Placement::Stable, {}};
}

TShellIntegration::TShellIntegration(std::string programPath, std::string settingsFile,
                                     RegistryStore& store, Launcher& launcher)
    : DR1(store),
      programPath_(std::move(programPath)),
      settingsFile_(std::move(settingsFile)),
      store_(&store),
      freedesktop_(launcher) {
  DR1.setRoot(TMRegistryRoot::HKEYCLASSESROOT);
  DR1.setFonction(TMRegistryFonction::ReadOrWrite);
  DR1.setProp(TMRegistryProp::pString);
  DR1.setValueName("");
  setPlace(placeOf(programPath_));
  freedesktop_.files().setOwner(programPath_);
}

void TShellIntegration::setPlace(ProgramPlace place) {
  place_ = std::move(place);
  freedesktop_.setShippedData(place_.placement == Placement::Installed ? place_.shippedData
                                                                       : std::string());
}

bool TShellIntegration::MirrorsToDesktop() {
  if (forced_) return true;
  if (place_.placement == Placement::Temporary) return false;
  // Another copy of the program that registered itself and is still there
  // keeps its entries; a copy that is gone (moved) hands them over.
  const std::string owner = freedesktop_.files().load().owner;
  return owner.empty() || owner == programPath_ || findProgram(owner).empty();
}

void TShellIntegration::RegisterDesktop() {
  forced_ = true;
  freedesktop_.files().forgetRemovals();
  Button8Click();
  try {
    Button6Click();
  } catch (...) {
    // Without write access to the store the desktop entries are written all the same.
    try {
      freedesktop_.writeAssociation(programPath_);
    } catch (...) {
    }
  }
  try {
    CB5Click(platform::TIniFile(settingsFile_).ReadBool("Autorun", "Autorun", false));
  } catch (...) {
  }
  forced_ = false;
}

std::set<std::string> TShellIntegration::UnregisterDesktop() {
  return freedesktop_.unregisterAll();
}

std::string TShellIntegration::iconPng() const {
  if (IconPng) {
    if (std::string png = IconPng(); !png.empty()) return png;
  }
  // Beside the program, or in the build tree it was built in.
  const std::string folder = platform::extractFilePath(programPath_);
  for (const char* below : {"icons/256x256/apps/vaultine.png", "../icons/256x256/apps/vaultine.png",
                            "../../icons/256x256/apps/vaultine.png"}) {
    if (auto png = readWholeFile(folder + below)) return *png;
  }
  return {};
}

void TShellIntegration::Button8Click() {
  const std::string command = programPath_ + " \"%1\"";
  try {
    for (const auto& v : kVerbs) {
      DR1.setFonction(TMRegistryFonction::ReadOrWrite);
      DR1.setKey(v.key);
      DR1.setVString(v.caption);
      DR1.Perform();
      const std::string label = DR1.vString();  // the caption in force, maybe the user's

      DR1.setFonction(TMRegistryFonction::Read);
      DR1.setKey(v.commandKey);
      DR1.Perform();
      if (DR1.vString() != command) {
        DR1.setFonction(TMRegistryFonction::Write);
        DR1.setVString(command);
        DR1.Perform();
      }
      try {
        if (MirrorsToDesktop()) freedesktop_.writeVerb(v.verb, label, programPath_);
      } catch (...) {
        // A file manager folder we cannot write leaves that entry out.
      }
    }
  } catch (...) {
    // Registration ends here; the program goes on without the entries.
  }
}

std::string TShellIntegration::FindExecutable(const std::string& file, const std::string& folder) {
  const std::string path =
      file.find('/') == std::string::npos ? platform::includeTrailingSlash(folder) + file : file;
  if (!platform::fileExists(path)) return {};
  const std::string name = platform::extractFileName(path);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) {
    const RegHive classes = store_->load(TMRegistryRoot::HKEYCLASSESROOT);
    const RegKey* ext = classes.find(name.substr(dot));
    const RegValue* type = ext ? ext->value("") : nullptr;
    if (type && type->type == RegType::String && !type->data.empty()) {
      const RegKey* command = classes.find(type->data + "\\shell\\open\\command");
      const RegValue* line = command ? command->value("") : nullptr;
      if (line && line->type == RegType::String && !trimControls(line->data).empty()) {
        return programOfCommand(line->data);
      }
    }
  }
  return freedesktop_.defaultProgramFor(freedesktop_.mimeTypeOf(path));
}

void TShellIntegration::Button7Click() {
  try {
    std::string answer;
    {
      ProbeFile probe(platform::includeTrailingSlash(KVDirs1.TempPath()));
      answer = FindExecutable(probe.path(), probe.folder());
    }
    if (trimControls(answer) != programPath_) Button6Click();
  } catch (...) {
    // Without the association test the program simply goes on.
  }
}

void TShellIntegration::Button6Click() {
  const std::string type = shellkeys::kFileType;
  store_->modify(TMRegistryRoot::HKEYCLASSESROOT, [&](RegHive& h) {
    h.create(shellkeys::kExtension).setValue(RegValue::string("", type));
    h.create(type);
    h.create(type + "\\DefaultIcon").setValue(RegValue::string("", programPath_ + ",0"));
    h.create(type + "\\shell\\open\\command")
        .setValue(RegValue::string("", programPath_ + " \"%1\""));
  });
  if (!MirrorsToDesktop()) return;
  freedesktop_.writeAssociation(programPath_);
  try {
    freedesktop_.writeIcon(iconPng());
  } catch (...) {
    // The entries work without their icon.
  }
}

bool TShellIntegration::CB5Click(bool checked) {
  const bool mirror = MirrorsToDesktop();
  bool inForce = checked;
  if (mirror) {
    // The entry under our name decides whether the desktop starts us.
    const AutostartEntry entry = freedesktop_.autostart();
    if (entry.exists && entry.desktopEnabled) inForce = *entry.desktopEnabled;
    if (entry.removedByUser) inForce = false;
  }
  autorunEnabled_ = inForce;
  if (OnAutorunChanged) OnAutorunChanged(inForce);

  try {
    TKVRegistry run(*store_);
    run.setRoot(TMRegistryRoot::HKEYLOCALMACHINE);
    run.setKey(shellkeys::kRunKey);
    run.setValueName(shellkeys::kRunValue);
    run.setProp(TMRegistryProp::pString);
    if (inForce) {
      run.setFonction(TMRegistryFonction::Write);
      run.setVString(programPath_);
      run.Perform();
      // The desktop entry follows the Run value: none without it.
      if (mirror) freedesktop_.writeAutostart(programPath_);
    } else {
      run.setFonction(TMRegistryFonction::DeleteValue);
      run.Perform();
    }
  } catch (...) {
    // No write access: the program starts at log-on or not as before.
  }
  if (!inForce && mirror) {
    try {
      freedesktop_.removeAutostart();
    } catch (...) {
    }
  }

  platform::TIniFile(settingsFile_).WriteBool("Autorun", "Autorun", inForce);

  if (inForce && MainWindowVisible && MainWindowVisible() && ShowAutorunNote) ShowAutorunNote();
  return inForce;
}

std::string TShellIntegration::ShortPathName(const std::string& path) {
  return platform::shortPathName(path);
}

}  // namespace vaultine::desktop
