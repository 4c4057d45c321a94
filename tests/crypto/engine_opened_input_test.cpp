// Decrypting an input handed over open (KVFileEngine::setInputOpened), in
// every format: the nameless copy is read from its descriptor, InFile only
// names it, nothing under InFile's name is read, replaced or deleted, and
// the output takes the mode given with the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "engine_fixture.h"
#include "platform/output_file.h"

namespace vaultine::test {
namespace {

template <typename Format>
using OpenedInput = EngineTest<Format>;
using AllFormats = ::testing::Types<VerifyingFormat, NonVerifyingFormat, StrongFormat>;
TYPED_TEST_SUITE(OpenedInput, AllFormats);

// A nameless file in `folder` holding `bytes`.
platform::OutputFile namelessCopy(const std::string& folder, const std::string& bytes) {
  platform::OutputFile copy;
  EXPECT_TRUE(copy.create(folder));
  EXPECT_EQ(copy.write(bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
  return copy;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TYPED_TEST(OpenedInput, ReadsTheDescriptorAndLeavesTheNamedFileAlone) {
  const std::string data = randomBytes(250000, 7);
  writeFile(this->dir / "a.txt", data);
  this->crypt(this->dir / "a.txt", this->dir / "enc.vlt");
  ASSERT_EQ(this->log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
  const std::string encrypted = readFile(this->dir / "enc.vlt");
  std::filesystem::remove(this->dir / "a.txt");

  struct Case {
    const char* what;
    std::string inName;  // what InFile says
    bool decoy;          // someone's file stands under that name
  };
  const Case cases[] = {
      {"a file of someone's under InFile's name", "Vlt~000001.tmp", true},
      // No same-path route: the stored name is a new file beside nothing.
      {"InFile is the stored name", "a.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = this->dir / ("out-" + c.inName + "/");
    std::filesystem::create_directories(out);
    if (c.decoy) writeFile(out + c.inName, "someone's");
    platform::OutputFile copy = namelessCopy(out, encrypted);
    this->engine->setDeleteFileIn(true);
    this->engine->setInFile(out + c.inName);
    this->engine->setOutFile(out + c.inName);
    this->engine->setInputOpened(std::move(copy.file()), 0640);
    this->log.clear();
    this->engine->Decrypt();
    EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"Success", "Finish"}))
        << this->engine->lastErrorText();
    EXPECT_EQ(this->engine->writtenFile(), out + "a.txt");
    EXPECT_TRUE(bytesEqual(readFile(out + "a.txt"), data));
    EXPECT_EQ(modeOf(out + "a.txt"), 0640u);
    if (c.decoy) {
      EXPECT_EQ(readFile(out + c.inName), "someone's");
    }
  }
}

TYPED_TEST(OpenedInput, AWrongPasswordWritesNothing) {
  writeFile(this->dir / "a.txt", "plain");
  this->crypt(this->dir / "a.txt", this->dir / "enc.vlt");
  const std::string encrypted = readFile(this->dir / "enc.vlt");
  std::filesystem::create_directories(this->dir / "out");
  platform::OutputFile copy = namelessCopy(this->dir / "out", encrypted);
  this->engine->setPassword("not the password");
  this->engine->setInFile(this->dir / "out/Vlt~000001.tmp");
  this->engine->setOutFile(this->dir / "out/Vlt~000001.tmp");
  this->engine->setInputOpened(std::move(copy.file()), 0644);
  this->log.clear();
  this->engine->Decrypt();
  EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"BadPassword", "Finish"}));
  EXPECT_NE(this->engine->lastErrorText().find("Vlt~000001.tmp"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(this->dir / "out"));
}

// A copy whose data was lost part way still tells its original name when
// its header came through; nothing is written and no event is raised.
TYPED_TEST(OpenedInput, TheStoredNameOfACutCopyIsReadAndNothingIsWritten) {
  writeFile(this->dir / "report.txt", randomBytes(300000, 4));
  this->crypt(this->dir / "report.txt", this->dir / "enc.vlt");
  const std::string encrypted = readFile(this->dir / "enc.vlt");
  struct Case {
    const char* what;
    std::size_t keep;  // bytes of the copy that came through
    const char* password;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"cut in its data", 2000, "secret", "report.txt"},
      {"whole", encrypted.size(), "secret", "report.txt"},
      {"another password", 2000, "not the password", std::nullopt},
      {"cut in its header", 5, "secret", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = this->dir / "out/";
    std::filesystem::create_directories(out);
    platform::OutputFile copy = namelessCopy(out, encrypted.substr(0, c.keep));
    this->engine->setPassword(c.password);
    this->engine->setInFile(out + "Vlt~000001.tmp");
    this->engine->setOutFile(out + "Vlt~000001.tmp");
    this->engine->setInputOpened(std::move(copy.file()), 0600);
    this->log.clear();
    EXPECT_EQ(this->engine->ReadStoredName(), c.name);
    EXPECT_TRUE(this->log.outcome().empty());
    EXPECT_TRUE(std::filesystem::is_empty(out));
  }
}

}  // namespace
}  // namespace vaultine::test
