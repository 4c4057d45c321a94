// Temporary folders and file helpers for tests.
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace vaultine::test {

// mkdtemp replaces the XXXXXX in place and creates a folder of its own for each TempDir; the
// trailing slash lets operator/ append a name directly.
TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/vaultine-test-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = base + "/";
}

// Errors go into ec and are ignored, so the destructor never throws; each entry gets owner
// permissions as it is reached, before the iterator steps into it, so read-only folders can be
// entered and emptied.
TempDir::~TempDir() {
  std::error_code ec;
  // Tests leave read-only files behind; make everything writable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file fails the test but lets it go on, with an empty string returned.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // ASSERT_TRUE here returns only from writeFile; the caller keeps running with the failure
  // recorded.
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

::testing::AssertionResult bytesEqual(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // i ends at the length of the common prefix: "abc" against "abd" gives offset 2, and when one is
  // a prefix of the other it is the shorter size.
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return ::testing::AssertionFailure()
         << "contents differ: " << actual.size() << " bytes, expected " << expected.size()
         << ", first difference at offset " << i;
}

std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  // std::mt19937 is fully specified by the standard, so a seed yields the same bytes everywhere;
  // each byte is the low 8 bits of one output.
  for (auto& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

}  // namespace vaultine::test
