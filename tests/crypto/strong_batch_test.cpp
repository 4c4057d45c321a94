// The strong engine across the files of a batch: one key derivation for a
// batch written and for a batch read, forged headers that copy a salt, the
// stand-alone password check, chunks sealed on several threads and the
// ways a version 2 file's chunks can be moved about.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "crypto/kvcrypt_s.h"
#include "crypto/work_queue.h"
#include "engine_fixture.h"
#include "platform/fs.h"
#include "support/process.h"

namespace vaultine::test {
namespace {

using StrongBatch = EngineTest<StrongFormat>;

constexpr std::size_t kChunk = crypto::strong::kChunkSize;
// 16 bytes of tag per sealed piece in version 2. The size checks below count one tag for the name
// and one per chunk.
constexpr std::size_t kTag = 16;
constexpr std::size_t kPrefix = crypto::strong::kPrefixSize;
const std::vector<std::string> kSucceeded = {"Success", "Finish"};

// Assumes the fixture's engine was made as a TKVCryptS.
crypto::TKVCryptS& strongOf(std::unique_ptr<crypto::KVFileEngine>& engine) {
  return static_cast<crypto::TKVCryptS&>(*engine);
}

// A fresh engine with the fixture's cost and password, as the reader of
// another batch (or another program) is.
std::unique_ptr<crypto::KVFileEngine> reader(EventLog& log) {
  // A new engine with nothing kept from the fixture's engine, so its first file costs a key
  // derivation.
  auto engine = StrongFormat::make();
  engine->setPassword("secret");
  log.attach(*engine);
  return engine;
}

TEST_F(StrongBatch, ABatchReadDerivesItsKeyOnce) {
  for (int i = 0; i < 6; ++i) {
    writeFile(dir / ("f" + std::to_string(i) + ".txt"), std::string(100 + i, 'a' + i));
    crypt(dir / ("f" + std::to_string(i) + ".txt"), dir / ("f" + std::to_string(i) + ".vlt"));
  }
  // Six files written by one engine cost a single derivation.
  EXPECT_EQ(strongOf(engine).KeyDerivations(), 1u);

  EventLog readLog;
  auto other = reader(readLog);
  ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
  for (int i = 0; i < 6; ++i) {
    other->setInFile(dir / ("f" + std::to_string(i) + ".vlt"));
    // Only the folder of this path counts: the outputs take their stored names, such as f5.txt.
    other->setOutFile(dir / "out/x");
    other->Decrypt();
    ASSERT_EQ(readLog.outcome(), kSucceeded);
    readLog.clear();
  }
  // The reading engine also derives only once, for the first file, and reuses that key for the
  // other five.
  EXPECT_EQ(static_cast<crypto::TKVCryptS&>(*other).KeyDerivations(), 1u);
  EXPECT_EQ(readFile(dir / "out/f5.txt"), std::string(105, 'f'));

  // The end of the batch wipes the kept keys: the next batch derives again.
  other->forgetSecrets();
  // The password is set again after forgetSecrets, before the next batch.
  other->setPassword("secret");
  other->setInFile(dir / "f0.vlt");
  // Overwrite is on because out/f0.txt already exists from the loop above.
  other->setOverwrite(true);
  other->Decrypt();
  EXPECT_EQ(other->lastError(), crypto::EngineError::None);
  EXPECT_EQ(static_cast<crypto::TKVCryptS&>(*other).KeyDerivations(), 2u);
}

TEST_F(StrongBatch, AForgedHeaderWithACopiedSaltGainsNothing) {
  writeFile(dir / "a.txt", "genuine a");
  writeFile(dir / "b.txt", "genuine b");
  crypt(dir / "a.txt", dir / "a.vlt");
  crypt(dir / "b.txt", dir / "b.vlt");
  const std::string genuine = readFile(dir / "a.vlt");
  // Each forgery keeps the batch's salt and changes another header byte.
  const struct {
    const char* what;
    std::size_t offset;
    // Each forgery adds one to a single byte at its offset. Only a changed operations limit makes
    // the kept key unusable, so a new derivation is expected; all four must still be refused.
    bool newCost;  // the kept key does not fit it: derived anew, and refused
  } cases[] = {
      {"nonce", 45, false},
      {"name length", 65, false},
      {"name message", kPrefix + 1, false},
      {"operations limit", 9, true},
  };
  EventLog readLog;
  auto other = reader(readLog);
  auto& strong = static_cast<crypto::TKVCryptS&>(*other);
  ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
  other->setInFile(dir / "b.vlt");
  other->setOutFile(dir / "out/x");
  // Reading the genuine b.vlt first makes the engine derive and keep the batch's key.
  other->Decrypt();
  ASSERT_EQ(readLog.outcome(), kSucceeded);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string forged = genuine;
    forged[c.offset] = static_cast<char>(forged[c.offset] + 1);
    writeFile(dir / "forged.vlt", forged);
    const uint64_t before = strong.KeyDerivations();
    readLog.clear();
    other->setInFile(dir / "forged.vlt");
    other->setOutFile(dir / "out/x");
    other->Decrypt();
    EXPECT_EQ(other->lastError(), crypto::EngineError::BadPassword);
    // The derivation count rises only for the changed cost. The other forgeries are refused using
    // the kept key.
    EXPECT_EQ(strong.KeyDerivations(), before + (c.newCost ? 1 : 0));
  }
  // No forged file left any output: only b.txt from the genuine read.
  EXPECT_EQ(folderEntries(dir / "out"), std::set<std::string>{"b.txt"});
  // The batch's own files still open with the one key it kept.
  const uint64_t before = strong.KeyDerivations();
  other->setInFile(dir / "a.vlt");
  other->setOutFile(dir / "out/x");
  readLog.clear();
  other->Decrypt();
  EXPECT_EQ(readLog.outcome(), kSucceeded);
  // a.vlt opens with the key kept from b.vlt, with no new derivation.
  EXPECT_EQ(strong.KeyDerivations(), before);
}

TEST_F(StrongBatch, APasswordCheckCostsTheFilesKeyAndOpensThemAll) {
  writeFile(dir / "a.txt", "first");
  writeFile(dir / "b.txt", "second");
  // There is no password check until something has been encrypted.
  EXPECT_EQ(strongOf(engine).lastPasswordCheck(), "");
  crypt(dir / "a.txt", dir / "a.vlt");
  crypt(dir / "b.txt", dir / "b.vlt");
  const std::string check = strongOf(engine).lastPasswordCheck();
  ASSERT_TRUE(crypto::isStrongPasswordCheck(check));
  // A password check is not a verifier, though both are strings the engine accepts.
  EXPECT_FALSE(crypto::isStrongVerifier(check));

  // The recipient: a wrong password, then the right one, then the files
  // with no further derivation.
  EventLog readLog;
  auto other = reader(readLog);
  auto& strong = static_cast<crypto::TKVCryptS&>(*other);
  other->setPassword("Secret");
  // "Secret" differs only in case and must be refused.
  EXPECT_EQ(strong.checkPassword(check), crypto::PasswordCheck::Refused);
  other->setPassword("secret");
  EXPECT_EQ(strong.checkPassword(check), crypto::PasswordCheck::Accepted);
  const uint64_t afterCheck = strong.KeyDerivations();
  // Two derivations: one for the refused attempt and one for the accepted one. The key from the
  // accepted check is then kept.
  EXPECT_EQ(afterCheck, 2u);
  ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
  for (const char* file : {"a.vlt", "b.vlt"}) {
    other->setInFile(dir / file);
    other->setOutFile(dir / "out/x");
    other->Decrypt();
  }
  EXPECT_EQ(readFile(dir / "out/b.txt"), "second");
  // Both files open with the key from the password check.
  EXPECT_EQ(strong.KeyDerivations(), afterCheck);

  // Forged or malformed checks refuse every password.
  other->forgetSecrets();
  other->setPassword("secret");
  // The length of the "$vltstrg$" prefix, 9. Offsets below count from it.
  const std::size_t body = std::string_view("$vltstrg$").size();
  std::string flipped = check;
  // The character is swapped between 'A' and 'B', so it always changes whatever it was.
  flipped[body + 100] = flipped[body + 100] == 'A' ? 'B' : 'A';  // inside the name message
  const struct {
    const char* what;
    std::string text;
  } forged[] = {
      {"name message changed", flipped},
      {"cut", check.substr(0, check.size() - 4)},
      {"not base64", check.substr(0, body) + "!!" + check.substr(body + 2)},
      {"prefix only", "$vltstrg$"},
      {"far too long", check + std::string(200000, 'A')},
  };
  for (const auto& f : forged) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(strong.checkPassword(f.text), crypto::PasswordCheck::Refused);
  }
}

