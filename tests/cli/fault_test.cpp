// vaultine-cli on a disk that fills up or is read-only: a small tmpfs the
// test mounts (so these run as root only; elsewhere the engines' and the
// archive writer's own suites inject the failures in-process). In every case
// the command says it did not finish, nothing claims success, and no
// original is lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "platform/fs.h"
#include "support/process.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

ProcessResult cli(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, input);
}

std::string noise(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Encrypting or decrypting on a disk without room for the output: the
// original stays, even with the delete option, and no output is left.
TEST(CliFaults, FullDiskKeepsOriginalsAndLeavesNoOutput) {
  struct Case {
    const char* title;
    std::vector<std::string> args;  // before the file
    bool encryptFirst;              // the file on the disk is an encrypted one
  };
  const Case cases[] = {
      {"encrypt", {"encrypt", "--password-stdin", "--delete-originals"}, false},
      {"decrypt", {"decrypt", "--password-stdin", "--delete-encrypted"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    const std::string content = noise(300000, 1);
    std::string name = "data.bin";
    if (c.encryptFirst) {  // made on the ordinary disk, then moved in
      writeFile(dir / "data.bin", content);
      ASSERT_EQ(cli({"encrypt", "--password-stdin", "--delete-originals", dir / "data.bin"}, "pw\n")
                    .exitCode,
                0);
      name = *namesIn(dir.path()).begin();
    } else {
      writeFile(dir / name, content);
    }
    const std::string original = readFile(dir / name);
    SmallDisk disk(dir / "disk", 400);  // room for the file, not for a copy
    REQUIRE_SMALL_DISK(disk);
    const std::string onDisk = dir / "disk/" + name;
    fs::copy_file(dir / name, onDisk);
    fs::remove(dir / name);

    std::vector<std::string> args = c.args;
    args.push_back(onDisk);
    const auto r = cli(args, "pw\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(namesIn(dir / "disk"), std::set<std::string>{name}) << r.err;
    EXPECT_EQ(readFile(onDisk), original);
  }
}

// The same on a read-only disk: refused at once, nothing changes.
TEST(CliFaults, ReadOnlyDiskIsRefusedAndKeepsEveryFile) {
  TempDir dir;
  SmallDisk disk(dir / "disk", 1024);
  REQUIRE_SMALL_DISK(disk);
  writeFile(dir / "disk/a.txt", "alpha");
  writeFile(dir / "disk/b.txt", "beta");
  ASSERT_TRUE(disk.makeReadOnly());
  struct Case {
    std::vector<std::string> args;  // before the folder
    const char* says;               // what the error output must mention
  };
  const Case cases[] = {
      {{"encrypt", "--password-stdin", "--delete-originals"}, "Read-only file system"},
      {{"wipe", "--yes"}, "cannot wipe \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> full = c.args;
    full.push_back(dir / "disk");
    const auto r = cli(full, "pw\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0 of 2"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir / "disk/a.txt"), "alpha");
    EXPECT_EQ(readFile(dir / "disk/b.txt"), "beta");
    EXPECT_EQ(namesIn(dir / "disk"), (std::set<std::string>{"a.txt", "b.txt"}));
  }
}

// An archive that does not fit: the command fails and leaves no archive
// that could pass for a backup.
TEST(CliFaults, FullDiskDuringArchiveCreationLeavesNoArchive) {
  TempDir dir;
  writeFile(dir / "a.bin", noise(200000, 2));
  writeFile(dir / "b.bin", noise(200000, 3));
  SmallDisk disk(dir / "disk", 256);
  REQUIRE_SMALL_DISK(disk);
  const auto r = cli({"archive", "create", dir / "disk/x.arc", dir / "a.bin", dir / "b.bin"});
  EXPECT_NE(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("x.arc"), std::string::npos) << r.err;
  EXPECT_TRUE(namesIn(dir / "disk").empty()) << r.err;
}

// A stand-alone file that does not fit: the command fails and leaves no
// program behind; every original is either still there or, when the
// originals were to be deleted, kept as its complete encrypted copy.
TEST(CliFaults, FullDiskDuringAStandAloneBuildLeavesNoProgram) {
  // Room for the program and a little more, so that the disk fills up
  // while the encrypted copies are being added.
  long programKiB = 0;
  {
    TempDir dir;
    writeFile(dir / "tiny.txt", "x");
    ASSERT_EQ(
        cli({"sfx", "--password-stdin", "-o", dir / "tiny.exe", dir / "tiny.txt"}, "pw\n").exitCode,
        0);
    programKiB = static_cast<long>(fs::file_size(dir / "tiny.exe") / 1024);
  }
  for (const bool deleteOriginals : {false, true}) {
    SCOPED_TRACE(deleteOriginals);
    TempDir dir;
    fs::create_directories(dir / "data");
    writeFile(dir / "data/a.bin", noise(300000, 4));
    writeFile(dir / "data/b.bin", noise(300000, 5));
    SmallDisk disk(dir / "disk", programKiB + 400);
    REQUIRE_SMALL_DISK(disk);
    std::vector<std::string> args = {"sfx", "--password-stdin", "-o", dir / "disk/Files.exe"};
    if (deleteOriginals) args.push_back("--delete-originals");
    args.push_back(dir / "data");
    const auto r = cli(args, "pw\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(namesIn(dir / "disk").empty()) << r.err;
    // Nothing is lost: an original that is gone has its encrypted copy
    // beside it, and the command says so.
    const std::set<std::string> left = namesIn(dir / "data");
    EXPECT_EQ(left.size(), 2u) << r.err;
    if (!deleteOriginals || left.count("a.bin") + left.count("b.bin") == 2) {
      EXPECT_EQ(left, (std::set<std::string>{"a.bin", "b.bin"})) << r.err;
    } else {
      EXPECT_NE(r.err.find("encrypted copies are kept"), std::string::npos) << r.err;
    }
  }
}

// Wiping overwrites in place and needs no room: a full disk is wiped all the same.
TEST(CliFaults, WipeOnAFullDiskStillWipes) {
  TempDir dir;
  SmallDisk disk(dir / "disk", 256);
  REQUIRE_SMALL_DISK(disk);
  writeFile(dir / "disk/secret.txt", noise(100000, 6));
  {
    // Fill what is left.
    std::ofstream filler(dir / "disk/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const auto r = cli({"wipe", "--yes", dir / "disk/secret.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(namesIn(dir / "disk"), std::set<std::string>{"filler"});
}

// A folder the user may not open, in the middle of the selection: it is
// named, the others are encrypted, the folder is left alone and the command
// says it did not do everything. Root opens every folder, so as root the
// command runs as nobody on a tree handed to nobody.
TEST(CliFaults, FolderWithoutPermissionIsLeftAndTheRestIsDone) {
  TempDir dir;
  for (const char* name : {"tree/a.txt", "tree/closed/secret.txt", "tree/z/b.txt"}) {
    fs::create_directories(fs::path(dir / name).parent_path());
    writeFile(dir / name, "text");
  }
  std::vector<std::string> args = {VAULTINE_CLI, "encrypt", "--password-stdin", dir / "tree"};
  if (::geteuid() == 0) {
    if (!platform::fileExists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv to drop root";
    ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
    }
    args.insert(args.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  ASSERT_EQ(::chmod((dir / "tree/closed").c_str(), 0), 0);
  const ProcessResult r = runProcess(args, "pw\n");
  ::chmod((dir / "tree/closed").c_str(), 0700);
  if (r.exitCode == 126 || r.exitCode == 127) {
    GTEST_SKIP() << "nobody may not run the program from this build folder";
  }
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("\"" + dir / "tree/closed" + "\": Permission denied"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("encrypted 2 files"), std::string::npos) << r.err;
  EXPECT_EQ(namesIn(dir / "tree/closed"), std::set<std::string>{"secret.txt"});
  EXPECT_EQ(namesIn(dir / "tree/z").size(), 2u) << "b.txt and its encrypted copy";
  EXPECT_EQ(namesIn(dir / "tree").size(), 4u) << "a.txt, its copy and the two folders";
}

}  // namespace
}  // namespace vaultine::test
