// TKVCrypt: the verifying file engine. Its files carry the plain file's name
// and a verification text, both enciphered, so a wrong password is found
// before anything is written. Format: docs/formats/verifying.md.
#pragma once

#include <string>

#include "crypto/kv_engine.h"

namespace vaultine::crypto {

class TKVCrypt : public KVFileEngine {
 public:
  static constexpr int32_t kDefaultTir = 734196;
  // The web address stored by default; the previous release used it too.
  static constexpr const char* kDefaultVerif = "http://vaultine.org/";

  TKVCrypt();

  const std::string& Verif() const { return verif_; }
  // Keeps at most the first 10000 characters.
  void setVerif(const std::string& value);
  // Replaces the exact comparison with Verif by a test of the stored text
  // (for files whose verification text is not known exactly); empty restores it.
  void setVerifCheck(std::function<bool(std::string_view stored)> check) {
    verifCheck_ = std::move(check);
  }
};

using TKVCryptProgressEvent = KVFileEngine::ProgressEvent;

}  // namespace vaultine::crypto
