// Archives from someone else: file-ID lists that name more files than the
// archive can hold, entries with more data than listed, stored names with
// control characters, and the relative names of stand-alone archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive_fixture.h"
#include "platform/fs.h"
#include "support/forged_archive.h"

namespace vaultine::test {
namespace {

using exebuilder::TBackupFile;

// `lines` file-ID lines naming the one-letter file "a", compressed a piece
// at a time: a few bytes of archive for thousands of lines.
std::string listBomb(int64_t lines, int32_t count) {
  // "a\t0=0\r\n" is 7 bytes, and 2340 × 7 = 16380 fits in one 16384-byte piece.
  constexpr int kLinesPerPiece = 2340;  // 7-byte lines, 16380 bytes
  std::string piece;
  for (int k = 0; k < kLinesPerPiece; ++k) piece += "a\t0=0\r\n";
  // The second argument is the archive's total and the third its file count, as the other forged
  // archives in these tests use them.
  ForgedArchive forged("", 0, count);
  // Dividing and adding one rounds up, so there are at least `lines` lines. For 8400000 that is
  // 3590 pieces, or 8400600 lines.
  forged.entry(TBackupFile::kFileListName).repeatedSegment(piece, lines / kLinesPerPiece + 1);
  // One real entry "a" with no data follows the list.
  return forged.entry("a").segment("").finish();
}

std::string withList(const std::string& lines, int32_t total, const std::string& name,
                     const std::string& data) {
  // Builds an archive with a given list, a given total and one file.
  return ForgedArchive("", total, 1)
      .entry(TBackupFile::kFileListName)
      .segment(lines)
      .entry(name)
      .segment(data)
      .finish();
}

class HostileArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    backup.setHost(host);
    events.attach(backup);
  }
  std::string put(const std::string& name, const std::string& bytes) {
    makeFile(dir / name, bytes);
    return dir / name;
  }

  TempDir dir;
  ScriptedArchiveHost host;
  TBackupFile backup;
  ArchiveEvents events;
};

