// The archive's file facts: DOS date-times, masks, names and the archive
// attribute.
#include <gtest/gtest.h>

#include <ctime>

#include "archive_fixture.h"
#include "exebuilder/dos_file.h"

namespace vaultine::test {
namespace {

using namespace exebuilder;

TEST(DosFile, DateTimesRoundTripInLocalTime) {
  std::tm t{};
  t.tm_year = 2005 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 15;
  t.tm_hour = 12;
  t.tm_min = 34;
  t.tm_sec = 57;  // odd seconds fall to the even second below
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const int32_t dos = toDosDateTime(when);
  EXPECT_EQ(dos, (25 << 25) | (6 << 21) | (15 << 16) | (12 << 11) | (34 << 5) | 28);
  EXPECT_EQ(fromDosDateTime(dos), when - 1);
  // Outside the DOS range the nearest end is taken; nonsense is refused.
  EXPECT_EQ(toDosDateTime(0), (1 << 21) | (1 << 16));
  EXPECT_EQ(fromDosDateTime(0), std::nullopt);                                   // month 0
  EXPECT_EQ(fromDosDateTime((1 << 21) | (1 << 16) | (24 << 11)), std::nullopt);  // hour 24
}

TEST(DosFile, MasksFollowTheFolderListingRule) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  const Case cases[] = {
      {"NOTES", "*.*", true},        {"a.b.c", "*.c", true},     {"Report.DOC", "*.doc", true},
      {"notes", "notes.*", true},    {"abc", "a?c", true},       {"ac", "a?c", false},
      {"a.txt", "*.txt2", false},    {"x", "", false},           {"caf\xC3\xA9", "CAF*", true},
      {"file.txt", "file.t*", true}, {"file", "file.t*", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(DosFile, NamesAndVolumeExtensions) {
  EXPECT_EQ(changeFileExt("/a/backup.arc", ".002"), "/a/backup.002");
  EXPECT_EQ(changeFileExt("/a/backup.002", ".003"), "/a/backup.003");
  EXPECT_EQ(changeFileExt("/a.d/backup", ".002"), "/a.d/backup.002");
  EXPECT_EQ(expandFileName("/a/./b/../c/*.txt"), "/a/c/*.txt");
  EXPECT_EQ(expandFileName("/../x"), "/x");
  EXPECT_EQ(expandFileName("/a/b/"), "/a/b/");
  EXPECT_TRUE(expandFileName("rel/f").ends_with("/rel/f"));
  EXPECT_EQ(expandFileName("rel/f").front(), '/');
}

TEST(DosFile, ArchiveAttributeLivesInTheExtendedAttribute) {
  EXPECT_EQ(parseDosAttrib("0x20"), 0x20);
  EXPECT_EQ(parseDosAttrib(std::string("0x22\0", 5)), 0x22);
  // Binary form, version 4: empty text, version twice, flags (valid), attributes.
  const std::string binary("\0\0\x04\0\x04\0\0\0\x01\0\0\0\x21\0\0\0", 16);
  EXPECT_EQ(parseDosAttrib(binary), 0x21);
  EXPECT_EQ(parseDosAttrib("garbage"), std::nullopt);

  TempDir dir;
  makeFile(dir / ".hidden", "x");
  EXPECT_TRUE(hasArchiveAttribute(dir / ".hidden"));
  if (!clearArchiveAttribute(dir / ".hidden")) GTEST_SKIP() << "no user extended attributes here";
  EXPECT_FALSE(hasArchiveAttribute(dir / ".hidden"));
  EXPECT_FALSE(hasArchiveAttribute(dir.path()));  // folders are not files to archive
}

}  // namespace
}  // namespace vaultine::test
