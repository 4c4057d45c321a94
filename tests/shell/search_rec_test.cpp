// Reading an entry: attribute bits from the file type, the owner write bit
// and "user.DOSATTRIB"; sizes; local date-time values.
#include "shell/search_rec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/temp_dir.h"

namespace vaultine::shell {
namespace {

using test::TempDir;
using test::writeFile;

TSearchRec readEntry(const TempDir& dir, const std::string& name) {
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_GE(fd, 0);
  TSearchRec rec;
  EXPECT_TRUE(readSearchRec(fd, dir.path(), name, rec)) << name;
  ::close(fd);
  return rec;
}

// Sets "user.DOSATTRIB", or skips the test where the file system keeps no
// extended attributes.
#define SET_DOSATTRIB_OR_SKIP(path, value)                                          \
  do {                                                                              \
    const std::string v(value);                                                     \
    if (::setxattr((path).c_str(), "user.DOSATTRIB", v.data(), v.size(), 0) != 0) { \
      GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno); \
    }                                                                               \
  } while (0)

TEST(SearchRec, AttributesFollowTheKindOfEntry) {
  TempDir dir;
  writeFile(dir / "plain.txt", "12345");
  writeFile(dir / "locked.txt", "x");
  ASSERT_EQ(::chmod((dir / "locked.txt").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("folder", (dir / "to-folder").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir / "dangling").c_str()), 0);

  const TSearchRec plain = readEntry(dir, "plain.txt");
  EXPECT_EQ(plain.name, "plain.txt");
  EXPECT_EQ(plain.attr, fa::kArchive);
  EXPECT_EQ(plain.size(), 5);
  EXPECT_EQ(readEntry(dir, "locked.txt").attr, fa::kArchive | fa::kReadOnly);
  EXPECT_EQ(readEntry(dir, "folder").attr, fa::kDirectory);
  EXPECT_EQ(readEntry(dir, "pipe").attr, fa::kSystem);
  // A link is described by its target; a link to nowhere carries nothing.
  EXPECT_EQ(readEntry(dir, "to-folder").attr, fa::kDirectory);
  EXPECT_EQ(readEntry(dir, "dangling").attr, 0);
}

TEST(SearchRec, SizesOfTwoGigabytesAndMoreSaturateButStayExactInTheFindData) {
  TempDir dir;
  const std::string path = dir / "big.bin";
  writeFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), int64_t{5} << 30), 0);  // sparse
  const TSearchRec rec = readEntry(dir, "big.bin");
  EXPECT_EQ(rec.size(), 2147483647);
  EXPECT_EQ(rec.findData().fileSize, int64_t{5} << 30);
}

TEST(SearchRec, DosAttribOverridesArchiveAndAddsHiddenAndSystem) {
  TempDir dir;
  writeFile(dir / "saved.doc", "x");
  SET_DOSATTRIB_OR_SKIP(dir / "saved.doc", std::string("0x0", 4));
  EXPECT_EQ(readEntry(dir, "saved.doc").attr, 0);

  ASSERT_EQ(::mkdir((dir / "marked").c_str(), 0755), 0);
  SET_DOSATTRIB_OR_SKIP(dir / "marked", "0x36");  // hidden, system, directory, archive
  EXPECT_EQ(readEntry(dir, "marked").attr,
            fa::kDirectory | fa::kArchive | fa::kHidden | fa::kSystem);
}

TEST(SearchRec, DosAttribValueForms) {
  using namespace std::string_literals;
  EXPECT_EQ(parseDosAttrib("0x20"), 0x20);
  EXPECT_EQ(parseDosAttrib("0x22\0"s), 0x22);
  // Binary form, version 5: empty text, version, tag, flags (attributes
  // valid), attributes.
  EXPECT_EQ(parseDosAttrib("\0\0\x05\0\x05\0\0\0\x11\0\0\0\x21\0\0\0"s), 0x21);
  // Version 1 starts with the attributes.
  EXPECT_EQ(parseDosAttrib("\0\0\x01\0\x01\0\0\0\x02\0\0\0"s), 0x02);
  // Attributes marked as not valid, unknown versions and short values.
  EXPECT_EQ(parseDosAttrib("\0\0\x04\0\x04\0\0\0\x10\0\0\0\x20\0\0\0"s), std::nullopt);
  EXPECT_EQ(parseDosAttrib("\0\0\x09\0\x09\0\0\0\x01\0\0\0\x20\0\0\0"s), std::nullopt);
  EXPECT_EQ(parseDosAttrib("\0\0\x05\0"s), std::nullopt);
  EXPECT_EQ(parseDosAttrib("0x"), std::nullopt);
  EXPECT_EQ(parseDosAttrib(""), std::nullopt);
}

TEST(SearchRec, LocalDateTimeCountsDaysFrom30December1899) {
  const char* oldTz = std::getenv("TZ");
  const std::string saved = oldTz ? oldTz : "";
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  // 2021-03-15 18:00:00.250 UTC
  const std::timespec t{1615831200, 250000000};
  EXPECT_DOUBLE_EQ(toLocalDateTime(t), 44270.0 + (18 * 3600 + 0.25) / 86400.0);
  ::setenv("TZ", "CET-1", 1);  // one hour east: the same instant is 19:00 there
  ::tzset();
  EXPECT_DOUBLE_EQ(toLocalDateTime(t), 44270.0 + (19 * 3600 + 0.25) / 86400.0);
  EXPECT_DOUBLE_EQ(toLocalDateTime(std::timespec{-2209161600 + 86400, 0}), 1.0 + 1.0 / 24);
  if (oldTz) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace vaultine::shell
