// Stand-alone files built by vaultine-cli sfx, restored where something
// other than the file fails: a disk that fills up, memory refused to the
// password check. Each failure is named for what it is, never as a wrong
// password or a damaged file, and nothing half-written is left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "support/process.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

Tree filesBelow(const std::string& root) {
  Tree tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_directory()) tree[fs::relative(e.path(), root).string()] = readFile(e.path());
  }
  return tree;
}

// data/a.txt, data/big.bin (`bigSize` bytes) and data/c.txt built into
// `target` with the password "pw"; `format` is passed to sfx as it is.
// Returns the file written (sfx may add a suffix for the target system).
std::string build(const TempDir& dir, const std::string& target, const std::string& format,
                  std::size_t bigSize) {
  fs::create_directories(dir / "data");
  writeFile(dir / "data/a.txt", "first");
  writeFile(dir / "data/big.bin", randomBytes(bigSize, 3));
  writeFile(dir / "data/c.txt", "third");
  std::vector<std::string> args{VAULTINE_CLI, "sfx", "--password-stdin", "-o", target};
  if (!format.empty()) args.push_back(format);
  args.push_back(dir / "data");
  EXPECT_EQ(runProcess(args, "pw\n").exitCode, 0);
  return fs::exists(target) ? target : target + ".exe";
}

// The files that fit come back; the one that does not is named with the
// system's reason, and the restore is not reported as damage.
TEST(StandaloneFailure, AFullDiskIsNamedForTheFileItStopped) {
  for (const std::string format : {"--strong", "--compat"}) {
    SCOPED_TRACE(format);
    const TempDir dir;
    const std::string file = build(dir, dir / "Files", format, 600000);
    SmallDisk disk(dir / "disk", 256);
    REQUIRE_SMALL_DISK(disk);
    const auto run =
        runProcess({file, "--console", "--dest", disk.path(), "--password-stdin", "--yes"}, "pw\n");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.signal, 0);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("data/big.bin\": No space left on device"), std::string::npos)
        << run.err;
    for (const char* wrong : {"damaged", "Wrong password", "corrupted"}) {
      EXPECT_EQ(run.err.find(wrong), std::string::npos) << wrong << "\n" << run.err;
    }
    EXPECT_EQ(filesBelow(disk.path()), (Tree{{"data/a.txt", "first"}, {"data/c.txt", "third"}}));
  }
}

// With less memory than Argon2id asks, the right password is not called
// wrong: the program says it could not check it and writes nothing.
TEST(StandaloneFailure, MemoryRefusedToThePasswordCheckIsSaid) {
  struct Case {
    const char* format;
    int kib;  // address space: enough to start, too little for the check
  };
  for (const Case& c : {Case{"--strong", 160 * 1024}, Case{"--compat", 48 * 1024}}) {
    SCOPED_TRACE(c.format);
    const TempDir dir;
    const std::string file = build(dir, dir / "Files", c.format, 1000);
    fs::create_directories(dir / "out");
    const auto run = runProcess({"/bin/sh", "-c",
                                 "ulimit -v " + std::to_string(c.kib) +
                                     " && exec \"$0\" --console --dest \"$1\" --password-stdin "
                                     "--yes",
                                 file, dir / "out"},
                                "pw\n");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("Not enough memory to check the password"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Wrong password"), std::string::npos) << run.err;
    EXPECT_TRUE(filesBelow(dir / "out").empty());
  }
}

}  // namespace
}  // namespace vaultine::test
