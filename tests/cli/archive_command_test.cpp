// vaultine-cli archive create|list|extract as scripts call it: round trips,
// volumes, listing with and without the file-ID list, and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

ProcessResult cli(std::vector<std::string> args, const std::string& cwd = "") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, "", cwd);
}

class CliArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((dir / "src").c_str(), 0700);
    ::mkdir((dir / "src/sub").c_str(), 0700);
    writeFile(dir / "src/a.txt", "alpha");
    writeFile(dir / "src/sub/b.bin", randomBytes(60000, 2));
  }
  TempDir dir;
};

TEST_F(CliArchive, CreatesListsAndExtracts) {
  auto r = cli({"archive", "create", "--title", "Caf\xC3\xA9", "--level", "max", dir / "x.arc",
                dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("stored 2 files"), std::string::npos) << r.err;

  r = cli({"archive", "list", dir / "x.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Title: Caf\xC3\xA9\n")) << r.out;
  EXPECT_NE(r.out.find("60000  " + dir / "src/sub/b.bin\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("5  " + dir / "src/a.txt\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2 files, "), std::string::npos) << r.out;

  r = cli({"archive", "extract", "--dest", dir / "out", "--full-path", dir / "x.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "out" + dir.path() + "src/a.txt"), "alpha");
  EXPECT_TRUE(bytesEqual(readFile(dir / "out" + dir.path() + "src/sub/b.bin"),
                         readFile(dir / "src/sub/b.bin")));

  // Existing files are left alone with --mode no-overwrite.
  ::mkdir((dir / "flat").c_str(), 0700);
  writeFile(dir / "flat/a.txt", "mine");
  r = cli({"archive", "extract", "--dest", dir / "flat", "--mode", "no-overwrite", dir / "x.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "flat/a.txt"), "mine");
  EXPECT_TRUE(platform::fileExists(dir / "flat/b.bin"));
}

TEST_F(CliArchive, VolumesWithoutFileList) {
  auto r = cli({"archive", "create", "--no-file-list", "--volume-size", "30000", dir / "v.arc",
                dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(platform::fileExists(dir / "v.002"));
  // Without a file-ID list the entries are walked, with no sizes.
  r = cli({"archive", "list", dir / "v.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("-  " + dir / "src/sub/b.bin\n"), std::string::npos) << r.out;
  r = cli({"archive", "extract", "--dest", dir / "out", dir / "v.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(bytesEqual(readFile(dir / "out/b.bin"), readFile(dir / "src/sub/b.bin")));
  // A missing volume cannot be asked for without a terminal.
  ASSERT_TRUE(platform::moveFile(dir / "v.002", dir / "elsewhere"));
  r = cli({"archive", "extract", "--dest", dir / "again", dir / "v.arc"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("v.002\" is missing"), std::string::npos) << r.err;
  EXPECT_FALSE(platform::pathExists(dir / "again/b.bin"));
}

TEST_F(CliArchive, ExitStatuses) {
  const std::string data = VAULTINE_TEST_DATA;
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* err;
  };
  const Case cases[] = {
      {{"archive"}, 2, "missing create"},
      {{"archive", "pack"}, 2, "unknown operation"},
      {{"archive", "create", dir / "x.arc"}, 2, "FILESPEC"},
      {{"archive", "create", "--level", "best", dir / "x.arc", dir / "src/*.*"}, 2, "--level"},
      {{"archive", "create", "--volume-size", "100", dir / "x.arc", dir / "src/*.*"}, 2, "16489"},
      {{"archive", "extract", "--mode", "some", dir / "x.arc"}, 2, "--mode"},
      {{"archive", "list", dir / "missing.arc"}, 2, "cannot read"},
      {{"archive", "list", data + "/archive/huge-title.arc"}, 2, "Invalid archive type"},
      {{"archive", "extract", "--dest", dir / "o", data + "/archive/negative-name.arc"},
       2,
       "Cannot read archive"},
      {{"archive", "extract", "--dest", dir / "o", data + "/archive/truncated.arc"},
       1,
       "Cannot read file"},
      {{"archive", "extract", "--dest", dir / "o", data + "/archive/dotdot.arc"},
       1,
       "Unsafe stored path skipped: /x/../../escaped.txt"},
  };
  for (const auto& c : cases) {
    const auto r = cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_FALSE(platform::pathExists(dir / "x.arc"));
  EXPECT_EQ(readFile(dir / "o/safe.txt"), "good");
}

}  // namespace
}  // namespace vaultine::test