// Files of several chunks sealed and opened on one to four threads give the
// same plain bytes back, read by an engine with any other number.
TEST_F(StrongBatch, ChunksSealedOnSeveralThreadsComeBackInOrder) {
  const std::string data = randomBytes(9 * kChunk + 7, 21);
  writeFile(dir / "big.bin", data);
  for (std::size_t threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    // Writes with 1, 2 and 4 workers, then reads with 4, 3 and 1. The writer's and reader's thread
    // counts never match.
    crypto::detail::testing::setWorkerLimit(threads);
    EventLog writeLog;
    auto writer = reader(writeLog);
    writer->setRenameOnCrypt(false);
    writer->setOverwrite(true);
    writer->setInFile(dir / "big.bin");
    writer->setOutFile(dir / "big.vlt");
    writer->Crypt();
    ASSERT_EQ(writer->lastError(), crypto::EngineError::None);
    // 9 × kChunk + 7 bytes make 10 chunks, so 10 progress events.
    EXPECT_EQ(writeLog.progress.size(), 10u);
    // The prefix, the 7-byte name "big.bin" with its tag, the data, and one tag per chunk.
    EXPECT_EQ(readFile(dir / "big.vlt").size(), kPrefix + 7 + kTag + data.size() + 10 * kTag);

    crypto::detail::testing::setWorkerLimit(5 - threads);
    EventLog readLog;
    auto other = reader(readLog);
    const std::string out = dir / ("out" + std::to_string(threads) + "/");
    ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
    other->setInFile(dir / "big.vlt");
    other->setOutFile(out + "x");
    other->Decrypt();
    ASSERT_EQ(readLog.outcome(), kSucceeded);
    EXPECT_TRUE(bytesEqual(readFile(out + "big.bin"), data));
  }
  // The limit is set to 0 before leaving, so later tests do not run with the last value.
  crypto::detail::testing::setWorkerLimit(0);
}

