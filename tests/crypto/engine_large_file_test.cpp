// Files past 2 GiB: 64-bit positions inside, saturated 32-bit progress
// figures outside.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine_fixture.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

// The size lies 170000 bytes past 2^31, so positions above INT32_MAX are both read and written.
constexpr int64_t kSize = (int64_t{1} << 31) + 170000;  // 2 GiB and a block and a half

// Where the large files go: RAM when /dev/shm has room, else the temp folder.
std::string roomyFolder(int64_t room = 3 * kSize) {
  // The default room of 3 * kSize covers the input, the encrypted file and the decrypted copy.
  // f_bavail times f_frsize is the space free to an unprivileged user.
  struct statvfs st {};
  if (::statvfs("/dev/shm", &st) == 0 &&
      static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize) > room) {
    return "/dev/shm/";
  }
  // The callers skip their test when they get this empty result.
  return "";
}

// A BLAKE2b hash of the whole file, read a MiB at a time; empty on failure.
std::string fileHash(const std::string& path) {
  platform::File f;
  if (!f.openRead(path)) return {};
  crypto_generichash_state state;
  // The hash is unkeyed and crypto_generichash_BYTES long.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    const int64_t n = f.read(buffer.data(), buffer.size());
    // A read error gives an empty string, which the caller takes as failure.
    if (n < 0) return {};
    if (n == 0) break;
    crypto_generichash_update(&state, buffer.data(), static_cast<unsigned long long>(n));
  }
  std::string hash(crypto_generichash_BYTES, '\0');
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), hash.size());
  return hash;
}

// A folder of its own below `base` for one test's large files, removed
// with everything the test leaves in it.
class LargeFolder {
 public:
  // The process id in the name keeps concurrent runs apart. made_ stays false if mkdir fails,
  // including when the folder already exists.
  LargeFolder(const std::string& base, const char* prefix)
      : path_(base + prefix + std::to_string(::getpid()) + "/") {
    made_ = ::mkdir(path_.c_str(), 0700) == 0;
  }
  // Only the three known files and "out" are removed. rmdir removes only empty folders, so the
  // folder stays if a test leaves anything else in it.
  ~LargeFolder() {
    for (const char* name : {"big.bin", "big.vlt", "out/big.bin"}) {
      ::unlink((path_ + name).c_str());
    }
    ::rmdir((path_ + "out").c_str());
    ::rmdir(path_.c_str());
  }
  LargeFolder(const LargeFolder&) = delete;
  LargeFolder& operator=(const LargeFolder&) = delete;

  bool made() const { return made_; }
  // path_ ends in "/", so a bare file name can be joined to it directly.
  std::string operator+(const char* name) const { return path_ + name; }

 private:
  std::string path_;
  bool made_ = false;
};

// A sparse file of `size` bytes with an "M" at each mark.
::testing::AssertionResult makeSparse(const std::string& path, int64_t size,
                                      std::initializer_list<int64_t> marks) {
  platform::File f;
  // truncate extends the file without writing data, so it stays sparse. Only the single-byte marks
  // are written.
  if (!f.createNew(path) || !f.truncate(size)) {
    return ::testing::AssertionFailure() << "cannot make " << path;
  }
  for (int64_t mark : marks) {
    if (!f.seek(mark) || f.write("M", 1) != 1) {
      return ::testing::AssertionFailure() << "cannot mark " << path << " at " << mark;
    }
  }
  return ::testing::AssertionSuccess();
}

// Encrypts big.bin into big.vlt; the 32-bit figures saturate and the
// position never wraps.
void cryptLargeFile(crypto::KVFileEngine& engine, EventLog& log, const LargeFolder& folder) {
  engine.setPassword("large");
  engine.setRenameOnCrypt(false);
  engine.setInFile(folder + "big.bin");
  engine.setOutFile(folder + "big.vlt");
  engine.Crypt();
  ASSERT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
  // The input is past 32 bits, so Taille and the last progress pair saturate at INT32_MAX.
  EXPECT_EQ(engine.Taille(), INT32_MAX);
  EXPECT_EQ(log.progress.back(), std::make_pair(INT32_MAX, INT32_MAX));
  // Positions must never decrease; a 32-bit wrap past 2^31 would show up as a drop.
  for (std::size_t i = 1; i < log.progress.size(); ++i) {
    ASSERT_GE(log.progress[i].second, log.progress[i - 1].second) << "position wrapped";
  }
}

TEST(LargeFile, EncryptsAndDecryptsPastTwoGigabytes) {
  const std::string base = roomyFolder();
  if (base.empty()) GTEST_SKIP() << "no room for three files of 2 GiB";
  const LargeFolder folder(base, "vaultine-large-");
  ASSERT_TRUE(folder.made());
  ASSERT_TRUE(makeSparse(folder + "big.bin", kSize,
                         {0, 99999, (int64_t{1} << 31) - 1, int64_t{1} << 31, kSize - 1}));
  auto engine = VerifyingFormat::make();
  EventLog log;
  log.attach(*engine);
  cryptLargeFile(*engine, log, folder);
  // An ASSERT inside cryptLargeFile returns only from that helper, so this line ends the test as
  // well.
  if (HasFatalFailure()) return;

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
  // The decrypted copy must be exactly kSize bytes long before the two files are compared a MiB at
  // a time.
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
  // The room asked for is two files of this size plus 1 GiB spare.
  const std::string base = roomyFolder(2 * kStrongSize + (int64_t{1} << 30));
  if (base.empty()) GTEST_SKIP() << "no room for two files of 3 GiB";
  const LargeFolder folder(base, "vaultine-strong-");
  ASSERT_TRUE(folder.made());
  // Sparse, with marks around the chunk and 2 GiB boundaries.
  ASSERT_TRUE(makeSparse(folder + "big.bin", kStrongSize,
                         {int64_t{0}, int64_t{1 << 20} - 1, int64_t{1} << 20,
                          (int64_t{1} << 31) - 1, int64_t{1} << 31, kStrongSize - 1}));
  auto engine = StrongFormat::make();
  EventLog log;
  log.attach(*engine);
  cryptLargeFile(*engine, log, folder);
  if (HasFatalFailure()) return;

  ASSERT_EQ(::mkdir((folder + "out").c_str(), 0700), 0);
  log.clear();
  engine->setInFile(folder + "big.vlt");
  engine->setOutFile(folder + "out/x");
  engine->setDeleteFileIn(true);
  engine->Decrypt();
  ASSERT_EQ(log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
  EXPECT_EQ(log.progress.back(), std::make_pair(INT32_MAX, INT32_MAX));
  EXPECT_FALSE(platform::pathExists(folder + "big.vlt"));

  // The two 3 GiB files are compared through their hashes rather than read side by side.
  const std::string expected = fileHash(folder + "big.bin");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(fileHash(folder + "out/big.bin"), expected);
}

}  // namespace
}  // namespace vaultine::test
