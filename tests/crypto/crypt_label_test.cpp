// The scrambled caption: stored scrambled, painted plain, cut at a zero code,
// and a fresh key whenever the caption is cleared.
#include <gtest/gtest.h>

#include "crypto/crypt_label.h"
#include "crypto/keystream_generator.h"

namespace vaultine::crypto {
namespace {

TEST(CryptLabel, CaptionReadsScrambledAndPaintsPlain) {
  TCryptLabel label;
  label.setKey(0x21);
  int changes = 0;
  label.OnChanged = [&](TCryptLabel&) { ++changes; };
  label.setCaption("Vaultine");
  // Position 1: 'V' (0x56) ^ 1 ^ 0x21 = 0x76.
  EXPECT_EQ(label.Caption()[0], '\x76');
  EXPECT_NE(label.Caption(), "Vaultine");
  EXPECT_EQ(label.paintedText(), "Vaultine");
  EXPECT_EQ(changes, 1);
}

TEST(CryptLabel, ZeroCodeCutsTheStoredCaption) {
  TCryptLabel label;
  label.setKey(0x40);
  // Position 3 with key 0x40: the character 0x43 scrambles to 0.
  label.setCaption(
      "ab\x43"
      "cd");
  EXPECT_EQ(label.Caption().size(), 2u);
  EXPECT_EQ(label.paintedText(), "ab");
}

TEST(CryptLabel, DefinitionsAreTakenAsStored) {
  TCryptLabel label;
  label.loadFromDefinition(scrambleCaption("About", 77), 77);
  EXPECT_EQ(label.Key(), 77);
  EXPECT_EQ(label.paintedText(), "About");
}

TEST(CryptLabel, ClearingTheCaptionDrawsAKeyFrom1To254) {
  sharedGenerator().SetSeed(20050101u);
  TCryptLabel label;
  int lowest = 255;
  int highest = 0;
  for (int i = 0; i < 5000; ++i) {
    label.setCaption("");
    lowest = std::min<int>(lowest, label.Key());
    highest = std::max<int>(highest, label.Key());
  }
  EXPECT_EQ(lowest, 1);
  EXPECT_EQ(highest, 254);
  // A non-empty caption keeps the key.
  const uint8_t key = label.Key();
  label.setCaption("x");
  EXPECT_EQ(label.Key(), key);
}

}  // namespace
}  // namespace vaultine::crypto
