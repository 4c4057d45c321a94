// TBackupFile writing: the layout as an independent reader sees it, the file
// specifications, volumes, the archive flag and the failures of writing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "archive_fixture.h"
#include "exebuilder/dos_file.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

using exebuilder::TBackupFile;
using exebuilder::TCompressionLevel;

// Returns bare file names in the order the directory iterator gives them, so comparisons hold only
// for single-entry folders.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

// Every test gets a new folder, host and component. TearDown clears any injected read or write
// fault so that one test's fault cannot reach the next.
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backup.setHost(host);
    events.attach(backup);
  }
  void TearDown() override { platform::testing::clearFaults(); }

  TempDir dir;
  ScriptedArchiveHost host;
  TBackupFile backup;
  ArchiveEvents events;
};

TEST_F(BackupTest, PiecesChunksAndFileListAsAnIndependentReaderSeesThem) {
  // The data is one full 16384-byte piece plus a 100-byte tail, so random.bin is stored in two
  // pieces.
  const std::string random = randomBytes(16384 + 100, 7);
  struct File {
    std::string name;
    std::string content;
    std::vector<int32_t> chunks;  // 0 marks a zlib stream of any length
  };
  const std::vector<File> files = {
      {"empty.dat", "", {}},
      {"exact.txt", std::string(16384, 'a'), {0}},
      {"one-more.txt", std::string(16385, 'b'), {0, 0}},
      // A full random piece does not shrink and is stored raw; its short
      // last piece is still a zlib stream, a little longer than itself.
      {"random.bin", random, {-16384, 0}},
  };
  for (const auto& f : files) makeFile(dir / ("src/" + f.name), f.content);
  backup.setSaveFileID(true);
  backup.setBackupTitle("My title");
  // "*.*" matches all four names, including empty.dat.
  ASSERT_TRUE(backup.Backup({dir / "src/*.*"}, dir / "out.arc"));
  EXPECT_TRUE(events.errors.empty());
  EXPECT_EQ(backup.FileCount(), 4);
  EXPECT_EQ(backup.FilesDone(), 4);

  const ReadBack r = readWithPython(dir / "out.arc", dir);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.title, "My title");
  EXPECT_EQ(r.count, 4);
  // Five entries come back but count is 4, so the file-ID list is stored as an entry without being
  // counted as a file.
  ASSERT_EQ(r.entries.size(), 5u);
  // The file-ID list comes first, under its own name.
  EXPECT_EQ(r.entries[0].name, "FILE:LIST");
  std::string list;
  int64_t sum = 0;
  for (std::size_t i = 1; i < r.entries.size(); ++i) {
    const auto& e = r.entries[i];
    // This rebuilds the expected list: for each file in archive order, the name, a tab, the DOS
    // date, '=', the size and CRLF.
    list += e.name + "\t" + std::to_string(e.date) + "=" + std::to_string(e.size) + "\r\n";
    sum += e.size;
  }
  EXPECT_EQ(r.entries[0].data, list);
  // total includes the list's own bytes. The files add 0+16384+16385+16484 = 49253, and the list
  // length is added to that.
  EXPECT_EQ(r.total, sum + static_cast<int64_t>(list.size()));
  EXPECT_EQ(backup.TotalSize(), r.total);

  for (const auto& f : files) {
    const auto* e = r.find(dir / ("src/" + f.name));
    ASSERT_NE(e, nullptr) << f.name;
    EXPECT_TRUE(bytesEqual(e->data, f.content)) << f.name;
    EXPECT_EQ(e->date, exebuilder::fileDosDateTime(dir / ("src/" + f.name)).value());
    ASSERT_EQ(e->chunks.size(), f.chunks.size()) << f.name;
    for (std::size_t c = 0; c < f.chunks.size(); ++c) {
      // An expected 0 only requires a positive length, meaning a zlib stream. A negative expected
      // value, the length of a raw-stored piece, must match exactly.
      if (f.chunks[c] == 0) {
        EXPECT_GT(e->chunks[c], 0) << f.name;
      } else {
        EXPECT_EQ(e->chunks[c], f.chunks[c]) << f.name;
      }
    }
  }
  // The 100 random bytes do not shrink, and zlib's framing makes the stream longer than 100.
  EXPECT_GT(r.find(dir / "src/random.bin")->chunks[1], 100);
  // Progress ends with 100 and never goes back.
  ASSERT_FALSE(events.percents.empty());
  EXPECT_EQ(events.percents.back(), 100);
  // std::is_sorted accepts equal neighbours, so repeated percentages pass, but any drop fails.
  EXPECT_TRUE(std::is_sorted(events.percents.begin(), events.percents.end()));
}

