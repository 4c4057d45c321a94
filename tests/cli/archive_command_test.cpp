// vaultine-cli archive create|list|extract as scripts call it: round trips,
// volumes, listing with and without the file-ID list, exit statuses, and
// extracting into destinations with planted links or things in the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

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

// Everything below `root`, links listed (never followed) with their targets.
std::map<std::string, std::string> tree(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> t;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    t[rel] = e.is_symlink()     ? "-> " + fs::read_symlink(e.path()).string()
             : e.is_directory() ? "/"
                                : readFile(e.path());
  }
  return t;
}

TEST_F(CliArchive, ExtractNeverWritesThroughAPlantedLink) {
  namespace fs = std::filesystem;
  auto r = cli({"archive", "create", dir / "x.arc", dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string a = dir / "src/a.txt";
  const std::string top = a.substr(1, a.find('/', 1) - 1);
  struct Case {
    const char* label;
    std::vector<std::string> options;  // with --dest D where there is one
    std::string link;                  // below D, or an absolute path
    std::string to;                    // below the outside folder
    std::string refused;               // the target named, below D or absolute
    const char* summary;
  };
  const Case cases[] = {
      {"link as the file", {}, "a.txt", "a.txt", "a.txt", "restored 1 file, 1 not restored"},
      {"full path, link at the top",
       {"--full-path"},
       top,
       "",
       a.substr(1),
       "restored 0 files, 2 not restored"},
      {"full path, link as a folder",
       {"--full-path"},
       (dir / "src").substr(1),
       "",
       a.substr(1),
       "restored 0 files, 2 not restored"},
      {"full path, link as the file",
       {"--full-path"},
       a.substr(1),
       "a.txt",
       a.substr(1),
       "restored 1 file, 1 not restored"},
      {"stored paths, link as the file", {}, a, "a.txt", a, "restored 1 file, 1 not restored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const TempDir t;
    const std::string dest = t / "dest/";
    const std::string outside = t / "outside/";
    fs::create_directories(dest);
    fs::create_directories(outside);
    writeFile(outside + "a.txt", "victim");
    const std::string link = c.link.starts_with('/') ? c.link : dest + c.link;
    const std::string refused = c.refused.starts_with('/') ? c.refused : dest + c.refused;
    const bool storedPaths = c.link.starts_with('/');
    if (storedPaths) fs::remove(link);
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(outside + c.to, link);
    const auto before = tree(outside);

    // Even when told to replace what is there.
    std::vector<std::string> args = {"archive", "extract", "--mode", "all"};
    if (storedPaths) {
      args.insert(args.end(), {"--to-stored-paths", "--yes"});
    } else {
      args.insert(args.end(), {"--dest", dest});
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir / "x.arc");
    r = cli(args);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(tree(outside), before) << "written outside the destination";
    EXPECT_NE(r.err.find("not restored: \"" + refused + "\": a symbolic link is in the way"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.summary), std::string::npos) << r.err;
    if (storedPaths) {
      fs::remove(link);
      writeFile(a, "alpha");
    }
  }
}

TEST_F(CliArchive, ExtractNamesAnEntryWhoseFolderCannotBeMade) {
  auto r = cli({"archive", "create", dir / "x.arc", dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A file stands where the folder sub should be made.
  const std::string out = dir / "out";
  const std::string sub = out + dir.path() + "src/sub";
  std::filesystem::create_directories(out + dir.path() + "src");
  writeFile(sub, "not a folder");
  r = cli({"archive", "extract", "--dest", out, "--full-path", dir / "x.arc"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(
      r.err.find("not restored: \"" + sub + "/b.bin\": a file is in the way: \"" + sub + "\""),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("restored 1 file, 1 not restored"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(out + dir.path() + "src/a.txt"), "alpha");
  EXPECT_EQ(readFile(sub), "not a folder");
}

}  // namespace
}  // namespace vaultine::test
