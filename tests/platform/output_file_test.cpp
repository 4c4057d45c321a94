// Outputs that are named only when complete, and reading through a folder's
// descriptor: the two kinds of temporary (nameless and hidden), the checks
// made before a name is taken or replaced, and what a reader refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/folder.h"
#include "platform/output_file.h"
#include "support/temp_dir.h"

namespace vaultine::platform {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Lists entry names one level deep. Names starting with "." are included, so hidden temporaries
// show.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  // lstat reports a link itself rather than its target, and the mask keeps the permission, set-id
  // and sticky bits.
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Records which file a name refers to now, so that a later publish can check the name still refers
// to it.
FileIdentity identityAt(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return identityOf(st);
}

class OutputFileTest : public ::testing::TestWithParam<bool> {
 protected:
  // true forces the hidden, named temporary, and false leaves the nameless default. The setting is
  // global, so TearDown resets it.
  void SetUp() override { testing::forceNamedTemporaries(GetParam()); }
  void TearDown() override { testing::forceNamedTemporaries(false); }
  bool hidden() const { return GetParam(); }
  TempDir dir;
};

TEST_P(OutputFileTest, IsPrivateWhileWrittenAndNamedOnlyWhenPublished) {
  OutputFile out;
  // The temporary is created in the folder it will be published into. nameless() reports which
  // kind was made.
  ASSERT_TRUE(out.create(dir.path()));
  EXPECT_EQ(out.nameless(), !hidden());
  ASSERT_EQ(out.write("data", 4), 4);
  struct stat st {};
  ASSERT_EQ(::fstat(out.file().descriptor(), &st), 0);
  // The content stays readable by its owner only until publish sets the final mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing visible but, on the hidden route, one name starting with ".".
  const auto during = namesIn(dir.path());
  EXPECT_EQ(during.size(), hidden() ? 1u : 0u);
  for (const auto& name : during) EXPECT_EQ(name.front(), '.');

  // The third argument false means an existing name is never replaced. The mode 04640 carries a
  // set-user-id bit, which the next checks show is dropped.
  ASSERT_TRUE(out.publish("a.txt", 04640, false)) << out.errorText();
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"a.txt"});
  EXPECT_EQ(readFile(dir / "a.txt"), "data");
  EXPECT_EQ(modeOf(dir / "a.txt"), 0640u);  // set-id bits never pass
}

TEST_P(OutputFileTest, DiscardedOrAbandonedLeavesNothing) {
  {
    OutputFile out;
    ASSERT_TRUE(out.create(dir.path()));
    ASSERT_EQ(out.write("partial", 7), 7);
  }
  OutputFile out;
  ASSERT_TRUE(out.create(dir.path()));
  out.discard();
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST_P(OutputFileTest, ANewNameIsNeverTakenFromAFileThatAppeared) {
  OutputFile out;
  ASSERT_TRUE(out.create(dir.path()));
  ASSERT_EQ(out.write("new", 3), 3);
  writeFile(dir / "a.txt", "appeared meanwhile");
  // The name was free when the output was created but taken by the time of publish. The publish
  // fails, and the newcomer's content is kept.
  EXPECT_FALSE(out.publish("a.txt", 0644, false));
  EXPECT_EQ(readFile(dir / "a.txt"), "appeared meanwhile");
  out.discard();
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"a.txt"});
}

// Replacing a file checks that the name still is the file that was read:
// an editor's save in between keeps the newer file.
TEST_P(OutputFileTest, ReplacesOnlyTheFileThatWasRead) {
  writeFile(dir / "a.txt", "original");
  // The identity is taken before the rename. The rename gives the name a different file, so the
  // identity no longer matches.
  const FileIdentity read = identityAt(dir / "a.txt");
  {
    OutputFile out;
    ASSERT_TRUE(out.create(dir.path()));
    ASSERT_EQ(out.write("encrypted", 9), 9);
    writeFile(dir / "a.new", "saved by an editor");
    fs::rename(dir / "a.new", dir / "a.txt");
    // With replace set and an expected identity, the mismatch fails the publish with
    // kChangedWhileRunning. Leaving the scope then removes the temporary.
    EXPECT_FALSE(out.publish("a.txt", 0600, true, &read));
    EXPECT_EQ(out.errorText(), kChangedWhileRunning);
  }
  EXPECT_EQ(readFile(dir / "a.txt"), "saved by an editor");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"a.txt"});

  const FileIdentity current = identityAt(dir / "a.txt");
  OutputFile out;
  ASSERT_TRUE(out.create(dir.path()));
  ASSERT_EQ(out.write("encrypted", 9), 9);
  // With the identity of the file now at the name, the same replace succeeds, and only one name
  // remains.
  ASSERT_TRUE(out.publish("a.txt", 0600, true, &current)) << out.errorText();
  EXPECT_EQ(readFile(dir / "a.txt"), "encrypted");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"a.txt"});
}

// The clean-up a second Ctrl-C runs removes a hidden temporary at once.
TEST_P(OutputFileTest, TheSignalCleanUpRemovesHiddenTemporaries) {
  OutputFile out;
  ASSERT_TRUE(out.create(dir.path()));
  // On the nameless route there is no name to remove. Either way, the folder must end up empty.
  removeTemporariesNow();
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

// The instances are named by route: Nameless for false, Hidden for true.
INSTANTIATE_TEST_SUITE_P(Temporaries, OutputFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Hidden" : "Nameless"; });

TEST(FolderReading, RefusesLinksPipesAndOtherFiles) {
  TempDir dir;
  writeFile(dir / "file", "data");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_directory(dir / "sub");
  Folder folder;
  ASSERT_TRUE(folder.open(dir.path()));
  const FileIdentity fileId = identityAt(dir / "file");
  // Same device with the next inode, so the identity cannot match the real file.
  const FileIdentity otherId{fileId.device, fileId.inode + 1};
  struct Case {
    const char* name;
    const FileIdentity* expected;
    bool opens;
    std::string error;
  };
  const Case cases[] = {
      {"file", nullptr, true, ""},
      {"file", &fileId, true, ""},
      {"file", &otherId, false, kChangedWhileRunning},
      {"pipe", nullptr, false, kNotRegularFile},  // and does not block
      {"link", nullptr, false, kSymbolicLink},
      {"sub", nullptr, false, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    // openReadAt opens a name relative to the folder's descriptor. It accepts only a regular file,
    // checks it against the expected identity when one is given, and puts the refusal reason in
    // errorText.
    EXPECT_EQ(file.openReadAt(folder, c.name, c.expected), c.opens);
    if (!c.opens) {
      EXPECT_EQ(file.errorText(), c.error);
    }
  }
}

TEST(FolderReading, OpenBelowNeverFollowsALink) {
  TempDir dir;
  fs::create_directories(dir / "top/real/deeper");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", dir / "top/link");
  Folder top;
  ASSERT_TRUE(top.open(dir / "top"));
  Folder below;
  EXPECT_TRUE(below.openBelow(top, "real/deeper"));
  // A link is refused wherever it sits: as the whole path, as a middle component, or when reached
  // through "..". A path that leaves the top folder is refused too.
  for (const char* path : {"link", "link/x", "real/../link", "../outside"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(below.openBelow(top, path));
  }
}

}  // namespace
}  // namespace vaultine::platform
