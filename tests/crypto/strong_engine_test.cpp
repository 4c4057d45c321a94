// The strong engine: round trips, the same naming, overwriting and event
// rules as the compatibility engines, and every kind of damaged file, which
// must leave nothing behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "crypto/kvcrypt_s.h"
#include "engine_fixture.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

using StrongEngine = EngineTest<StrongFormat>;

// Sizes are taken from the engine's own constants so the expected lengths and offsets below follow
// the format if its chunk or header size changes.
constexpr std::size_t kChunk = crypto::strong::kChunkSize;
constexpr std::size_t kTag = 16;  // of new files (version 2)
constexpr std::size_t kPrefix = crypto::strong::kPrefixSize;

// Expected tails of the event log: success, a refused password, and any other error each end with
// "Finish". Tests compare against log.outcome() when progress events may come first, and against
// log.events when nothing else may appear.
const std::vector<std::string> kSucceeded = {"Success", "Finish"};
const std::vector<std::string> kRefused = {"BadPassword", "Finish"};
const std::vector<std::string> kFailed = {"Error", "Finish"};

TEST_F(StrongEngine, RoundTripsAroundTheChunkSize) {
  // Each size sits at or next to the chunk boundary, where the count of chunks changes: kChunk - 1
  // and kChunk give one and two chunks respectively.
  const std::size_t sizes[] = {0, 1, kChunk - 1, kChunk, kChunk + 1};
  for (std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    // Seeding with the size gives every size different random content.
    const std::string data = randomBytes(size, static_cast<unsigned>(size));
    const std::string in = dir / "plain file.bin";
    writeFile(in, data);
    // A distinct output name per size keeps earlier outputs from making this crypt meet an
    // existing file.
    const std::string enc = dir / ("enc" + std::to_string(size) + ".vlt");
    log.clear();
    crypt(in, enc);
    ASSERT_EQ(log.outcome(), kSucceeded);
    const std::string encrypted = readFile(enc);
    // Header, name message, and one tag per chunk (the last may be empty).
    const std::size_t chunks = size / kChunk + 1;
    // Worked example: "plain file.bin" is 14 bytes, so its name message takes 14 + kTag. For size
    // 0, chunks is 1 and the file is kPrefix + 30 + 0 + 16. For size kChunk, chunks is 2 (one full
    // chunk and an empty last one), so it is kPrefix + 30 + kChunk + 32.
    EXPECT_EQ(encrypted.size(), kPrefix + 14 + kTag + size + kTag * chunks);
    EXPECT_TRUE(crypto::hasStrongMagic(reinterpret_cast<const uint8_t*>(encrypted.data()),
                                       encrypted.size()));
    EXPECT_TRUE(crypto::isStrongFile(enc));
    // One progress per chunk read, the last one for the short read.
    ASSERT_EQ(log.progress.size(), chunks);
    // On encryption, progress is counted in bytes of the plain input, so the last event reports
    // (size, size).
    EXPECT_EQ(log.progress.back(),
              std::make_pair(static_cast<int32_t>(size), static_cast<int32_t>(size)));

    const std::string outDir = dir / ("out" + std::to_string(size) + "/");
    // A fresh folder per size lets the folderEntries check below see only this round's output.
    ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
    log.clear();
    decrypt(enc, outDir);
    ASSERT_EQ(log.outcome(), kSucceeded);
    // Without an in-place replacement, the reported output and the file really written are the
    // same path, named from the name stored inside the file.
    EXPECT_EQ(engine->OutFile(), outDir + "plain file.bin");
    EXPECT_EQ(engine->writtenFile(), outDir + "plain file.bin");
    EXPECT_TRUE(bytesEqual(readFile(outDir + "plain file.bin"), data));
    const auto total = static_cast<int32_t>(encrypted.size());
    ASSERT_EQ(log.progress.size(), chunks);
    // On decryption, progress counts bytes of the encrypted input, so the last pair is the whole
    // encrypted size.
    EXPECT_EQ(log.progress.back(), std::make_pair(total, total));
    EXPECT_EQ(folderEntries(outDir), std::set<std::string>{"plain file.bin"});
  }
}

TEST_F(StrongEngine, EventsComeInTheOrderOfTheCompatibilityEngines) {
  // 2 * kChunk + 5 bytes make three chunks (two full ones and 5 bytes), hence three Progress
  // events before Success.
  writeFile(dir / "a.bin", randomBytes(2 * kChunk + 5, 3));
  crypt(dir / "a.bin", dir / "a.vlt");
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"Progress", "Progress", "Progress", "Success", "Finish"}));
  for (std::size_t i = 1; i < log.progress.size(); ++i) {
    // Progress positions must strictly grow; a repeated or backward position fails here.
    EXPECT_GT(log.progress[i].second, log.progress[i - 1].second);
  }
  // Taille reports the size of the plain input, not that of the encrypted output.
  EXPECT_EQ(engine->Taille(), static_cast<int32_t>(2 * kChunk + 5));
}

TEST_F(StrongEngine, HidesTheNameAndTheContent) {
  const std::string name = "quarterly-salaries-2025.txt";
  const std::string content = "The content must not be readable either. " + std::string(500, 'z');
  writeFile(dir / name, content);
  crypt(dir / name, dir / "a.vlt");
  const std::string encrypted = readFile(dir / "a.vlt");
  // Neither the whole name nor a fragment of it may appear in the output, so the name must be
  // encrypted and not just stored.
  EXPECT_EQ(encrypted.find(name), std::string::npos);
  EXPECT_EQ(encrypted.find("quarterly"), std::string::npos);
  EXPECT_EQ(encrypted.find("readable"), std::string::npos);
  // A run of 16 identical bytes would survive any scheme that leaves the content readable, so its
  // absence checks the content too.
  EXPECT_EQ(encrypted.find(std::string(16, 'z')), std::string::npos);
}

