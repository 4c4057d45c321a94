// Random bytes from the kernel and from the /dev/urandom fallback.
#include "platform/random_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "support/temp_dir.h"

namespace vaultine::platform {
namespace {

using test::TempDir;

// A buffer whose bytes are not all one value (a zero-filled or untouched
// buffer would be).
bool looksFilled(const std::vector<unsigned char>& bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [&](unsigned char b) { return b != bytes[0]; });
}

TEST(RandomBytes, FillsEveryByteAndDiffersFromCallToCall) {
  for (std::size_t size : {std::size_t{16}, std::size_t{4096}, std::size_t{1} << 20}) {
    std::vector<unsigned char> a(size, 0);
    std::vector<unsigned char> b(size, 0);
    ASSERT_TRUE(randomBytes(a.data(), a.size())) << size;
    ASSERT_TRUE(randomBytes(b.data(), b.size())) << size;
    EXPECT_TRUE(looksFilled(a)) << size;
    EXPECT_NE(a, b) << size;
  }
  // A megabyte holds every byte value, the last part of the buffer included.
  std::vector<unsigned char> big(std::size_t{1} << 20, 0);
  ASSERT_TRUE(randomBytes(big.data(), big.size()));
  std::array<bool, 256> seen{};
  for (std::size_t i = big.size() / 2; i < big.size(); ++i) seen[big[i]] = true;
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }));
  EXPECT_TRUE(randomBytes(nullptr, 0));
}

TEST(RandomBytes, NumbersDiffer) { EXPECT_NE(randomNumber(), randomNumber()); }

TEST(RandomBytes, DeviceFallbackReadsTheWholeRequestOrFails) {
  TempDir dir;
  const std::string source = dir / "source";
  {
    std::FILE* f = std::fopen(source.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789", f);
    std::fclose(f);
  }
  std::array<char, 10> ten{};
  ASSERT_TRUE(randomBytesFromDevice(ten.data(), ten.size(), source));
  EXPECT_EQ(std::string(ten.data(), ten.size()), "0123456789");
  std::array<char, 11> eleven{};  // the source ends before the request
  EXPECT_FALSE(randomBytesFromDevice(eleven.data(), eleven.size(), source));
  EXPECT_FALSE(randomBytesFromDevice(ten.data(), ten.size(), dir / "missing"));

  std::vector<unsigned char> device(4096, 0);
  ASSERT_TRUE(randomBytesFromDevice(device.data(), device.size(), "/dev/urandom"));
  EXPECT_TRUE(looksFilled(device));
}

}  // namespace
}  // namespace vaultine::platform
