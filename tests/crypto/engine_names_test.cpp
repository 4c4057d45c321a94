// File names through the three engines byte for byte. A name of UTF-8 text
// comes back exactly; one that is not (a Latin-1 name, a stray byte) is
// refused before anything is written, since every reader takes such stored
// bytes as Windows-1252 and would give the file back under another name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine_fixture.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

template <typename Format>
using EngineNames = EngineTest<Format>;
using AllFormats = ::testing::Types<VerifyingFormat, NonVerifyingFormat, StrongFormat>;
TYPED_TEST_SUITE(EngineNames, AllFormats);

struct NameCase {
  const char* label;
  std::string name;
  bool storable;
};

const NameCase kNames[] = {
    {"ascii", "plain.txt", true},
    {"windows-1252 letter", "caf\xC3\xA9.txt", true},
    {"outside windows-1252", "\xE6\x97\xA5\xE6\x9C\xAC.txt", true},
    // "Ã©": as Windows-1252 bytes it would be the UTF-8 of "é".
    {"windows-1252 bytes that are UTF-8", "\xC3\x83\xC2\xA9.txt", true},
    {"latin-1 byte", "caf\xE9.txt", false},
    {"lone continuation byte", "a\x80z.txt", false},
    {"overlong slash", "a\xC0\xAFz.txt", false},
    {"cut sequence", "a\xE6\x97.txt", false},
};

TYPED_TEST(EngineNames, NameComesBackExactlyOrIsRefusedBeforeWriting) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.label);
    const std::string folder = this->dir / (std::string(c.label) + "/");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    writeFile(folder + c.name, "content of the file");
    this->log.clear();
    this->crypt(folder + c.name, folder + "out.vlt");
    if (!c.storable) {
      EXPECT_EQ(this->engine->lastError(), crypto::EngineError::NameRefused);
      EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"Error", "Finish"}));
      EXPECT_NE(this->engine->lastErrorText().find("not UTF-8"), std::string::npos);
      EXPECT_EQ(folderEntries(folder), std::set<std::string>{c.name});
      EXPECT_EQ(readFile(folder + c.name), "content of the file");
      continue;
    }
    ASSERT_EQ(this->engine->lastError(), crypto::EngineError::None)
        << this->engine->lastErrorText();
    ASSERT_TRUE(platform::deleteFile(folder + c.name));
    this->engine->setRenameOnDecrypt(true);
    this->decrypt(folder + "out.vlt", folder);
    ASSERT_EQ(this->engine->lastError(), crypto::EngineError::None)
        << this->engine->lastErrorText();
    EXPECT_EQ(folderEntries(folder), (std::set<std::string>{c.name, "out.vlt"}));
    EXPECT_EQ(readFile(folder + c.name), "content of the file");
  }
}

// "é.txt" and "Ã©.txt" side by side: each comes back as itself, so with
// Overwrite on neither takes the other's place.
TYPED_TEST(EngineNames, NamesThatOnceCollidedKeepTheirOwnContent) {
  const std::string plain = this->dir / "\xC3\xA9.txt";
  const std::string lookalike = this->dir / "\xC3\x83\xC2\xA9.txt";
  writeFile(plain, "the real one");
  writeFile(lookalike, "the look-alike");
  this->crypt(plain, this->dir / "1.vlt");
  this->crypt(lookalike, this->dir / "2.vlt");
  this->engine->setOverwrite(true);
  this->engine->setRenameOnDecrypt(true);
  for (const char* encrypted : {"1.vlt", "2.vlt"}) {
    this->decrypt(this->dir / encrypted, this->dir.path());
    ASSERT_EQ(this->engine->lastError(), crypto::EngineError::None)
        << this->engine->lastErrorText();
  }
  EXPECT_EQ(readFile(plain), "the real one");
  EXPECT_EQ(readFile(lookalike), "the look-alike");
  EXPECT_EQ(folderEntries(this->dir.path()).size(), 4u);
}

}  // namespace
}  // namespace vaultine::test