TEST_F(StrongEngine, RestoresNamesWithSpacesAndNonAsciiLetters) {
  // The second and third names are raw UTF-8 byte strings, so the stored name must round-trip byte
  // for byte.
  const char* names[] = {"with some spaces.txt", "\xC3\xA9t\xC3\xA9 \xC3\xBC.txt",
                         "\xE6\x97\xA5\xE6\x9C\xAC.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    writeFile(dir / name, "content");
    crypt(dir / name, dir / "n.vlt");
    // The input is removed so the restore doesn't meet an existing file of the same name.
    ASSERT_TRUE(platform::deleteFile(dir / name));
    decrypt(dir / "n.vlt", dir.path());
    EXPECT_EQ(readFile(dir / name), "content");
    // The encrypted file is removed so the next name's crypt to the same n.vlt doesn't stop on an
    // existing output.
    ASSERT_TRUE(platform::deleteFile(dir / "n.vlt"));
  }
}

TEST_F(StrongEngine, ExistingOutputIsKeptUnlessOverwriteIsOn) {
  writeFile(dir / "a.txt", "new content");
  writeFile(dir / "a.vlt", "old content");
  // Overwrite is off here, so the existing a.vlt makes this crypt fail with OutputExists and leave
  // the old bytes untouched.
  crypt(dir / "a.txt", dir / "a.vlt");
  EXPECT_EQ(log.events, kFailed);
  EXPECT_EQ(engine->lastError(), crypto::EngineError::OutputExists);
  EXPECT_EQ(readFile(dir / "a.vlt"), "old content");

  log.clear();
  engine->setOverwrite(true);
  crypt(dir / "a.txt", dir / "a.vlt");
  // With overwrite on, an OverWrite event comes before Success.
  EXPECT_EQ(log.outcome(), (std::vector<std::string>{"OverWrite", "Success", "Finish"}));
  EXPECT_TRUE(crypto::isStrongFile(dir / "a.vlt"));

  // Decrypting over an existing plain file follows the same rule.
  writeFile(dir / "a.txt", "older plain file");
  engine->setOverwrite(false);
  log.clear();
  decrypt(dir / "a.vlt", dir.path());
  EXPECT_EQ(log.events, kFailed);
  EXPECT_EQ(engine->lastError(), crypto::EngineError::OutputExists);
  EXPECT_EQ(readFile(dir / "a.txt"), "older plain file");

  engine->setOverwrite(true);
  log.clear();
  decrypt(dir / "a.vlt", dir.path());
  EXPECT_EQ(log.outcome(), (std::vector<std::string>{"OverWrite", "Success", "Finish"}));
  // The restored content is what the second crypt encrypted, replacing the older plain file.
  EXPECT_EQ(readFile(dir / "a.txt"), "new content");
  // No temporary file may remain next to the two real ones after an overwrite.
  EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"a.txt", "a.vlt"}));
}

TEST_F(StrongEngine, RenameOnCryptTakesTheFirstFreeNumber) {
  writeFile(dir / "a.txt", "x");
  // Vl1.vlt is taken, so the renamed output must skip to Vl2.vlt, and the destination given to
  // crypt is ignored.
  writeFile(dir / "Vl1.vlt", "taken");
  engine->setRenameOnCrypt(true);
  crypt(dir / "a.txt", dir / "whatever.vlt");
  EXPECT_EQ(engine->OutFile(), dir / "Vl2.vlt");
  EXPECT_TRUE(crypto::isStrongFile(dir / "Vl2.vlt"));
  EXPECT_FALSE(platform::fileExists(dir / "whatever.vlt"));
}

TEST_F(StrongEngine, SamePathReplacesTheFileInPlace) {
  const std::string path = dir / "doc.txt";
  writeFile(path, "in place");
  // Input and output are the same path, which sends the engine through a temporary file in the
  // same folder.
  crypt(path, path);
  EXPECT_EQ(log.outcome(), kSucceeded);
  // OutFile reports the temporary name "___.~--", while writtenFile reports the path finally
  // holding the result.
  EXPECT_EQ(engine->OutFile(), dir / "___.~--");
  EXPECT_EQ(engine->writtenFile(), path);
  EXPECT_TRUE(crypto::isStrongFile(path));
  // Only doc.txt remains: the temporary file has replaced the original.
  EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"doc.txt"});

  // The stored name is the file's own name: decrypting takes the same route.
  log.clear();
  // The name stored in doc.txt is "doc.txt", so the restore targets the encrypted file's own path
  // and takes the in-place route too.
  decrypt(path, dir.path());
  EXPECT_EQ(log.outcome(), kSucceeded);
  EXPECT_EQ(engine->OutFile(), dir / "___.~--");
  EXPECT_EQ(readFile(path), "in place");
  EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"doc.txt"});
}

TEST_F(StrongEngine, ReadOnlyFileIsNotReplacedInPlace) {
  const std::string path = dir / "ro.txt";
  writeFile(path, "read-only");
  // A read-only input cannot be replaced, so crypt must refuse before writing anything.
  ASSERT_TRUE(platform::setReadOnly(path, true));
  crypt(path, path);
  EXPECT_EQ(log.events, kFailed);
  EXPECT_EQ(engine->lastError(), crypto::EngineError::InputReadOnly);
  EXPECT_EQ(readFile(path), "read-only");
  // No temporary file is left behind after the refusal.
  EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"ro.txt"});
}

TEST_F(StrongEngine, DeleteFileInRemovesTheInputOnlyAfterSuccess) {
  writeFile(dir / "a.txt", "x");
  writeFile(dir / "a.vlt", "exists");
  engine->setDeleteFileIn(true);
  // This crypt fails because a.vlt exists and overwrite is off, so delete-on-success must keep the
  // input.
  crypt(dir / "a.txt", dir / "a.vlt");
  EXPECT_TRUE(platform::fileExists(dir / "a.txt"));
  // The second crypt succeeds, and only then is the input removed.
  crypt(dir / "a.txt", dir / "b.vlt");
  EXPECT_FALSE(platform::fileExists(dir / "a.txt"));

  // A wrong password keeps the encrypted file.
  engine->setPassword("wrong");
  log.clear();
  decrypt(dir / "b.vlt", dir.path());
  EXPECT_EQ(log.events, kRefused);
  EXPECT_TRUE(platform::fileExists(dir / "b.vlt"));

  engine->setPassword("secret");
  // With the right password the decrypt succeeds, the plain file comes back and the encrypted
  // input is deleted.
  decrypt(dir / "b.vlt", dir.path());
  EXPECT_EQ(readFile(dir / "a.txt"), "x");
  EXPECT_FALSE(platform::fileExists(dir / "b.vlt"));
}

