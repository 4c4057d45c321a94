// What the program may do to files outside its settings folder: only files
// that carry its marker change, the desktop's own choices (an autostart
// entry switched off, a deleted entry) win over the settings, a program in a
// temporary folder writes nothing, an installation's shipped files serve,
// and unregistering leaves nothing of ours behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_command.h"
#include "desktop/desktop_entry.h"
#include "desktop/desktop_env.h"
#include "desktop/freedesktop.h"
#include "desktop/owned_files.h"
#include "desktop/shell_integration.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::desktop {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// A PNG of one pixel: signature, IHDR, IDAT, IEND.
const std::string kPng = [] {
  const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,    0, 13,
                                 'I',  'H', 'D', 'R', 0,    0,    0,    1,    0,    0,    0, 1,
                                 8,    6,   0,   0,   0,    0x1f, 0x15, 0xc4, 0x89, 0,    0, 0,
                                 13,   'I', 'D', 'A', 'T',  'x',  0x9c, 'c',  0xf8, 0x0f, 0, 0,
                                 1,    1,   1,   0,   0x18, 0xdd, 0x8d, 0xb0, 0,    0,    0, 0,
                                 'I',  'E', 'N', 'D', 0xae, 'B',  0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}();

class DesktopOwnershipTest : public test::DesktopEnvTest {
 protected:
  DesktopOwnershipTest() {
    program = makeProgram(dir / "opt/vaultine/vaultine");
    settingsFile = dir / "config/vaultine/winkvvaultine9200pro.ini";
  }

  static std::string makeProgram(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // A new start of the program: a fresh integration for `path`, in a
  // folder of its own unless told otherwise.
  TShellIntegration& start(const std::string& path = "",
                           std::optional<ProgramPlace> place = ProgramPlace{}) {
    integration = std::make_unique<TShellIntegration>(path.empty() ? program : path, settingsFile,
                                                      store, launcher);
    if (place) integration->setPlace(*place);
    integration->IconPng = [] { return kPng; };
    return *integration;
  }
  // What start-up does: the stored Autorun option, the verbs, the association.
  void startUp(TShellIntegration& s, bool autorun) {
    s.CB5Click(autorun);
    s.Button8Click();
    s.Button7Click();
  }

  // Every file below the test's home, config and data folders, with its bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const char* sub : {"home", "config", "data"}) {
      for (const auto& e : fs::recursive_directory_iterator(dir / sub)) {
        if (e.is_regular_file()) files[e.path().string()] = readFile(e.path().string());
      }
    }
    return files;
  }
  std::string autostartPath() const { return dir / "config/autostart/vaultine.desktop"; }
  std::string iniAutorun() const {
    return platform::GetPrivateProfileString("Autorun", "Autorun", "<missing>", settingsFile);
  }

  std::string program;
  std::string settingsFile;
  RegistryStore store;
  test::RecordingLauncher launcher;
  std::unique_ptr<TShellIntegration> integration;
};

