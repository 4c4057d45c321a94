// Stand-alone files as users and scripts run them: built by vaultine-cli
// sfx, run in console mode with the password on standard input, their
// restored files compared with the originals; the file layout, the shared
// libraries they need, the program alone, damage, and the window under Xvfb.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "crypto/kvcrypt_s.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/standalone.h"
#include "exebuilder/stream.h"
#include "platform/codepage.h"
#include "standalone_maker.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

Tree snapshot(const std::string& root) {
  Tree tree;
  if (!fs::exists(root)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) tree[fs::relative(e.path(), root).string()] = readFile(e.path());
  }
  return tree;
}

void put(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  writeFile(path, content);
}

ProcessResult sfx(const std::string& password, std::vector<std::string> args) {
  args.insert(args.begin(), {VAULTINE_CLI, "sfx", "--password-stdin"});
  return runProcess(args, password + "\n");
}

ProcessResult restore(const std::string& file, const std::string& dest, const std::string& password,
                      std::vector<std::string> more = {}) {
  std::vector<std::string> args{file, "--console", "--dest", dest, "--password-stdin", "--yes"};
  args.insert(args.end(), more.begin(), more.end());
  return runProcess(args, password + "\n");
}

bool hasTemporaryCopy(const std::string& root) {
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().filename().string().rfind("Vlt~", 0) == 0) return true;
  }
  return false;
}

class StandaloneProcess : public ::testing::Test {
 protected:
  // Two files in one folder, one in another, names with spaces.
  void makeSample() {
    put(dir / "data/one file.txt", "first file");
    put(dir / "data/two.bin", randomBytes(40000, 1));
    put(dir / "data/sub folder/three.txt", "third file");
    original = snapshot(dir / "data");
  }
  std::string restoredBelow(const std::string& dest) const {
    return dest + "/" + (dir / "data").substr(1);
  }

  TempDir dir;
  Tree original;
};