TEST_F(StrongEngine, KeyOfOnePasswordIsNeverUsedForAnother) {
  // The engine keeps its last key; a new password must derive a new one.
  writeFile(dir / "a.txt", "first");
  crypt(dir / "a.txt", dir / "a.vlt");
  engine->setPassword("another");
  writeFile(dir / "b.txt", "second");
  // b.vlt is written under "another"; if the engine reused the key kept from "secret", the later
  // checks would fail.
  crypt(dir / "b.txt", dir / "b.vlt");
  ASSERT_TRUE(platform::deleteFile(dir / "a.txt"));
  ASSERT_TRUE(platform::deleteFile(dir / "b.txt"));

  log.clear();
  decrypt(dir / "a.vlt", dir.path());
  // a.vlt was made under "secret", so "another" must be refused for it.
  EXPECT_EQ(log.events, kRefused);
  decrypt(dir / "b.vlt", dir.path());
  EXPECT_EQ(readFile(dir / "b.txt"), "second");
  engine->setPassword("secret");
  decrypt(dir / "a.vlt", dir.path());
  EXPECT_EQ(readFile(dir / "a.txt"), "first");

  // A fresh engine, without any key kept, reads them too.
  auto fresh = StrongFormat::make();
  fresh->setPassword("another");
  fresh->setOverwrite(true);
  fresh->setInFile(dir / "b.vlt");
  fresh->setOutFile(dir / "x");
  fresh->Decrypt();
  EXPECT_EQ(fresh->lastError(), crypto::EngineError::None);
}

TEST_F(StrongEngine, PasswordIsTakenAsCodePageBytes) {
  // "é" fits the single-byte code page; both spellings are the same password.
  engine->setPassword("caf\xC3\xA9");
  writeFile(dir / "a.txt", "x");
  crypt(dir / "a.txt", dir / "a.vlt");
  ASSERT_TRUE(platform::deleteFile(dir / "a.txt"));
  engine->setPassword("caf\xE9");
  decrypt(dir / "a.vlt", dir.path());
  EXPECT_EQ(readFile(dir / "a.txt"), "x");
}

// One encrypted file of two chunks (one full, one of 100 bytes) to damage,
// in each version of the format.
class DamagedStrongFile : public StrongEngine, public ::testing::WithParamInterface<uint8_t> {
 protected:
  // The write version is set before the base SetUp, so the crypt below writes a file in the
  // version under test.
  void SetUp() override {
    crypto::testing::setStrongWriteVersion(GetParam());
    // The tag length differs between versions: 17 bytes in version 1, 16 in version 2. Offsets
    // below depend on it.
    tag = GetParam() == 1 ? 17 : 16;
    StrongEngine::SetUp();
    // kChunk + 100 bytes give two chunks: one full chunk and a 100-byte last chunk.
    data = randomBytes(kChunk + 100, 9);
    writeFile(dir / "a.txt", data);
    crypt(dir / "a.txt", dir / "a.vlt");
    ASSERT_EQ(log.outcome(), kSucceeded);
    encrypted = readFile(dir / "a.vlt");
    // The plain input is removed so a successful decrypt would be seen, and the out folder starts
    // empty.
    ASSERT_TRUE(platform::deleteFile(dir / "a.txt"));
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
    log.clear();
  }

  // Decrypts `bytes` and expects a refusal that leaves no trace: as a
  // damaged file when the header could not have been written here or once
  // the header and the name have authenticated, as a wrong password in
  // between, where the two cannot be told apart.
  void expectRefused(const std::string& bytes,
                     crypto::EngineError error = crypto::EngineError::BadPassword) {
    // The damaged bytes replace a.vlt, so the file under test is always at the same path.
    writeFile(dir / "a.vlt", bytes);
    log.clear();
    decrypt(dir / "a.vlt", dir / "out/");
    // A refused password ends with BadPassword; every other error ends with Error, both followed
    // by Finish.
    EXPECT_EQ(log.outcome(), error == crypto::EngineError::BadPassword ? kRefused : kFailed);
    EXPECT_EQ(engine->lastError(), error);
    if (error == crypto::EngineError::Damaged) {
      const std::string& text = engine->lastErrorText();
      // Damage is reported either as a damaged file or as a cost too high to derive; both texts
      // are accepted.
      EXPECT_TRUE(text.find("is damaged") != std::string::npos ||
                  text.find(crypto::strong::kTooCostly) != std::string::npos)
          << engine->lastErrorText();
    }
    EXPECT_TRUE(folderEntries(dir / "out").empty());
    // Only the input and the out folder may remain: no temporary or partial output beside them.
    EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"a.vlt", "out"}));
    // The encrypted file must not be deleted or changed by a refused decrypt.
    EXPECT_TRUE(bytesEqual(readFile(dir / "a.vlt"), bytes));
  }

  // The write version is reset to 2 so later tests write the current version.
  void TearDown() override { crypto::testing::setStrongWriteVersion(2); }

  // Set per version in SetUp, and used to locate the name's end and each chunk boundary.
  std::size_t tag = 0;  // bytes of each message's tag in this version
  std::string data;
  std::string encrypted;
};

INSTANTIATE_TEST_SUITE_P(Versions, DamagedStrongFile, ::testing::Values(uint8_t{1}, uint8_t{2}),
                         [](const auto& info) { return "v" + std::to_string(info.param); });