TEST_F(DesktopOwnershipTest, OnlyOurOwnAutostartEntryEverChanges) {
  enum class File { Absent, Ours, Users };
  struct Case {
    File file;
    bool autorun;
    const char* desktopKey;  // how the desktop switched the entry off; null: it did not
    bool inForce;            // the option afterwards
  };
  const Case cases[] = {
      {File::Absent, true, nullptr, true},
      {File::Absent, false, nullptr, false},
      {File::Ours, true, nullptr, true},
      {File::Ours, false, nullptr, false},
      {File::Ours, true, "Hidden=true", false},
      {File::Ours, true, "X-GNOME-Autostart-enabled=false", false},
      {File::Ours, false, "Hidden=true", false},
      {File::Users, true, nullptr, true},
      {File::Users, false, nullptr, false},
      {File::Users, true, "X-GNOME-Autostart-enabled=false", false},
      {File::Users, false, "Hidden=true", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "file " << static_cast<int>(c.file) << " autorun " << c.autorun << " "
                 << (c.desktopKey ? c.desktopKey : "(enabled)"));
    fs::remove_all(dir / "config");
    fs::create_directories(dir / "config/autostart");
    std::string before;
    if (c.file != File::Absent) {
      before = "[Desktop Entry]\nType=Application\nName=Vaultine\nExec=/old/vaultine --tray\n";
      if (c.file == File::Ours) before += "X-Vaultine-Generated=true\n";
      if (c.desktopKey) before += std::string(c.desktopKey) + "\n";
      writeFile(autostartPath(), before);
    }
    std::ostringstream notes;
    auto& s = start();
    s.Freedesktop().files() = OwnedFiles({}, &notes);
    EXPECT_EQ(s.CB5Click(c.autorun), c.inForce);
    EXPECT_EQ(s.AutorunEnabled(), c.inForce);
    EXPECT_EQ(iniAutorun(), c.inForce ? "1" : "0");

    const bool oursToChange = c.file != File::Users && !c.desktopKey;
    if (!oursToChange) {
      // The user's entry, or ours as the desktop left it, byte for byte.
      if (c.file == File::Absent) {
        EXPECT_FALSE(platform::pathExists(autostartPath()));
      } else {
        EXPECT_EQ(readFile(autostartPath()), before);
      }
    } else if (c.autorun) {
      KeyFile entry(readFile(autostartPath()));
      EXPECT_EQ(splitExec(unescapeDesktopValue(*entry.get("Desktop Entry", "Exec"))),
                (std::vector<std::string>{program, "--tray"}));
      EXPECT_EQ(entry.get("Desktop Entry", kMarkerKey), "true");
    } else {
      EXPECT_FALSE(platform::pathExists(autostartPath()));
    }
    // A user's entry is named once on standard error.
    EXPECT_EQ(notes.str().find("left " + autostartPath()) != std::string::npos,
              c.file == File::Users);
  }
}