TEST_F(HostileArchive, FileListsLongerThanTheArchiveCanHoldAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  const std::string zeros(18 << 20, '\0');  // room for a million entries after the end
  // Only the honest list, which names "a" with size 1 and stores one byte, is accepted. Each of
  // the others claims more lines than the bytes after it could describe.
  const Case cases[] = {
      {"honest list", withList("a\t0=1\r\n", 1, "a", "x"), true},
      {"8.4 million lines in a small archive", listBomb(8400000, 1), false},
      {"more lines than the rest of the archive has room for",
       listBomb(3000, 1) + zeros.substr(0, 17 * 2000), false},
      {"over a million lines in a large archive", listBomb(1000001, 1) + zeros, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = put("forged.arc", c.bytes);
    std::vector<std::string> list;
    std::string title;
    EXPECT_EQ(backup.ReadArchiveInfo(archive, &list, title), c.accepted);
    // Whether the archive is accepted or not, at most the single honest line reaches the caller's
    // list.
    EXPECT_LE(list.size(), 1u);
    std::filesystem::remove_all(dir / "out");
    // Restore must agree with ReadArchiveInfo. The earlier remove_all clears the previous case's
    // output.
    EXPECT_EQ(backup.Restore(archive, dir / "out"), c.accepted) << backup.ErrorDetail();
    EXPECT_EQ(platform::fileExists(dir / "out/a"), c.accepted);
  }
}

TEST_F(HostileArchive, RestoredDataNeverExceedsWhatTheArchiveStates) {
  struct Case {
    const char* what;
    std::string bytes;
    bool restored;
  };
  const std::string big(200000, 'z');
  // The list line "x.txt\t0=200000\r\n" is 16 bytes, so the total of 200016 covers the list plus
  // the data. The 5-byte case keeps that total but lists x.txt as 5 bytes.
  const Case cases[] = {
      {"listed size kept", withList("x.txt\t0=200000\r\n", 200000 + 16, "x.txt", big), true},
      {"entry listed as 5 bytes", withList("x.txt\t0=5\r\n", 200000 + 16, "x.txt", big), false},
      {"no list, total smaller than the data",
       ForgedArchive("", 10, 1).entry("x.txt").segment(big).finish(), false},
      {"no list, total kept", ForgedArchive("", 200000, 1).entry("x.txt").segment(big).finish(),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "out");
    const std::string archive = put("forged.arc", c.bytes);
    EXPECT_EQ(backup.Restore(archive, dir / "out"), c.restored);
    if (c.restored) {
      EXPECT_EQ(readFile(dir / "out/x.txt"), big);
    } else {
      // Refused data is reported as kCannotReadFile with a "File corrupted" detail, and no partial
      // x.txt is left.
      EXPECT_EQ(backup.ErrorCode(), exebuilder::backup_error::kCannotReadFile);
      EXPECT_NE(backup.ErrorDetail().find("x.txt: File corrupted"), std::string::npos)
          << backup.ErrorDetail();
      EXPECT_FALSE(platform::pathExists(dir / "out/x.txt"));
    }
  }
}

TEST_F(HostileArchive, StoredNamesWithControlCharactersAreRefusedByName) {
  // Each name mixes printable text with a control byte: a newline, escape, bell or DEL.
  const std::string names[] = {"a\nvaultine-cli: encrypted 99 files", "title\x1b]0;owned\x07",
                               "clear\x1b[2J", "del\x7f"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(dir / "out");
    // The total of 6 is the two 3-byte entries, and the count is 2.
    const std::string archive = put(
        "forged.arc",
        ForgedArchive("", 6, 2).entry(name).segment("bad").entry("ok.txt").segment("ok!").finish());
    std::vector<std::string> refused;
    backup.OnRestoreFailed = [&](TBackupFile&, const std::string& target, const std::string& why) {
      refused.push_back(target + "|" + why);
    };
    // Restore still succeeds. The bad entry goes to OnRestoreFailed with its target path and
    // reason, and ok.txt is restored.
    EXPECT_TRUE(backup.Restore(archive, dir / "out"));
    EXPECT_EQ(refused, std::vector<std::string>{dir / "out/" + name +
                                                "|its name holds a control character"});
    EXPECT_EQ(readFile(dir / "out/ok.txt"), "ok!");
    // Exactly one item, ok.txt, exists in the output folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST_F(HostileArchive, StoreBelowKeepsOnlyThePathBelowTheSelection) {
  makeFile(dir / "home/alice/trip/notes.txt", "notes");
  makeFile(dir / "home/alice/trip/photos/a.jpg", "jpeg");
  backup.setSaveFileID(true);
  // The selected files sit below this folder. Only the part of each path after it is stored.
  backup.setStoreBelow(dir / "home/alice");
  ASSERT_TRUE(backup.Backup({dir / "home/alice/trip/*.* /s"}, dir / "x.arc"));
  const std::string bytes = readFile(dir / "x.arc");
  // No byte sequence in the archive may contain the temporary folder's path.
  EXPECT_EQ(bytes.find(dir.path()), std::string::npos) << "the sender's folders are stored";
  std::vector<std::string> list;
  std::string title;
  ASSERT_TRUE(backup.ReadArchiveInfo(dir / "x.arc", &list, title));
  std::vector<std::string> names;
  // Each list line starts with the stored name followed by a tab.
  for (const std::string& line : list) names.push_back(line.substr(0, line.find('\t')));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"trip/notes.txt", "trip/photos/a.jpg"}));
  // With full paths, the stored relative names are recreated under dest.
  backup.setRestoreFullPath(true);
  ASSERT_TRUE(backup.Restore(dir / "x.arc", dir / "dest"));
  EXPECT_EQ(readFile(dir / "dest/trip/notes.txt"), "notes");
  EXPECT_EQ(readFile(dir / "dest/trip/photos/a.jpg"), "jpeg");
}

}  // namespace
}  // namespace vaultine::test
