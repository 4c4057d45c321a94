// Replacing an existing output, in every format: the per-file question
// (OnAskOverwrite) decides once the stored name is known, and the finished
// output replaces only the very file that was there when it was decided.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine_fixture.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

template <typename Format>
using OverwriteQuestion = EngineTest<Format>;
using AllFormats = ::testing::Types<VerifyingFormat, NonVerifyingFormat, StrongFormat>;
TYPED_TEST_SUITE(OverwriteQuestion, AllFormats);

// The entries of the folder whose names start with ".": temporaries.
std::set<std::string> hidden(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& name : folderEntries(folder)) {
    if (name.starts_with('.')) out.insert(name);
  }
  return out;
}

TYPED_TEST(OverwriteQuestion, DecidesPerFileOnceTheStoredNameIsKnown) {
  writeFile(this->dir / "a.txt", "the new content");
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  ASSERT_EQ(this->engine->lastError(), crypto::EngineError::None);
  const std::string out = this->dir / "out/";
  std::filesystem::create_directories(out);

  struct Case {
    const char* what;
    bool answer;
    std::string expected;  // under a.txt afterwards
    crypto::EngineError error;
  };
  const Case cases[] = {
      {"no keeps the file", false, "mine, and longer than what replaces it",
       crypto::EngineError::OutputExists},
      {"yes replaces it", true, "the new content", crypto::EngineError::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(out + "a.txt", "mine, and longer than what replaces it");
    ::chmod((out + "a.txt").c_str(), 0640);
    std::vector<std::string> asked;
    this->engine->OnAskOverwrite = [&](crypto::KVFileEngine&, const std::string& path) {
      asked.push_back(path);
      return c.answer;
    };
    this->log.clear();
    this->decrypt(this->dir / "a.vlt", out);
    EXPECT_EQ(asked, std::vector<std::string>{out + "a.txt"});
    EXPECT_EQ(this->engine->lastError(), c.error) << this->engine->lastErrorText();
    EXPECT_EQ(readFile(out + "a.txt"), c.expected);
    EXPECT_EQ(readFile(this->dir / "a.txt"), "the new content");
    EXPECT_TRUE(platform::fileExists(this->dir / "a.vlt"));
    EXPECT_EQ(folderEntries(out), std::set<std::string>{"a.txt"});
    if (c.answer) {
      EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"OverWrite", "Success", "Finish"}));
    }
  }

  // A new name is never asked about; Overwrite on is never asked either.
  std::vector<std::string> asked;
  this->engine->OnAskOverwrite = [&](crypto::KVFileEngine&, const std::string& path) {
    asked.push_back(path);
    return false;
  };
  std::filesystem::remove(out + "a.txt");
  this->decrypt(this->dir / "a.vlt", out);
  EXPECT_EQ(readFile(out + "a.txt"), "the new content");
  this->engine->setOverwrite(true);
  this->decrypt(this->dir / "a.vlt", out);
  EXPECT_EQ(this->engine->lastError(), crypto::EngineError::None);
  EXPECT_TRUE(asked.empty());
}

// Another file put under the name while the output is written (an editor
// saving, a swap for a link) is never replaced: the operation fails as
// changed, that file and the input stay, and no temporary is left.
TYPED_TEST(OverwriteQuestion, ReplacesOnlyTheFileThatWasThere) {
  writeFile(this->dir / "a.txt", randomBytes(250000, 7));
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  ASSERT_EQ(this->engine->lastError(), crypto::EngineError::None);
  const std::string out = this->dir / "out/";
  std::filesystem::create_directories(out);

  for (const bool overwriteOn : {false, true}) {
    SCOPED_TRACE(overwriteOn ? "Overwrite on" : "answered yes");
    writeFile(out + "a.txt", "looked at");
    writeFile(out + "newer", "saved meanwhile");
    this->engine->setOverwrite(overwriteOn);
    this->engine->OnAskOverwrite = [](crypto::KVFileEngine&, const std::string&) { return true; };
    bool swapped = false;
    this->engine->OnProgress = [&](crypto::KVFileEngine&, int32_t, int32_t) {
      if (!swapped) swapped = ::rename((out + "newer").c_str(), (out + "a.txt").c_str()) == 0;
    };
    this->engine->setDeleteFileIn(true);
    this->decrypt(this->dir / "a.vlt", out);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(this->engine->lastError(), crypto::EngineError::Changed)
        << this->engine->lastErrorText();
    EXPECT_EQ(readFile(out + "a.txt"), "saved meanwhile");
    EXPECT_TRUE(platform::fileExists(this->dir / "a.vlt"));
    EXPECT_EQ(folderEntries(out), std::set<std::string>{"a.txt"});
    EXPECT_TRUE(hidden(this->dir.path()).empty());
    this->engine->setDeleteFileIn(false);
  }
}

}  // namespace
}  // namespace vaultine::test
