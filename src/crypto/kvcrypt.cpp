// The two engines' construction and their own properties.
#include "crypto/kvcrypt.h"

#include "crypto/kvcrypt_e.h"
#include "platform/codepage.h"

namespace vaultine::crypto {

TKVCrypt::TKVCrypt() : KVFileEngine(true, kDefaultTir) { verif_ = kDefaultVerif; }

void TKVCrypt::setVerif(const std::string& value) {
  verif_ = platform::truncateCharacters(value, kMaxTextLength);
}

TKVCryptE::TKVCryptE() : KVFileEngine(false, kDefaultTir) {}

}  // namespace vaultine::crypto