TEST_F(DesktopOwnershipTest, TheDesktopSwitchingOurEntryBackOnTurnsTheOptionOn) {
  fs::create_directories(dir / "config/autostart");
  writeFile(autostartPath(),
            "[Desktop Entry]\nExec=/x --tray\nX-Vaultine-Generated=true\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_TRUE(start().CB5Click(false));
  EXPECT_EQ(iniAutorun(), "1");
  EXPECT_TRUE(platform::pathExists(autostartPath()));
}

TEST_F(DesktopOwnershipTest, AFileTheUserDeletedIsNotWrittenAgainUntilRegister) {
  startUp(start(), true);
  auto& fd = integration->Freedesktop();
  const std::string menu = fd.serviceMenuFile(ShellVerb::EncryptFile);
  const std::string script = fd.nautilusScriptsFolder() + "Decrypt with Vaultine";
  const std::string app = fd.applicationFile();
  for (const auto& p : {menu, script, app, autostartPath()}) {
    ASSERT_TRUE(platform::pathExists(p)) << p;
    fs::remove(p);
  }
  // The association is gone from the store too, so the next start registers it again.
  fs::remove(registryFile(TMRegistryRoot::HKEYCLASSESROOT));
  startUp(start(), true);
  startUp(start(), true);
  for (const auto& p : {menu, script, app, autostartPath()}) {
    EXPECT_FALSE(platform::pathExists(p)) << p;
  }
  // Deleting the autostart entry switched the option off.
  EXPECT_EQ(iniAutorun(), "0");
  EXPECT_TRUE(platform::pathExists(fd.serviceMenuFile(ShellVerb::DecryptFile)));

  platform::TIniFile(settingsFile).WriteBool("Autorun", "Autorun", true);
  start().RegisterDesktop();
  for (const auto& p : {menu, script, app, autostartPath()}) {
    EXPECT_TRUE(platform::pathExists(p)) << p;
  }
}

TEST_F(DesktopOwnershipTest, UnregisterLeavesNoMarkedFileAndNoManifestButTheUsersFiles) {
  // A user's own script and menu entry under our names.
  fs::create_directories(dir / "data/nautilus/scripts");
  fs::create_directories(dir / "data/applications");
  writeFile(dir / "data/nautilus/scripts/Select with Vaultine", "#!/bin/sh\necho mine\n");
  writeFile(dir / "data/applications/io.github.vaultine.Vaultine.desktop",
            "[Desktop Entry]\nName=Mine\n");
  std::ostringstream notes;
  auto& s = start();
  s.Freedesktop().files() = OwnedFiles({}, &notes);
  startUp(s, true);
  s.Button6Click();
  startUp(s, true);
  EXPECT_EQ(readFile(dir / "data/applications/io.github.vaultine.Vaultine.desktop"),
            "[Desktop Entry]\nName=Mine\n");
  // Said once, not at every start.
  const std::string said = notes.str();
  const std::string leftApp =
      "left " + dir / "data/applications/io.github.vaultine.Vaultine.desktop";
  EXPECT_NE(said.find(leftApp), std::string::npos);
  EXPECT_EQ(said.find(leftApp), said.rfind(leftApp));

  const std::string icon = s.Freedesktop().iconFile();
  ASSERT_TRUE(platform::pathExists(icon));
  EXPECT_TRUE(carriesMarker(readFile(icon)));
  const std::string manifest = s.Freedesktop().files().manifestPath();
  ASSERT_TRUE(platform::pathExists(manifest));
  EXPECT_EQ(manifest.rfind(platform::settingsFolder(), 0), 0u);

  std::ostringstream out, err;
  DesktopCommand command{DesktopAction::Unregister, program, settingsFile, {}};
  EXPECT_EQ(runDesktopCommand(command, out, err, store, launcher), 0);
  EXPECT_NE(out.str().find("removed " + icon), std::string::npos);
  EXPECT_FALSE(platform::pathExists(manifest));
  for (const auto& [path, content] : snapshot()) {
    EXPECT_FALSE(carriesMarker(content)) << path;
  }
  EXPECT_EQ(readFile(dir / "data/nautilus/scripts/Select with Vaultine"), "#!/bin/sh\necho mine\n");
  EXPECT_EQ(readFile(dir / "data/applications/io.github.vaultine.Vaultine.desktop"),
            "[Desktop Entry]\nName=Mine\n");
  // The settings and the registry store are the program's own and stay.
  EXPECT_TRUE(platform::pathExists(settingsFile));
}

TEST_F(DesktopOwnershipTest, ALaterStartRewritesNothingThatIsRight) {
  startUp(start(), true);
  auto stamps = [this] {
    std::map<std::string, std::pair<long, long>> out;
    for (const auto& [path, content] : snapshot()) {
      struct stat st {};
      ::stat(path.c_str(), &st);
      out[path] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    return out;
  };
  const auto before = stamps();
  fs::remove(registryFile(TMRegistryRoot::HKEYCLASSESROOT));  // the association is checked again
  startUp(start(), true);
  const auto after = stamps();
  for (const auto& [path, stamp] : before) {
    // The program's own files change; the entries, and the databases
    // rebuilt only when an entry changes, keep their time stamps.
    if (path.rfind(platform::settingsFolder(), 0) == 0) continue;
    EXPECT_EQ(after.at(path), stamp) << path;
  }
}

TEST_F(DesktopOwnershipTest, AProgramInATemporaryFolderWritesNothingOutsideItsSettings) {
  const std::string temporary = makeProgram(dir / "tmp/build-1/vaultine");
  const auto before = snapshot();
  auto& s = start(temporary, std::nullopt);
  EXPECT_EQ(s.Place().placement, Placement::Temporary);
  startUp(s, true);
  s.Button6Click();
  for (const auto& [path, content] : snapshot()) {
    if (before.count(path)) continue;
    EXPECT_EQ(path.rfind(platform::settingsFolder(), 0), 0u) << path;
  }
  // The store still has the entries, as the rest of the program expects.
  EXPECT_NE(store.load(TMRegistryRoot::HKEYCLASSESROOT).find("*\\shell\\Vaultine\\command"),
            nullptr);
  for (const auto& argv : launcher.ran) EXPECT_EQ(argv[0].rfind("update-", 0), std::string::npos);

  // Asked to, it registers all the same.
  s.RegisterDesktop();
  EXPECT_TRUE(platform::pathExists(s.Freedesktop().applicationFile()));
}

TEST_F(DesktopOwnershipTest, WhereAProgramRunsFrom) {
  fs::create_directories(dir / "usr/share/applications");
  writeFile(dir / "usr/share/applications/io.github.vaultine.Vaultine.desktop", "");
  fs::create_directories(dir / "src/build/src/gui");
  writeFile(dir / "src/build/CMakeCache.txt", "");
  fs::create_directories(dir / "usr2/bin");
  const std::vector<std::string> none;
  struct Case {
    std::string program;
    std::vector<std::string> temporary;
    Placement placement;
    std::string shipped;
  };
  const Case cases[] = {
      {"/tmp/x/vaultine", temporaryFolders(), Placement::Temporary, ""},
      {"/var/tmp/vaultine", temporaryFolders(), Placement::Temporary, ""},
      {dir / "w/vaultine", {dir.path()}, Placement::Temporary, ""},
      {dir / "src/build/src/gui/vaultine", none, Placement::Temporary, ""},
      {dir / "usr/bin/vaultine", none, Placement::Installed, dir / "usr/share/"},
      {dir / "usr2/bin/vaultine", none, Placement::Stable, ""},
      {dir / "opt/vaultine/vaultine", none, Placement::Stable, ""},
  };
  for (const Case& c : cases) {
    const ProgramPlace place = placeOf(c.program, c.temporary);
    EXPECT_EQ(place.placement, c.placement) << c.program;
    EXPECT_EQ(place.shippedData, c.shipped) << c.program;
  }
}

TEST_F(DesktopOwnershipTest, AnInstallationsShippedEntriesServeAndOnlyWhatDiffersIsWritten) {
  // The installation ships its menu entry, file type, service menus and icon.
  const std::string share = dir / "usr/share/";
  for (const char* file :
       {"applications/io.github.vaultine.Vaultine.desktop", "mime/packages/vaultine.xml",
        "kio/servicemenus/vaultine-encrypt.desktop", "kio/servicemenus/vaultine-decrypt.desktop",
        "kio/servicemenus/vaultine-select.desktop", "nemo/actions/vaultine-encrypt.nemo_action",
        "nemo/actions/vaultine-decrypt.nemo_action", "nemo/actions/vaultine-select.nemo_action",
        "icons/hicolor/256x256/apps/vaultine.png"}) {
    fs::create_directories(fs::path(share + file).parent_path());
    writeFile(share + file, "shipped");
  }
  const std::string installed = makeProgram(dir / "usr/bin/vaultine");
  // A caption the user changed needs its own entries.
  store.modify(TMRegistryRoot::HKEYCLASSESROOT, [](RegHive& h) {
    h.create("Directory\\shell\\Vaultine").setValue(RegValue::string("", "Ouvrir avec Vaultine"));
  });
  auto& s = start(installed, placeOf(installed, {}));
  ASSERT_EQ(s.Place().placement, Placement::Installed);
  startUp(s, false);
  auto& fd = s.Freedesktop();
  EXPECT_FALSE(platform::pathExists(fd.applicationFile()));
  EXPECT_FALSE(platform::pathExists(fd.mimePackageFile()));
  EXPECT_FALSE(platform::pathExists(fd.iconFile()));
  EXPECT_FALSE(platform::pathExists(fd.serviceMenuFile(ShellVerb::EncryptFile)));
  EXPECT_FALSE(platform::pathExists(fd.nemoActionFile(ShellVerb::DecryptFile)));
  const std::string select = fd.serviceMenuFile(ShellVerb::SelectFolder);
  ASSERT_TRUE(platform::pathExists(select));
  EXPECT_EQ(KeyFile(readFile(select)).get("Desktop Action vaultine", "Name"),
            "Ouvrir avec Vaultine");
  // Nautilus scripts exist per user only; they start the installed program.
  EXPECT_NE(readFile(fd.nautilusScriptsFolder() + "Encrypt with Vaultine").find(installed),
            std::string::npos);
}

TEST_F(DesktopOwnershipTest, AnotherCopyDoesNotTakeOverWhileTheFirstIsThere) {
  startUp(start(), false);
  const std::string menu = integration->Freedesktop().serviceMenuFile(ShellVerb::EncryptFile);
  const std::string first = readFile(menu);

  const std::string copy = makeProgram(dir / "home/apps/vaultine");
  auto& s = start(copy);
  EXPECT_FALSE(s.MirrorsToDesktop());
  startUp(s, false);
  EXPECT_EQ(readFile(menu), first);

  // Once the first copy is gone, the entries follow the one that runs.
  fs::remove(program);
  startUp(start(copy), false);
  EXPECT_NE(readFile(menu).find(copy), std::string::npos);
}

TEST_F(DesktopOwnershipTest, MarkedFilesAreRecognisedAndAPngKeepsItsChunks) {
  EXPECT_TRUE(carriesMarker("[Desktop Entry]\nX-Vaultine-Generated=true\n"));
  EXPECT_TRUE(carriesMarker("<?xml?>\n<!-- X-Vaultine-Generated=true -->\n"));
  EXPECT_FALSE(carriesMarker("[Desktop Entry]\nName=Vaultine\n"));
  const std::string marked = markedPng(kPng);
  EXPECT_TRUE(carriesMarker(marked));
  EXPECT_FALSE(carriesMarker(kPng));
  EXPECT_EQ(markedPng(marked), marked);
  // Signature and header first, then our text chunk, then the image as it was.
  EXPECT_EQ(marked.substr(0, 33), kPng.substr(0, 33));
  EXPECT_EQ(marked.substr(marked.size() - (kPng.size() - 33)), kPng.substr(33));
  EXPECT_EQ(markedPng("not a png"), "not a png");
}

TEST_F(DesktopOwnershipTest, EveryDesktopFileWrittenOrInstalledIsValid) {
  const std::string validator = findProgram("desktop-file-validate");
  if (validator.empty()) GTEST_SKIP() << "desktop-file-validate is not installed";
  // A program path that needs every kind of quoting.
  const std::string awkward = makeProgram(dir / "opt/it's a \"vault\" $HOME 100%/vaultine");
  platform::TIniFile(settingsFile).WriteBool("Autorun", "Autorun", true);
  start(awkward).RegisterDesktop();
  std::vector<std::string> files;
  for (const auto& [path, content] : snapshot()) {
    if (path.ends_with(".desktop")) files.push_back(path);
  }
  for (const auto& e : fs::recursive_directory_iterator(std::string(VAULTINE_RESOURCES))) {
    if (e.path().extension() == ".desktop") files.push_back(e.path().string());
  }
  EXPECT_GE(files.size(), 5u);
  for (const auto& file : files) {
    const auto r = test::runProcess({validator, file});
    // Hints are advice; errors and warnings fail.
    EXPECT_EQ(r.exitCode, 0) << file << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << file << "\n" << r.out;
  }
}

// The program has one id: the menu entry the package installs and the one
// it writes are named after it, and the software-centre data carries it
// and launches that entry.
TEST(DesktopIdentity, MenuEntryAndMetainfoShareTheProgramsId) {
  const std::string resources = std::string(VAULTINE_RESOURCES) + "/desktop/";
  const std::string id = std::string(kDesktopId).substr(0, std::string(kDesktopId).size() - 8);
  EXPECT_EQ(std::string(kDesktopId), id + ".desktop");
  EXPECT_TRUE(platform::fileExists(resources + kDesktopId));
  const std::string metainfo = readFile(resources + id + ".metainfo.xml");
  EXPECT_NE(metainfo.find("<id>" + id + "</id>"), std::string::npos);
  EXPECT_NE(
      metainfo.find("<launchable type=\"desktop-id\">" + std::string(kDesktopId) + "</launchable>"),
      std::string::npos);
}

}  // namespace
}  // namespace vaultine::desktop
