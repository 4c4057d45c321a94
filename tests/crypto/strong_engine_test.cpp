// The strong engine: round trips, what it refuses, and the same naming,
// overwriting and event rules as the compatibility engines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "crypto/kvcrypt_s.h"
#include "engine_fixture.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

using StrongEngine = EngineTest<StrongFormat>;

constexpr std::size_t kChunk = crypto::strong::kChunkSize;

TEST_F(StrongEngine, RoundTripsAroundTheChunkSize) {
  const std::size_t sizes[] = {0, 1, kChunk - 1, kChunk, kChunk + 1};
  for (std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string data = randomBytes(size, static_cast<unsigned>(size));
    const std::string in = dir / "plain file.bin";
    writeFile(in, data);
    const std::string enc = dir / ("enc" + std::to_string(size) + ".vlt");
    log.clear();
    crypt(in, enc);
    ASSERT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
    const std::string encrypted = readFile(enc);
    // Header, name message, and one tag per chunk (the last may be empty).
    const std::size_t chunks = size / kChunk + 1;
    EXPECT_EQ(encrypted.size(), crypto::strong::kPrefixSize + 14 + 17 + size + 17 * chunks);
    EXPECT_TRUE(crypto::hasStrongMagic(reinterpret_cast<const uint8_t*>(encrypted.data()),
                                       encrypted.size()));
    EXPECT_TRUE(crypto::isStrongFile(enc));
    ASSERT_EQ(log.progress.size(), chunks);
    EXPECT_EQ(log.progress.back(),
              std::make_pair(static_cast<int32_t>(size), static_cast<int32_t>(size)));

    const std::string outDir = dir / ("out" + std::to_string(size) + "/");
    ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
    log.clear();
    decrypt(enc, outDir);
    ASSERT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
    EXPECT_EQ(engine->OutFile(), outDir + "plain file.bin");
    EXPECT_EQ(engine->writtenFile(), outDir + "plain file.bin");
    EXPECT_TRUE(bytesEqual(readFile(outDir + "plain file.bin"), data));
    const auto total = static_cast<int32_t>(encrypted.size());
    EXPECT_EQ(log.progress.back(), std::make_pair(total, total));
  }
}

}  // namespace
}  // namespace vaultine::test
