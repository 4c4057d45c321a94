// A temporary folder for one test, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vaultine::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending with "/".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// Compares binary contents, reporting sizes and the first difference only.
::testing::AssertionResult bytesEqual(const std::string& actual, const std::string& expected);
// Deterministic pseudo-random bytes.
std::string randomBytes(std::size_t size, unsigned seed);

}  // namespace vaultine::test