TEST_P(DamagedStrongFile, UndamagedFileDecrypts) {
  decrypt(dir / "a.vlt", dir / "out/");
  EXPECT_EQ(log.outcome(), kSucceeded);
  EXPECT_TRUE(bytesEqual(readFile(dir / "out/a.txt"), data));
}

TEST_P(DamagedStrongFile, AFlippedByteAnywhereIsFound) {
  // "a.txt" is 5 bytes, so the name message ends at kPrefix + 5 + tag; chunk offsets below count
  // from there.
  const std::size_t nameEnd = kPrefix + 5 + tag;  // "a.txt"
  constexpr auto kPassword = crypto::EngineError::BadPassword;
  constexpr auto kDamaged = crypto::EngineError::Damaged;
  // Each case names a field, an offset inside it and the expected error. Fields checked before the
  // password is tried report damage; fields only the key derivation or the authenticated name can
  // check report a wrong password.
  const struct {
    const char* where;
    std::size_t offset;
    crypto::EngineError error;
  } cases[] = {
      {"magic", 3, kDamaged},
      {"version", 7, kDamaged},
      {"algorithm", 8, kDamaged},
      {"operations limit", 9, kPassword},
      {"memory limit", 18, kPassword},
      {"salt", 30, kPassword},
      {"stream header or nonce", 50, kPassword},
      // Version 1 has its stream header there, version 2 zeros.
      {"reserved (version 2)", 60, GetParam() == 2 ? kDamaged : kPassword},
      {"name length", 65, kPassword},
      {"name message", kPrefix + 2, kPassword},
      {"name tag", nameEnd - 1, kPassword},
      {"data chunk", nameEnd + 1000, kDamaged},
      {"data chunk tag", nameEnd + kChunk + tag - 1, kDamaged},
      {"last chunk", nameEnd + kChunk + tag + 10, kDamaged},
      {"last chunk's tag", encrypted.size() - 1, kDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    std::string bytes = encrypted;
    // XOR with 0x02 always changes the byte, whatever its value.
    bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x02);
    expectRefused(bytes, c.error);
  }
}

// A header this program never writes is damage, never a wrong password:
// the password is not even tried.
TEST_P(DamagedStrongFile, AHeaderNeverWrittenHereIsDamage) {
  // Writes value little-endian over size bytes. Worked example: value 1 << 20 over 8 bytes gives
  // 00 00 10 00 00 00 00 00.
  const auto putLe = [](std::string& bytes, std::size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  // Offsets as the cases use them: version at 7, operations limit at 9 to 16, memory limit at 17
  // to 24, name length at 65 to 68.
  const struct {
    const char* what;
    std::size_t at;
    uint64_t value;
    int size;
  } cases[] = {
      {"version 0", 7, 0, 1},
      {"version 3", 7, 3, 1},
      {"operations limit 0", 9, 0, 8},
      {"operations limit above the largest written", 9, 1u << 20, 8},
      {"memory limit 0", 17, 0, 8},
      {"memory limit above the largest written", 17, uint64_t{1} << 40, 8},
      {"name length 0", 65, 0, 4},
      {"name length past the longest name", 65, 64 * 1024 + 100, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = encrypted;
    putLe(bytes, c.at, c.value, c.size);
    expectRefused(bytes, crypto::EngineError::Damaged);
  }
  // Only version 2 keeps its reserved bytes zero; in version 1 those bytes are part of the stream
  // header.
  if (GetParam() == 2) {
    std::string bytes = encrypted;
    bytes[64] = 1;  // the last reserved byte
    expectRefused(bytes, crypto::EngineError::Damaged);
  }
}

TEST_P(DamagedStrongFile, ACutOrExtendedFileIsFound) {
  // The same name end as in AFlippedByteAnywhereIsFound, for "a.txt".
  const std::size_t nameEnd = kPrefix + 5 + tag;
  constexpr auto kDamaged = crypto::EngineError::Damaged;
  const struct {
    const char* what;
    std::string bytes;
    crypto::EngineError error;
  } cases[] = {
      {"empty", "", kDamaged},
      {"inside the header", encrypted.substr(0, 40), kDamaged},
      {"inside the name", encrypted.substr(0, kPrefix + 3), kDamaged},
      {"after the name", encrypted.substr(0, nameEnd), kDamaged},
      {"inside a chunk", encrypted.substr(0, nameEnd + kChunk / 2), kDamaged},
      {"at a chunk boundary", encrypted.substr(0, nameEnd + kChunk + tag), kDamaged},
      {"inside the last chunk", encrypted.substr(0, encrypted.size() - 1), kDamaged},
      {"one byte more", encrypted + "x", kDamaged},
      {"a chunk more", encrypted + std::string(kChunk + tag, '\0'), kDamaged},
      {"the last chunk twice", encrypted + encrypted.substr(nameEnd + kChunk + tag), kDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectRefused(c.bytes, c.error);
  }
}

TEST_P(DamagedStrongFile, WrongPasswordIsRefused) {
  // An empty password and one with a trailing space must each be refused as wrong, not matched
  // loosely.
  for (const char* password : {"wrong", "", "secret "}) {
    SCOPED_TRACE(password);
    engine->setPassword(password);
    // With no error given, expectRefused expects BadPassword.
    expectRefused(encrypted);
  }
}

TEST_P(DamagedStrongFile, FilesOfOtherFormatsAreRefused) {
  // A file of another engine is made and read back, then both paths are removed so expectRefused
  // finds only a.vlt and out.
  auto compatible = VerifyingFormat::make();
  compatible->setPassword("secret");
  compatible->setRenameOnCrypt(false);
  writeFile(dir / "p.txt", "plain");
  compatible->setInFile(dir / "p.txt");
  compatible->setOutFile(dir / "p.vlt");
  compatible->Crypt();
  const std::string other = readFile(dir / "p.vlt");
  ASSERT_TRUE(platform::deleteFile(dir / "p.txt"));
  ASSERT_TRUE(platform::deleteFile(dir / "p.vlt"));
  EXPECT_FALSE(
      crypto::hasStrongMagic(reinterpret_cast<const uint8_t*>(other.data()), other.size()));
  // Without the strong magic, the file is refused as damaged before any password is tried.
  expectRefused(other, crypto::EngineError::Damaged);
}

// Write budgets that fail in the header, the name, a chunk and the last chunk.
constexpr int64_t kWriteBudgets[] = {0, 30, 80, 500000, int64_t{kChunk} + 200};

// In each case the write budget fails the operation somewhere along the output; neither the input
// nor a partial output may survive.
TEST_F(StrongEngine, FullDiskWhileEncryptingKeepsTheInputAndLeavesNoOutput) {
  const std::string data = randomBytes(kChunk + 1000, 5);
  const std::string in = dir / "a.txt";
  writeFile(in, data);
  // Delete-on-success is on, so a failed crypt that still removed the input would be caught.
  engine->setDeleteFileIn(true);
  for (bool samePath : {false, true}) {
    for (int64_t budget : kWriteBudgets) {
      SCOPED_TRACE((samePath ? "same path, budget " : "budget ") + std::to_string(budget));
      FaultGuard guard;
      log.clear();
      platform::testing::failWritesAfter(budget);
      // With samePath, the output goes through the temporary file; the folder check below proves
      // it is removed.
      crypt(in, samePath ? in : dir / "a.vlt");
      // Faults are cleared before the checks, which read the files back themselves.
      platform::testing::clearFaults();
      EXPECT_EQ(log.outcome(), kFailed);
      EXPECT_EQ(engine->lastError(), crypto::EngineError::WriteFailed);
      EXPECT_TRUE(bytesEqual(readFile(in), data));
      // After every budget, only the input remains in the folder.
      EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"a.txt"});
    }
  }
}

TEST_F(StrongEngine, FullDiskWhileDecryptingKeepsOldOutputAndEncryptedFile) {
  writeFile(dir / "a.txt", randomBytes(kChunk + 1000, 6));
  crypt(dir / "a.txt", dir / "a.vlt");
  const std::string encrypted = readFile(dir / "a.vlt");
  engine->setDeleteFileIn(true);
  for (bool existing : {false, true}) {
    // The second pass puts an older plain file where the output goes and turns overwrite on, so a
    // failed write must keep it.
    if (existing) {
      writeFile(dir / "a.txt", "older version");
      engine->setOverwrite(true);
    } else {
      // The first pass starts with no plain file in the folder.
      ASSERT_TRUE(platform::deleteFile(dir / "a.txt"));
    }
    for (int64_t budget : kWriteBudgets) {
      SCOPED_TRACE((existing ? "over a file, budget " : "budget ") + std::to_string(budget));
      FaultGuard guard;
      log.clear();
      platform::testing::failWritesAfter(budget);
      decrypt(dir / "a.vlt", dir.path());
      platform::testing::clearFaults();
      EXPECT_EQ(log.outcome(),
                existing ? (std::vector<std::string>{"OverWrite", "Error", "Finish"}) : kFailed);
      EXPECT_EQ(engine->lastError(), crypto::EngineError::WriteFailed);
      // Delete-on-success is on, so the encrypted input surviving shows the decrypt did not count
      // as a success.
      EXPECT_TRUE(bytesEqual(readFile(dir / "a.vlt"), encrypted));
      if (existing) {
        EXPECT_EQ(readFile(dir / "a.txt"), "older version");
        EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"a.txt", "a.vlt"}));
      } else {
        EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"a.vlt"});
      }
    }
  }
}

