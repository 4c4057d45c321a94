// The string cipher against answers from an independent implementation,
// its chunking, its hexadecimal input rules and its setter refusals.
#include <gtest/gtest.h>

#include <string>

#include "crypto/crypt_lib.h"

namespace vaultine::crypto {
namespace {

struct KnownAnswer {
  std::string plain;
  std::string password;
  int32_t addKey;
  int32_t multKey;
  std::string hex;
};

class CryptLibKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(CryptLibKnownAnswer, EnciphersAndDeciphers) {
  const KnownAnswer& k = GetParam();
  TCryptLib lib;
  lib.setPassword(k.password);
  lib.setAddKey(k.addKey);
  lib.setMultKey(k.multKey);
  EXPECT_EQ(lib.EncryptToHex(k.plain), k.hex);
  EXPECT_EQ(lib.DecryptFromHex(k.hex), k.plain);
  // Calls are independent: the same text gives the same cipher text again.
  EXPECT_EQ(lib.EncryptToHex(k.plain), k.hex);
}

INSTANTIATE_TEST_SUITE_P(Texts, CryptLibKnownAnswer,
                         ::testing::Values(
                             // An empty password gives three zero words; one byte is not moved.
                             KnownAnswer{"A", "", 2753, 5189, "49"},
                             KnownAnswer{"Hello, world!", "461937", 2753, 5189,
                                         "CC7CAFB58A3AC59FCE04E1A8A1"},
                             // Twelve characters use all three words; negative keys wrap.
                             KnownAnswer{"Files left undecrypted", "abcdefghijkl", -7, 31337,
                                         "85A295B6161D2D842CF6FF4D686ACE46CC6B43F12C95"},
                             KnownAnswer{"", "461937", 2753, 5189, ""}));

TEST(CryptLib, SecondChunkContinuesTheGeneratorAndTheChain) {
  // 40000 bytes: a full chunk of 32768, then 7232 bytes that go on from it.
  std::string plain(40000, '\0');
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 + 3);
  TCryptLib lib;
  lib.setPassword("pw12");
  lib.setAddKey(1234);
  lib.setMultKey(4321);
  const std::string hex = lib.EncryptToHex(plain);
  ASSERT_EQ(hex.size(), 80000u);
  EXPECT_EQ(hex.substr(0, 16), "5A32F437CBCB3CA8");
  EXPECT_EQ(hex.substr(65536, 16), "37268CAD08FADA88");
  EXPECT_EQ(lib.DecryptFromHex(hex), plain);
}

TEST(CryptLib, FullChunkAndLowerCaseDigits) {
  std::string plain(32768, 'x');
  plain[100] = 'y';
  TCryptLib lib;
  const std::string hex = lib.EncryptToHex(plain);
  ASSERT_EQ(hex.size(), 65536u);
  std::string lower = hex;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lib.DecryptFromHex(lower), plain);
  // A lone last digit is ignored.
  EXPECT_EQ(lib.DecryptFromHex(hex + "7"), plain);
}

TEST(CryptLib, RefusesTextThatIsNotHexadecimal) {
  TCryptLib lib;
  for (const std::string bad : {"4G", "zz", "49 1", "-1"}) {
    try {
      (void)lib.DecryptFromHex(bad);
      ADD_FAILURE() << bad;
    } catch (const CryptLibError& e) {
      EXPECT_STREQ(e.what(), "TCryptLib: decrypting error - not hexlook string");
    }
  }
}

TEST(CryptLib, SettersRefuseWhatTheCipherCannotUse) {
  TCryptLib lib;
  lib.setPassword("123456789012");
  EXPECT_EQ(lib.Password(), "123456789012");
  EXPECT_THROW(
      {
        try {
          lib.setPassword("1234567890123");
        } catch (const CryptLibError& e) {
          EXPECT_STREQ(e.what(), "TCryptLib.Password is too long");
          throw;
        }
      },
      CryptLibError);
  EXPECT_EQ(lib.Password(), "");

  struct Case {
    void (TCryptLib::*set)(int32_t);
    int32_t (TCryptLib::*get)() const;
    const char* message;
  };
  for (const Case& c :
       {Case{&TCryptLib::setAddKey, &TCryptLib::AddKey, "TCryptLib.AddKey is too big"},
        Case{&TCryptLib::setMultKey, &TCryptLib::MultKey, "TCryptLib.MultKey is too big"}}) {
    (lib.*c.set)(-42);
    EXPECT_EQ((lib.*c.get)(), -42);
    try {
      (lib.*c.set)(0);
      ADD_FAILURE() << c.message;
    } catch (const CryptLibError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ((lib.*c.get)(), 1);
  }
}

}  // namespace
}  // namespace vaultine::crypto
