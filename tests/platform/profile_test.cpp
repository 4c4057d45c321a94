// The settings file: profile-function reading rules and atomic writes.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace vaultine::platform {
namespace {

using test::TempDir;

TEST(Profile, ReadsSectionsAndKeysWithoutCaseAndTrimsValues) {
  TempDir dir;
  test::writeFile(dir / "s.ini",
                  "; comment\n[LV]\n lv = 3 \r\n[Other]\nLV=9\n[Name]\nName=\"quoted\"\n");
  // Section and key match regardless of case. Spaces and the trailing \r are trimmed, and
  // surrounding double quotes are removed. LV=9 under [Other] is never read for [LV].
  EXPECT_EQ(GetPrivateProfileString("lv", "LV", "d", dir / "s.ini"), "3");
  EXPECT_EQ(GetPrivateProfileString("Name", "name", "d", dir / "s.ini"), "quoted");
  EXPECT_EQ(GetPrivateProfileString("LV", "missing", "d", dir / "s.ini"), "d");
  // A missing key and a missing file both give the default.
  EXPECT_EQ(GetPrivateProfileString("LV", "LV", "d", dir / "missing.ini"), "d");
}

TEST(Profile, WritesInPlaceAddsAndDeletesKeepingTheRest) {
  TempDir dir;
  const std::string file = dir / "sub/folder/s.ini";  // folders are created
  ASSERT_TRUE(WritePrivateProfileString("A", "A", "1", file));
  ASSERT_TRUE(WritePrivateProfileString("B", "B", "2", file));
  // "a" matches the existing section and key "A" regardless of case, so the value 3 replaces 1 in
  // place. A new key is added at the end of its section.
  ASSERT_TRUE(WritePrivateProfileString("a", "a", "3", file));
  ASSERT_TRUE(WritePrivateProfileString("A", "Second", "4", file));
  EXPECT_EQ(test::readFile(file), "[A]\nA=3\nSecond=4\n[B]\nB=2\n");
  // std::nullopt deletes the key and leaves the other lines as they were.
  ASSERT_TRUE(WritePrivateProfileString("A", "A", std::nullopt, file));
  EXPECT_EQ(test::readFile(file), "[A]\nSecond=4\n[B]\nB=2\n");
  // Nothing but the file itself is left in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub/folder"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(Profile, FailedWriteRaisesTheMessageAndLeavesTheFile) {
  TempDir dir;
  test::writeFile(dir / "plain", "");
  // "plain" is a regular file, so no folder can be made for s.ini and the write must fail.
  TIniFile ini(dir / "plain/s.ini");
  try {
    ini.WriteInteger("LV", "LV", 1);
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Impossible d'\xC3\xA9"
              "crire dans " +
                  (dir / "plain/s.ini"));
  }
  // After the failed write the key is still absent, so the default 5 comes back.
  EXPECT_EQ(ini.ReadInteger("LV", "LV", 5), 5);
}

struct IntegerCase {
  const char* text;
  std::optional<int32_t> value;
};

class ProfileInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileInteger, DecimalOrHexadecimal) {
  EXPECT_EQ(parseProfileInteger(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileInteger,
    ::testing::Values(IntegerCase{"12", 12}, IntegerCase{"-3", -3}, IntegerCase{"$1F", 31},
                      IntegerCase{"0x10", 16}, IntegerCase{"0X10", 16},
                      IntegerCase{"x10", std::nullopt}, IntegerCase{"abc", std::nullopt},
                      IntegerCase{"", std::nullopt}, IntegerCase{"1.5", std::nullopt}));

}  // namespace
}  // namespace vaultine::platform
