// The wipe: what is written over a file, what stays, what is refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_fixture.h"
#include "crypto/keystream_generator.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

// The 4096-byte block of the given pass after seeding the shared generator.
std::string expectedBlock(uint32_t seed, int pass) {
  crypto::KeystreamGenerator g;
  g.SetSeed(seed);
  g.skip(static_cast<uint64_t>(pass) * 4096);
  std::string block(4096, '\0');
  for (auto& c : block) c = static_cast<char>(g.Random(256));
  return block;
}

TEST_F(BatchTest, WipeOverwritesWithThreeBlocksThenRemovesTheName) {
  file("f", std::string(10000, 'x'));
  file("empty", "");
  // A descriptor kept open shows what was written on the data once the name
  // is gone (a second name would make the wipe refuse the file).
  const int witness = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(witness, 0);
  crypto::sharedGenerator().SetSeed(uint32_t{12345});
  form.WipeFile(dir / "f");
  form.WipeFile(dir / "empty");
  EXPECT_FALSE(program.WipeFailed);
  EXPECT_TRUE(files().empty());
  std::string written(10000, '\0');
  EXPECT_EQ(::pread(witness, written.data(), written.size(), 0), 10000);
  ::close(witness);
  const std::string block = expectedBlock(12345, 2);  // the third pass is what stays
  EXPECT_TRUE(bytesEqual(written, block + block + block.substr(0, 1808)));
}

// A warning about the disk never fails a file and is said once for the
// batch, not once per file: after the end message, in a box of its own.
TEST_F(BatchTest, WipeWarnsOnceAfterTheBatchAndStillWipes) {
  for (const char* name : {"cow/a", "cow/b", "cow/c", "plain"}) file(name, "data");
  form.selected = {"cow", "plain"};
  host.expect(kWipeQuestion, kYes, 308);
  host.expect("Done with success", kOk, 64);
  host.expect(std::string(batch::kEraseWarningText) + "\n- " + kCowWarning, kOk, 48);
  form.SE9Click();
  EXPECT_FALSE(program.WipeFailed);
  EXPECT_TRUE(form.Problems().empty());
  EXPECT_TRUE(files().empty());
  ASSERT_EQ(form.Warnings().size(), 1u);
}

// The real look at the disk, whatever disk the test runs on: at most one
// warning, worded for the user.
TEST_F(BatchTest, WipeLooksAtTheRealDiskWithoutFailingAFile) {
  form.setEraseWarningCheck(nullptr);
  for (const char* name : {"a", "b", "c"}) file(name, "data");
  for (const char* name : {"a", "b", "c"}) form.WipeFile(dir / name);
  EXPECT_FALSE(program.WipeFailed);
  EXPECT_TRUE(form.Problems().empty());
  EXPECT_TRUE(files().empty());
  EXPECT_LE(form.Warnings().size(), 1u);
  for (const auto& warning : form.Warnings()) {
    EXPECT_NE(warning.reason.find("not reliably erased"), std::string::npos) << warning.reason;
  }
}

TEST_F(BatchTest, WipeBatchEmptiesFoldersAndKeepsThem) {
  file("D/a");
  file("D/sub/b");
  file("c");
  form.selected = {"D", "c"};
  host.expect(kWipeQuestion, kYes, 308);
  host.expect("Done with success", kOk, 64);
  form.SE9Click();
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(platform::isDirectory(dir / "D/sub"));
}

TEST_F(BatchTest, WipeAnswerNoTouchesNothing) {
  file("a");
  form.selected = {"a"};
  host.expect(kWipeQuestion, kNo, 308);
  form.SE9Click();
  EXPECT_EQ(files(), std::set<std::string>{"a"});
}

TEST_F(BatchTest, ReadOnlyFilesAndLinksAreRefusedAndReported) {
  file("ro", "keep");
  ASSERT_TRUE(platform::setReadOnly(dir / "ro", true));
  file("outside/target", "not selected");
  ASSERT_EQ(::symlink((dir / "outside/target").c_str(), (dir / "link").c_str()), 0);
  file("ok");
  form.selected = {"ro", "link", "ok"};
  host.expect(kWipeQuestion, kYes);
  // The file not wiped first; the skipped link apart, below it.
  host.expect(
      "At least one file could no be deleted.\n\nMay be:\n\n  - The file is in use\n  - "
      "The disk is full or protected\n\ncannot wipe \"" +
          dir / "ro" +
          "\": it is read-only\n\nThese items of the selection were left as they are:\n\n\"" +
          dir / "link" + "\" was skipped: it is a symbolic link (links are not followed)",
      kOk, 48);
  form.SE9Click();
  EXPECT_EQ(readFile(dir / "ro"), "keep");
  EXPECT_EQ(readFile(dir / "outside/target"), "not selected");
  EXPECT_FALSE(platform::fileExists(dir / "ok"));
  EXPECT_EQ(form.Problems().size(), 1u);
  EXPECT_EQ(form.Skipped().size(), 1u);
}

TEST_F(BatchTest, WipeNeverTouchesAnExistingNeutralName) {
  file("jb.007", "someone's file");
  file("a");
  form.WipeFile(dir / "a");
  EXPECT_FALSE(program.WipeFailed);
  EXPECT_EQ(files(), std::set<std::string>{"jb.007"});
  EXPECT_EQ(readFile(dir / "jb.007"), "someone's file");
}

}  // namespace
}  // namespace vaultine::test
