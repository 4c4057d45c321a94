// TKVCryptE: the non-verifying file engine. Its files carry only the
// enciphered name before the data, so a wrong password is noticed only when
// the name length does not decode. Format: docs/formats/non-verifying.md.
#pragma once

#include "crypto/kv_engine.h"

namespace vaultine::crypto {

class TKVCryptE : public KVFileEngine {
 public:
  static constexpr int32_t kDefaultTir = 734196;

  TKVCryptE();
};

using TKVCryptEProgressEvent = KVFileEngine::ProgressEvent;

}  // namespace vaultine::crypto
