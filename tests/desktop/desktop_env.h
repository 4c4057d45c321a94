// A private desktop for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME and TMPDIR point into a temporary folder (the registry
// store and every freedesktop entry land there), and no desktop session is
// named, so xdg-utils use their generic rules. Everything is put back
// afterwards; the real user's files are never touched.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/launcher.h"
#include "desktop/registry_store.h"
#include "support/temp_dir.h"

namespace vaultine::test {

// Sets environment variables for a scope and restores them.
class EnvOverride {
 public:
  EnvOverride() = default;
  ~EnvOverride() {
    for (const auto& [name, old] : saved_) {
      if (old) {
        ::setenv(name.c_str(), old->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class DesktopEnvTest : public ::testing::Test {
 protected:
  DesktopEnvTest() {
    for (const char* sub : {"home", "config", "data", "cache", "tmp"}) {
      std::filesystem::create_directories(dir / sub);
    }
    env.set("HOME", dir / "home");
    env.set("XDG_CONFIG_HOME", dir / "config");
    env.set("XDG_DATA_HOME", dir / "data");
    env.set("XDG_CACHE_HOME", dir / "cache");
    env.set("TMPDIR", dir / "tmp");
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
          "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "DBUS_SESSION_BUS_ADDRESS", "BROWSER"}) {
      env.set(name, std::nullopt);
    }
    registryFolder = dir / "config/vaultine/registry/";
  }

  std::string registryFile(desktop::TMRegistryRoot root) const {
    return registryFolder + desktop::rootName(root) + ".reg";
  }

  TempDir dir;
  EnvOverride env;
  std::string registryFolder;
};

// Records what would be started; `run` goes to the real system unless told
// otherwise (the MIME tools only ever touch the test's own folders).
class RecordingLauncher : public desktop::Launcher {
 public:
  bool start(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return startSucceeds;
  }
  desktop::CommandResult run(const std::vector<std::string>& argv, int timeoutMs) override {
    ran.push_back(argv);
    return desktop::systemLauncher().run(argv, timeoutMs);
  }

  std::vector<std::vector<std::string>> started;
  std::vector<std::vector<std::string>> ran;
  bool startSucceeds = true;
};

}  // namespace vaultine::test
