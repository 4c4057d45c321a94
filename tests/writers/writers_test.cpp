// Each way the programs write a file (restored files, created streams,
// desktop entries and the registry store, settings) against the same
// hazards: a write that fails half-way, the old file while the new one is
// written, and a symbolic link planted under the name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop/file_write.h"
#include "exebuilder/dest_folder.h"
#include "exebuilder/stream.h"
#include "platform/file.h"
#include "platform/flush_group.h"
#include "platform/output_file.h"
#include "platform/profile.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// Bytes the restore writer may still write before its next write fails,
// like platform::testing::failWritesAfter for the writers built on File
// (a restore writes through the descriptor it is given); -1: no limit.
int64_t restoreBudget = -1;

void failWritesAfter(int64_t bytes) {
  restoreBudget = bytes;
  platform::testing::failWritesAfter(bytes);
}

// Called by a writer while its new content exists but has not taken the
// name; the writers that publish with a flush reach it through the trace.
std::function<void()> midway;

bool restoreWrite(const std::string& path, const std::string& content) {
  std::string why;
  exebuilder::DestFolder dest;
  if (!dest.open(fs::path(path).parent_path(), why)) return false;
  exebuilder::NewFile file;
  if (!file.create(dest.folderOf("", false, why), fs::path(path).filename(), why)) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    std::size_t want = std::min<std::size_t>(content.size() - done, 4096);
    if (restoreBudget >= 0) want = std::min<std::size_t>(want, restoreBudget);
    const ssize_t n = want == 0 ? -1 : ::write(file.fd(), content.data() + done, want);
    if (n <= 0) {
      file.discard();  // as the restore does with a file it cannot finish
      return false;
    }
    done += static_cast<std::size_t>(n);
    if (restoreBudget >= 0) restoreBudget -= n;
  }
  if (midway) midway();
  return file.commit(exebuilder::defaultFileMode(), nullptr, why);
}

bool streamWrite(const std::string& path, const std::string& content) {
  exebuilder::TFileStream stream;
  if (!stream.create(path)) return false;
  if (!stream.writeAll(content)) {
    stream.discard();
    return false;
  }
  return stream.close();
}

bool desktopWrite(const std::string& path, const std::string& content) {
  return desktop::writeFileAtomically(path, content, 0644);
}

bool settingsWrite(const std::string& path, const std::string& content) {
  return platform::WritePrivateProfileString("Section", "Key", content, path);
}

struct Writer {
  const char* label;
  bool (*write)(const std::string& path, const std::string& content);
};

const std::vector<Writer> kWriters = {
    {"restored file", restoreWrite},
    {"created stream", streamWrite},
    {"desktop file", desktopWrite},
    {"settings", settingsWrite},
};

struct Entry {
  ino_t inode = 0;
  bool link = false;
};

Entry entryAt(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_ino, S_ISLNK(st.st_mode)};
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

// Both kinds of temporary: nameless, and a hidden name.
class Writers : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform::testing::forceNamedTemporaries(GetParam());
    platform::testing::traceDurableSteps([](platform::testing::DurableStep step, const auto&) {
      if (step == platform::testing::DurableStep::Flushed && midway) midway();
    });
  }
  void TearDown() override {
    failWritesAfter(-1);
    midway = nullptr;
    platform::testing::traceDurableSteps(nullptr);
    platform::testing::forceNamedTemporaries(false);
  }
};

TEST_P(Writers, AWriteThatFailsHalfWayLeavesTheOldFileAndNothingElse) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.label);
    TempDir dir;
    const std::string path = dir / "target";
    ASSERT_TRUE(w.write(path, "old"));
    const std::string before = readFile(path);
    const ino_t inode = entryAt(path).inode;

    failWritesAfter(1000);
    EXPECT_FALSE(w.write(path, std::string(100000, 'n')));
    failWritesAfter(-1);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(entryAt(path).inode, inode) << "the old file was replaced";
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"}) << "a temporary was left";
  }
}

TEST_P(Writers, TheOldFileIsWholeUntilTheNewOneTakesItsName) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.label);
    TempDir dir;
    const std::string path = dir / "target";
    ASSERT_TRUE(w.write(path, "old"));
    const std::string before = readFile(path);
    const ino_t inode = entryAt(path).inode;
    int seen = 0;
    midway = [&] {
      ++seen;
      EXPECT_EQ(readFile(path), before) << "the old file was written to";
      EXPECT_EQ(entryAt(path).inode, inode);
    };
    const std::string content = std::string(70000, 'n');
    ASSERT_TRUE(w.write(path, content));
    midway = nullptr;
    EXPECT_GE(seen, 1);
    EXPECT_NE(readFile(path).find(content), std::string::npos);
    EXPECT_NE(entryAt(path).inode, inode);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
  }
}

TEST_P(Writers, ALinkUnderTheNameIsNeverFollowed) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.label);
    TempDir dir;
    fs::create_directories(dir / "outside");
    writeFile(dir / "outside/victim", "victim");
    fs::create_directories(dir / "dest");
    const std::string path = dir / "dest/target";
    fs::create_symlink(dir / "outside/victim", path);

    const bool written = w.write(path, "new");
    EXPECT_EQ(readFile(dir / "outside/victim"), "victim");
    // Either the link itself gave way to the new file, or the write was
    // refused and the link is as it was.
    EXPECT_EQ(entryAt(path).link, !written);
    if (written) {
      EXPECT_NE(readFile(path).find("new"), std::string::npos);
    }
    EXPECT_EQ(namesIn(dir / "dest"), std::vector<std::string>{"target"});
  }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, Writers, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HiddenName" : "Nameless"; });

}  // namespace
}  // namespace vaultine::test
