// A temporary tree and a TFindFile whose events are written to a log, with
// paths shown relative to the tree ("~" is its root).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host.h"
#include "shell/find_file.h"
#include "support/temp_dir.h"

namespace vaultine::shell::testing {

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
    return path.rfind(root(), 0) == 0 ? "~" + path.substr(root().size()) : path;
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

  platform::QueueHost host;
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