TEST_F(StrongEngine, ReadErrorEndsTheOperationWithoutOutput) {
  const std::string data = randomBytes(kChunk + 1000, 7);
  writeFile(dir / "a.txt", data);
  crypt(dir / "a.txt", dir / "a.vlt");
  ASSERT_EQ(log.outcome(), kSucceeded);
  const std::string encrypted = readFile(dir / "a.vlt");
  ASSERT_TRUE(platform::deleteFile(dir / "a.vlt"));
  engine->setDeleteFileIn(true);
  // Read budgets that cut the input at its start, inside the first part of the file and late in
  // the data.
  for (int64_t budget : {int64_t{0}, int64_t{10}, int64_t{500000}, int64_t{kChunk} + 500}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    {
      FaultGuard guard;
      log.clear();
      platform::testing::failReadsAfter(budget);
      crypt(dir / "a.txt", dir / "a.vlt");
    }
    EXPECT_EQ(log.outcome(), kFailed);
    EXPECT_EQ(engine->lastError(), crypto::EngineError::ReadFailed);
    EXPECT_TRUE(bytesEqual(readFile(dir / "a.txt"), data));
    // The failed crypt leaves no a.vlt, so the next iteration starts from the same folder.
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"a.txt"});

    // The encrypted file is written back before the guard below is set up, so its own writing
    // meets no read budget.
    writeFile(dir / "b.vlt", encrypted);
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
    {
      FaultGuard guard;
      log.clear();
      platform::testing::failReadsAfter(budget);
      decrypt(dir / "b.vlt", dir / "out/");
    }
    EXPECT_EQ(log.outcome(), kFailed);
    EXPECT_EQ(engine->lastError(), crypto::EngineError::ReadFailed);
    EXPECT_TRUE(bytesEqual(readFile(dir / "b.vlt"), encrypted));
    EXPECT_TRUE(folderEntries(dir / "out").empty());
    ASSERT_TRUE(platform::deleteFile(dir / "b.vlt"));
    // The out folder is removed so the next iteration's mkdir succeeds.
    ASSERT_EQ(::rmdir((dir / "out").c_str()), 0);
  }
}

TEST_F(StrongEngine, MissingInputOrFolderIsAnError) {
  // Opening a missing input fails first, and no output file may be created for it.
  crypt(dir / "missing.txt", dir / "a.vlt");
  EXPECT_EQ(log.events, kFailed);
  EXPECT_EQ(engine->lastError(), crypto::EngineError::OpenInput);
  EXPECT_FALSE(platform::pathExists(dir / "a.vlt"));

  writeFile(dir / "a.txt", "x");
  crypt(dir / "a.txt", dir / "a.vlt");
  log.clear();
  // A folder path that does not exist makes creating the output fail.
  decrypt(dir / "a.vlt", dir / "no/such/folder/");
  EXPECT_EQ(log.events, kFailed);
  EXPECT_EQ(engine->lastError(), crypto::EngineError::CreateOutput);
}

