// Files past 2 GiB: 64-bit positions inside, saturated 32-bit progress
// figures outside.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

constexpr int64_t kSize = (int64_t{1} << 31) + 170000;  // 2 GiB and a block and a half
constexpr int64_t kMarks[] = {0, 99999, (int64_t{1} << 31) - 1, int64_t{1} << 31, kSize - 1};

// Where the large files go: RAM when /dev/shm has room, else the temp folder.
std::string roomyFolder(int64_t room = 3 * kSize) {
  struct statvfs st {};
  if (::statvfs("/dev/shm", &st) == 0 &&
      static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize) > room) {
    return "/dev/shm/";
  }
  return "";
}

// A BLAKE2b hash of the whole file, read a MiB at a time; empty on failure.
std::string fileHash(const std::string& path) {
  platform::File f;
  if (!f.openRead(path)) return {};
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    const int64_t n = f.read(buffer.data(), buffer.size());
    if (n < 0) return {};
    if (n == 0) break;
    crypto_generichash_update(&state, buffer.data(), static_cast<unsigned long long>(n));
  }
  std::string hash(crypto_generichash_BYTES, '\0');
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), hash.size());
  return hash;
}

TEST(LargeFile, EncryptsAndDecryptsPastTwoGigabytes) {
  const std::string base = roomyFolder();
  if (base.empty()) GTEST_SKIP() << "no room for three files of 2 GiB";
  const std::string folder = base + "vaultine-large-" + std::to_string(::getpid()) + "/";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct Cleanup {
    std::string folder;
    ~Cleanup() {
      for (const char* name : {"big.bin", "big.vlt", "out/big.bin"})
        ::unlink((folder + name).c_str());
      ::rmdir((folder + "out").c_str());
      ::rmdir(folder.c_str());
    }
  } cleanup{folder};

  {
    platform::File f;
    ASSERT_TRUE(f.createNew(folder + "big.bin"));
    ASSERT_TRUE(f.truncate(kSize));
    for (int64_t mark : kMarks) {
      ASSERT_TRUE(f.seek(mark));
      ASSERT_EQ(f.write("M", 1), 1);
    }
  }
  auto engine = VerifyingFormat::make();
  EventLog log;
  log.attach(*engine);
  engine->setPassword("large");
  engine->setRenameOnCrypt(false);
  engine->setInFile(folder + "big.bin");
  engine->setOutFile(folder + "big.vlt");
  engine->Crypt();
  ASSERT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
  EXPECT_EQ(engine->Taille(), INT32_MAX);
  EXPECT_EQ(log.progress.back(), std::make_pair(INT32_MAX, INT32_MAX));
  for (std::size_t i = 1; i < log.progress.size(); ++i) {
    ASSERT_GE(log.progress[i].second, log.progress[i - 1].second) << "position wrapped";
  }

  ASSERT_EQ(::mkdir((folder + "out").c_str(), 0700), 0);
  log.clear();
  engine->setInFile(folder + "big.vlt");
  engine->setOutFile(folder + "out/x");
  engine->Decrypt();
  ASSERT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
  ::unlink((folder + "big.vlt").c_str());

  platform::File a, b;
  ASSERT_TRUE(a.openRead(folder + "big.bin"));
  ASSERT_TRUE(b.openRead(folder + "out/big.bin"));
  ASSERT_EQ(b.size(), kSize);
  std::vector<char> x(1 << 20), y(1 << 20);
  for (int64_t done = 0; done < kSize;) {
    const int64_t n = a.read(x.data(), x.size());
    ASSERT_EQ(b.read(y.data(), y.size()), n);
    ASSERT_EQ(std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)), 0)
        << "differs in the MiB at " << done;
    done += n;
  }
}

TEST(LargeFile, StrongEngineRoundTripsThreeGigabytes) {
  constexpr int64_t kStrongSize = (int64_t{3} << 30) + 12345;
  const std::string base = roomyFolder(2 * kStrongSize + (int64_t{1} << 30));
  if (base.empty()) GTEST_SKIP() << "no room for two files of 3 GiB";
  const std::string folder = base + "vaultine-strong-" + std::to_string(::getpid()) + "/";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct Cleanup {
    std::string folder;
    ~Cleanup() {
      for (const char* name : {"big.bin", "big.vlt", "out/big.bin"})
        ::unlink((folder + name).c_str());
      ::rmdir((folder + "out").c_str());
      ::rmdir(folder.c_str());
    }
  } cleanup{folder};

  // Sparse, with marks around the chunk and 2 GiB boundaries.
  {
    platform::File f;
    ASSERT_TRUE(f.createNew(folder + "big.bin"));
    ASSERT_TRUE(f.truncate(kStrongSize));
    for (int64_t mark : {int64_t{0}, int64_t{1 << 20} - 1, int64_t{1} << 20, (int64_t{1} << 31) - 1,
                         int64_t{1} << 31, kStrongSize - 1}) {
      ASSERT_TRUE(f.seek(mark));
      ASSERT_EQ(f.write("M", 1), 1);
    }
  }
  auto engine = StrongFormat::make();
  EventLog log;
  log.attach(*engine);
  engine->setPassword("large");
  engine->setRenameOnCrypt(false);
  engine->setInFile(folder + "big.bin");
  engine->setOutFile(folder + "big.vlt");
  engine->Crypt();
  ASSERT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
  EXPECT_EQ(engine->Taille(), INT32_MAX);
  EXPECT_EQ(log.progress.back(), std::make_pair(INT32_MAX, INT32_MAX));
  for (std::size_t i = 1; i < log.progress.size(); ++i) {
    ASSERT_GE(log.progress[i].second, log.progress[i - 1].second) << "position wrapped";
  }

  ASSERT_EQ(::mkdir((folder + "out").c_str(), 0700), 0);
  log.clear();
  engine->setInFile(folder + "big.vlt");
  engine->setOutFile(folder + "out/x");
  engine->setDeleteFileIn(true);
  engine->Decrypt();
  ASSERT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
  EXPECT_EQ(log.progress.back(), std::make_pair(INT32_MAX, INT32_MAX));
  EXPECT_FALSE(platform::pathExists(folder + "big.vlt"));

  const std::string expected = fileHash(folder + "big.bin");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(fileHash(folder + "out/big.bin"), expected);
}

}  // namespace
}  // namespace vaultine::test
