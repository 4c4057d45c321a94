// Stand-alone files as users and scripts run them: built by vaultine-cli
// sfx, run in console mode with the password on standard input, their
// restored files compared with the originals; the file layout, the static
// program in an empty root, the program alone, damage, and the window under
// Xvfb.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "crypto/kvcrypt_s.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/seal_layout.h"
#include "exebuilder/standalone.h"
#include "exebuilder/stream.h"
#include "platform/codepage.h"
#include "standalone_maker.h"
#include "support/forged_archive.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// The first lines of the window tests' shell scripts: an Xvfb server on a
// free display, whose number it writes to the file named by $5, with
// DISPLAY set to it and its process id in $x.
constexpr const char* kStartXvfb =
    "/usr/bin/Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>\"$5\" 2>/dev/null & x=$!\n"
    "for i in $(seq 100); do [ -s \"$5\" ] && break; sleep 0.1; done\n"
    "export DISPLAY=\":$(cat \"$5\")\"\n";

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

// A stand-alone file with its seal's archive size and hash cleared: what
// the builder wrote before files were sealed. (The unpacked program of a
// sanitized build has no seal: its files are left as they are.)
std::string unsealed(std::string bytes) {
  exebuilder::TMemoryStream in(bytes);
  if (const auto seal = exebuilder::readSeal(in)) {
    namespace seal_record = exebuilder::seal;
    const std::size_t length = 8 + seal_record::kArchiveHashSize;  // the size, then the hash
    bytes.replace(static_cast<std::size_t>(seal->recordOffset) + seal_record::kArchiveSizeField,
                  length, std::string(length, '\0'));
  }
  return bytes;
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
  // The selection was the folder "data": its files come back below
  // DEST/data, never below the sender's own folders.
  static std::string restoredBelow(const std::string& dest) { return dest + "/data"; }

  TempDir dir;
  Tree original;
};

// Names byte for byte through a stand-alone file of either kind: a file
// whose name, or a folder whose name on its stored path, is not UTF-8 stays
// out and is named; the rest, a pair that once collided included, come back
// under their own names.
TEST_F(StandaloneProcess, NamesComeBackExactlyOrAreLeftOutAndNamed) {
  for (const char* format : {"--strong", "--compat"}) {
    SCOPED_TRACE(format);
    TempDir here;
    put(here / "data/caf\xC3\xA9.txt", "utf-8 name");
    put(here / "data/\xC3\xA9.txt", "plain name");
    put(here / "data/\xC3\x83\xC2\xA9.txt", "look-alike name");
    put(here / "data/caf\xE9.txt", "latin-1 name");
    put(here / "data/d\xE9j\xE0/inner.txt", "in a latin-1 folder");
    const Tree before = snapshot(here / "data");
    const auto built = sfx("Secret pass", {format, "-o", here / "Files", here / "data"});
    EXPECT_EQ(built.exitCode, 1) << built.err;
    for (const char* shown : {"data/caf\\xe9.txt\"", "data/d\\xe9j\\xe0/inner.txt\""}) {
      EXPECT_NE(built.err.find(std::string(shown) + ": its name is not UTF-8"), std::string::npos)
          << built.err;
    }
    EXPECT_EQ(snapshot(here / "data"), before);
    EXPECT_FALSE(hasTemporaryCopy(here / "data"));

    fs::create_directories(here / "dest");
    const auto restored = restore(here / "Files.exe", here / "dest", "Secret pass");
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    Tree expected = before;
    expected.erase("caf\xE9.txt");
    expected.erase("d\xE9j\xE0/inner.txt");
    EXPECT_EQ(snapshot(restoredBelow(here / "dest")), expected);
  }
}

