// vaultine-cli encrypt|decrypt|wipe as scripts call them: whole folder trees
// go through encryption and back unchanged, failures have their exit status
// and list the files, and usage errors change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>

#include "platform/fs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// Puts the executable path from VAULTINE_CLI in front of the subcommand, so tests pass only the
// subcommand and its options; input goes to the process's standard input, which the
// --password-stdin runs read, and workingDir lets relative path arguments resolve against a test
// folder.
ProcessResult cli(std::vector<std::string> args, const std::string& input = "",
                  const std::string& workingDir = "") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, input, workingDir);
}

// Relative path -> content; folders map to "<folder>".
using Tree = std::map<std::string, std::string>;

// Keys each entry by its path relative to root, so two snapshots of the same tree compare equal
// with map equality whatever order the folders are listed in; root itself is not an entry, and
// folders are recorded so an emptied folder still shows.
Tree snapshot(const std::string& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    tree[name] = entry.is_directory() ? "<folder>" : readFile(entry.path().string());
  }
  return tree;
}

// Creates the missing parent folders first, so a deep path such as "sub dir/deeper/notes" needs no
// separate folder call.
void put(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  writeFile(path, content);
}

// Names that differ only in case, spaces, non-ASCII letters, an empty file, a
// file of several engine blocks, no extension, and a dot-file that a folder
// listing skips.
Tree makeSampleTree(const std::string& root) {
  put(root + "/a.txt", "lower case name");
  put(root + "/A.txt", "UPPER CASE NAME");
  put(root + "/empty", "");
  // At 250000 bytes this is the file that spans several engine blocks.
  put(root + "/big.bin", randomBytes(250000, 7));
  put(root + "/sub dir/r\xC3\xA9sum\xC3\xA9 \xC3\x9F.txt", "accented");
  put(root + "/sub dir/deeper/notes", "no extension");
  // This is the seventh file; the tests expect 6 files to be processed, so this one is the file
  // the commands leave alone.
  put(root + "/sub dir/.profile", "skipped inside folders");
  // The returned snapshot is the reference that each test compares the tree against after running
  // a command.
  return snapshot(root);
}

// Matches a path with a dot-component below the top level, such as "sub dir/.profile"; a top-level
// ".x" has no "/." and does not match.
bool isSkippedDotFile(const std::string& name) { return name.find("/.") != std::string::npos; }