TEST_F(BackupTest, LevelNoneStillWritesZlibStreams) {
  makeFile(dir / "src/a.txt", std::string(16384 + 50, 'x'));
  backup.setCompressionLevel(TCompressionLevel::clNone);
  ASSERT_TRUE(backup.Backup({dir / "src/a.txt"}, dir / "out.arc"));
  const ReadBack r = readWithPython(dir / "out.arc", dir);
  ASSERT_TRUE(r.ok) << r.error;
  // With no file-ID list requested, a.txt is the only entry. zlib's 2-byte header, 5-byte
  // stored-block header and 4-byte Adler-32 trailer add 11 bytes, so the 50-byte tail becomes 61.
  // A full piece would grow past 16384 and is kept raw instead.
  ASSERT_EQ(r.entries.size(), 1u);
  // A stored block of a full piece does not fit 16384 bytes; the rest does.
  EXPECT_EQ(r.entries[0].chunks, (std::vector<int32_t>{-16384, 50 + 11}));
  // Stored blocks do not shrink anything.
  EXPECT_LE(backup.CompressionRatio(), 0);
}

TEST_F(BackupTest, SpecificationsListEveryFileOnceAndNeverTheArchive) {
  // "NOTES" has no period, which checks that "*.*" still matches it.
  makeFile(dir / "NOTES", "no period");
  makeFile(dir / "a.txt", "a");
  makeFile(dir / "sub/b.txt", "b");
  makeFile(dir / "sub/deeper/c.txt", "c");
  makeFile(dir / "sub/deeper/skip.dat", "d");
  makeFile(dir / "Out.ARC", "an older archive");
  // sub/loop points back at sub. A recursive walk that followed it would never end.
  ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "sub/loop").c_str()), 0);
  const std::vector<std::string> specs = {
      dir / "*.*",          dir / "*.txt /s",    dir / "A.TXT",  // a second match of a.txt
      dir / "sub/../*.txt", dir / "nothing/*.*",
  };
  // An archive that one of the specifications matches is refused before
  // anything is written, even where replacing is allowed.
  backup.setReplaceArchive(true);
  // "*.*" matches Out.ARC itself, so the run is refused before anything is written.
  EXPECT_FALSE(backup.Backup(specs, dir / "Out.ARC"));
  EXPECT_NE(backup.RaisedError().find("is one of the files to store"), std::string::npos);
  EXPECT_EQ(readFile(dir / "Out.ARC"), "an older archive");
  // Once the old archive is gone, the run goes ahead, and the archive it creates is absent from
  // the stored names.
  ASSERT_EQ(::unlink((dir / "Out.ARC").c_str()), 0);
  ASSERT_TRUE(backup.Backup(specs, dir / "Out.ARC"));
  const ReadBack r = readWithPython(dir / "Out.ARC", dir);
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<std::string> names;
  for (const auto& e : r.entries) names.push_back(e.name);
  // "*.*" takes a name without a period; the recursive specification lists
  // the deepest folder first and does not follow the link back up.
  std::vector<std::string> expected = {dir / "NOTES", dir / "a.txt"};
  std::sort(expected.begin(), expected.end());
  // The order of the two "*.*" matches is not fixed, so they are compared after sorting.
  std::vector<std::string> top(names.begin(), names.begin() + 2);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, expected);
  // c.txt comes before b.txt because the deepest folder is listed first. skip.dat is left out
  // because the recursive specification asks for "*.txt".
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
            (std::vector<std::string>{dir / "sub/deeper/c.txt", dir / "sub/b.txt"}));
}