TEST_F(StandaloneProcess, BuildsTheLayoutAndRestoresEveryFile) {
  makeSample();
  const auto built = sfx("Secret pass", {"-o", dir / "Files", dir / "data"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const std::string target = dir / "Files.exe";
  ASSERT_TRUE(fs::exists(target));
  EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(hasTemporaryCopy(dir / "data"));
  EXPECT_EQ(snapshot(dir / "data"), original);  // originals kept

  // Program (its seal filled in), archive, then the program's size.
  const std::string bytes = readFile(target);
  const std::string program = readFile(VLT_STUB);
  ASSERT_EQ(trailerOf(bytes), static_cast<int32_t>(program.size()));
  EXPECT_EQ(unsealed(bytes).substr(0, program.size()), program);
  const ArchiveEntries archive = readArchiveEntries(bytes, trailerOf(bytes));
  ASSERT_TRUE(archive.ok);
  EXPECT_TRUE(titleAccepts(archive.title, "Secret pass")) << archive.title;
  EXPECT_TRUE(archive.fileList);
  // Work-list order (one file.txt, sub folder/three.txt, two.bin); each
  // nameless copy takes a number of its own. Stored by their paths below
  // the selection's folder.
  EXPECT_EQ(archive.names,
            (std::vector<std::string>{"data/Vlt~000001.tmp", "data/sub folder/Vlt~000002.tmp",
                                      "data/Vlt~000003.tmp"}));
  EXPECT_EQ(bytes.find(dir.path()), std::string::npos) << "the sender's folders are in the file";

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

  // Again: the files are there and there is no terminal to ask on, so they
  // are kept and named.
  const auto again = restore(target, dir / "out", "Secret pass");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("already there and was not replaced"), std::string::npos) << again.err;
  EXPECT_EQ(snapshot(restoredBelow(dir / "out")), original);
}

TEST_F(StandaloneProcess, StoredPathsStartAtTheFolderOfTheSelection) {
  makeSample();
  struct Case {
    const char* what;
    std::vector<std::string> selected;  // below dir
    std::vector<std::string> stored;
    std::vector<std::string> restored;  // below the destination
  };
  const Case cases[] = {
      {"a folder",
       {"data"},
       {"data/Vlt~000001.tmp", "data/sub folder/Vlt~000002.tmp", "data/Vlt~000003.tmp"},
       {"data/one file.txt", "data/sub folder/three.txt", "data/two.bin"}},
      {"one file", {"data/two.bin"}, {"Vlt~000001.tmp"}, {"two.bin"}},
      {"a file and a folder beside it",
       {"data/sub folder", "data/one file.txt"},
       {"Vlt~000001.tmp", "sub folder/Vlt~000002.tmp"},
       {"one file.txt", "sub folder/three.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir t;
    std::vector<std::string> args = {"-o", t / "Files"};
    for (const auto& item : c.selected) args.push_back(dir / item);
    const auto built = sfx("pw", args);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string bytes = readFile(t / "Files.exe");
    EXPECT_EQ(bytes.find(dir.path()), std::string::npos) << "the sender's folders are stored";
    const ArchiveEntries archive = readArchiveEntries(bytes, trailerOf(bytes));
    ASSERT_TRUE(archive.ok);
    EXPECT_EQ(archive.names, c.stored);
    fs::create_directories(t / "out");
    const auto restored = restore(t / "Files.exe", t / "out", "pw");
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    Tree expected;
    for (const auto& path : c.restored) {
      expected[path] = original.at(path.starts_with("data/") ? path.substr(5) : path);
    }
    EXPECT_EQ(snapshot(t / "out"), expected);
  }
}

TEST_F(StandaloneProcess, RestoreNeverWritesThroughAPlantedLink) {
  makeSample();
  const auto built = sfx("Secret pass", {"-o", dir / "Files", dir / "data"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const std::string data = "data";  // below the destination
  const std::string top = data;
  struct Case {
    const char* label;
    std::string link;     // below the destination
    std::string to;       // below the outside folder
    std::string refused;  // the target named, below the destination; empty: none
    bool oneFileRestored;
  };
  const Case cases[] = {
      {"link at the top of the destination", top, "", data + "/Vlt~000001.tmp", false},
      {"link as a folder", data + "/sub folder", "", data + "/sub folder/Vlt~000002.tmp", true},
      // The copy is never named: a link under its name is not in the way.
      {"link as the file", data + "/Vlt~000003.tmp", "victim", "", true},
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
    put(outside + "Vlt~000002.tmp", "victim");
    fs::create_directories(fs::path(dest + c.link).parent_path());
    fs::create_symlink(outside + c.to, dest + c.link);
    std::map<std::string, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(outside)) {
      before[e.path().string()] = e.is_regular_file() ? readFile(e.path()) : "";
    }

    // Even when told to overwrite what is there.
    const auto r = restore(dir / "Files.exe", dest, "Secret pass", {"--overwrite"});
    EXPECT_EQ(r.exitCode, c.refused.empty() ? 0 : 1) << r.err;
    std::map<std::string, std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(outside)) {
      after[e.path().string()] = e.is_regular_file() ? readFile(e.path()) : "";
    }
    EXPECT_EQ(after, before) << "written outside the destination";
    if (!c.refused.empty()) {
      EXPECT_NE(
          r.err.find("not restored: \"" + dest + c.refused + "\": a symbolic link is in the way"),
          std::string::npos)
          << r.err;
    }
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
    if (!strong) args.insert(args.begin(), "--compat");  // strong is the default
    const auto built = sfx(c.password, args);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string bytes = readFile(dir / "Files.exe");
    const ArchiveEntries archive = readArchiveEntries(bytes, trailerOf(bytes));
    ASSERT_TRUE(archive.ok);
    EXPECT_TRUE(strong ? crypto::isStrongPasswordCheck(archive.title)
                       : crypto::isStrongVerifier(archive.title))
        << archive.title;
    EXPECT_TRUE(titleAccepts(archive.title, c.password));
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

// The carried program is one static executable: no shared library, no
// program interpreter, so it starts whatever C library the machine has.
TEST_F(StandaloneProcess, IsOneStaticProgram) {
  put(dir / "data/a.txt", "a");
  ASSERT_EQ(sfx("pw", {"-o", dir / "a.exe", dir / "data"}).exitCode, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (A sanitizer build links the program with its shared run-time libraries.)
  for (const std::string& file : {std::string(VLT_STUB), dir / "a.exe"}) {
    const auto dynamic = runProcess({"/usr/bin/readelf", "-d", file});
    EXPECT_EQ(dynamic.out.find("(NEEDED)"), std::string::npos) << file << "\n" << dynamic.out;
    const auto headers = runProcess({"/usr/bin/readelf", "-lW", file});
    ASSERT_EQ(headers.exitCode, 0) << headers.err;
    EXPECT_EQ(headers.out.find("INTERP"), std::string::npos) << file << "\n" << headers.out;
    EXPECT_NE(headers.out.find("EXEC (Executable file)"), std::string::npos) << headers.out;
    const auto ldd = runProcess({"/usr/bin/ldd", file});
    EXPECT_NE((ldd.out + ldd.err).find("not a dynamic executable"), std::string::npos)
        << ldd.out << ldd.err;
  }
#endif

  // An empty environment (no DISPLAY, no HOME, no PATH) is console mode.
  fs::create_directories(dir / "out");
  const auto run = runProcess(
      {"/usr/bin/env", "-i", dir / "a.exe", "--dest", dir / "out", "--password-stdin", "--yes"},
      "pw\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(restoredBelow(dir / "out") + "/a.txt"), "a");
}

// A stand-alone file copied alone into an empty folder and run with that
// folder as its root: no C library, no /proc, no /dev, no /etc, no /tmp.
// Needs the right to change root (root, or a user namespace for unshare);
// skipped with the reason where the machine does not give it.
TEST_F(StandaloneProcess, RestoresInAnEmptyRoot) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer build links the program with its shared run-time libraries";
#endif
  const bool root = ::geteuid() == 0;
  const std::vector<std::string> enter =
      root ? std::vector<std::string>{"/usr/sbin/chroot"}
           : std::vector<std::string>{"/usr/bin/unshare", "-r", "--root"};
  if (!fs::exists(enter[0])) GTEST_SKIP() << enter[0] << " is not installed";
  makeSample();
  for (const bool strong : {false, true}) {
    SCOPED_TRACE(strong ? "strong" : "compatibility");
    const std::string jail = dir / (strong ? "jail-strong" : "jail");
    fs::create_directories(jail);
    std::vector<std::string> build{"-o", jail + "/Files.exe", dir / "data"};
    if (!strong) build.insert(build.begin(), "--compat");  // strong is the default
    ASSERT_EQ(sfx("Secret pass", build).exitCode, 0);

    std::vector<std::string> args = enter;
    if (root) {
      args.push_back(jail);
    } else {
      args.back() += "=" + jail;
    }
    args.insert(args.end(),
                {"/Files.exe", "--console", "--password-stdin", "--yes", "--dest", "/"});
    const auto run = runProcess(args, "Secret pass\n");
    // chroot and unshare report their own failures with 125 or 1 and their
    // name; the program's own messages start with the file's name.
    if (run.exitCode != 0 && run.err.find("Files.exe:") == std::string::npos &&
        (run.err.find("chroot:") != std::string::npos ||
         run.err.find("unshare:") != std::string::npos)) {
      GTEST_SKIP() << "cannot change root here: " << run.err;
    }
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    Tree restored = snapshot(jail);
    restored.erase("Files.exe");
    Tree expected;
    // Files are stored below the selected folder's name.
    for (const auto& [name, content] : original) expected["data/" + name] = content;
    EXPECT_EQ(restored, expected);
  }
}

TEST_F(StandaloneProcess, ProgramAloneSaysItCarriesNoFilesAndWritesNothing) {
  fs::create_directories(dir / "out");
  const auto run = restore(VLT_STUB, dir / "out", "any");
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.out.find("files stored:"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("carries no files"), std::string::npos) << run.err;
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

// The encrypted copies are never named: a file under a copy's stored name
// (one left by an older release, or anyone's) is neither asked about nor
// touched, with or without --overwrite.
TEST_F(StandaloneProcess, AFileUnderACopysNameIsLeftAlone) {
  put(dir / "data/a.txt", "a");
  ASSERT_EQ(sfx("pw", {"-o", dir / "a.exe", dir / "data"}).exitCode, 0);
  const std::string copy = restoredBelow(dir / "out") + "/Vlt~000001.tmp";
  put(copy, "in the way");
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    fs::remove(restoredBelow(dir / "out") + "/a.txt");
    const auto run =
        restore(dir / "a.exe", dir / "out", "pw",
                overwrite ? std::vector<std::string>{"--overwrite"} : std::vector<std::string>{});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(copy), "in the way");
    EXPECT_EQ(readFile(restoredBelow(dir / "out") + "/a.txt"), "a");
  }
}

// Names below `root` that start with ".": temporaries left behind.
std::vector<std::string> hiddenEntries(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().filename().string().starts_with('.')) found.push_back(e.path());
  }
  return found;
}

// Originals already in the destination: --overwrite replaces them with the
// stored files, each a new complete file (a second name of the old file
// keeps the old bytes); without it, and with no terminal to ask on, they
// stay and are named. Either way nothing hidden and no copy is left.
TEST_F(StandaloneProcess, ExistingOriginalsAreReplacedOnlyWithOverwrite) {
  makeSample();
  const std::string mine = "mine, and longer than the file that comes back";
  for (const bool strong : {false, true}) {
    const TempDir built;
    std::vector<std::string> build{"-o", built / "Files", dir / "data"};
    if (!strong) build.insert(build.begin(), "--compat");  // strong is the default
    ASSERT_EQ(sfx("pw", build).exitCode, 0);
    for (const bool overwrite : {true, false}) {
      SCOPED_TRACE(std::string(strong ? "strong" : "compatibility") +
                   (overwrite ? ", --overwrite" : ", no terminal"));
      const TempDir t;
      const std::string below = restoredBelow(t / "out");
      put(below + "/one file.txt", mine);
      put(below + "/sub folder/three.txt", "mine too");
      fs::create_hard_link(below + "/one file.txt", t / "second name");

      const auto run =
          restore(built / "Files.exe", t / "out", "pw",
                  overwrite ? std::vector<std::string>{"--overwrite"} : std::vector<std::string>{});
      EXPECT_EQ(readFile(t / "second name"), mine) << "the old file was written to";
      EXPECT_TRUE(hiddenEntries(t / "out").empty());
      EXPECT_FALSE(hasTemporaryCopy(t / "out"));
      EXPECT_EQ(run.err.find("password does not open it"), std::string::npos) << run.err;
      if (overwrite) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(snapshot(below), original);
        EXPECT_NE(run.out.find(below + "/one file.txt (replaced the file that was there)"),
                  std::string::npos)
            << run.out;
        // The mode of a restored file, not that of the temporary.
        EXPECT_EQ(fs::status(below + "/one file.txt").permissions(),
                  fs::status(below + "/two.bin").permissions());
      } else {
        EXPECT_EQ(run.exitCode, 1) << run.err;
        Tree expected = original;
        expected["one file.txt"] = mine;
        expected["sub folder/three.txt"] = "mine too";
        EXPECT_EQ(snapshot(below), expected);
        for (const char* kept : {"/one file.txt", "/sub folder/three.txt"}) {
          EXPECT_NE(run.err.find("Files.exe: kept \"" + below + kept +
                                 "\": a file of that name was already there and was not "
                                 "replaced"),
                    std::string::npos)
              << run.err;
        }
      }
    }
  }
}

// Damage in the archive after the first file: the first file comes back,
// the report names each other file with what became of it, and none as a
// file the password does not open.
TEST_F(StandaloneProcess, DamagedArchiveReportsWhatBecameOfEachFile) {
  put(dir / "data/a.txt", "first");
  put(dir / "data/b.bin", randomBytes(200000, 9));
  put(dir / "data/c.txt", "third");
  {
    const TempDir t;
    ASSERT_EQ(sfx("pw", {"-o", t / "Files", dir / "data"}).exitCode, 0);
    // Cut inside the data of b.bin (the second entry); the trailer stays.
    // Unsealed, as files were built before the seal: a sealed file is
    // refused whole before its archive is read.
    const std::string bytes = unsealed(readFile(t / "Files.exe"));
    writeFile(t / "Files.exe",
              bytes.substr(0, bytes.size() - 4 - 100000) + bytes.substr(bytes.size() - 4));
    fs::create_directories(t / "out");
    const auto run = restore(t / "Files.exe", t / "out", "pw");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string below = restoredBelow(t / "out") + "/";
    EXPECT_EQ(run.err.find("password does not open it"), std::string::npos) << run.err;
    for (const std::string& line :
         {"Files.exe: not restored: \"" + below +
              "b.bin\": restoring it failed (Cannot read archive); nothing of it was kept",
          "Files.exe: not restored: \"" + below +
              "Vlt~000003.tmp\": the archive is damaged before its data"}) {
      EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << line << "\n" << run.err;
    }
    EXPECT_EQ(snapshot(t / "out"), (Tree{{"data/a.txt", "first"}}));
    EXPECT_TRUE(hiddenEntries(t / "out").empty());
  }
}

// The files below `root` that the process `pid` holds open with no name:
// the restored copies and the decrypted file being written.
int namelessFilesOpenBelow(pid_t pid, const std::string& root) {
  int count = 0;
  std::error_code error;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code gone;
    const std::string target = fs::read_symlink(e.path(), gone).string();
    if (!gone && target.starts_with(root + "/") && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

// The console run stopped by each stop signal and killed by SIGKILL while a
// large file is restored (its copy, nameless, is the only file open there)
// and while it is decrypted (both copies and the output open): nothing named
// "Vlt~" and no hidden temporary is left, what is there is only complete
// originals, and a second run of the same file restores everything without
// any question.
TEST_F(StandaloneProcess, StoppedOrKilledRunLeavesNothingAndARetryRestoresAll) {
  std::string big(24 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 97);
  put(dir / "data/a big.bin", big);
  put(dir / "data/b.txt", "small");
  original = snapshot(dir / "data");
  ASSERT_EQ(sfx("pw", {"--compat", "-o", dir / "Files", dir / "data"}).exitCode, 0);

  struct Point {
    const char* what;
    int open;          // nameless files open below the destination at that point
    const char* said;  // in the report of a stop
  };
  const Point points[] = {
      {"restoring", 1, "the restore was stopped; nothing of it was written"},
      {"decrypting", 3, "the decryption was stopped; nothing of it was written"}};
  for (const Point& point : points) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
      SCOPED_TRACE(std::string(point.what) + ", signal " + std::to_string(sig));
      bool landed = false;
      for (int attempt = 0; attempt < 6 && !landed; ++attempt) {
        const TempDir t;
        const std::string dest = t / "out";
        fs::create_directories(dest);
        RunningProcess process(
            {dir / "Files.exe", "--console", "--dest", dest, "--password-stdin", "--yes"}, "pw\n");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until && ::kill(process.pid(), 0) == 0 &&
               namelessFilesOpenBelow(process.pid(), dest) != point.open) {
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        landed = std::chrono::steady_clock::now() < until && ::kill(process.pid(), sig) == 0;
        const ProcessResult r = process.wait();
        if (!landed || (r.signal == 0 && r.exitCode == 0)) {
          landed = false;
          continue;
        }
        if (sig == SIGKILL) {
          EXPECT_EQ(r.signal, SIGKILL);
        } else {
          EXPECT_EQ(r.exitCode, 1) << r.err;
          EXPECT_NE(r.err.find(point.said), std::string::npos) << r.err;
        }
        EXPECT_FALSE(hasTemporaryCopy(dest));
        EXPECT_TRUE(hiddenEntries(dest).empty());
        for (const auto& [name, content] : snapshot(restoredBelow(dest))) {
          EXPECT_TRUE(original.contains(name) && original.at(name) == content) << name;
        }

        const auto again = restore(dir / "Files.exe", dest, "pw");
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(snapshot(restoredBelow(dest)), original);
        EXPECT_FALSE(hasTemporaryCopy(dest));
      }
      EXPECT_TRUE(landed) << "never caught the program at that point";
    }
  }
}

// Every copy is held open until it is decrypted: a file of more files than
// a low soft limit on open files allows still restores whole.
TEST_F(StandaloneProcess, ManyFilesRestoreUnderALowOpenFileLimit) {
  for (int i = 0; i < 300; ++i)
    put(dir / ("data/f" + std::to_string(i) + ".txt"), "file " + std::to_string(i));
  original = snapshot(dir / "data");
  ASSERT_EQ(sfx("pw", {"--compat", "-o", dir / "Files", dir / "data"}).exitCode, 0);
  fs::create_directories(dir / "out");
  const auto run =
      runProcess({"/bin/sh", "-c",
                  "ulimit -Sn 256 && exec \"$0\" --console --dest \"$1\" --password-stdin --yes",
                  dir / "Files.exe", dir / "out"},
                 "pw\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(snapshot(restoredBelow(dir / "out")), original);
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
  // A file that carries files: the program alone says so before anything
  // else.
  const TempDir built;
  put(built / "data/a.txt", "a");
  ASSERT_EQ(sfx("pw", {"--compat", "-o", built / "Files", built / "data"}).exitCode, 0);
  for (const Case& c : cases) {
    std::vector<std::string> args{built / "Files.exe"};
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
// compete for one. The fonts come from the machine's fontconfig setup and
// are drawn anti-aliased: the "Destination directory" label takes many grey
// levels. Without any fontconfig setup the window still opens (fontconfig
// then falls back on its built-in font folders).
TEST_F(StandaloneProcess, WindowOpensUnderXvfb) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  makeSample();
  ASSERT_EQ(sfx("pw", {"-o", dir / "Files.exe", dir / "data"}).exitCode, 0);
  const std::string picture = std::string(VAULTINE_BUILD_DIR) + "/vlt-stub-window.png";
  const std::string withoutSetup =
      std::string(VAULTINE_BUILD_DIR) + "/vlt-stub-window-no-fontconfig.png";
  fs::remove(picture);
  fs::remove(withoutSetup);
  // One server for both runs; the second has no fontconfig setup at all.
  const std::string script = std::string(kStartXvfb) +
                             "\"$1\" --dest \"$4\" & p=$!\n"
                             "\"$2\" Vaultine \"$3\" 20 15 62 300 20; r=$?\n"
                             "kill $p; wait $p\n"
                             "echo next\n"
                             "FONTCONFIG_FILE=/nonexistent/fonts.conf \"$1\" --dest \"$4\" & p=$!\n"
                             "\"$2\" Vaultine \"$6\" 20 || r=1\n"
                             "kill $p $x; wait; exit $r\n";
  const auto run = runProcess({"/bin/sh", "-c", script, "sh", dir / "Files.exe", X_SCREENSHOT,
                               picture, dir / "data/sub folder", dir / "display", withoutSetup});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string first = run.out.substr(0, run.out.find("next"));
  const std::string second = run.out.substr(first.size());
  EXPECT_NE(first.find("480x470"), std::string::npos) << run.out;
  EXPECT_NE(second.find("480x470"), std::string::npos) << run.out;
  // With no window manager to place it, the window centres itself on the
  // 800 x 600 screen.
  EXPECT_NE(first.find("at 160 65\n"), std::string::npos) << run.out;
  EXPECT_GT(fs::file_size(picture), 1000u);
  EXPECT_GT(fs::file_size(withoutSetup), 1000u);
  const auto levels = first.find("levels ");
  ASSERT_NE(levels, std::string::npos) << run.out;
  EXPECT_GE(std::stoi(first.substr(levels + 7)), 6) << run.out;
  EXPECT_EQ(snapshot(dir / "data"), original);  // nothing restored without Decrypt
}

// A user's whole path through the window under Xvfb: the destination
// given on the command line is selected in the tree, the password typed,
// Decrypt pressed and its question answered, and the completion window
// closed; the files are then back below the destination. The completion
// window's picture is kept beside the main window's (vlt-stub-done.png).
TEST_F(StandaloneProcess, WindowRestoresAfterPasswordAndDecrypt) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  makeSample();
  ASSERT_EQ(sfx("secret pass", {"-o", dir / "Files.exe", dir / "data"}).exitCode, 0);
  fs::create_directories(dir / "out");
  const std::string picture = std::string(VAULTINE_BUILD_DIR) + "/vlt-stub-done.png";
  fs::remove(picture);
  const std::string script =
      std::string(kStartXvfb) +
      "\"$1\" --dest \"$4\" & p=$!\n"
      "\"$2\" wait Vaultine 480 type 'secret pass' key Return wait Confirm 0 key Return "
      "wait Vaultine 380 || { kill $p $x; wait; exit 1; }\n"
      "\"$3\" Vaultine \"$6\" 20\n"
      "\"$2\" wait Vaultine 380 key Return\n"
      "wait $p; s=$?; echo \"program $s\"\n"
      "kill $x; wait; exit 0\n";
  const auto run = runProcess({"/bin/sh", "-c", script, "sh", dir / "Files.exe", X_DRIVE,
                               X_SCREENSHOT, dir / "out", dir / "display", picture});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("program 0"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(snapshot(restoredBelow(dir / "out")), original);
  EXPECT_FALSE(hasTemporaryCopy(dir / "out"));
  EXPECT_GT(fs::file_size(picture), 1000u);
}

// The window's overwrite question for an original that is already there,
// answered Yes, replaces it; a destination with long folder names shows
// whole in that question and in the completion box (wrapped inside it, not
// cut off at its right edge). The completion box's picture is kept in the
// build folder (vlt-stub-long-paths.png).
TEST_F(StandaloneProcess, WindowReplacesOnYesAndShowsLongPathsWhole) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  makeSample();
  // The compatibility format: the strong one derives a key for each file,
  // seconds that the window steps below do not wait for on a busy machine.
  ASSERT_EQ(sfx("pw", {"--compat", "-o", dir / "Files.exe", dir / "data"}).exitCode, 0);
  std::string dest = dir / "out";
  for (const char c : {'L', 'M', 'N'}) dest += "/" + std::string(60, c);
  const std::string below = restoredBelow(dest);
  put(below + "/one file.txt", "mine");
  // A link in place of "sub folder": that file is refused by name, without
  // a question, and nothing is written where the link leads.
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", below + "/sub folder");
  const std::string picture = std::string(VAULTINE_BUILD_DIR) + "/vlt-stub-long-paths.png";
  fs::remove(picture);
  // The completion box starts at (15, 70), 350 wide, and ends 90 pixels
  // above the window's bottom; its inside is measured.
  const std::string script =
      std::string(kStartXvfb) +
      "\"$1\" --dest \"$4\" & p=$!\n"
      "\"$2\" wait Vaultine 480 type pw key Return wait Confirm 0 key Return "
      "answer Confirm -400 y wait Vaultine 380 || { kill $p $x; wait; exit 1; }\n"
      "\"$3\" Vaultine \"$6\" 20 17 72 346 -92\n"
      "\"$2\" wait Vaultine 380 key Return\n"
      "wait $p; s=$?; echo \"program $s\"\n"
      "kill $x; wait; exit 0\n";
  const auto run = runProcess({"/bin/sh", "-c", script, "sh", dir / "Files.exe", X_DRIVE,
                               X_SCREENSHOT, dest, dir / "display", picture});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("program 1"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(readFile(below + "/one file.txt"), "first file");
  EXPECT_EQ(readFile(below + "/two.bin"), original.at("two.bin"));
  EXPECT_TRUE(snapshot(dir / "outside").empty());
  EXPECT_FALSE(hasTemporaryCopy(dir / "out"));
  EXPECT_TRUE(hiddenEntries(dir / "out").empty());

  // About 700 characters of report: many lines of text, none reaching the
  // right edge of the box.
  const auto ink = run.out.find("ink rows ");
  ASSERT_NE(ink, std::string::npos) << run.out;
  int rows = 0;
  int right = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str() + ink, "ink rows %d right %d", &rows, &right), 2);
  EXPECT_GE(rows, 6) << run.out;
  EXPECT_GT(right, 200) << run.out;
  EXPECT_LT(right, 346 - 10) << run.out;
}

}  // namespace
}  // namespace vaultine::test