TEST(CliBatch, EncryptThenDecryptGivesBackTheTree) {
  struct Case {
    std::vector<std::string> encryptArgs;
    std::vector<std::string> decryptArgs;
    std::string newNames;  // pattern of the encrypted names; empty: encrypted in place
    // True only in the --compat case, which has no --delete-originals, so the plain files stay
    // next to the encrypted ones.
    bool originalsKept;
  };
  // The --keep-names case encrypts in place, so its names stay and the contents change; the
  // --keep-ext pattern allows .txt, .bin or no extension, because "empty" and "notes" have none.
  const Case cases[] = {
      {{"--compat"}, {"--delete-encrypted"}, R"(F\d{6}\.vlt)", true},
      {{"--keep-names"}, {}, "", false},
      {{"--no-checker", "--delete-originals"},
       {"--no-checker", "--delete-encrypted"},
       R"(F\d{6}\.vlt)",
       false},
      {{"--prefix", "Enc ", "--ext", ".sec", "--delete-originals"},
       {"--delete-encrypted"},
       R"(Enc \d{6}\.sec)",
       false},
      {{"--keep-ext", "--delete-originals"},
       {"--delete-encrypted"},
       R"(F\d{6}(\.txt|\.bin)?)",
       false},
  };
  for (const auto& c : cases) {
    // Labels failures by the first encrypt option; every case has at least one, so front() is
    // valid.
    SCOPED_TRACE(c.encryptArgs.front());
    TempDir dir;
    const std::string root = dir / "tree";
    const Tree original = makeSampleTree(root);

    std::vector<std::string> encrypt{"encrypt", "--password-stdin"};
    encrypt.insert(encrypt.end(), c.encryptArgs.begin(), c.encryptArgs.end());
    encrypt.push_back(root);
    auto r = cli(encrypt, "pass word\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Six is the seven sample files minus the skipped dot-file.
    EXPECT_NE(r.err.find("encrypted 6 files"), std::string::npos) << r.err;

    const Tree encrypted = snapshot(root);
    int newFiles = 0;
    for (const auto& [name, content] : encrypted) {
      auto old = original.find(name);
      if (old != original.end()) {
        // A name that existed before must keep its content exactly when the plain files were kept,
        // or when it is a folder or the skipped dot-file; in the --keep-names case every other
        // file must have changed.
        const bool unchanged = content == old->second;
        EXPECT_EQ(unchanged, c.originalsKept || content == "<folder>" || isSkippedDotFile(name))
            << name;
      } else {
        ++newFiles;
        // Only the filename is matched, because encrypted files sit in the subfolders too, for
        // example under "sub dir/deeper".
        EXPECT_TRUE(std::regex_match(fs::path(name).filename().string(), std::regex(c.newNames)))
            << name;
      }
    }
    // Renaming modes add one file per encrypted file (6); in-place encryption adds none, so the
    // entry set must stay the same size.
    EXPECT_EQ(newFiles, c.newNames.empty() ? 0 : 6);
    if (c.newNames.empty()) {
      EXPECT_EQ(encrypted.size(), original.size());
    }

    // The kept plain files are removed so decrypt has to recreate them from the encrypted files;
    // leaving them would make decrypt hit existing names, which fails without --overwrite as a
    // later test shows.
    if (c.originalsKept) {
      for (const auto& [name, content] : original) {
        if (content != "<folder>" && !isSkippedDotFile(name)) fs::remove(root + "/" + name);
      }
    }
    std::vector<std::string> decrypt{"decrypt", "--password-stdin"};
    decrypt.insert(decrypt.end(), c.decryptArgs.begin(), c.decryptArgs.end());
    decrypt.push_back(root);
    r = cli(decrypt, "pass word\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Equality needs the case-only and non-ASCII names, the empty file and the contents all
    // restored, and the encrypted files gone (or decrypted in place).
    EXPECT_EQ(snapshot(root), original);
  }
}

TEST(CliBatch, PathsFromSeveralFoldersAndSpellingsAreListedOnce) {
  TempDir dir;
  put(dir / "one/x.txt", "first");
  put(dir / "two/y.txt", "second");
  fs::create_directories(dir / "empty");
  // The same file three times, once through its folder: encrypting it twice
  // in place would need two decryptions to read it again.
  auto r = cli({"encrypt", "--password-stdin", "--keep-names", "./one/x.txt", dir / "two",
                "one/../one/x.txt", "one"},
               "pw\n", dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("encrypted 2 files"), std::string::npos) << r.err;
  // A single in-place decryption giving back "first" shows that x.txt was encrypted only once.
  r = cli({"decrypt", "--password-stdin", "one", "two"}, "pw\n", dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "one/x.txt"), "first");
  EXPECT_EQ(readFile(dir / "two/y.txt"), "second");

  // Nothing to do is not a failure.
  r = cli({"encrypt", "--password-stdin", dir / "empty"}, "pw\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("no files"), std::string::npos) << r.err;
}

TEST(CliBatch, WrongPasswordListsTheFilesAndChangesNothing) {
  TempDir dir;
  const std::string root = dir / "tree";
  makeSampleTree(root);
  // --delete-originals leaves only encrypted files, so any change a failed decryption made would
  // show in the snapshot.
  ASSERT_EQ(cli({"encrypt", "--password-stdin", "--compat", "--delete-originals", root}, "right\n")
                .exitCode,
            0);
  const Tree encrypted = snapshot(root);

  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "current format");
    std::vector<std::string> args{"decrypt", "--password-stdin", "--delete-encrypted", root};
    // --legacy goes right after "decrypt", ahead of the path argument.
    if (legacy) args.insert(args.begin() + 1, "--legacy");
    auto r = cli(args, "wrong\n");
    // Status 1 marks files that failed, unlike status 2, which the usage-error test expects for
    // bad command lines.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    for (const auto& [name, content] : encrypted) {
      if (content == "<folder>" || isSkippedDotFile(name)) continue;
      EXPECT_NE(r.err.find(root + "/" + name), std::string::npos) << name << "\n" << r.err;
    }
    EXPECT_NE(r.err.find("0 of 6"), std::string::npos) << r.err;
    // Even with --delete-encrypted, the encrypted files that failed are left in place.
    EXPECT_EQ(snapshot(root), encrypted);
  }
}

