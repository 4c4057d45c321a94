// Fuzzes the settings-file parser: the input is the settings file; reading
// keys from it and writing one key into it must never crash, and a written
// value must read back.
#include "fuzz_support.h"
#include "platform/profile.h"

using namespace vaultine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::Scratch scratch;
  scratch.reset();
  const std::string file = (scratch.out() / "vaultine.ini").string();
  fuzz::writeBytes(file, data, size);
  for (const char* section : {"Options", "Skin", ""}) {
    for (const char* key : {"Language", "Tir", ""}) {
      const std::string value = platform::GetPrivateProfileString(section, key, "-", file);
      (void)platform::parseProfileInteger(value);
    }
  }
  if (!platform::WritePrivateProfileString("Options", "Tir", std::string("42"), file)) return 0;
  if (platform::GetPrivateProfileString("Options", "Tir", "", file) != "42") std::abort();
  scratch.requireNothingOutside();
  return 0;
}