TEST_F(StrongBatch, AStopInTheMiddleOfALargeFileLeavesNothing) {
  writeFile(dir / "big.bin", randomBytes(12 * kChunk, 5));
  for (const char* operation : {"crypt", "decrypt"}) {
    SCOPED_TRACE(operation);
    int asked = 0;
    // The stop check answers yes from its fifth call onwards.
    engine->setStopCheck([&asked] { return ++asked > 4; });
    log.clear();
    if (std::string(operation) == "crypt") {
      crypt(dir / "big.bin", dir / "stopped.vlt");
    } else {
      // For decryption, the encrypted input is first made without the stop check. The counter is
      // then reset and the check put back.
      engine->setStopCheck(nullptr);
      crypt(dir / "big.bin", dir / "big.vlt");
      ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
      asked = 0;
      engine->setStopCheck([&asked] { return ++asked > 4; });
      log.clear();
      decrypt(dir / "big.vlt", dir / "out/");
      // The stopped decryption leaves nothing in the output folder.
      EXPECT_TRUE(folderEntries(dir / "out").empty());
    }
    EXPECT_EQ(log.events.back(), "Finish");
    EXPECT_EQ(engine->lastError(), crypto::EngineError::Stopped);
    // Fewer than the 12 per-chunk progress events: the file was not finished.
    EXPECT_LT(log.progress.size(), 12u);
  }
  // Neither stopped.vlt nor any temporary remains.
  EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"big.bin", "big.vlt", "out"}));
}