// Each command derives the Argon2id key once (at the default cost), so the
// whole tree costs three derivations.
TEST(CliBatch, StrongFilesRoundTripWhateverTheDecryptOptions) {
  TempDir dir;
  const std::string root = dir / "tree";
  const Tree original = makeSampleTree(root);
  auto r = cli({"encrypt", "--password-stdin", "--strong", "--delete-originals", root}, "pw\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Tree encrypted = snapshot(root);
  for (const auto& [name, content] : encrypted) {
    if (content == "<folder>" || isSkippedDotFile(name)) continue;
    // rfind with position 0 only compares at the start, so this checks that the file begins with
    // the strong format's magic.
    EXPECT_EQ(content.rfind("VLTSTRG", 0), 0u) << name;
  }

  // "Pw" differs from "pw" only in case and must be rejected for all 6 files.
  r = cli({"decrypt", "--password-stdin", root}, "Pw\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("wrong password"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("0 of 6"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(root), encrypted);

  // Strong files are found by their magic: --no-checker does not matter.
  r = cli({"decrypt", "--password-stdin", "--no-checker", "--delete-encrypted", root}, "pw\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(snapshot(root), original);
}

// Strong unless --compat (the verifying compatibility format, with the main
// window's constants) or --no-checker (the non-verifying one); the engine
// command reads each back only as that format.
TEST(CliBatch, EncryptWritesTheStrongFormatUnlessAskedForACompatibilityOne) {
  struct Case {
    std::vector<std::string> options;
    bool strong;
    std::vector<std::string> engineFormat;  // what `engine decrypt` needs to read it
  };
  // The empty option list checks that strong is the default.
  const Case cases[] = {{{}, true, {}},
                        {{"--strong"}, true, {}},
                        {{"--compat"}, false, {"--compat"}},
                        {{"--no-checker"}, false, {"--no-verif"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    TempDir dir;
    put(dir / "a.txt", "plain");
    std::vector<std::string> args{"encrypt", "--password-stdin"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir / "a.txt");
    auto r = cli(args, "pw\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A single file encrypted beside its source gets the first numbered name, F000001.vlt.
    const std::string encrypted = readFile(dir / "F000001.vlt");
    EXPECT_EQ(encrypted.rfind("VLTSTRG", 0) == 0, c.strong);

    fs::create_directories(dir / "out");
    args = {"engine", "decrypt", "--password-stdin"};
    args.insert(args.end(), c.engineFormat.begin(), c.engineFormat.end());
    // The plain file comes out as out/a.txt, so the original name is restored from the encrypted
    // file.
    args.insert(args.end(), {dir / "F000001.vlt", dir / "out"});
    r = cli(args, "pw\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir / "out/a.txt"), "plain");
  }
}

TEST(CliBatch, ExistingStoredNameIsReplacedOnlyWithOverwrite) {
  TempDir dir;
  put(dir / "a.txt", "version 1");
  ASSERT_EQ(cli({"encrypt", "--password-stdin", dir / "a.txt"}, "pw\n").exitCode, 0);
  // The restored name now collides with a newer file, since encrypt kept the original without
  // --delete-originals.
  writeFile(dir / "a.txt", "version 2");

  auto r = cli({"decrypt", "--password-stdin", dir / "F000001.vlt"}, "pw\n");
  // The collision fails with status 1, names the existing path and points to --overwrite, leaving
  // version 2 untouched.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(dir / "a.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--overwrite"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "a.txt"), "version 2");

  r = cli({"decrypt", "--password-stdin", "--overwrite", dir / "F000001.vlt"}, "pw\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "a.txt"), "version 1");
  EXPECT_TRUE(platform::fileExists(dir / "F000001.vlt"));  // kept without --delete-encrypted
}

TEST(CliBatch, LegacyFilesAreReadAndKeptUnlessAskedToDelete) {
  TempDir dir;
  put(dir / "old.txt", "written by the previous release");
  // The previous release: another keystream range and a 20-character web address.
  ASSERT_EQ(cli({"engine", "encrypt", "--password-stdin", "--tir", "734196", "--verif",
                 "www.vaultine-old.com", dir / "old.txt", dir / "old.vlt"},
                "pw\n")
                .exitCode,
            0);
  // Removed so that decrypting can recreate old.txt without a collision.
  fs::remove(dir / "old.txt");

  // Without --legacy the previous release's file is not readable and fails with status 1.
  EXPECT_EQ(cli({"decrypt", "--password-stdin", dir / "old.vlt"}, "pw\n").exitCode, 1);
  auto r = cli({"decrypt", "--password-stdin", "--legacy", dir / "old.vlt"}, "pw\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "old.txt"), "written by the previous release");
  EXPECT_TRUE(platform::fileExists(dir / "old.vlt"));

  // Removed again so the second decryption does not collide with the file the first one restored.
  fs::remove(dir / "old.txt");
  r = cli({"decrypt", "--password-stdin", "--legacy", "--delete-encrypted", dir / "old.vlt"},
          "pw\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(platform::pathExists(dir / "old.vlt"));
}

TEST(CliBatch, WipeAsksFirstAndKeepsTheFolders) {
  TempDir dir;
  const std::string root = dir / "tree";
  const Tree original = makeSampleTree(root);

  // With no --yes and no terminal to confirm on, wipe stops with status 2 and names --yes.
  auto r = cli({"wipe", root});  // no terminal to ask on
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(root), original);

  r = cli({"wipe", "--yes", root});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("wiped 6 files"), std::string::npos) << r.err;
  Tree left;
  // Only folders and the skipped dot-file are expected to remain, so wiped files are removed, not
  // just emptied.
  for (const auto& [name, content] : original) {
    if (content == "<folder>" || isSkippedDotFile(name)) left[name] = content;
  }
  EXPECT_EQ(snapshot(root), left);
}

TEST(CliBatch, WipeReportsAFileItCannotWipeAndGoesOn) {
  TempDir dir;
  put(dir / "d/locked.txt", "read-only");
  put(dir / "d/other.txt", "wipe me");
  // Mode 0400 leaves the file readable but not writable, so it cannot be wiped.
  ASSERT_EQ(::chmod((dir / "d/locked.txt").c_str(), 0400), 0);
  auto r = cli({"wipe", "--yes", dir / "d"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(dir / "d/locked.txt"), std::string::npos) << r.err;
  // The other file is still wiped, so the summary reports 1 of 2 with status 1.
  EXPECT_NE(r.err.find("1 of 2"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "d/locked.txt"), "read-only");
  EXPECT_FALSE(platform::pathExists(dir / "d/other.txt"));
}

TEST(CliBatch, UsageErrorsChangeNothing) {
  TempDir dir;
  const std::string root = dir / "tree";
  const Tree original = makeSampleTree(root);
  struct Case {
    std::vector<std::string> args;
    // Most cases pipe a password; the two that override input test an absent and an empty
    // password.
    std::string input = "pw\n";
  };
  const Case cases[] = {
      {{"encrypt", "--password-stdin"}},
      {{"encrypt", "--password-stdin", root, dir / "missing"}},
      {{"encrypt", "--password-stdin", "--keep-names", "--prefix", "X", root}},
      {{"encrypt", "--password-stdin", "--ext", "abc", "--keep-ext", root}},
      {{"encrypt", "--password-stdin", "--ext", "", root}},
      {{"encrypt", "--password-stdin", "--prefix", "../F", root}},
      {{"encrypt", "--password-stdin", "--bogus", root}},
      {{"encrypt", root}, ""},  // no terminal to ask the password on
      {{"encrypt", "--password-stdin", root}, "\n"},
      {{"encrypt", "--password-file", dir / "missing", root}},
      {{"decrypt", "--password-stdin", "--keep-names", root}},
      {{"decrypt", "--password-stdin", "--legacy", "--no-checker", root}},
      {{"encrypt", "--password-stdin", "--strong", "--no-checker", root}},
      {{"encrypt", "--password-stdin", "--strong", "--compat", root}},
      {{"encrypt", "--password-stdin", "--compat", "--no-checker", root}},
      {{"decrypt", "--password-stdin", "--compat", root}},
      {{"decrypt", "--password-stdin", "--strong", root}},
      {{"wipe", "--yes", "--password-stdin", root}},
      {{"wipe", "--yes", root, dir / "missing"}},
      {{"wipe", "--yes"}},
  };
  for (const auto& c : cases) {
    auto r = cli(c.args, c.input);
    // Each case must exit with status 2 and explain itself on stderr.
    EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(c.args) << ": " << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  // All cases share one tree, so one snapshot at the end shows that none of them touched it.
  EXPECT_EQ(snapshot(root), original);
  // --help exits with 0, so status 2 above comes from the bad arguments and not from every
  // non-running call.
  EXPECT_EQ(cli({"encrypt", "--help"}).exitCode, 0);
}

}  // namespace
}  // namespace vaultine::test
