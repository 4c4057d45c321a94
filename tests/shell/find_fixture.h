// A temporary tree and a TFindFile whose events are written to a log, with
// paths shown relative to the tree ("~" is its root).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host.h"
#include "shell/find_file.h"
#include "support/temp_dir.h"

namespace vaultine::shell::testing {

// The task-queue host with a send that waits for its own task only.
// QueueHost's send waits until as many tasks have finished as were queued
// before it, so a task it hands over that runs inside another task (Abort
// run from a Stop message lets messages run) waits for that outer task, which
// waits for the worker: neither ever returns.
class SendWaitHost : public platform::QueueHost {
 public:
  void send(std::function<void()> task) override {
    if (onOwnerThread()) {
      task();
      return;
    }
    struct Done {
      std::mutex mutex;
      std::condition_variable signal;
      bool done = false;
    };
    auto done = std::make_shared<Done>();
    post([task = std::move(task), done] {
      task();
      {
        std::lock_guard lock(done->mutex);
        done->done = true;
      }
      done->signal.notify_all();
    });
    std::unique_lock lock(done->mutex);
    done->signal.wait(lock, [&] { return done->done; });
  }
};

class FindFixture : public ::testing::Test {
 protected:
  FindFixture() : find(host) {
    find.setLocation(root());
    find.OnNewFolder = [this](TFindFile&, const std::string& folder, bool&) {
      log.push_back("dir " + relative(folder));
    };
    find.OnFound = [this](TFindFile&, const std::string& folder, const TSearchRec& info) {
      log.push_back("found " +
                    relative(folder == "/" ? "/" + info.name : folder + "/" + info.name));
    };
    find.OnComplete = [this](TFindFile&) { log.push_back("complete"); };
  }

  // The tree's root without its trailing "/", as events show folders.
  std::string root() const { return dir.path().substr(0, dir.path().size() - 1); }
  std::string relative(const std::string& path) const {
    if (path.rfind(root(), 0) != 0) return path;
    std::string out("~");
    out.append(path, root().size());
    return out;
  }
  // Creates the files (and their folders); a name ending in "/" is a folder.
  void make(const std::vector<std::string>& names, const std::string& content = "data") {
    for (const std::string& name : names) {
      for (std::size_t slash = name.find('/'); slash != std::string::npos;
           slash = name.find('/', slash + 1)) {
        ::mkdir((dir.path() + name.substr(0, slash)).c_str(), 0755);
      }
      if (name.back() != '/') test::writeFile(dir / name, content);
    }
  }
  // The "found" lines, sorted (entries of a folder come in listing order).
  std::vector<std::string> found() const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
      if (line.rfind("found ", 0) == 0) out.push_back(line.substr(6));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  long count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }

  SendWaitHost host;
  test::TempDir dir;
  TFindFile find;
  std::vector<std::string> log;
};

using Names = std::vector<std::string>;

// Makes `folder` the current folder for one scope.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) saved_ = buffer;
    EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
  }
  ~CurrentFolder() {
    if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string saved_;
};

}  // namespace vaultine::shell::testing