// Chunks of version 2 carry their index and whether they are the last in
// their nonce, and the file's own random nonce prefix: moved, swapped
// between files of one key, or cut at a boundary, they do not open.
TEST_F(StrongBatch, MovedChunksAreRefused) {
  const std::string dataX = randomBytes(2 * kChunk + 100, 1);
  const std::string dataY = randomBytes(2 * kChunk + 100, 2);
  writeFile(dir / "x.bin", dataX);
  writeFile(dir / "y.bin", dataY);
  crypt(dir / "x.bin", dir / "x.vlt");
  crypt(dir / "y.bin", dir / "y.vlt");  // same key, its own nonce prefix
  const std::string x = readFile(dir / "x.vlt");
  const std::string y = readFile(dir / "y.vlt");
  // The header, the 5-byte name "x.bin" and its tag come before the first chunk.
  const std::size_t start = kPrefix + 5 + kTag;  // "x.bin"
  const std::size_t sealed = kChunk + kTag;
  auto chunk = [&](const std::string& file, std::size_t i) {
    // Chunks 0 and 1 are full sealed chunks. Chunk 2 is the rest: 100 data bytes and a tag.
    return file.substr(start + i * sealed, i < 2 ? sealed : std::string::npos);
  };
  const std::string head = x.substr(0, start);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a chunk of another file of the batch", head + chunk(x, 0) + chunk(y, 1) + chunk(x, 2)},
      {"two chunks swapped", head + chunk(x, 1) + chunk(x, 0) + chunk(x, 2)},
      {"cut at a chunk boundary", head + chunk(x, 0) + chunk(x, 1)},
      {"the last chunk moved up", head + chunk(x, 0) + chunk(x, 2)},
      {"the last chunk first", head + chunk(x, 2)},
      {"a full chunk cut to look last", head + chunk(x, 0) + chunk(x, 1).substr(0, 5000)},
      {"the last chunk twice", x + chunk(x, 2)},
  };
  ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir / "t.vlt", c.bytes);
    log.clear();
    decrypt(dir / "t.vlt", dir / "out/");
    // Every rearrangement is refused as Damaged and leaves no output.
    EXPECT_EQ(engine->lastError(), crypto::EngineError::Damaged);
    EXPECT_TRUE(folderEntries(dir / "out").empty());
  }
  log.clear();
  // The untouched file still opens with the same engine.
  decrypt(dir / "x.vlt", dir / "out/");
  EXPECT_EQ(log.outcome(), kSucceeded);
  EXPECT_TRUE(bytesEqual(readFile(dir / "out/x.bin"), dataX));
}

TEST_F(StrongBatch, FilesOfTheFirstVersionStillRead) {
  // The version is set back to 2 right after the crypt, before any assertion can end the test with
  // version 1 still set.
  crypto::testing::setStrongWriteVersion(1);
  const std::string data = randomBytes(3 * kChunk + 11, 8);
  writeFile(dir / "old.bin", data);
  crypt(dir / "old.bin", dir / "old.vlt");
  crypto::testing::setStrongWriteVersion(2);
  ASSERT_EQ(log.outcome(), kSucceeded);
  const std::string encrypted = readFile(dir / "old.vlt");
  // Byte 7 of the header holds the format version.
  ASSERT_EQ(encrypted[7], 1);
  // Version 1 adds 17 bytes per sealed piece: one for the 7-byte name and one for each of the 4
  // chunks of 3 × kChunk + 11 bytes.
  EXPECT_EQ(encrypted.size(), kPrefix + 7 + 17 + data.size() + 4 * 17);
  EventLog readLog;
  auto other = reader(readLog);
  ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
  other->setInFile(dir / "old.vlt");
  other->setOutFile(dir / "out/x");
  other->Decrypt();
  ASSERT_EQ(readLog.outcome(), kSucceeded);
  EXPECT_TRUE(bytesEqual(readFile(dir / "out/old.bin"), data));
}

// Version 2 files of the independent writer (tests/data/strong/v2_samples.py):
// one batch, so one key opens them all.
std::string sample2(const std::string& name) {
  return std::string(VAULTINE_TEST_DATA) + "/strong/v2/" + name;
}

struct Sample {
  std::string file;
  crypto::EngineError error;  // None: it opens
  std::string restoredName;
};

// Decrypts every sample with one engine, in order, and checks each outcome;
// returns the engine's derivations.
uint64_t decryptSamples(const std::vector<Sample>& samples, const std::string& content) {
  TempDir dir;
  crypto::TKVCryptS engine;
  engine.setPassword("secret");
  engine.setOverwrite(true);
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    engine.setInFile(s.file);
    engine.setOutFile(dir / "x");
    engine.Decrypt();
    EXPECT_EQ(engine.lastError(), s.error) << engine.lastErrorText();
    // An empty expected content skips the byte comparison; only the error is then checked.
    if (s.error == crypto::EngineError::None && !content.empty()) {
      EXPECT_TRUE(bytesEqual(readFile(dir / s.restoredName), content));
    }
  }
  return engine.KeyDerivations();
}

