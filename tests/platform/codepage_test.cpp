// The code-page rule for passwords and stored names.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>

namespace vaultine::platform {
namespace {

// text is UTF-8 input, and bytes is the expected output of toCodePageBytes.
struct ToBytesCase {
  const char* text;
  const char* bytes;
};

class ToCodePageBytes : public ::testing::TestWithParam<ToBytesCase> {};

// The table shows the conversion is all or nothing. If one character has no code-page byte, the
// whole string stays UTF-8, never a mixture. Input that is not UTF-8 passes through unchanged.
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

// bytes is the stored form, and text is the UTF-8 that fromCodePageBytes should give back.
struct FromBytesCase {
  const char* bytes;
  const char* text;
};

class FromCodePageBytes : public ::testing::TestWithParam<FromBytesCase> {};

TEST_P(FromCodePageBytes, FollowsTheRule) {
  EXPECT_EQ(fromCodePageBytes(GetParam().bytes), GetParam().text);
}

// Input that already is valid UTF-8 is kept. Other input is mapped byte by byte: 0x80 becomes € as
// above, and 0x81, which has no Windows-1252 character, becomes the two bytes C2 81.
INSTANTIATE_TEST_SUITE_P(Table, FromCodePageBytes,
                         ::testing::Values(FromBytesCase{"name.txt", "name.txt"},
                                           FromBytesCase{"caf\xE9", "caf\xC3\xA9"},
                                           FromBytesCase{"\x80\x81", "\xE2\x82\xAC\xC2\x81"},
                                           FromBytesCase{"caf\xC3\xA9", "caf\xC3\xA9"}));

// For each of the 256 single bytes, reading then converting back must give the byte again. The
// ASCII bytes take the UTF-8 path, and lone bytes 0x80 to 0xFF take the code-page mapping.
TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(toCodePageBytes(fromCodePageBytes(byte)), byte) << "byte " << b;
  }
}

// Names as they are stored: a name of UTF-8 text reads back byte for byte,
// one that is not gets no bytes at all (it is refused, never rewritten).
struct StoredNameCase {
  // Used as the test's name suffix, after the generator below rewrites it.
  const char* label;
  std::string name;
  // std::nullopt means toStoredName refuses the name.
  std::optional<std::string> stored;
};

class ToStoredName : public ::testing::TestWithParam<StoredNameCase> {};

TEST_P(ToStoredName, ReadsBackAsTheSameBytesOrIsRefused) {
  const auto stored = toStoredName(GetParam().name);
  EXPECT_EQ(stored, GetParam().stored);
  if (stored) {
    // A stored name must read back to the exact UTF-8 it came from. This is why the "Ã©" case is
    // kept as UTF-8 rather than turned into two code-page bytes.
    EXPECT_EQ(fromCodePageBytes(*stored), GetParam().name);
  }
}

// Each refused case is input that is not valid UTF-8: a lone Latin-1 byte, a stray continuation
// byte, an overlong form, a sequence cut short, or an encoded surrogate.
INSTANTIATE_TEST_SUITE_P(
    Table, ToStoredName,
    ::testing::Values(StoredNameCase{"ascii", "notes.txt", "notes.txt"},
                      StoredNameCase{"windows-1252 letter", "caf\xC3\xA9.txt", "caf\xE9.txt"},
                      StoredNameCase{"outside windows-1252", "\xE6\x97\xA5.txt",
                                     "\xE6\x97\xA5.txt"},
                      // "Ã©": its Windows-1252 bytes C3 A9 would read back as "é".
                      StoredNameCase{"windows-1252 bytes that are UTF-8", "\xC3\x83\xC2\xA9.txt",
                                     "\xC3\x83\xC2\xA9.txt"},
                      StoredNameCase{"latin-1 byte", "caf\xE9.txt", std::nullopt},
                      StoredNameCase{"lone continuation byte", "a\x80z", std::nullopt},
                      StoredNameCase{"overlong slash", "a\xC0\xAFz", std::nullopt},
                      StoredNameCase{"cut sequence", "a\xE6\x97.txt", std::nullopt},
                      StoredNameCase{"surrogate", "\xED\xA0\x80", std::nullopt}),
    [](const auto& info) {
      // Parameter names may hold only letters, digits and underscores, so every other character
      // becomes '_'. For example, "windows-1252 letter" becomes "windows_1252_letter".
      std::string label = info.param.label;
      for (char& c : label) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return label;
    });

TEST(CodePage, TruncatesCharactersNotBytes) {
  // Limits count UTF-8 characters: 2 of three two-byte characters keeps 4 bytes, and a limit above
  // the length returns the text unchanged.
  EXPECT_EQ(truncateCharacters("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(truncateCharacters("abc", 5), "abc");
  // "a", "é" and "日" take 1, 2 and 3 bytes, giving 3 characters. In the next line, each byte that
  // is not valid UTF-8 counts as one character.
  EXPECT_EQ(characterCount("a\xC3\xA9\xE6\x97\xA5"), 3u);
  EXPECT_EQ(characterCount("\xFF\xFE"), 2u);
}

}  // namespace
}  // namespace vaultine::platform
