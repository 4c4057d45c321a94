// Failures: disks that fill up or break, read-only files, and encrypted
// files that were forged or cut short. The input must survive them all and
// no partial output may stay behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "engine_fixture.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

template <typename Format>
using EngineFailures = EngineTest<Format>;
TYPED_TEST_SUITE(EngineFailures, EngineFormats);

// Write budgets that fail in the header, inside a block and in the last block.
constexpr int64_t kWriteBudgets[] = {0, 2, 20, 50000, 150000, 220000};

// Each budget runs twice, once to a separate a.vlt and once in place with the output path equal to
// the input. DeleteFileIn is on in both runs, so a write failure must neither delete nor replace
// the input on either route.
TYPED_TEST(EngineFailures, FullDiskWhileEncryptingKeepsTheInputAndLeavesNoOutput) {
  const std::string data = randomBytes(250000, 5);
  const std::string in = this->dir / "a.txt";
  writeFile(in, data);
  for (bool samePath : {false, true}) {
    for (int64_t budget : kWriteBudgets) {
      SCOPED_TRACE((samePath ? "same path, budget " : "budget ") + std::to_string(budget));
      // The guard clears the injected faults even when a failing check leaves this iteration
      // early.
      FaultGuard guard;
      this->engine->setDeleteFileIn(true);
      this->log.clear();
      platform::testing::failWritesAfter(budget);
      this->crypt(in, samePath ? in : this->dir / "a.vlt");
      // Faults are cleared before the checks so that they, and the next budget, run with no write
      // limit still in force.
      platform::testing::clearFaults();
      EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"Error", "Finish"}));
      EXPECT_EQ(this->engine->lastError(), crypto::EngineError::WriteFailed);
      EXPECT_TRUE(bytesEqual(readFile(in), data));
      // Only a.txt may remain: neither a.vlt nor any temporary file from the in-place route.
      EXPECT_EQ(folderEntries(this->dir.path()), std::set<std::string>{"a.txt"});
    }
  }
}

// The file is encrypted once with no faults. a.txt is then replaced by shorter text, so decrypting
// a.vlt meets an existing file, and with Overwrite on that raises OverWrite before the write
// fails.
TYPED_TEST(EngineFailures, FullDiskWhileDecryptingKeepsOldOutputAndEncryptedFile) {
  const std::string data = randomBytes(250000, 6);
  writeFile(this->dir / "a.txt", data);
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  const std::string encrypted = readFile(this->dir / "a.vlt");
  writeFile(this->dir / "a.txt", "older version");
  this->engine->setOverwrite(true);
  this->engine->setDeleteFileIn(true);
  for (int64_t budget : kWriteBudgets) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    FaultGuard guard;
    this->log.clear();
    platform::testing::failWritesAfter(budget);
    this->decrypt(this->dir / "a.vlt", this->dir.path());
    platform::testing::clearFaults();
    // OverWrite comes first because the engine reports the existing a.txt before any failing
    // write. DeleteFileIn is on, but the failed decryption must still keep a.vlt byte for byte.
    EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"OverWrite", "Error", "Finish"}));
    EXPECT_TRUE(bytesEqual(readFile(this->dir / "a.vlt"), encrypted));
    EXPECT_EQ(readFile(this->dir / "a.txt"), "older version");
    EXPECT_EQ(folderEntries(this->dir.path()), (std::set<std::string>{"a.txt", "a.vlt"}));
  }
}

// The read limit of 120000 falls inside the 250000-byte input, so the read fails after encryption
// has begun, and the output started by then must be gone.
TYPED_TEST(EngineFailures, ReadErrorEndsTheOperationWithoutOutput) {
  writeFile(this->dir / "a.txt", randomBytes(250000, 7));
  FaultGuard guard;
  platform::testing::failReadsAfter(120000);
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"Error", "Finish"}));
  EXPECT_EQ(this->engine->lastError(), crypto::EngineError::ReadFailed);
  EXPECT_FALSE(platform::pathExists(this->dir / "a.vlt"));
}

// The full event list is compared, not the outcome, so not even a Progress event may come before
// the input fails to open.
TYPED_TEST(EngineFailures, MissingInputOrFolderIsAnError) {
  this->crypt(this->dir / "missing.txt", this->dir / "a.vlt");
  EXPECT_EQ(this->log.events, (std::vector<std::string>{"Error", "Finish"}));
  EXPECT_EQ(this->engine->lastError(), crypto::EngineError::OpenInput);
  EXPECT_FALSE(platform::pathExists(this->dir / "a.vlt"));

  writeFile(this->dir / "a.txt", "x");
  this->log.clear();
  // The input opens, but the output folder does not exist, so the failure is reported as
  // CreateOutput rather than OpenInput.
  this->crypt(this->dir / "a.txt", this->dir / "no/such/folder.vlt");
  EXPECT_EQ(this->log.events, (std::vector<std::string>{"Error", "Finish"}));
  EXPECT_EQ(this->engine->lastError(), crypto::EngineError::CreateOutput);
}