namespace vaultine::test {
namespace {

// A stand-alone file from someone else: the real program, a forged archive
// that the password "pw" opens, and the trailer.
std::string forgedStandalone(const std::string& archive) {
  const std::string program = readFile(VLT_STUB);
  return program + archive + int32Bytes(static_cast<int32_t>(program.size()));
}

TEST_F(StandaloneProcess, ForgedFilesCostBoundedMemoryAndWriteNothing) {
  const std::string title = exebuilder::passwordTitle("pw");
  std::string lines;
  for (int k = 0; k < 2340; ++k) lines += "a\t0=0\r\n";
  const std::string zeros(16384, '\0');
  struct Case {
    const char* what;
    std::string archive;
    int exitCode;
    const char* err;
  };
  const Case cases[] = {
      {"8.4 million listed files",
       ForgedArchive(title, 0, 1)
           .entry("FILE:LIST")
           .repeatedSegment(lines, 3600)
           .entry("a")
           .segment("")
           .finish(),
       2, "File corrupted"},
      {"an entry listed as 5 bytes holding 65 MB",
       ForgedArchive(title, 5, 1)
           .entry("FILE:LIST")
           .segment("big\t0=5\r\n")
           .entry("big")
           .repeatedSegment(zeros, 4000)
           .finish(),
       2, "File corrupted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir t;
    writeFile(t / "forged.exe", forgedStandalone(c.archive));
    ::chmod((t / "forged.exe").c_str(), 0700);
    fs::create_directories(t / "out");
    const auto run = restore(t / "forged.exe", t / "out", "pw");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_LT(run.peakRssKiB, 64 * 1024);
    EXPECT_TRUE(snapshot(t / "out").empty());
  }
}

TEST_F(StandaloneProcess, ControlCharactersInStoredNamesAreEscapedAndNeverCreated) {
  const std::string title = exebuilder::passwordTitle("pw");
  // (A newline would end the file-ID line and leave the whole file corrupted.)
  const std::string name =
      "trip/a\x1b]0;owned\x07"
      "b";
  const std::string archive = ForgedArchive(title, 3 + 40, 1)
                                  .entry("FILE:LIST")
                                  .segment(name + "\t0=3\r\n")
                                  .entry(name)
                                  .segment("abc")
                                  .finish();
  writeFile(dir / "forged.exe", forgedStandalone(archive));
  ::chmod((dir / "forged.exe").c_str(), 0700);
  fs::create_directories(dir / "out");
  const auto run = restore(dir / "forged.exe", dir / "out", "pw");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  for (const char c : run.out + run.err) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) << run.out << run.err;
  }
  EXPECT_NE(run.err.find("a\\x1b]0;owned\\x07b\": its name holds a control character"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(snapshot(dir / "out").empty());
}

}  // namespace
}  // namespace vaultine::test