TEST(StrongSamplesV2, OneBatchOfTheIndependentWriterOpensWithOneDerivation) {
  constexpr auto kOpens = crypto::EngineError::None;
  constexpr auto kWrong = crypto::EngineError::BadPassword;
  constexpr auto kBroken = crypto::EngineError::Damaged;
  const std::string hello = readFile(std::string(VAULTINE_TEST_DATA) + "/strong/hello.txt");
  const std::vector<Sample> samples = {
      {sample2("hello.vlt"), kOpens, "hello.txt"},
      {sample2("accent.vlt"), kOpens, "caf\xC3\xA9.txt"},
      {sample2("utf8-name.vlt"), kOpens, "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt"},
      {sample2("truncated-header.vlt"), kBroken, ""},
      {sample2("version-3.vlt"), kBroken, ""},
      {sample2("reserved-not-zero.vlt"), kBroken, ""},
      {sample2("huge-memory.vlt"), kBroken, ""},
      {sample2("huge-ops.vlt"), kBroken, ""},
      {sample2("tiny-memory.vlt"), kBroken, ""},
      {sample2("empty-name.vlt"), kBroken, ""},
      {sample2("long-name-length.vlt"), kBroken, ""},
      {sample2("name-flag-0.vlt"), kWrong, ""},
      {sample2("name-flag-1.vlt"), kWrong, ""},
      {sample2("header-not-authenticated.vlt"), kWrong, ""},
      {sample2("changed-nonce-prefix.vlt"), kWrong, ""},
      {sample2("dotdot-name.vlt"), kBroken, ""},
      {sample2("zero-in-name.vlt"), kBroken, ""},
      {sample2("swapped-chunk.vlt"), kBroken, ""},
      {sample2("changed-byte.vlt"), kBroken, ""},
      {sample2("last-sealed-as-not-last.vlt"), kBroken, ""},
      {sample2("missing-last-chunk.vlt"), kBroken, ""},
      {sample2("trailing-bytes.vlt"), kBroken, ""},
  };
  // The first sample opens, so it must derive. A total of 1 means none of the other samples,
  // refused or not, derived again.
  EXPECT_EQ(decryptSamples(samples, hello), 1u);
}

TEST(StrongSamplesV2, EmptyAndChunkSizedFilesOpen) {
  std::string chunk(kChunk, '\0');
  // The chunk-sized sample's content follows the pattern (i × 7) % 251.
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 7) % 251);
  EXPECT_EQ(decryptSamples({{sample2("empty.vlt"), crypto::EngineError::None, "empty.txt"}}, ""),
            1u);
  decryptSamples({{sample2("exact-chunk.vlt"), crypto::EngineError::None, "exact chunk.bin"}},
                 chunk);
}

// The writer's multi-MiB files are made at run time (too large to keep).
TEST(StrongSamplesV2, ChunksOfTheIndependentWriterMovedAboutAreRefused) {
  TempDir dir;
  const auto made = runProcess({"/usr/bin/env", "python3",
                                std::string(VAULTINE_TEST_DATA) + "/strong/make_samples.py",
                                "--large", dir.path()});
  // The generator script must succeed; its error output is shown otherwise.
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::vector<Sample> samples = {
      {dir / "several-chunks.vlt", crypto::EngineError::None, "several chunks.bin"},
      {dir / "reordered-chunks.vlt", crypto::EngineError::Damaged, ""},
      {dir / "cut-at-chunk.vlt", crypto::EngineError::Damaged, ""},
      {dir / "early-last-flag.vlt", crypto::EngineError::Damaged, ""},
  };
  EXPECT_EQ(decryptSamples(samples, readFile(dir / "several-chunks.bin")), 1u);
}

TEST(StrongSamplesV2, TitlesOfTheIndependentWriterCheckThePassword) {
  for (const char* file : {"title-v1.txt", "title-v2.txt", "title-forged.txt"}) {
    SCOPED_TRACE(file);
    std::string title = readFile(sample2(file));
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
    const bool forged = std::string(file) == "title-forged.txt";
    for (const char* password : {"secret", "Secret"}) {
      crypto::TKVCryptS engine;
      engine.setPassword(password);
      // Only the genuine titles, and only with "secret", are accepted. A fresh engine is used for
      // each try, so no kept key carries over.
      EXPECT_EQ(engine.checkPassword(title) == crypto::PasswordCheck::Accepted,
                !forged && std::string(password) == "secret");
    }
  }
}

}  // namespace
}  // namespace vaultine::test
