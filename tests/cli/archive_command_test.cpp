// vaultine-cli archive create|list|extract as scripts call it: round trips,
// volumes, listing with and without the file-ID list, exit statuses, the
// names an archive may not take, stops mid-write, forged lists, and
// extracting into destinations with planted links or things in the way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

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

// Two files go in, the 5-byte a.txt and the 60000-byte sub/b.bin, because the mask argument ends
// in "/s" and so also reaches sub. This is why both the create report and the list summary count
// 2.
TEST_F(CliArchive, CreatesListsAndExtracts) {
  auto r = cli({"archive", "create", "--title", "Caf\xC3\xA9", "--level", "max", dir / "x.arc",
                dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("stored 2 files"), std::string::npos) << r.err;

  // List prints the title first, then one "size  name" line per entry and a summary. Each name is
  // the stored absolute path without its leading "/", the form extract writes below a destination.
  r = cli({"archive", "list", dir / "x.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Title: Caf\xC3\xA9\n")) << r.out;
  // Named as extract writes them: below its destination, without the "/".
  EXPECT_NE(r.out.find("60000  " + (dir / "src/sub/b.bin").substr(1) + "\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("5  " + (dir / "src/a.txt").substr(1) + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2 files, "), std::string::npos) << r.out;

  // With --full-path each file lands at the destination plus its whole original path. dir.path()
  // ends in "/", so for a folder /tmp/x/ the file becomes /tmp/x/out/tmp/x/src/a.txt.
  r = cli({"archive", "extract", "--dest", dir / "out", "--full-path", dir / "x.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "out" + dir.path() + "src/a.txt"), "alpha");
  EXPECT_TRUE(bytesEqual(readFile(dir / "out" + dir.path() + "src/sub/b.bin"),
                         readFile(dir / "src/sub/b.bin")));

  // Existing files are left alone with --mode no-overwrite; the stored
  // folders are kept with --dest alone too.
  const std::string kept = dir / "kept" + dir.path();
  std::filesystem::create_directories(kept + "src");
  writeFile(kept + "src/a.txt", "mine");
  // Even without --full-path the stored folders are recreated under kept. The pre-written a.txt
  // stays "mine" under no-overwrite, while b.bin, which was absent, is still restored.
  r = cli({"archive", "extract", "--dest", dir / "kept", "--mode", "no-overwrite", dir / "x.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(kept + "src/a.txt"), "mine");
  EXPECT_TRUE(platform::fileExists(kept + "src/sub/b.bin"));
}

TEST_F(CliArchive, VolumesWithoutFileList) {
  // A volume size of 30000 against about 60 kB of input needs at least a second volume, named by
  // swapping the extension for .002. --no-file-list leaves out the ID list that list would
  // otherwise read sizes from.
  auto r = cli({"archive", "create", "--no-file-list", "--volume-size", "30000", dir / "v.arc",
                dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(platform::fileExists(dir / "v.002"));
  // Without a file-ID list the entries are walked, with no sizes.
  r = cli({"archive", "list", dir / "v.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Without the file-ID list each size column shows "-" instead of a byte count.
  EXPECT_NE(r.out.find("-  " + (dir / "src/sub/b.bin").substr(1) + "\n"), std::string::npos)
      << r.out;
  r = cli({"archive", "extract", "--dest", dir / "out", dir / "v.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(bytesEqual(readFile(dir / "out" + dir.path() + "src/sub/b.bin"),
                         readFile(dir / "src/sub/b.bin")));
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
  // Status 2 marks usage errors and archives rejected before extraction starts. Status 1 marks
  // archives that fail or skip entries partway. Each case is matched by a fragment of its stderr.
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
    // The last argument is printed so a failing case can be told apart in the loop.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // None of the refused create commands may leave x.arc behind.
  EXPECT_FALSE(platform::pathExists(dir / "x.arc"));
  // The dotdot case exits 1 for its skipped entry, yet its safe entry is still extracted into o. A
  // skipped entry does not stop the rest.
  EXPECT_EQ(readFile(dir / "o/x/safe.txt"), "good");
}

// Everything below `root`, links listed (never followed) with their targets.
std::map<std::string, std::string> tree(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> t;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    // is_symlink is tested first because is_directory follows links, which would report a link to
    // a folder as "/". The iterator itself does not descend through directory links.
    t[rel] = e.is_symlink()     ? "-> " + fs::read_symlink(e.path()).string()
             : e.is_directory() ? "/"
                                : readFile(e.path());
  }
  return t;
}

TEST_F(CliArchive, ExtractNeverWritesThroughAPlantedLink) {
  namespace fs = std::filesystem;
  // The archive holds a.txt and sub/b.bin. Each case plants one link where extraction would write,
  // and counts how many of the two get through.
  auto r = cli({"archive", "create", dir / "x.arc", dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string a = dir / "src/a.txt";
  // top is the first component of the absolute path. For /tmp/x/src/a.txt, find('/', 1) is 4, so
  // substr(1, 3) gives "tmp".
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
      {"folders kept, link as the file",
       {},
       a.substr(1),
       "a.txt",
       a.substr(1),
       "restored 1 file, 1 not restored"},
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
    // A relative link is planted under dest. An absolute one stands at the stored path itself,
    // which is the case --to-stored-paths writes to.
    const std::string link = c.link.starts_with('/') ? c.link : dest + c.link;
    const std::string refused = c.refused.starts_with('/') ? c.refused : dest + c.refused;
    const bool storedPaths = c.link.starts_with('/');
    if (storedPaths) fs::remove(link);
    fs::create_directories(fs::path(link).parent_path());
    // With an empty to, the link points at the outside folder itself. Any path through it would
    // then land outside the destination, which is why both files are refused in those cases.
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
    // outside holds the file a.txt reading "victim". Comparing the whole tree before and after
    // catches any file written or changed through the link.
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
  // A regular file named sub blocks the folder b.bin needs. The error names both the entry and the
  // blocking path, and a.txt is still restored beside it.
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

// Every name in `folder`, hidden ones included.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  // directory_iterator is not recursive and does not skip names starting with a dot.
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// The names an archive may not take, and what matched nothing: refused
// before anything is written, every file there left as it was.
TEST_F(CliArchive, CreateRefusesTargetsItMayNotTake) {
  struct Case {
    const char* label;
    std::vector<std::string> args;       // names are below dir/w
    std::vector<std::string> hardLinks;  // {existing, new name} pairs made first
    int exitCode;
    const char* err;
  };
  // The hardLinks pairs make alias.arc a second name for data.txt's inode. The input check must
  // therefore catch the same file under another name, even with --yes.
  const Case cases[] = {
      {"its own input", {"data.txt", "data.txt"}, {}, 2, "is one of the files to store"},
      {"its own input, --yes", {"--yes", "data.txt", "data.txt"}, {}, 2, "files to store"},
      {"its input by another name",
       {"--yes", "alias.arc", "data.txt"},
       {"data.txt", "alias.arc"},
       2,
       "\""
       "W"
       "alias.arc\" is one of the files to store"},
      {"arguments swapped", {"report.pdf", "nothing.vaa"}, {}, 1, "nothing matched"},
      {"arguments swapped, --yes",
       {"--yes", "report.pdf", "nothing.vaa"},
       {},
       1,
       "nothing matched"},
      {"a mask that matches nothing", {"new.arc", "nomatch/*.txt"}, {}, 1, "nothing matched"},
      {"an existing file", {"report.pdf", "data.txt"}, {}, 2, "report.pdf\" already exists; --yes"},
      {"an existing volume",
       {"--volume-size", "20000", "new.arc", "big.bin"},
       {},
       2,
       "new.002\" already exists; --yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string w = dir / "w/";
    std::filesystem::remove_all(w);
    std::filesystem::create_directories(w);
    writeFile(w + "data.txt", "the data");
    writeFile(w + "report.pdf", "%PDF the report");
    writeFile(w + "new.002", "an unrelated volume");
    writeFile(w + "big.bin", randomBytes(60000, 5));
    // The pairs are read two at a time as {existing, new name}, and a trailing odd entry is
    // ignored.
    for (std::size_t i = 0; i + 1 < c.hardLinks.size(); i += 2) {
      ASSERT_EQ(::link((w + c.hardLinks[i]).c_str(), (w + c.hardLinks[i + 1]).c_str()), 0);
    }
    std::map<std::string, std::string> before;
    for (const auto& name : namesIn(w)) before[name] = readFile(w + name);
    std::vector<std::string> args = {"archive", "create"};
    // Options and the bare value 20000 pass through unchanged; every other argument is a name
    // placed under w.
    for (const auto& a : c.args) args.push_back(a.starts_with("-") || a == "20000" ? a : w + a);
    const auto r = cli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::string err = c.err;
    // The placeholder "\"W" marks where the folder belongs in the expected text. For
    // "\"Walias.arc\"", at is 0, so the character at 1 (the W) is replaced by w.
    if (const auto at = err.find("\"W"); at != std::string::npos) err.replace(at + 1, 1, w);
    EXPECT_NE(r.err.find(err), std::string::npos) << r.err;
    std::map<std::string, std::string> after;
    for (const auto& name : namesIn(w)) after[name] = readFile(w + name);
    // The maps hold names and contents, so equality also proves no new file, temporary or partial
    // archive appeared in w.
    EXPECT_EQ(after, before);
  }
}

// --yes replaces an archive and its volumes once the new set is complete.
TEST_F(CliArchive, CreateWithYesReplacesArchiveAndVolumes) {
  writeFile(dir / "v.arc", "old archive");
  writeFile(dir / "v.002", "old volume");
  // Volumes of 20000 from about 60 kB of input rewrite v.002 as well. The old volume's text must
  // be gone, and the new set must extract.
  auto r = cli(
      {"archive", "create", "--yes", "--volume-size", "20000", dir / "v.arc", dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readFile(dir / "v.002"), "old volume");
  r = cli({"archive", "extract", "--dest", dir / "out", dir / "v.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(bytesEqual(readFile(dir / "out" + dir.path() + "src/sub/b.bin"),
                         readFile(dir / "src/sub/b.bin")));
}

// Where `pid` reads `path`, or -1 while it has no such file open.
long long offsetIn(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  // The error_code overload returns an empty range once the process has exited, so the function
  // yields -1 instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
    std::error_code linkError;
    // An unreadable fd link gives an empty path here and is skipped like any other name.
    if (std::filesystem::read_symlink(e.path(), linkError).string() != path) continue;
    std::ifstream in("/proc/" + std::to_string(pid) + "/fdinfo/" + e.path().filename().string());
    const std::string info{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto at = info.find("pos:");
    // fdinfo holds a "pos:" line with the descriptor's current offset. stoll skips the leading
    // whitespace after the colon.
    if (at != std::string::npos) return std::stoll(info.substr(at + 4));
  }
  return -1;
}

// SIGINT, SIGTERM or SIGHUP while a large input is being stored: exit 1,
// the archive that --yes was to replace as it was, no partial archive nor
// temporary beside it.
TEST_F(CliArchive, AStopMidWriteKeepsTheOldArchive) {
  using namespace std::chrono_literals;
  const std::string w = dir / "w/";
  std::filesystem::create_directories(w);
  // 48 << 20 is 50331648 random bytes, and --level none keeps storing them slow enough to
  // interrupt mid-read.
  const std::string big = randomBytes(48 << 20, 9);
  writeFile(w + "big.bin", big);
  // old.arc is a complete earlier archive that each --yes run would replace if left to finish.
  ASSERT_EQ(cli({"archive", "create", w + "old.arc", dir / "src/a.txt"}).exitCode, 0);
  const std::string old = readFile(w + "old.arc");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    bool landed = false;
    for (int attempt = 0; attempt < 6 && !landed; ++attempt) {
      RunningProcess process({VAULTINE_CLI, "archive", "create", "--yes", "--level", "none",
                              w + "old.arc", w + "big.bin"});
      const auto until = std::chrono::steady_clock::now() + 20s;
      long long at = -1;
      while (std::chrono::steady_clock::now() < until) {
        at = offsetIn(process.pid(), w + "big.bin");
        // An offset strictly between 0 and the file size means the input is being read, so a
        // signal sent now falls inside the write.
        if (at > 0 && at < static_cast<long long>(big.size())) break;
        // kill with signal 0 only tests that the process still exists; once it has gone, waiting
        // longer is pointless.
        if (::kill(process.pid(), 0) != 0) break;
        std::this_thread::sleep_for(200us);
      }
      // A case counts only if the offset was seen mid-file and the signal was delivered. Otherwise
      // the run is discarded, and up to six attempts are made per signal.
      landed = at > 0 && at < static_cast<long long>(big.size()) && ::kill(process.pid(), sig) == 0;
      const ProcessResult r = process.wait();
      if (!landed) {
        writeFile(w + "old.arc", old);  // the run may have finished and replaced it
        continue;
      }
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find("stopped"), std::string::npos) << r.err;
      // Only the input and the old archive may remain, so a stopped run leaves no temporary file
      // beside the target.
      EXPECT_EQ(namesIn(w), (std::set<std::string>{"big.bin", "old.arc"}));
      EXPECT_TRUE(readFile(w + "old.arc") == old) << "the old archive changed";
    }
    // Six missed attempts for one signal fail the test instead of passing without checking
    // anything.
    EXPECT_TRUE(landed) << "never caught the archive inside its input";
  }
}

// A file-ID list that names holiday.jpg over an entry that writes
// .config/autostart/evil.desktop: list shows the entry, warns, and extract
// writes exactly what list showed.
TEST_F(CliArchive, ListShowsWhatExtractWritesNotTheStoredList) {
  const std::string archive = std::string(VAULTINE_TEST_DATA) + "/archive/forged-list.arc";
  auto r = cli({"archive", "list", archive});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("  .config/autostart/evil.desktop\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("holiday.jpg"), std::string::npos) << r.out;
  // The mismatch between the stored list and the entries is reported on stderr, while stdout shows
  // the entry names extract will use.
  EXPECT_NE(r.err.find("file list names other files than its entries"), std::string::npos) << r.err;
  r = cli({"archive", "extract", "--dest", dir / "out", archive});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The extracted tree must be exactly the listed entry and its two folders, with the content it
  // carries.
  EXPECT_EQ(tree(dir / "out"),
            (std::map<std::string, std::string>{
                {".config", "/"},
                {".config/autostart", "/"},
                {".config/autostart/evil.desktop", "[Desktop Entry]\nExec=true\n"},
            }));
  // An archive the program wrote lists as it is, without a warning.
  r = cli({"archive", "create", dir / "x.arc", dir / "src/*.* /s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = cli({"archive", "list", dir / "x.arc"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // An archive written by create has a list that matches its entries, so list prints nothing on
  // stderr.
  EXPECT_EQ(r.err, "");
}

// Entries that land on one file: the first is restored, every later one is
// refused by name, whatever the mode; list names the same refusals.
TEST_F(CliArchive, NoEntryReplacesAFileOfTheSameRun) {
  const std::string archive = std::string(VAULTINE_TEST_DATA) + "/archive/same-name.arc";
  for (const char* mode : {"all", "no-overwrite", "newer"}) {
    SCOPED_TRACE(mode);
    const TempDir out;
    // All three modes give the same result. The refusal depends on a name already written in this
    // run, not on the overwrite mode.
    const auto r = cli({"archive", "extract", "--mode", mode, "--dest", out.path(), archive});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(readFile(out / "x/dup.txt"), "first");
    const std::string refusal = "not restored: \"" + out / "x/dup.txt" +
                                "\": another entry of this archive was restored under this name";
    EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
    // "x//./dup.txt" is one of the later entries. Its stored spelling differs from x/dup.txt but
    // resolves to the same file, and it is named in the report.
    EXPECT_NE(r.err.find("x//./dup.txt"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("restored 1 file, 2 not restored"), std::string::npos) << r.err;
  }
  const auto listed = cli({"archive", "list", archive});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  // list counts only the one entry that would be restored and warns about the other two.
  EXPECT_NE(listed.out.find("1 file, "), std::string::npos) << listed.out;
  EXPECT_NE(listed.err.find("2 entries would not be restored"), std::string::npos) << listed.err;

  // Two files of one name from two folders both come back.
  ::mkdir((dir / "src/other").c_str(), 0700);
  writeFile(dir / "src/other/a.txt", "other alpha");
  auto r = cli({"archive", "create", dir / "two.arc", dir / "src/a.txt", dir / "src/other/a.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Both files named a.txt keep their folders, so they land on different paths and --mode all
  // replaces nothing.
  r = cli({"archive", "extract", "--mode", "all", "--dest", dir / "two", dir / "two.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "two" + dir.path() + "src/a.txt"), "alpha");
  EXPECT_EQ(readFile(dir / "two" + dir.path() + "src/other/a.txt"), "other alpha");
}

}  // namespace
}  // namespace vaultine::test
