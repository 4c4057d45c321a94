// The code-page rule for passwords and stored names.
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace vaultine::platform {
namespace {

struct ToBytesCase {
  const char* text;
  const char* bytes;
};

class ToCodePageBytes : public ::testing::TestWithParam<ToBytesCase> {};

TEST_P(ToCodePageBytes, FollowsTheRule) {
  EXPECT_EQ(toCodePageBytes(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToCodePageBytes,
    ::testing::Values(ToBytesCase{"plain ascii", "plain ascii"},
                      ToBytesCase{"caf\xC3\xA9", "caf\xE9"},  // é fits
                      ToBytesCase{"\xE2\x82\xAC"
                                  "5",
                                  "\x80"
                                  "5"},                         // € is 0x80
                      ToBytesCase{"\xC5\x93uvre", "\x9Cuvre"},  // œ is 0x9C
                      ToBytesCase{"\xC3\xA9\xE6\x97\xA5",
                                  "\xC3\xA9\xE6\x97\xA5"},          // 日 does not fit: all UTF-8
                      ToBytesCase{"raw\xFF\xFE", "raw\xFF\xFE"}));  // not UTF-8: as is

struct FromBytesCase {
  const char* bytes;
  const char* text;
};

class FromCodePageBytes : public ::testing::TestWithParam<FromBytesCase> {};

TEST_P(FromCodePageBytes, FollowsTheRule) {
  EXPECT_EQ(fromCodePageBytes(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, FromCodePageBytes,
                         ::testing::Values(FromBytesCase{"name.txt", "name.txt"},
                                           FromBytesCase{"caf\xE9", "caf\xC3\xA9"},
                                           FromBytesCase{"\x80\x81", "\xE2\x82\xAC\xC2\x81"},
                                           FromBytesCase{"caf\xC3\xA9", "caf\xC3\xA9"}));

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(toCodePageBytes(fromCodePageBytes(byte)), byte) << "byte " << b;
  }
}

TEST(CodePage, TruncatesCharactersNotBytes) {
  EXPECT_EQ(truncateCharacters("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(truncateCharacters("abc", 5), "abc");
  EXPECT_EQ(characterCount("a\xC3\xA9\xE6\x97\xA5"), 3u);
  EXPECT_EQ(characterCount("\xFF\xFE"), 2u);
}

}  // namespace
}  // namespace vaultine::platform
