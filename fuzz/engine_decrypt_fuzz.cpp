// Fuzzes the engines' Decrypt on any file: the first input byte picks the
// format (verifying or not), the rest is the encrypted file. Decrypt must
// never crash and never write outside the output folder, whatever name the
// header decodes to.
#include <memory>

#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_e.h"
#include "fuzz_support.h"

using namespace vaultine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::Scratch scratch;
  if (size < 1) return 0;
  scratch.reset();
  const bool verifying = (data[0] & 1) != 0;
  const fuzz::fs::path input = scratch.in() / "file.vlt";
  fuzz::writeBytes(input, data + 1, size - 1);

  std::unique_ptr<crypto::KVFileEngine> engine;
  if (verifying) {
    auto e = std::make_unique<crypto::TKVCrypt>();
    e->setTir(582417);
    e->setVerif("c2gqgvpgoblpbcmjpdujsmc");
    engine = std::move(e);
  } else {
    auto e = std::make_unique<crypto::TKVCryptE>();
    e->setTir(618253);
    engine = std::move(e);
  }
  // A fixed short password: the fuzzer then controls the deciphered header
  // through the file bytes alone; it is the one tests/data/engine was made with.
  engine->setPassword("secret");
  engine->setInFile(input.string());
  engine->setOutFile((scratch.out() / "plain").string());
  engine->setOverwrite(true);
  engine->setRenameOnDecrypt(true);
  engine->Decrypt();
  scratch.requireNothingOutside();
  return 0;
}
