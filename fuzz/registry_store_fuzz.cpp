// Fuzzes the registry-store parser: any text either parses or is refused
// with a reason. A parsed hive, saved and read back, saves to the same text
// again: a store that is loaded and saved over and over stays as it is.
// (The first save may change a value: a text holding a NUL byte is saved as
// hex(1) and read back up to that NUL, as the registry reads such text.)
#include <cstdlib>

#include "desktop/registry_store.h"
#include "fuzz_support.h"

using namespace vaultine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto root = desktop::TMRegistryRoot::HKEYCURRENTUSER;
  std::string reason;
  const auto hive = desktop::parseHive(root, fuzz::asText(data, size), &reason);
  if (!hive) return 0;
  const std::string saved = desktop::formatHive(root, *hive);
  const auto loaded = desktop::parseHive(root, saved, &reason);
  if (!loaded) std::abort();  // our own output refused
  const std::string savedAgain = desktop::formatHive(root, *loaded);
  const auto loadedAgain = desktop::parseHive(root, savedAgain, &reason);
  if (!loadedAgain || savedAgain != desktop::formatHive(root, *loadedAgain)) std::abort();
  if (!(*loadedAgain == *loaded)) std::abort();
  return 0;
}