// A file's header asks for its own Argon2id cost; one above what this
// program writes is refused before anything is allocated or derived (each
// of these would take minutes and gigabytes otherwise).
TEST_P(DamagedStrongFile, CostsAboveWhatThisProgramWritesAreRefusedAtOnce) {
  // Builds a copy of the file with its operations limit at bytes 9 to 16 and its memory limit at
  // bytes 17 to 24, both little-endian.
  const auto withCost = [this](uint64_t ops, uint64_t mem) {
    std::string bytes = encrypted;
    for (int i = 0; i < 8; ++i) {
      bytes[9 + i] = static_cast<char>(ops >> (8 * i));
      bytes[17 + i] = static_cast<char>(mem >> (8 * i));
    }
    return bytes;
  };
  const uint64_t maxMem = crypto::strong::kMaxMemLimit;
  const struct {
    const char* what;
    uint64_t ops;
    uint64_t mem;
  } cases[] = {
      {"one pass more", crypto::strong::kMaxOpsLimit + 1, 8192},
      {"1 KiB more memory", 1, maxMem + 1024},
      {"64 passes and 4 GiB", 64, uint64_t{4} << 30},
      {"the largest numbers", ~uint64_t{0}, ~uint64_t{0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir / "a.vlt", withCost(c.ops, c.mem));
    log.clear();
    decrypt(dir / "a.vlt", dir / "out/");
    EXPECT_EQ(log.outcome(), kFailed);
    EXPECT_EQ(engine->lastError(), crypto::EngineError::Damaged);
    // The whole message is checked: the quoted path, a colon and a space, then kTooCostly.
    EXPECT_EQ(engine->lastErrorText(),
              "\"" + (dir / "a.vlt") + "\": " + crypto::strong::kTooCostly);
    EXPECT_TRUE(folderEntries(dir / "out").empty());
  }
}

// The salt of a file (bytes 25 to 40).
std::string saltOf(const std::string& file) { return readFile(file).substr(25, 16); }

TEST_F(StrongEngine, NewFilesNeverTakeTheSaltOfAFileThatWasRead) {
  // Someone else's files under the user's password: one that opens and
  // one that authenticates but is damaged further on.
  auto other = StrongFormat::make();
  other->setPassword("secret");
  other->setRenameOnCrypt(false);
  writeFile(dir / "o.txt", std::string(100, 'o'));
  other->setInFile(dir / "o.txt");
  other->setOutFile(dir / "good.vlt");
  other->Crypt();
  // Both foreign files come from one engine's batch, so they share a salt and key.
  other->setOutFile(dir / "cut.vlt");
  other->Crypt();
  const std::string cut = readFile(dir / "cut.vlt");
  // Cutting the last byte leaves a header and name that authenticate, while the file is damaged
  // further on.
  writeFile(dir / "cut.vlt", cut.substr(0, cut.size() - 1));
  ASSERT_TRUE(platform::deleteFile(dir / "o.txt"));
  ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);

  for (const char* foreign : {"good.vlt", "cut.vlt"}) {
    SCOPED_TRACE(foreign);
    // Whether this decrypt succeeds or fails, it must not leave the read file's salt or key for
    // the next crypt.
    decrypt(dir / foreign, dir / "out/");
    writeFile(dir / "a.txt", "mine");
    crypt(dir / "a.txt", dir / "mine.vlt");
    ASSERT_TRUE(platform::fileExists(dir / "mine.vlt"));
    // The new file's salt must differ from the salt of the file just read.
    EXPECT_NE(saltOf(dir / "mine.vlt"), saltOf(dir / foreign));
    ASSERT_TRUE(platform::deleteFile(dir / "mine.vlt"));
  }
}

TEST_F(StrongEngine, AKeyServesOneBatchOnly) {
  writeFile(dir / "a.txt", "a");
  writeFile(dir / "b.txt", "b");
  writeFile(dir / "c.txt", "c");
  crypt(dir / "a.txt", dir / "a.vlt");
  crypt(dir / "b.txt", dir / "b.vlt");
  // Files of one batch share its key (derived once).
  EXPECT_EQ(saltOf(dir / "a.vlt"), saltOf(dir / "b.vlt"));

  // The end of the batch wipes the password and the key: the next batch
  // draws a new salt, so its files cannot be linked to the earlier ones.
  engine->forgetSecrets();
  // forgetSecrets also clears the password, so it has to be set again before the next crypt.
  EXPECT_EQ(engine->Password(), "");
  engine->setPassword("secret");
  crypt(dir / "c.txt", dir / "c.vlt");
  // A new batch draws a new salt, even under the same password.
  EXPECT_NE(saltOf(dir / "c.vlt"), saltOf(dir / "a.vlt"));

  // And the earlier files still open.
  ASSERT_TRUE(platform::deleteFile(dir / "a.txt"));
  // The earlier file carries its own salt, so it still opens after the key was forgotten.
  decrypt(dir / "a.vlt", dir.path());
  EXPECT_EQ(readFile(dir / "a.txt"), "a");
}

