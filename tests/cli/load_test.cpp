// Large work through vaultine-cli: a 4 GiB file and a selection of 100,000
// files, each encrypted and decrypted back. Memory must not follow the size
// of the data: the peak resident set of each run is printed and held to a
// bound (the file's must stay under 64 MiB). Both go through the
// compatibility format (--compat): the strong one's Argon2id alone takes
// 256 MiB, and it is paid once per file read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kBigSize = int64_t{4} << 30;

// Under the sanitizers the programs are several times slower and their
// memory figures include the sanitizers' own: these measure nothing there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#define SKIP_WHEN_SANITIZED() \
  if (kSanitized) GTEST_SKIP() << "not measured under the sanitizers"
constexpr long kBigFileRssLimitKiB = 64 * 1024;

ProcessResult cli(std::vector<std::string> args) {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, "load-test password\n");
}

void reportPeak(const char* what, const ProcessResult& r) {
  std::printf("peak resident set of %s: %.1f MiB\n", what, r.peakRssKiB / 1024.0);
  ::testing::Test::RecordProperty(what, std::to_string(r.peakRssKiB) + " KiB");
}

// Marks written into the otherwise sparse file, so that a decrypted copy
// with the blocks in the wrong place is noticed.
const std::array<int64_t, 4> kMarks = {0, int64_t{1} << 31, (int64_t{3} << 30) + 12345,
                                       kBigSize - 8};

std::string markText(int64_t at) { return "@" + std::to_string(at % 10000000); }

// Compares the file with the sparse pattern, reading it in 1 MiB blocks.
::testing::AssertionResult holdsThePattern(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << path;
  std::vector<char> block(1 << 20);
  int64_t at = 0;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got <= 0) break;
    std::vector<char> expected(static_cast<std::size_t>(got), '\0');
    for (int64_t mark : kMarks) {
      const std::string text = markText(mark);
      for (std::size_t k = 0; k < text.size(); ++k) {
        const int64_t byte = mark + static_cast<int64_t>(k);
        if (byte >= at && byte < at + got) expected[static_cast<std::size_t>(byte - at)] = text[k];
      }
    }
    if (std::memcmp(expected.data(), block.data(), expected.size()) != 0) {
      result = ::testing::AssertionFailure() << "wrong bytes in the block at " << at;
      break;
    }
    at += got;
  }
  ::close(fd);
  if (result && at != kBigSize) {
    return ::testing::AssertionFailure() << "size " << at << " instead of " << kBigSize;
  }
  return result;
}

TEST(Load, AFourGigabyteFileGoesThroughWithBoundedMemory) {
  SKIP_WHEN_SANITIZED();
  TempDir dir;
  fs::create_directories(dir / "plain");
  fs::create_directories(dir / "back");
  const std::string big = dir / "plain/big.bin";
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kBigSize), 0);
    for (int64_t mark : kMarks) {
      const std::string text = markText(mark);
      ASSERT_EQ(::pwrite(fd, text.data(), text.size(), mark), static_cast<ssize_t>(text.size()));
    }
    ::close(fd);
  }

  const ProcessResult encrypted = cli({"encrypt", "--password-stdin", "--compat", big});
  ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
  reportPeak("encrypting 4 GiB", encrypted);
  std::string sealed;
  for (const auto& e : fs::directory_iterator(dir / "plain")) {
    if (e.path() != big) sealed = e.path().string();
  }
  ASSERT_FALSE(sealed.empty());
  EXPECT_GT(static_cast<int64_t>(fs::file_size(sealed)), kBigSize);
  fs::remove(big);
  fs::rename(sealed, dir / "back/sealed.vlt");

  const ProcessResult decrypted =
      cli({"decrypt", "--password-stdin", "--delete-encrypted", dir / "back"});
  ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
  reportPeak("decrypting 4 GiB", decrypted);
  EXPECT_TRUE(holdsThePattern(dir / "back/big.bin"));
  EXPECT_FALSE(fs::exists(dir / "back/sealed.vlt"));

  EXPECT_LT(encrypted.peakRssKiB, kBigFileRssLimitKiB);
  EXPECT_LT(decrypted.peakRssKiB, kBigFileRssLimitKiB);
}

TEST(Load, AHundredThousandFilesGoThroughWithBoundedMemory) {
  SKIP_WHEN_SANITIZED();
  constexpr int kFolders = 100;
  constexpr int kPerFolder = 1000;
  TempDir dir;
  for (int d = 0; d < kFolders; ++d) {
    const std::string folder = dir / ("tree/f" + std::to_string(d));
    fs::create_directories(folder);
    for (int f = 0; f < kPerFolder; ++f) {
      writeFile(folder + "/n" + std::to_string(f) + ".txt", std::to_string(d * kPerFolder + f));
    }
  }

  const ProcessResult encrypted = cli({"encrypt", "--password-stdin", "--compat", dir / "tree"});
  ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
  reportPeak("encrypting 100,000 files", encrypted);
  // Keep only the encrypted copies, then restore the originals from them.
  int sealed = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / "tree")) {
    if (e.is_regular_file() && e.path().extension() == ".txt") {
      fs::remove(e.path());
    } else if (e.is_regular_file()) {
      ++sealed;
    }
  }
  ASSERT_EQ(sealed, kFolders * kPerFolder);

  const ProcessResult decrypted =
      cli({"decrypt", "--password-stdin", "--delete-encrypted", dir / "tree"});
  ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
  reportPeak("decrypting 100,000 files", decrypted);
  for (int d = 0; d < kFolders; d += 33) {
    for (int f = 0; f < kPerFolder; f += 97) {
      const std::string name =
          dir / ("tree/f" + std::to_string(d) + "/n" + std::to_string(f) + ".txt");
      EXPECT_EQ(readFile(name), std::to_string(d * kPerFolder + f)) << name;
    }
  }
  int left = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / "tree")) left += e.is_regular_file();
  EXPECT_EQ(left, kFolders * kPerFolder);

  // The lists of names grow with the selection; the data must not add to it.
  EXPECT_LT(encrypted.peakRssKiB, 256 * 1024);
  EXPECT_LT(decrypted.peakRssKiB, 256 * 1024);
}

}  // namespace
}  // namespace vaultine::test