TEST_F(StandaloneProcess, BuildsTheLayoutAndRestoresEveryFile) {
  makeSample();
  const auto built = sfx("Secret pass", {"-o", dir / "Files", dir / "data"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const std::string target = dir / "Files.exe";
  ASSERT_TRUE(fs::exists(target));
  EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(hasTemporaryCopy(dir / "data"));
  EXPECT_EQ(snapshot(dir / "data"), original);  // originals kept

  // Program, archive, then the program's size.
  const std::string bytes = readFile(target);
  const std::string program = readFile(VLT_STUB);
  ASSERT_EQ(trailerOf(bytes), static_cast<int32_t>(program.size()));
  EXPECT_EQ(bytes.substr(0, program.size()), program);
  const ArchiveEntries archive = readArchiveEntries(bytes, trailerOf(bytes));
  ASSERT_TRUE(archive.ok);
  EXPECT_TRUE(crypto::checkStrongVerifier(archive.title, "Secret pass")) << archive.title;
  EXPECT_TRUE(archive.fileList);
  // Work-list order (one file.txt, sub folder/three.txt, two.bin); the
  // counter goes up only while a name is taken.
  EXPECT_EQ(archive.names, (std::vector<std::string>{dir / "data/Vlt~000001.tmp",
                                                     dir / "data/sub folder/Vlt~000001.tmp",
                                                     dir / "data/Vlt~000002.tmp"}));

  fs::create_directories(dir / "wrong");
  const auto refused = restore(target, dir / "wrong", "secret pass");
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_TRUE(snapshot(dir / "wrong").empty());

  fs::create_directories(dir / "out");
  const auto restored = restore(target, dir / "out", "Secret pass");
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_NE(restored.out.find("3 files stored:"), std::string::npos) << restored.out;
  EXPECT_EQ(snapshot(restoredBelow(dir / "out")), original);
  EXPECT_FALSE(hasTemporaryCopy(dir / "out"));

  // Again: the files are there, so the engine keeps them and says so.
  const auto again = restore(target, dir / "out", "Secret pass");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
  EXPECT_EQ(snapshot(restoredBelow(dir / "out")), original);
}

TEST_F(StandaloneProcess, RestoreNeverWritesThroughAPlantedLink) {
  makeSample();
  const auto built = sfx("Secret pass", {"-o", dir / "Files", dir / "data"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const std::string data = (dir / "data").substr(1);  // below the destination
  const std::string top = data.substr(0, data.find('/'));
  struct Case {
    const char* label;
    std::string link;     // below the destination
    std::string to;       // below the outside folder
    std::string refused;  // the target named, below the destination
    bool oneFileRestored;
  };
  const Case cases[] = {
      {"link at the top of the destination", top, "", data + "/Vlt~000001.tmp", false},
      {"link as a folder", data + "/sub folder", "", data + "/sub folder/Vlt~000001.tmp", true},
      {"link as the file", data + "/Vlt~000002.tmp", "victim", data + "/Vlt~000002.tmp", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const TempDir t;
    const std::string dest = t / "dest/";
    const std::string outside = t / "outside/";
    put(outside + "victim", "victim");
    // Where the refused copy would be through the folder link: handing it
    // to the engine would decrypt or delete this file.
    put(outside + "Vlt~000001.tmp", "victim");
    fs::create_directories(fs::path(dest + c.link).parent_path());
    fs::create_symlink(outside + c.to, dest + c.link);
    std::map<std::string, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(outside)) {
      before[e.path().string()] = e.is_regular_file() ? readFile(e.path()) : "";
    }

    // Even when told to overwrite what is there.
    const auto r = restore(dir / "Files.exe", dest, "Secret pass", {"--overwrite"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::map<std::string, std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(outside)) {
      after[e.path().string()] = e.is_regular_file() ? readFile(e.path()) : "";
    }
    EXPECT_EQ(after, before) << "written outside the destination";
    EXPECT_NE(
        r.err.find("not restored: \"" + dest + c.refused + "\": a symbolic link is in the way"),
        std::string::npos)
        << r.err;
    if (c.oneFileRestored) {
      EXPECT_EQ(readFile(dest + data + "/one file.txt"), "first file");
    }
  }
}

TEST_F(StandaloneProcess, EitherFormatKeepsOnlyAVerifierAndRestoresItsFiles) {
  makeSample();
  const struct {
    const char* format;
    std::string password;
    std::string wrong;
  } cases[] = {
      // Earlier releases stored these encoded, readable whole or in part.
      {"compatibility", "summer2024", "summer2025"},
      {"compatibility", "Tr0ub4dor&3-horse", "Tr0ub4dor&3-horsE"},
      // Not plain ASCII: the builder and the program must take the same bytes.
      {"strong",
       "Corr\xC3\xA9"
       "ct horse 42",
       "Corr\xC3\xA9"
       "ct horse 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.password);
    const bool strong = std::string(c.format) == "strong";
    std::vector<std::string> args{"-o", dir / "Files", "--yes", dir / "data"};
    if (strong) args.insert(args.begin(), "--strong");
    const auto built = sfx(c.password, args);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string bytes = readFile(dir / "Files.exe");
    const ArchiveEntries archive = readArchiveEntries(bytes, trailerOf(bytes));
    ASSERT_TRUE(archive.ok);
    EXPECT_TRUE(crypto::isStrongVerifier(archive.title)) << archive.title;
    EXPECT_TRUE(crypto::checkStrongVerifier(archive.title, c.password));
    EXPECT_EQ(archive.names.size(), 3u);
    // Nothing of the password is in the file: not as typed, not as the
    // engines take it, not encoded as earlier titles were, and in what
    // follows the program (the same for everyone), no four characters of
    // it in a row.
    const std::string codePage = platform::toCodePageBytes(c.password);
    const std::string appended = bytes.substr(static_cast<std::size_t>(trailerOf(bytes)));
    EXPECT_EQ(bytes.find(c.password), std::string::npos);
    EXPECT_EQ(bytes.find(codePage), std::string::npos);
    EXPECT_EQ(bytes.find(exebuilder::passwordTitle(codePage)), std::string::npos);
    for (const std::string& form : {c.password, codePage}) {
      for (std::size_t at = 0; at + 4 <= form.size(); ++at) {
        EXPECT_EQ(appended.find(form.substr(at, 4)), std::string::npos) << form.substr(at, 4);
      }
    }

    fs::remove_all(dir / "wrong");
    fs::create_directories(dir / "wrong");
    const auto refused = restore(dir / "Files.exe", dir / "wrong", c.wrong);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_TRUE(snapshot(dir / "wrong").empty());

    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    const auto restored = restore(dir / "Files.exe", dir / "out", c.password);
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(snapshot(restoredBelow(dir / "out")), original);
    EXPECT_FALSE(hasTemporaryCopy(dir / "out"));
  }
}

TEST_F(StandaloneProcess, DeleteOriginalsLeavesTheExecutableAsTheOnlyCopy) {
  makeSample();
  const auto built = sfx("pw", {"-o", dir / "Files.exe", "--delete-originals", dir / "data"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_TRUE(snapshot(dir / "data").empty());
  fs::create_directories(dir / "out");
  ASSERT_EQ(restore(dir / "Files.exe", dir / "out", "pw").exitCode, 0);
  EXPECT_EQ(snapshot(restoredBelow(dir / "out")), original);
}

TEST_F(StandaloneProcess, NeedsNoLibraryBeyondGlibcAndX11) {
  put(dir / "data/a.txt", "a");
  ASSERT_EQ(sfx("pw", {"-o", dir / "a.exe", dir / "data"}).exitCode, 0);
  const auto ldd = runProcess({"/usr/bin/ldd", dir / "a.exe"});
  ASSERT_EQ(ldd.exitCode, 0) << ldd.err;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (A sanitizer build brings its run-time libraries and the C++ library.)
  for (const char* forbidden : {"Qt", "libz.", "fltk", "libstdc++", "libgcc_s", "freetype",
                                "fontconfig", "libpng", "sodium"}) {
    EXPECT_EQ(ldd.out.find(forbidden), std::string::npos) << forbidden << " in\n" << ldd.out;
  }
#endif
  EXPECT_NE(ldd.out.find("libX11"), std::string::npos) << ldd.out;

  // An empty environment (no DISPLAY, no HOME, no PATH) is console mode.
  fs::create_directories(dir / "out");
  const auto run = runProcess(
      {"/usr/bin/env", "-i", dir / "a.exe", "--dest", dir / "out", "--password-stdin", "--yes"},
      "pw\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(restoredBelow(dir / "out") + "/a.txt"), "a");
}

TEST_F(StandaloneProcess, ProgramAloneRefusesEveryPasswordAndWritesNothing) {
  fs::create_directories(dir / "out");
  const auto run = restore(VLT_STUB, dir / "out", "any");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.out.find("0 files stored:"), std::string::npos);
  EXPECT_TRUE(snapshot(dir / "out").empty());
}

TEST_F(StandaloneProcess, DamagedFileSaysSoAndWritesNothing) {
  put(dir / "data/a.txt", "a");
  ASSERT_EQ(sfx("pw", {"-o", dir / "a.exe", dir / "data"}).exitCode, 0);
  std::string bytes = readFile(dir / "a.exe");
  bytes.replace(bytes.size() - 4, 4, int32Bytes(static_cast<int32_t>(bytes.size())));
  writeFile(dir / "a.exe", bytes);
  fs::create_directories(dir / "out");
  const auto run = restore(dir / "a.exe", dir / "out", "pw");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("File corrupted"), std::string::npos) << run.err;
  EXPECT_TRUE(snapshot(dir / "out").empty());
}

TEST_F(StandaloneProcess, OverwriteQuestionWithoutTerminalIsNo) {
  put(dir / "data/a.txt", "a");
  ASSERT_EQ(sfx("pw", {"-o", dir / "a.exe", dir / "data"}).exitCode, 0);
  const std::string copy = restoredBelow(dir / "out") + "/Vlt~000001.tmp";
  put(copy, "in the way");
  const auto declined = restore(dir / "a.exe", dir / "out", "pw");
  EXPECT_EQ(declined.exitCode, 1);
  EXPECT_EQ(readFile(copy), "in the way");
  const auto replaced = restore(dir / "a.exe", dir / "out", "pw", {"--overwrite"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(readFile(restoredBelow(dir / "out") + "/a.txt"), "a");
  EXPECT_FALSE(fs::exists(copy));
}

TEST_F(StandaloneProcess, ConsoleUsage) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;  // expected on standard error (or standard output for --help)
  };
  const Case cases[] = {
      {{"--console", "--password-stdin"}, 2, "add --yes"},
      {{"--console", "--yes"}, 2, "no display and no terminal"},
      {{"--bogus"}, 2, "unknown argument '--bogus'"},
      {{"--console", "--dest", "/nonexistent/folder", "--yes", "--password-stdin"},
       2,
       "is not a folder"},
      {{"--help"}, 0, "Usage:"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{VLT_STUB};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = runProcess(args, "pw\n", dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_NE((run.err + run.out).find(c.message), std::string::npos) << run.err << run.out;
  }
  EXPECT_TRUE(snapshot(dir.path()).empty());
}

// The window opens under Xvfb; its picture is kept in the build folder
// (vlt-stub-window.png) for a person to look at. The server picks a free
// display itself (-displayfd), so tests running at the same time do not
// compete for one.
TEST_F(StandaloneProcess, WindowOpensUnderXvfb) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  makeSample();
  ASSERT_EQ(sfx("pw", {"-o", dir / "Files.exe", dir / "data"}).exitCode, 0);
  const std::string picture = std::string(VAULTINE_BUILD_DIR) + "/vlt-stub-window.png";
  fs::remove(picture);
  const std::string script =
      "/usr/bin/Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>\"$5\" 2>/dev/null & x=$!\n"
      "for i in $(seq 100); do [ -s \"$5\" ] && break; sleep 0.1; done\n"
      "export DISPLAY=\":$(cat \"$5\")\"\n"
      "\"$1\" --dest \"$4\" & p=$!\n"
      "\"$2\" Vaultine \"$3\" 20; r=$?\n"
      "kill $p $x; wait; exit $r\n";
  const auto run = runProcess({"/bin/sh", "-c", script, "sh", dir / "Files.exe", X_SCREENSHOT,
                               picture, dir / "data/sub folder", dir / "display"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("480x470"), std::string::npos) << run.out;
  EXPECT_GT(fs::file_size(picture), 1000u);
  EXPECT_EQ(snapshot(dir / "data"), original);  // nothing restored without Decrypt
}

}  // namespace
}  // namespace vaultine::test
