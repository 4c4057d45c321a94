// The text encoder's steps, their order, the decimal form and its cuts.
#include <gtest/gtest.h>

#include <string>

#include "crypto/text_encoder.h"

namespace vaultine::crypto {
namespace {

// One table row: the step characters to run ('1' XOR with the key, '2' reverse, '3' move, as the
// cases below show), whether output is in decimal form, the move number, the key, the text to set
// and what a single read must return.
struct EncodeCase {
  const char* name;
  std::string sequence;
  bool decimalOut;
  int32_t move;
  std::string key;
  std::string input;
  std::string expected;
};

class TextEncoderCase : public ::testing::TestWithParam<EncodeCase> {};

// The text is set last, after every option, and the check reads TextInOut() once, because each
// read runs the steps on the held text.
TEST_P(TextEncoderCase, Encodes) {
  const EncodeCase& c = GetParam();
  Tencode e;
  e.setSequence(c.sequence);
  e.setDecimalOut(c.decimalOut);
  e.setMoveNumber(c.move);
  e.setKey(c.key);
  e.setTextInOut(c.input);
  EXPECT_EQ(e.TextInOut(), c.expected);
}

// Builds expected XOR results by repeating b across a, so "abcde" with "ab" is XORed byte by byte
// with a, b, a, b, a.
std::string xorText(std::string a, const std::string& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] ^= b[i % b.size()];
  return a;
}

// Each row's name becomes the test name through the lambda at the end, so every name must be a
// unique identifier.
INSTANTIATE_TEST_SUITE_P(
    Steps, TextEncoderCase,
    ::testing::Values(
        EncodeCase{"Move", "3", false, 5, "vqzpk", "abcdefgh", "fghijklm"},
        EncodeCase{"Turn", "2", false, 10, "vqzpk", "abcdefgh", "hgfedcba"},
        EncodeCase{"XorSameKeyGivesZeros", "1", false, 10, "abcdefgh", "abXdefYh",
                   std::string("\0\0", 2) + "\x3B" + std::string("\0\0\0", 3) + "\x3E" +
                       std::string(1, '\0')},
        EncodeCase{"XorRepeatsTheKey", "1", false, 0, "ab", "abcde", xorText("abcde", "ab")},
        // A short last chunk shortens the key for the second XOR of the run.
        EncodeCase{"KeyLengthCarriesOver", "11", false, 0, "abc", "wxyz",
                   std::string("w") + char('x' ^ 'b' ^ 'a') + char('y' ^ 'c' ^ 'a') + "z"},
        EncodeCase{"StepRunsTwice", "33", false, 5, "", "a", "k"},
        EncodeCase{"WrapBy255Up", "3", false, 10, "", "\xFA\xFF", "\x05\x0A"},
        EncodeCase{"WrapBy255Down", "3", false, -10, "", "\x03\x09", "\xF8\xFE"},
        EncodeCase{"ZeroMovesLike255", "3", false, 10, "", std::string(1, '\0'), "\x0A"},
        EncodeCase{"OnlyFirstThreeCharacters", "2223", false, 1, "", "ab", "ba"},
        EncodeCase{"NoStepDecimal", "", true, 10, "key", "\x07", "#7"},
        EncodeCase{"OtherCharactersDoNothing", "9x ", true, 10, "key", "AB", "#65#66"},
        EncodeCase{"NoStepPlain", "", false, 10, "key", "AB", "AB"},
        EncodeCase{"DecimalInputIsNotRenderedAgain", "", true, 10, "key", "#7", "\x07"},
        EncodeCase{"DecimalRunsModulo256", "", true, 10, "", "#321#65x66##", "AAB"},
        EncodeCase{"AllThreeInOrder", "123", false, 10, "k", "ab",
                   std::string(1, char(('b' ^ 'k') + 10)) + char(('a' ^ 'k') + 10)},
        EncodeCase{"EmptyText", "123", true, 10, "k", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The second read reverses the first read's result back, so a read stores its output as the new
// held text.
TEST(TextEncoder, EveryReadRunsTheStepsAgain) {
  Tencode e;
  e.setDecimalOut(false);
  e.setSequence("2");
  e.setTextInOut("abcdefgh");
  EXPECT_EQ(e.TextInOut(), "hgfedcba");
  EXPECT_EQ(e.TextInOut(), "abcdefgh");
}

// No setDecimalOut call is made here, yet the decimal form is expected, so it is on by default.
TEST(TextEncoder, LongTextsAreCutWithDecimalOutput) {
  std::string text;
  for (int i = 0; i < 400; ++i) text.push_back(static_cast<char>('A' + i % 26));
  auto decimal = [](const std::string& s) {
    std::string out;
    for (char c : s) out += "#" + std::to_string(static_cast<unsigned char>(c));
    return out;
  };
  struct Case {
    std::size_t length;
    std::string kept;
  };
  // 64 characters are kept whole; 65 and 319 keep only the first 63; 400 keeps the first 63 and
  // then the 81 from index 319 on (319 + 81 = 400).
  for (const Case& c :
       {Case{64, text.substr(0, 64)}, Case{65, text.substr(0, 63)}, Case{319, text.substr(0, 63)},
        Case{400, text.substr(0, 63) + text.substr(319, 81)}}) {
    Tencode e;
    e.setSequence("");
    e.setTextInOut(text.substr(0, c.length));
    EXPECT_EQ(e.TextInOut(), decimal(c.kept)) << c.length;
  }
  // Without the decimal form nothing is cut; switching it on cuts whatever
  // the held text begins with.
  Tencode e;
  e.setSequence("");
  e.setDecimalOut(false);
  // The leading '#' makes the text read as decimal runs once the decimal form is switched on.
  const std::string hashed = "#" + text.substr(0, 99);
  e.setTextInOut(hashed);
  EXPECT_EQ(e.TextInOut(), hashed);
  // Switching on and straight off again still cuts the held text to 63 characters, so the cut
  // happens when the option changes, not only on a read.
  e.setDecimalOut(true);
  e.setDecimalOut(false);
  EXPECT_EQ(e.TextInOut(), hashed.substr(0, 63));
}

// Both attempts throw the same message, so a failed conversion leaves the held text unchanged.
TEST(TextEncoder, OversizedDecimalRunFailsAndKeepsTheText) {
  Tencode e;
  e.setSequence("");
  e.setTextInOut("#65#99999999999");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      (void)e.TextInOut();
      ADD_FAILURE();
    } catch (const EncodeConversionError& err) {
      EXPECT_STREQ(err.what(), "'99999999999' n'est pas une valeur enti\xC3\xA8re correcte");
    }
  }
  // 2147483647 modulo 256 is 255, so the largest int32 run gives the single byte 0xFF.
  e.setTextInOut("#2147483647");
  EXPECT_EQ(e.TextInOut(), "\xFF");
}

// Out-of-range move numbers are clamped to the range -100 to 100, not rejected.
TEST(TextEncoder, MoveNumberIsClamped) {
  Tencode e;
  e.setMoveNumber(250);
  EXPECT_EQ(e.MoveNumber(), 100);
  e.setMoveNumber(-101);
  EXPECT_EQ(e.MoveNumber(), -100);
}

}  // namespace
}  // namespace vaultine::crypto
