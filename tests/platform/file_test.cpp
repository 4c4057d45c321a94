// Files with 64-bit positions, exclusive opening and the read-only rule.
#include "platform/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vaultine::platform {
namespace {

using test::TempDir;

TEST(File, SeeksAndWritesBeyondFourGigabytes) {
  TempDir dir;
  File f;
  ASSERT_TRUE(f.createNew(dir / "big"));
  // far is 5 GiB plus 3 (5368709123), past any 32-bit offset. Writing one byte there makes the
  // size far + 1.
  const int64_t far = (int64_t{5} << 30) + 3;
  ASSERT_TRUE(f.seek(far));
  ASSERT_EQ(f.write("x", 1), 1);
  EXPECT_EQ(f.size(), far + 1);
  ASSERT_TRUE(f.seek(far));
  char c = 0;
  EXPECT_EQ(f.read(&c, 1), 1);
  EXPECT_EQ(c, 'x');
}

// While one File has the path open, a second File cannot open it. Once the first closes, it can.
TEST(File, OpeningIsExclusive) {
  TempDir dir;
  test::writeFile(dir / "a", "abc");
  File first, second;
  ASSERT_TRUE(first.openRead(dir / "a"));
  EXPECT_FALSE(second.openRead(dir / "a"));
  first.close();
  EXPECT_TRUE(second.openRead(dir / "a"));
}

// createNew fails on an existing file and leaves its content alone. On a dangling symbolic link it
// also fails, and it does not create the link's target.
TEST(File, CreateNewNeverReplacesAnything) {
  TempDir dir;
  test::writeFile(dir / "a", "abc");
  File f;
  EXPECT_FALSE(f.createNew(dir / "a"));
  EXPECT_EQ(test::readFile(dir / "a"), "abc");
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(f.createNew(dir / "link"));
  EXPECT_FALSE(pathExists(dir / "target"));
}

// Both opening for writing and deleting are refused while the flag is set, and the delete fills
// the error text. Once the flag is cleared, the delete succeeds.
TEST(File, ReadOnlyFilesAreRefusedEvenForRoot) {
  TempDir dir;
  test::writeFile(dir / "ro", "keep");
  ASSERT_TRUE(setReadOnly(dir / "ro", true));
  File f;
  EXPECT_FALSE(f.openWrite(dir / "ro"));
  std::string error;
  EXPECT_FALSE(deleteFile(dir / "ro", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(test::readFile(dir / "ro"), "keep");
  ASSERT_TRUE(setReadOnly(dir / "ro", false));
  EXPECT_TRUE(deleteFile(dir / "ro"));
  EXPECT_FALSE(pathExists(dir / "ro"));
}

// moveFile fails when the target exists. replaceFile overwrites it, after which "a" is gone and
// "b" holds its content.
TEST(File, MoveRefusesAnExistingTargetAndReplaceDoesNot) {
  TempDir dir;
  test::writeFile(dir / "a", "A");
  test::writeFile(dir / "b", "B");
  EXPECT_FALSE(moveFile(dir / "a", dir / "b"));
  EXPECT_EQ(test::readFile(dir / "b"), "B");
  EXPECT_TRUE(replaceFile(dir / "a", dir / "b"));
  EXPECT_EQ(test::readFile(dir / "b"), "A");
  EXPECT_TRUE(moveFile(dir / "b", dir / "c"));
}

TEST(File, ExistenceTests) {
  TempDir dir;
  test::writeFile(dir / "f", "");
  EXPECT_TRUE(fileExists(dir / "f"));
  // fileExists is false for a folder, and isDirectory is false for a file.
  EXPECT_FALSE(fileExists(dir.path()));
  EXPECT_TRUE(isDirectory(dir.path()));
  EXPECT_FALSE(isDirectory(dir / "f"));
  EXPECT_FALSE(fileExists(dir / "missing"));
}

TEST(File, InjectedFaultsFailLikeAFullDisk) {
  TempDir dir;
  File f;
  ASSERT_TRUE(f.createNew(dir / "out"));
  // The injected limit is global. A 16-byte write stops at 10 bytes and reports the no-space
  // message, and clearFaults lets the next write succeed.
  testing::failWritesAfter(10);
  EXPECT_EQ(f.write("0123456789abcdef", 16), 10);
  EXPECT_EQ(f.errorText(), "No space left on device");
  testing::clearFaults();
  EXPECT_EQ(f.write("x", 1), 1);
  ASSERT_TRUE(f.seek(0));
  testing::failReadsAfter(4);
  char buf[16];
  // With reads limited to 4 bytes, a 16-byte read returns -1 rather than a short count. Clearing
  // the faults afterwards keeps later tests unaffected.
  EXPECT_EQ(f.read(buf, sizeof buf), -1);
  testing::clearFaults();
}

}  // namespace
}  // namespace vaultine::platform