// In-place encryption of a read-only file is refused with InputReadOnly. The file keeps its text
// and no temporary file is left beside it.
TYPED_TEST(EngineFailures, ReadOnlyFileIsNotReplacedInPlace) {
  const std::string path = this->dir / "ro.txt";
  writeFile(path, "read-only");
  ASSERT_TRUE(platform::setReadOnly(path, true));
  this->crypt(path, path);
  EXPECT_EQ(this->log.events, (std::vector<std::string>{"Error", "Finish"}));
  EXPECT_EQ(this->engine->lastError(), crypto::EngineError::InputReadOnly);
  EXPECT_EQ(readFile(path), "read-only");
  EXPECT_EQ(folderEntries(this->dir.path()), std::set<std::string>{"ro.txt"});
}

TYPED_TEST(EngineFailures, ReadOnlyOutputIsNotOverwritten) {
  writeFile(this->dir / "a.txt", "x");
  writeFile(this->dir / "a.vlt", "protected");
  ASSERT_TRUE(platform::setReadOnly(this->dir / "a.vlt", true));
  this->engine->setOverwrite(true);
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  EXPECT_EQ(this->log.events, (std::vector<std::string>{"Error", "Finish"}));
  EXPECT_EQ(readFile(this->dir / "a.vlt"), "protected");
}

// Putting "./" after the folder names a.txt by a second path string. With Overwrite on, OverWrite
// is raised before the refusal.
TYPED_TEST(EngineFailures, SameFileUnderAnotherNameIsRefused) {
  writeFile(this->dir / "a.txt", "x");
  this->engine->setOverwrite(true);
  this->crypt(this->dir / "a.txt", this->dir.path() + "./a.txt");
  // The output is opened first; the input is then found locked.
  EXPECT_EQ(this->log.events, (std::vector<std::string>{"OverWrite", "Error", "Finish"}));
  EXPECT_EQ(readFile(this->dir / "a.txt"), "x");
}

// Sample files written by an independent implementation of the formats
// (tests/data/engine/make_samples.py), all with the password "secret".
std::string sample(const std::string& name) {
  // VAULTINE_TEST_DATA is a macro naming the folder of test data.
  return std::string(VAULTINE_TEST_DATA) + "/engine/" + name;
}

// The restored name comes from inside each sample, not from OutFile "x". accent.vlt restores under
// the UTF-8 name "café.txt", with the same bytes as hello.txt.
TEST(EngineSamples, DecryptsFilesOfTheIndependentWriter) {
  struct Case {
    const char* file;
    bool verifying;
    const char* restoredName;
  };
  const Case cases[] = {{"hello.vlt", true, "hello.txt"},
                        {"hello-nocheck.vlt", false, "hello.txt"},
                        {"accent.vlt", true, "caf\xC3\xA9.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    // Only hello-nocheck.vlt is read by the non-verifying engine; the other two samples use the
    // verifying one.
    auto engine = c.verifying ? VerifyingFormat::make() : NonVerifyingFormat::make();
    EventLog log;
    log.attach(*engine);
    engine->setPassword("secret");
    engine->setInFile(sample(c.file));
    engine->setOutFile(dir / "x");
    engine->Decrypt();
    EXPECT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
    EXPECT_EQ(readFile(dir / c.restoredName), readFile(sample("hello.txt")));
  }
}

class ForgedSample : public ::testing::TestWithParam<const char*> {};

// A forged header, whether cut short, holding an unsafe name ("..", a slash, empty, a zero byte)
// or a bad length, must raise BadPassword rather than Error. The output folder must stay empty
// even with Overwrite on.
TEST_P(ForgedSample, IsTreatedAsAWrongPassword) {
  TempDir dir;
  auto engine = VerifyingFormat::make();
  EventLog log;
  log.attach(*engine);
  engine->setPassword("secret");
  engine->setOverwrite(true);
  engine->setInFile(sample(GetParam()));
  engine->setOutFile(dir / "x");
  engine->Decrypt();
  EXPECT_EQ(log.events, (std::vector<std::string>{"BadPassword", "Finish"}));
  EXPECT_TRUE(folderEntries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Broken, ForgedSample,
                         ::testing::Values("truncated-header.vlt", "dotdot-name.vlt",
                                           "slash-name.vlt", "empty-name.vlt", "zero-in-name.vlt",
                                           "negative-length.vlt", "long-verif-length.vlt"));

}  // namespace
}  // namespace vaultine::test
