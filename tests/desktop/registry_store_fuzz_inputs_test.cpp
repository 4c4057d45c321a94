// Inputs the registry-store fuzz target found, kept as tests: a damaged
// text is refused with a reason (never an exception); a text that reads is
// saved and read back, and saving it again gives the same text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/registry_store.h"

namespace vaultine::desktop {
namespace {

using namespace std::string_literals;

// A quoted text with NUL bytes in it: saved as hex(1), it must read back and
// save the same way every time after the first.
const std::string kNulInText =
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Softwaultine]\n@=\"default\"\n"
    "\"Text\"=\"\0\0\0\0a \\\"quoted\\\" \\\\ text\"\n\"Word\"=dword:0000002a\n"
    "\"Data\"=hex:01,02,ff\n\"Other\"=hex(7):61,00,00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Vaultin,\\Sub]\n"s;

TEST(RegistryFuzzInputs, DamagedTextsAreRefused) {
  // A carriage return inside a key's brackets threw instead.
  const std::string crInKeyName =
      "\xEF\xBB\xBFREGEDIT4\r\n\r\n; made by hand\r\n"
      "[hkey_current_user\\hel\xBB\xEF\xBFRl\r]\n@ xEG(E";
  // The same inside a value name.
  const std::string crInValueName =
      "REGEDIT4\r\n\r\n[hkey_current_user\\.HTM\\shell]\r\n@ = \"browser\"\n"
      "\"r\reata\"=hex:01,00\r\n";
  for (const std::string& text : {crInKeyName, crInValueName}) {
    std::string reason;
    std::optional<RegHive> hive;
    EXPECT_NO_THROW(hive = parseHive(TMRegistryRoot::HKEYCURRENTUSER, text, &reason));
    EXPECT_FALSE(hive);
    EXPECT_FALSE(reason.empty());
  }
}

TEST(RegistryFuzzInputs, SavingIsStable) {
  const auto root = TMRegistryRoot::HKEYCURRENTUSER;
  for (const std::string& text : {kNulInText}) {
    std::string reason;
    const auto hive = parseHive(root, text, &reason);
    ASSERT_TRUE(hive) << reason;
    const std::string saved = formatHive(root, *hive);
    const auto loaded = parseHive(root, saved, &reason);
    ASSERT_TRUE(loaded) << reason;
    const std::string savedAgain = formatHive(root, *loaded);
    const auto loadedAgain = parseHive(root, savedAgain, &reason);
    ASSERT_TRUE(loadedAgain) << reason;
    EXPECT_EQ(*loadedAgain, *loaded);
    EXPECT_EQ(formatHive(root, *loadedAgain), savedAgain);
    EXPECT_EQ(loaded->keys().size(), hive->keys().size());
  }
}

}  // namespace
}  // namespace vaultine::desktop