TEST_F(BackupTest, IncrementalStoresMarkedFilesAndClearsTheirFlag) {
  makeFile(dir / "new.txt", "new");
  makeFile(dir / "old.txt", "old");
  // Only new.txt keeps its archive flag. Where the file system refuses user extended attributes,
  // the test cannot run.
  if (!exebuilder::clearArchiveAttribute(dir / "old.txt")) {
    GTEST_SKIP() << "no user extended attributes here";
  }
  backup.setBackupMode(exebuilder::TBackupMode::bmIncremental);
  EXPECT_TRUE(backup.SetArchiveFlag());
  ASSERT_TRUE(backup.Backup({dir / "*.txt"}, dir / "out.arc"));
  const ReadBack r = readWithPython(dir / "out.arc", dir);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].name, dir / "new.txt");
  // Storing new.txt cleared its flag, which is why a second run finds nothing.
  EXPECT_FALSE(exebuilder::hasArchiveAttribute(dir / "new.txt"));
  // A second run finds nothing left to store, and writes nothing.
  backup.setReplaceArchive(true);
  // The second run fails with kNothingMatched even though replacing is allowed, and the earlier
  // archive stays readable with its one entry.
  EXPECT_FALSE(backup.Backup({dir / "*.txt"}, dir / "out.arc"));
  EXPECT_EQ(backup.RaisedError(), TBackupFile::kNothingMatched);
  EXPECT_EQ(readWithPython(dir / "out.arc", dir).entries.size(), 1u);
}

TEST_F(BackupTest, VolumesSwitchAtTheSizeLimitAndAreAskedFor) {
  const std::string big = randomBytes(70000, 3);
  makeFile(dir / "src/big.bin", big);
  makeFile(dir / "src/small.txt", "small");
  // 70000 random bytes cannot fit in this limit, so the set needs further volumes. Three are
  // expected.
  backup.setMaxSize(TBackupFile::kMinVolumeSize + 20000);
  // The fallback answers every disk prompt with OK, so no answers need to be queued.
  host.fallback = platform::answer::kOk;
  ASSERT_TRUE(backup.Backup({dir / "src/big.bin", dir / "src/small.txt"}, dir / "set.arc"));
  ASSERT_GE(host.messages.size(), 2u);
  // The host records each prompt as caption|text|flags.
  EXPECT_EQ(host.messages[0], "Information|Please insert disk 2 and click OK to continue.|65");
  EXPECT_EQ(host.messages[1], "Information|Please insert disk 3 and click OK to continue.|65");
  // Later volumes keep the first name with the extension changed to .002 and .003. No volume may
  // exceed MaxSize.
  for (const char* volume : {"set.arc", "set.002", "set.003"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / volume).c_str(), &st), 0) << volume;
    EXPECT_LE(st.st_size, backup.MaxSize()) << volume;
  }
  // The first volume ends with a switch record that names disk 2.
  EXPECT_EQ(readFile(dir / "set.arc").find("NEXT:DISK002") != std::string::npos, true);
  // Only the first volume is passed; the reader finds the others itself.
  const ReadBack r = readWithPython(dir / "set.arc", dir);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_TRUE(bytesEqual(r.entries[0].data, big));
  EXPECT_EQ(r.entries[1].data, "small");
}

TEST_F(BackupTest, CancelAtTheDiskPromptStopsWithoutReport) {
  makeFile(dir / "big.bin", randomBytes(60000, 4));
  // The smallest volume size guarantees a prompt, and the queued kCancel answers the first one.
  backup.setMaxSize(TBackupFile::kMinVolumeSize);
  host.answers = {platform::answer::kCancel};
  EXPECT_FALSE(backup.Backup({dir / "big.bin"}, dir / "set.arc"));
  // Cancelling is not an error: code 0, no raised text and no OnError event. The second volume is
  // never created.
  EXPECT_EQ(backup.ErrorCode(), 0);
  EXPECT_TRUE(backup.RaisedError().empty());
  EXPECT_TRUE(events.errors.empty());
  EXPECT_FALSE(platform::fileExists(dir / "set.002"));
}

