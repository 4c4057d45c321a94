// The bulk kernels against the byte-by-byte keystream step.
#include "crypto/keystream.h"

#include <gtest/gtest.h>

#include <random>

#include "reference_cipher.h"
#include "support/temp_dir.h"

namespace vaultine::crypto {
namespace {

// Lengths straddle 64 and 4096 and include 34464, the enciphered prefix of a 100000-byte block.
// The tirs include 0 and 0xFFFFFFFE, and the passwords range from empty to the 10000-byte maximum.
// Each case is checked against the reference keystream.
TEST(Keystream, EveryKernelGivesThePlainBytes) {
  const std::size_t lengths[] = {0, 1, 3, 63, 64, 65, 127, 4095, 4096, 4097, 34464, 100000};
  const uint32_t tirs[] = {582417, 618253, 734196, 1, 0, 0xFFFFFFFEu};
  const std::size_t passwordLengths[] = {0, 1, 7, 64, 4095, 10000};
  // A fixed seed makes the random passwords and data repeat on every run.
  std::mt19937 random(7);
  for (KernelPath path : availableKernelPaths()) {
    for (std::size_t length : lengths) {
      for (uint32_t tir : tirs) {
        for (std::size_t pwLength : passwordLengths) {
          const std::string password = test::randomBytes(pwLength, random());
          const std::string plain = test::randomBytes(length, random());
          std::string expected = test::ReferenceKeystream(password, tir).add(plain);
          for (bool encipher : {true, false}) {
            Keystream ks(password, tir);
            ks.setKernelPath(path);
            // Deciphering starts from the reference ciphertext and must give back the plain bytes.
            std::string data = encipher ? plain : expected;
            // Two uneven pieces: the keystream must carry over between calls.
            const std::size_t cut = length / 3;
            auto* bytes = reinterpret_cast<uint8_t*>(data.data());
            if (encipher) {
              ks.encipher(bytes, cut);
              ks.encipher(bytes + cut, length - cut);
            } else {
              ks.decipher(bytes, cut);
              ks.decipher(bytes + cut, length - cut);
            }
            ASSERT_EQ(data, encipher ? expected : plain)
                << kernelPathName(path) << " length " << length << " tir " << tir << " password "
                << pwLength << (encipher ? " encipher" : " decipher");
          }
        }
      }
    }
  }
}

TEST(Keystream, SingleStepsAndBulkAgreeAndPositionWraps) {
  const std::string password = "abc";
  Keystream single(password, 582417);
  Keystream bulk(password, 582417);
  std::string data = test::randomBytes(1000, 3);
  std::string stepped = data;
  // AddKeystream steps one byte at a time. The bulk encipher must give the same bytes and end in
  // the same generator state.
  for (auto& c : stepped) c = static_cast<char>(single.AddKeystream(static_cast<uint8_t>(c)));
  bulk.encipher(reinterpret_cast<uint8_t*>(data.data()), data.size());
  EXPECT_EQ(stepped, data);
  EXPECT_EQ(single.generatorState(), bulk.generatorState());
  // After 1000 bytes over a 3-byte password, 1000 % 3 = 1 byte of a new round has been used. The
  // position is reported as 2.
  EXPECT_EQ(single.passwordPosition(), 1000 % 3 + 1);
}

TEST(Keystream, OtherTirOrSameSumPasswordGivesAnotherKeystream) {
  const std::string zeros(64, '\0');
  const auto encrypt = [&](const std::string& pw, uint32_t tir) {
    return test::ReferenceKeystream(pw, tir).add(zeros);
  };
  // "ad" and "bc" have the same byte sum, hence the same seed.
  EXPECT_NE(encrypt("ad", 582417), encrypt("bc", 582417));
  EXPECT_NE(encrypt("ad", 582417), encrypt("ad", 582418));
  // Same seed, yet the keystreams above differ, because each password byte is added to its draw.
  EXPECT_EQ(ComputeSeed("ad"), ComputeSeed("bc"));
  // The empty password adds nothing to the starting value of 1000.
  EXPECT_EQ(ComputeSeed(""), 1000);
}

}  // namespace
}  // namespace vaultine::crypto
