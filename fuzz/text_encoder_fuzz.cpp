// Fuzzes the text encoder's decimal input ("#65#66..."): the first byte
// picks the settings, the rest is the text. Any text either encodes or
// throws EncodeConversionError (a number too large).
#include "crypto/text_encoder.h"
#include "fuzz_support.h"

using namespace vaultine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kSequences[] = {"123", "321", "1", "2", "3", "213", "", "312"};
  crypto::Tencode encoder;
  encoder.setSequence(kSequences[data[0] & 7]);
  encoder.setDecimalOut((data[0] & 8) != 0);
  encoder.setMoveNumber(static_cast<int32_t>(data[0] >> 4) - 8);
  encoder.setKey("qe47k20513drowssap");
  try {
    encoder.setTextInOut(std::string(fuzz::asText(data + 1, size - 1)));
    (void)encoder.TextInOut();
  } catch (const crypto::EncodeConversionError&) {
  }
  return 0;
}