TEST_F(BackupTest, RequestsThatCannotWorkAreRefusedBeforeWriting) {
  makeFile(dir / "a.txt", "a");
  // Too small a volume would never hold a piece and its switch record.
  for (int32_t size : {1, TBackupFile::kMinVolumeSize - 1, -5}) {
    backup.setMaxSize(size);
    EXPECT_FALSE(backup.Backup({dir / "a.txt"}, dir / "out.arc")) << size;
    EXPECT_NE(backup.RaisedError(), "") << size;
    EXPECT_FALSE(platform::fileExists(dir / "out.arc")) << size;
  }
  // Resetting the limit means only the file size can refuse the next run.
  backup.setMaxSize(0);
  // More than the format's 2 GiB: a sparse file costs no disk.
  {
    platform::File f;
    ASSERT_TRUE(f.createNew(dir / "huge.bin"));
    // 1 << 31 is 2147483648, one more than 2147483647, the largest int32.
    ASSERT_TRUE(f.truncate(int64_t{1} << 31));
  }
  // "*.*" also matches a.txt. The size check runs before writing and fires no OnError event.
  EXPECT_FALSE(backup.Backup({dir / "*.*"}, dir / "out.arc"));
  EXPECT_NE(backup.RaisedError().find("2147483647"), std::string::npos) << backup.RaisedError();
  EXPECT_FALSE(platform::fileExists(dir / "out.arc"));
  EXPECT_TRUE(events.errors.empty());
}

TEST_F(BackupTest, WriteAndReadFailuresAreReportedOnce) {
  makeFile(dir / "a.bin", randomBytes(50000, 5));
  struct Case {
    void (*fault)();
    int code;
  };
  // Each fault fires 20000 bytes into the 50000-byte file, partway through the copy. A write fault
  // is expected to give code 4 and a read fault code 1.
  const Case cases[] = {
      {[] { platform::testing::failWritesAfter(20000); }, 4},
      {[] { platform::testing::failReadsAfter(20000); }, 1},
  };
  for (const auto& c : cases) {
    // Clearing the errors for each case lets the test check that each failure is reported exactly
    // once.
    events.errors.clear();
    backup.OnProgress = [&](TBackupFile&, const std::string& name, uint8_t, bool&) {
      if (name.empty()) c.fault();  // once the work list is built
    };
    EXPECT_FALSE(backup.Backup({dir / "a.bin"}, dir / "out.arc"));
    platform::testing::clearFaults();
    // A failed run must delete its partial archive.
    EXPECT_FALSE(platform::fileExists(dir / "out.arc")) << "an unfinished archive was left";
    EXPECT_EQ(backup.ErrorCode(), c.code);
    EXPECT_EQ(events.errors, std::vector<std::string>{std::to_string(c.code) + ":" +
                                                      exebuilder::backupErrorText(c.code)});
  }
  // Without an OnError handler the host shows the error dialog.
  backup.OnError = nullptr;
  // With OnError unset, the error goes to messageBox. The fault here fires after 10 written bytes.
  backup.OnProgress = [](TBackupFile&, const std::string& name, uint8_t, bool&) {
    if (name.empty()) platform::testing::failWritesAfter(10);
  };
  EXPECT_FALSE(backup.Backup({dir / "a.bin"}, dir / "out.arc"));
  EXPECT_EQ(host.messages, std::vector<std::string>{"Error|Cannot write to archive|16"});
}