TEST_F(StrongEngine, StopAskedDuringTheKeyDerivationTakesEffectWhenItReturns) {
  // While a derivation long enough to be waited for (64 MiB) runs, the
  // caller keeps running the host's messages and asking the stop check:
  // more often than around an instant one.
  auto* strong = static_cast<crypto::TKVCryptS*>(engine.get());
  int asked = 0;
  bool stop = false;
  engine->setStopCheck([&] {
    ++asked;
    return stop;
  });
  writeFile(dir / "a.txt", "x");
  crypt(dir / "a.txt", dir / "quick.vlt");
  // The count from a crypt with the fast test cost is the baseline for a derivation that takes
  // longer.
  const int aroundInstant = asked;
  asked = 0;
  engine->forgetSecrets();
  engine->setPassword("secret");
  // 64 MiB makes the derivation long enough for the stop check to be asked more often than around
  // the quick one.
  strong->setMemLimit(std::size_t{64} << 20);
  log.clear();
  crypt(dir / "a.txt", dir / "a.vlt");
  ASSERT_EQ(log.outcome(), kSucceeded);
  EXPECT_GT(asked, aroundInstant) << "the derivation kept the caller waiting";
  ASSERT_TRUE(platform::deleteFile(dir / "quick.vlt"));

  for (const char* operation : {"crypt", "decrypt"}) {
    SCOPED_TRACE(operation);
    asked = 0;
    stop = true;
    log.clear();
    // Forgetting the key forces a new derivation, so the stop arrives while it runs.
    engine->forgetSecrets();  // derive again
    engine->setPassword("secret");
    if (std::string(operation) == "crypt") {
      crypt(dir / "a.txt", dir / "b.vlt");
    } else {
      // The out folder is made once, for the decrypt pass, and stays empty after it.
      ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
      decrypt(dir / "a.vlt", dir / "out/");
      EXPECT_TRUE(folderEntries(dir / "out").empty());
    }
    // A stop ends with "Finish" alone: no Progress, Success or Error.
    EXPECT_EQ(log.events, std::vector<std::string>{"Finish"});
    EXPECT_EQ(engine->lastError(), crypto::EngineError::Stopped);
    // The stop is asked once, and the operation then ends once the derivation returns.
    EXPECT_EQ(asked, 1) << "the stop was asked once, and kept until the derivation returned";
  }
  // Only files from before the stop remain: neither b.vlt nor any output in out.
  EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"a.txt", "a.vlt", "out"}));
}

TEST(StrongEngineSettings, DefaultsAndLimits) {
  crypto::TKVCryptS engine;
  // The default password string is checked as it stands.
  EXPECT_EQ(engine.Password(), "qirex");
  EXPECT_FALSE(engine.Overwrite());
  EXPECT_FALSE(engine.DeleteFileIn());
  EXPECT_TRUE(engine.RenameOnCrypt());
  EXPECT_TRUE(engine.RenameOnDecrypt());
  // At least the library's "moderate" cost for new files.
  EXPECT_GE(engine.OpsLimit(), 3u);
  EXPECT_GE(engine.MemLimit(), std::size_t{256} << 20);
  // Kept within what a reader accepts.
  engine.setOpsLimit(1000);
  EXPECT_EQ(engine.OpsLimit(), crypto::strong::kMaxOpsLimit);
  engine.setOpsLimit(0);
  EXPECT_EQ(engine.OpsLimit(), 1u);
  engine.setMemLimit(1);
  // A memory limit of 1 byte is raised to 8192.
  EXPECT_EQ(engine.MemLimit(), 8192u);

  // The test limits apply to engines constructed while they are on: fast keeps 1 and 8192, while
  // an engine made after they are off starts at 3 again.
  crypto::testing::setStrongTestLimits(true);
  crypto::TKVCryptS fast;
  crypto::testing::setStrongTestLimits(false);
  EXPECT_EQ(fast.OpsLimit(), 1u);
  EXPECT_EQ(fast.MemLimit(), 8192u);
  EXPECT_EQ(crypto::TKVCryptS().OpsLimit(), 3u);
}

