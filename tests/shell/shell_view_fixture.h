// Shared pieces of the folder tree, file list and monitor tests: a private
// home (HOME and the XDG folders point into a temporary folder and are put
// back afterwards), a launcher that records instead of starting programs,
// and a wait for notices that worker threads post to the host.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell_clipboard.h"
#include "shell/shell_launcher.h"
#include "shell/shell_link.h"
#include "shell/shell_list.h"
#include "shell/shell_tree.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace vaultine::test {

class RecordingLauncher : public shell::TShellLauncher {
 public:
  bool open(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::string> opened;
};

// Runs the host's posted tasks until `done` holds or a generous real-time
// bound passes (inotify events take a moment to arrive, never long).
inline bool pumpUntil(ScriptedHost& host, const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    host.processMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Gives notices that may still be on their way a moment to arrive.
inline void pumpFor(ScriptedHost& host, std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    host.processMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  host.processMessages();
}

class PrivateHome {
 public:
  PrivateHome() {
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
    }
    home = dir.path() + "home";
    std::filesystem::create_directories(home + "/Desktop");
    std::filesystem::create_directories(home + "/.local/share");
    std::filesystem::create_directories(home + "/.config");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  }
  ~PrivateHome() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  TempDir dir;
  std::string home;  // without a trailing "/"

 private:
  static constexpr const char* kNames[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  std::vector<std::optional<std::string>> saved_;
};

// Creates folders (names ending in "/") and files under `root`.
inline void makeEntries(const std::string& root, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    if (!entry.empty() && entry.back() == '/') {
      std::filesystem::create_directories(root + entry);
    } else {
      std::filesystem::create_directories(std::filesystem::path(root + entry).parent_path());
      writeFile(root + entry, "x");
    }
  }
}

}  // namespace vaultine::test

namespace vaultine::test {

// A tree and a list on one link, in a private home, with a folder to work
// in, a memory clipboard, a recording launcher, and their reports.
class ShellViewsTest : public ::testing::Test {
 protected:
  struct Operation {
    int code;
    std::vector<std::string> files;
    std::string destination;
    bool operator==(const Operation&) const = default;
  };

  ShellViewsTest() { std::filesystem::create_directories(work); }

  template <typename Control>
  Control& attach(std::unique_ptr<Control>& control) {
    control = std::make_unique<Control>(host);
    control->setShellLink(&link);
    control->setClipboard(&clipboard);
    control->setLauncher(&launcher);
    control->OnOperation = [this](shell::TShellControl&, int code,
                                  const std::vector<std::string>& files,
                                  const std::string& destination) {
      operations.push_back({code, files, destination});
    };
    return *control;
  }
  shell::TShellFolderTree& makeTree() { return attach(tree); }
  shell::TShellFileList& makeList() { return attach(list); }

  // Captions of the list, in order.
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& item : list->Items()) out.push_back(item.caption);
    return out;
  }
  bool shows(const std::string& caption) const {
    const auto all = captions();
    return std::find(all.begin(), all.end(), caption) != all.end();
  }
  int indexOf(const std::string& caption) const {
    for (int i = 0; i < list->Count(); ++i) {
      if (list->Items()[static_cast<std::size_t>(i)].caption == caption) return i;
    }
    ADD_FAILURE() << "no item " << caption;
    return -1;
  }
  shell::TShellTreeNode* child(shell::TShellTreeNode& node, const std::string& text) {
    tree->Expand(node);
    for (auto& c : node.children) {
      if (c->Text() == text) return c.get();
    }
    return nullptr;
  }

  PrivateHome home;
  std::string work = home.dir.path() + "work/";
  ScriptedHost host;
  shell::TMemoryClipboard clipboard;
  RecordingLauncher launcher;
  shell::TShellViewLink link;
  std::vector<Operation> operations;
  std::unique_ptr<shell::TShellFolderTree> tree;
  std::unique_ptr<shell::TShellFileList> list;
};

}  // namespace vaultine::test