TEST_F(BackupTest, FilesThatChangeWhileStoredEndWhereReadingEnded) {
  const std::string content = randomBytes(50000, 6);
  // Both files start as the same 50000 bytes.
  for (const char* name : {"shrinks.bin", "grows.bin"}) makeFile(dir / name, content);
  backup.OnProgress = [&](TBackupFile&, const std::string& name, uint8_t, bool&) {
    // shrinks.bin is cut to 20000 bytes while it is being stored, and the archive holds exactly
    // those 20000 bytes.
    if (name == dir / "shrinks.bin") ::truncate(name.c_str(), 20000);
    // The size check means grows.bin is rewritten once, with 10000 extra bytes. Those extra bytes
    // are not in the archive.
    if (name == dir / "grows.bin" && readFile(name).size() < 60000) {
      writeFile(name, content + std::string(10000, 'z'));
    }
  };
  ASSERT_TRUE(backup.Backup({dir / "shrinks.bin", dir / "grows.bin"}, dir / "out.arc"));
  const ReadBack r = readWithPython(dir / "out.arc", dir);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_TRUE(bytesEqual(r.entries[0].data, content.substr(0, 20000)));
  EXPECT_TRUE(bytesEqual(r.entries[1].data, content));
}

TEST_F(BackupTest, StoppingKeepsTheEndMarkerOut) {
  makeFile(dir / "a.bin", randomBytes(100000, 8));
  // Aborting on the first report that names a file stops the run in the middle of writing data.
  backup.OnProgress = [](TBackupFile& b, const std::string& name, uint8_t, bool&) {
    if (!name.empty()) b.Abort();
  };
  EXPECT_FALSE(backup.Backup({dir / "a.bin"}, dir / "out.arc"));
  EXPECT_EQ(backup.ErrorCode(), 0);
  EXPECT_TRUE(events.errors.empty());
  // Without its end marker the archive is rejected by the independent reader.
  EXPECT_FALSE(readWithPython(dir / "out.arc", dir).ok);
}

// The file-ID list is stored from memory: the temporary folder is not
// needed, and an archive is nowhere visible (its folder holds nothing new)
// until it is complete.
TEST_F(BackupTest, NothingIsNamedBeforeTheArchiveIsComplete) {
  makeFile(dir / "a.txt", "a");
  makeFile(dir / "out/keep.txt", "kept");
  // The old value is saved so it can be restored. Pointing TMPDIR at a missing folder makes any
  // use of a temporary file fail.
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", (dir / "missing").c_str(), 1);
  backup.setSaveFileID(true);
  std::vector<std::vector<std::string>> seen;
  backup.OnProgress = [&](TBackupFile&, const std::string& name, uint8_t, bool&) {
    // The output folder is listed at each file's progress report while the archive is still being
    // written.
    if (!name.empty()) seen.push_back(entries(dir / "out"));
  };
  const bool done = backup.Backup({dir / "a.txt"}, dir / "out/x.arc");
  if (old) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_TRUE(done) << backup.ErrorDetail();
  ASSERT_FALSE(seen.empty());
  // Only keep.txt is ever visible, so no partial archive or temporary file appears beside it.
  for (const auto& names : seen) EXPECT_EQ(names, std::vector<std::string>{"keep.txt"});
  EXPECT_TRUE(events.errors.empty());
  const ReadBack r = readWithPython(dir / "out/x.arc", dir);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.entries.size(), 2u);  // the list and a.txt
}

TEST_F(BackupTest, CompressionRatioHoldsAbove21Megabytes) {
  // 30 MB written: BytesWritten × 100 no longer fits 32 bits.
  makeFile(dir / "r.bin", randomBytes(30'000'000, 9));
  ASSERT_TRUE(backup.Backup({dir / "r.bin"}, dir / "out.arc"));
  EXPECT_GT(backup.BytesWritten(), 30'000'000);
  // The expected ratio is computed in 64 bits, because 30000000 × 100 = 3e9 exceeds 2147483647.
  EXPECT_EQ(backup.CompressionRatio(),
            static_cast<int32_t>(100 - backup.BytesWritten() * 100 / backup.TotalSize()));
  // Random data does not shrink, so BytesWritten is slightly above TotalSize. The quotient
  // truncates to 100, which gives 0.
  EXPECT_EQ(backup.CompressionRatio(), 0);
}

}  // namespace
}  // namespace vaultine::test