TEST(StrongMagic, RecognisesOnlyTheStrongFormat) {
  const auto magic = [](std::string_view text) {
    return crypto::hasStrongMagic(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  // The magic is seven bytes followed by a version byte; any version byte is accepted here, as the
  // next case shows.
  EXPECT_TRUE(magic(std::string("VLTSTRG\x01", 8)));
  EXPECT_TRUE(magic(std::string("VLTSTRG\x07rest", 12)));  // any version
  // Seven bytes without the version byte are too short to count.
  EXPECT_FALSE(magic("VLTSTRG"));                          // no version byte
  EXPECT_FALSE(magic("VLTSTRX\x01"));
  EXPECT_FALSE(magic(""));
  TempDir dir;
  EXPECT_FALSE(crypto::isStrongFile(dir / "missing"));
  // A folder, like a missing file or a file shorter than the magic, is not a strong file.
  EXPECT_FALSE(crypto::isStrongFile(dir.path()));
  writeFile(dir / "short", "VLT");
  EXPECT_FALSE(crypto::isStrongFile(dir / "short"));
}

TEST(StrongVerifier, AcceptsOnlyItsPassword) {
  // The verifier is made under the fast test limits, which appear in its text as m=8,t=1: m counts
  // KiB, so 8192 bytes show as 8.
  crypto::testing::setStrongTestLimits(true);
  const std::string verifier = crypto::strongVerifier("caf\xC3\xA9 pass");
  crypto::testing::setStrongTestLimits(false);
  ASSERT_FALSE(verifier.empty());
  EXPECT_TRUE(crypto::isStrongVerifier(verifier));
  EXPECT_NE(verifier.find("m=8,t=1,"), std::string::npos) << verifier;
  EXPECT_EQ(crypto::checkStrongVerifier(verifier, "caf\xC3\xA9 pass"),
            crypto::PasswordCheck::Accepted);
  // The code-page spelling of the same password must be accepted, as with file passwords.
  EXPECT_EQ(crypto::checkStrongVerifier(verifier, "caf\xE9 pass"),
            crypto::PasswordCheck::Accepted);  // same code-page bytes
  EXPECT_EQ(crypto::checkStrongVerifier(verifier, "cafe pass"), crypto::PasswordCheck::Refused);
  EXPECT_EQ(crypto::checkStrongVerifier(verifier, ""), crypto::PasswordCheck::Refused);
  // The verifier text must not contain the password in clear.
  EXPECT_EQ(verifier.find("pass"), std::string::npos);
}

TEST(StrongVerifier, RefusesMalformedOrCostlyVerifiers) {
  crypto::testing::setStrongTestLimits(true);
  const std::string good = crypto::strongVerifier("pw");
  crypto::testing::setStrongTestLimits(false);
  ASSERT_EQ(crypto::checkStrongVerifier(good, "pw"), crypto::PasswordCheck::Accepted);
  std::string costly = good;
  // The m value counts KiB: 8388608 KiB is 8 GiB, far above what a check may spend.
  costly.replace(costly.find("m=8,"), 4, "m=8388608,");  // 8 GiB
  std::string slow = good;
  // t=5 asks for more passes than the check accepts.
  slow.replace(slow.find("t=1,"), 4, "t=5,");
  std::string large = good;
  // 1048577 KiB is 1 GiB and 1 KiB, just above the memory the check accepts.
  large.replace(large.find("m=8,"), 4, "m=1048577,");  // 1 GiB and 1 KiB
  // Each case must be refused: empty text, a bare prefix, another algorithm, the costly variants,
  // a cut verifier, a trailing zero byte and trailing garbage.
  const std::string cases[] = {"",
                               "$argon2id$",
                               "$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaA",
                               costly,
                               slow,
                               large,
                               good.substr(0, good.size() - 4),
                               good + std::string(1, '\0'),
                               good + std::string(200, 'A')};
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(crypto::checkStrongVerifier(text, "pw"), crypto::PasswordCheck::Refused);
  }
  EXPECT_FALSE(crypto::isStrongVerifier("$argon2i$v=19"));
  EXPECT_FALSE(crypto::isStrongVerifier("plain title"));
}

// Sample files of the independent writer (tests/data/strong/make_samples.py),
// all with the password "secret".
std::string sample(const std::string& name) {
  // VAULTINE_TEST_DATA is set by the build and points at the test data folder.
  return std::string(VAULTINE_TEST_DATA) + "/strong/" + name;
}

TEST(StrongSamples, DecryptsFilesOfTheIndependentWriter) {
  std::string chunk(kChunk, '\0');
  // The chunk holds (i * 7) % 251 in each byte: byte 0 is 0, byte 36 is 252 % 251 = 1.
  // exact-chunk.vlt must restore exactly this.
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 7) % 251);
  const struct {
    const char* file;
    const char* restoredName;
    std::string content;
  } cases[] = {{"hello.vlt", "hello.txt", readFile(sample("hello.txt"))},
               {"accent.vlt", "caf\xC3\xA9.txt", readFile(sample("hello.txt"))},
               {"exact-chunk.vlt", "exact chunk.bin", chunk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    auto engine = StrongFormat::make();
    EventLog log;
    log.attach(*engine);
    engine->setPassword("secret");
    engine->setInFile(sample(c.file));
    // The restored name comes from inside the file, so "x" never appears; the folder check below
    // proves it.
    engine->setOutFile(dir / "x");
    engine->Decrypt();
    EXPECT_EQ(log.outcome(), kSucceeded);
    EXPECT_TRUE(bytesEqual(readFile(dir / c.restoredName), c.content));
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{c.restoredName});
  }
}

// One broken sample file, the error it must give, and a fragment that must appear in the error
// text.
struct Broken {
  const char* file;
  crypto::EngineError error;
  const char* text;  // part of the message
};

class BrokenStrongSample : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenStrongSample, IsRefusedWithoutOutput) {
  TempDir dir;
  auto engine = StrongFormat::make();
  EventLog log;
  log.attach(*engine);
  engine->setPassword("secret");
  // Overwrite is on, so any refusal comes from the broken file and not from an existing output.
  engine->setOverwrite(true);
  engine->setInFile(sample(GetParam().file));
  engine->setOutFile(dir / "x");
  engine->Decrypt();
  EXPECT_EQ(log.outcome(),
            GetParam().error == crypto::EngineError::BadPassword ? kRefused : kFailed);
  EXPECT_EQ(engine->lastError(), GetParam().error);
  EXPECT_NE(engine->lastErrorText().find(GetParam().text), std::string::npos)
      << engine->lastErrorText();
  // The temporary folder must stay empty: no partial or temporary output is left.
  EXPECT_TRUE(folderEntries(dir.path()).empty());
}

constexpr auto kPassword = crypto::EngineError::BadPassword;
constexpr auto kDamaged = crypto::EngineError::Damaged;
constexpr const char* kWrong = "Wrong password";
constexpr const char* kIncomplete = "is damaged or incomplete";
constexpr const char* kBadHeader = "is damaged (header: ";
// Samples whose header fails its checks give the header message; too costly limits give
// kTooCostly; names or chunks that fail after the header give the damaged-or-incomplete message;
// the two cases whose header and name cannot be authenticated give a wrong password.
INSTANTIATE_TEST_SUITE_P(
    Broken, BrokenStrongSample,
    ::testing::Values(Broken{"truncated-header.vlt", kDamaged, kBadHeader},
                      Broken{"unknown-version.vlt", kDamaged, kBadHeader},
                      Broken{"huge-memory.vlt", kDamaged, crypto::strong::kTooCostly},
                      Broken{"huge-ops.vlt", kDamaged, crypto::strong::kTooCostly},
                      Broken{"tiny-memory.vlt", kDamaged, kBadHeader},
                      Broken{"long-name-length.vlt", kDamaged, kBadHeader},
                      Broken{"dotdot-name.vlt", kDamaged, kIncomplete},
                      Broken{"slash-name.vlt", kDamaged, kIncomplete},
                      Broken{"empty-name.vlt", kDamaged, kBadHeader},
                      Broken{"zero-in-name.vlt", kDamaged, kIncomplete},
                      Broken{"name-tagged-final.vlt", kPassword, kWrong},
                      Broken{"header-not-authenticated.vlt", kPassword, kWrong},
                      Broken{"no-final-tag.vlt", kDamaged, kIncomplete},
                      Broken{"missing-last-chunk.vlt", kDamaged, kIncomplete},
                      Broken{"trailing-bytes.vlt", kDamaged, kIncomplete}));

}  // namespace
}  // namespace vaultine::test
