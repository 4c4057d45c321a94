// TBackupFile reading: samples from the independent writer, restore modes and
// targets, volumes, streams, and damaged or hostile archives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "archive_fixture.h"
#include "exebuilder/dos_file.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/output_file.h"
#include "support/process.h"

namespace vaultine::test {
namespace {

using exebuilder::TBackupFile;
using exebuilder::TRestoreMode;

// Builds the path of a prepared archive under the test data folder's archive subfolder; the sample
// archives are read there and never written.
std::string sample(const std::string& name) {
  return std::string(VAULTINE_TEST_DATA) + "/archive/" + name;
}

// Each test gets a fresh temporary folder, scripted host, archive object and event recorder. SetUp
// attaches the host and the recorder before any test body runs, so every prompt and every error
// event is captured from the first call on.
class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backup.setHost(host);
    events.attach(backup);
  }

  TempDir dir;
  ScriptedArchiveHost host;
  TBackupFile backup;
  ArchiveEvents events;
};

TEST_F(RestoreTest, RestoresAnArchiveFromTheIndependentWriter) {
  backup.setRestoreFullPath(true);
  ASSERT_TRUE(backup.Restore(sample("good.arc"), dir / "out")) << backup.RaisedError();
  EXPECT_EQ(backup.FilesDone(), 3);
  // The same sample is read independently so the binary entry can be compared without its bytes
  // being spelled out here; entries[1] is the résumé file.
  const ReadBack r = readWithPython(sample("good.arc"), dir);
  ASSERT_TRUE(r.ok);
  std::string lines;
  for (int i = 0; i < 1200; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "line %05d of the sample\n", i);
    lines += line;
  }
  EXPECT_EQ(readFile(dir / "out/vaultine-sample/docs/notes.txt"), lines);
  EXPECT_TRUE(bytesEqual(readFile(dir / "out/vaultine-sample/r\xC3\xA9sum\xC3\xA9.bin"),
                         r.entries[1].data));
  // The empty entry must come back with no bytes, and its time is checked next: DOS time counts
  // years from 1980 (2005 becomes 25) and stores seconds in two-second units (56 becomes 28).
  EXPECT_EQ(readFile(dir / "out/vaultine-sample/empty"), "");
  // 15 June 2005, 12:34:56 local time.
  EXPECT_EQ(exebuilder::fileDosDateTime(dir / "out/vaultine-sample/empty"),
            ((2005 - 1980) << 25) | (6 << 21) | (15 << 16) | (12 << 11) | (34 << 5) | 28);

  // The list starts with a marker so the test can tell whether ReadArchiveInfo writes into it; the
  // sample stores no file-ID list, so the marker must survive.
  std::vector<std::string> list = {"untouched"};
  std::string title;
  ASSERT_TRUE(backup.ReadArchiveInfo(sample("good.arc"), &list, title));
  EXPECT_EQ(title, "Sample title");
  EXPECT_EQ(backup.TotalSize(), 50000);
  EXPECT_EQ(backup.FileCount(), 3);
  EXPECT_EQ(list, std::vector<std::string>{"untouched"});  // no file-ID list stored
}

TEST_F(RestoreTest, TargetsFollowTheDestinationRules) {
  makeFile(dir / "src/Data/a.txt", "A");
  ASSERT_TRUE(backup.Backup({dir / "src/Data/a.txt"}, dir / "x.arc"));
  struct Case {
    std::string dest;
    bool fullPath;
    std::string expected;
  };
  const std::string stored = dir / "src/Data/a.txt";
  // Without full paths only the file name is kept; with them the whole absolute stored path is
  // appended under the destination. A trailing slash on the destination gives the same result as
  // none.
  const Case cases[] = {
      {dir / "flat", false, dir / "flat/a.txt"},
      {dir / "full", true, dir / "full" + stored},
      {dir / "slash/", false, dir / "slash/a.txt"},
  };
  for (const auto& c : cases) {
    backup.setRestoreFullPath(c.fullPath);
    ASSERT_TRUE(backup.Restore(dir / "x.arc", c.dest)) << c.dest;
    EXPECT_EQ(readFile(c.expected), "A") << c.expected;
  }
  // Without a destination the file goes back where it was stored from.
  ASSERT_TRUE(platform::deleteFile(stored));
  // The stored file was deleted just before, so finding "A" there proves this restore wrote it.
  ASSERT_TRUE(backup.Restore(dir / "x.arc", ""));
  EXPECT_EQ(readFile(stored), "A");
}

TEST_F(RestoreTest, RestoreModesCompareLastWriteTimes) {
  makeFile(dir / "src/f.txt", "archived");
  ASSERT_TRUE(backup.Backup({dir / "src/f.txt"}, dir / "x.arc"));
  // The source's time is taken back out of DOS form, so the Same target below gets exactly the
  // stored value and the Older and Newer targets sit one hour either side of it.
  const int32_t stored = exebuilder::fileDosDateTime(dir / "src/f.txt").value();
  const std::time_t storedTime = exebuilder::fromDosDateTime(stored).value();
  enum Target { Missing, Older, Same, Newer };
  struct Case {
    TRestoreMode mode;
    bool restored[4];  // for Missing, Older, Same, Newer
  };
  // Rows follow the targets' order. For example, rmNewer writes only where nothing exists or the
  // existing file is older, and rmExistingNewer only over an older file.
  const Case cases[] = {
      {TRestoreMode::rmAll, {true, true, true, true}},
      {TRestoreMode::rmNoOverwrite, {true, false, false, false}},
      {TRestoreMode::rmNewer, {true, true, false, false}},
      {TRestoreMode::rmExisting, {false, true, true, true}},
      {TRestoreMode::rmExistingNewer, {false, true, false, false}},
  };
  for (const auto& c : cases) {
    for (int t = Missing; t <= Newer; ++t) {
      // Each run gets its own folder, so a file restored by one case is never the target of the
      // next.
      TempDir out;
      if (t != Missing) {
        makeFile(out / "f.txt", "present");
        const std::time_t when = storedTime + (t == Older ? -3600 : t == Newer ? 3600 : 0);
        ASSERT_TRUE(exebuilder::setFileDosDateTime(out / "f.txt", exebuilder::toDosDateTime(when)));
      }
      backup.setRestoreMode(c.mode);
      ASSERT_TRUE(backup.Restore(dir / "x.arc", out.path()));
      // A target counts as restored only if it now holds the archived text; an untouched target
      // still holds "present".
      const bool restored =
          platform::fileExists(out / "f.txt") && readFile(out / "f.txt") == "archived";
      EXPECT_EQ(restored, c.restored[t]) << static_cast<int>(c.mode) << " target " << t;
    }
  }
}

TEST_F(RestoreTest, HandlersChooseTargetsAndSeeEveryRestoredFile) {
  makeFile(dir / "src/a.txt", "A");
  makeFile(dir / "src/b.txt", "B");
  // Saving file IDs adds a list entry to the archive. The test checks that this entry is neither
  // offered to OnRestoreFile nor written as a file.
  backup.setSaveFileID(true);
  ASSERT_TRUE(backup.Backup({dir / "src/*.txt"}, dir / "x.arc"));
  std::vector<std::string> asked, restored;
  // The handler may change the target name or decline an entry: a.txt is sent to an absolute path
  // outside the destination, and b.txt is skipped.
  backup.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t, bool& doRestore) {
    asked.push_back(name);
    if (name.ends_with("a.txt")) name = dir / "renamed/first.txt";
    if (name.ends_with("b.txt")) doRestore = false;
  };
  // The position is recorded with the name; 1 equals the byte count of "A", so the stream is
  // handed over after its data was written.
  backup.OnFileRestored = [&](TBackupFile&, std::string& name, exebuilder::TFileStream& s) {
    restored.push_back(name + "@" + std::to_string(s.position()));
  };
  ASSERT_TRUE(backup.Restore(dir / "x.arc", dir / "out"));
  // The file-ID list is never offered and never written.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(restored, std::vector<std::string>{dir / "renamed/first.txt@1"});
  EXPECT_EQ(backup.FilesDone(), 1);
  EXPECT_FALSE(platform::pathExists(dir / "out/b.txt"));
  EXPECT_FALSE(platform::pathExists(dir / "out/FILE:LIST"));
}

// Kept unnamed: every complete file goes to OnFileKept, open and nameless
// in its target's folder (made on the way), and nothing under a target's
// name is looked at, replaced or created.
TEST_F(RestoreTest, KeptFilesStayNamelessInTheirTargetsFolder) {
  backup.setRestoreFullPath(true);
  backup.setKeepRestoredUnnamed(true);
  std::filesystem::create_directories(dir / "out/vaultine-sample");
  // A file already standing under a target's name must be neither read nor replaced while kept
  // files stay nameless.
  writeFile(dir / "out/vaultine-sample/empty", "someone's");
  std::map<std::string, std::string> kept;
  // The handler must seek to 0 before reading, because the file is handed over positioned after
  // its written data.
  backup.OnFileKept = [&](TBackupFile&, const std::string& name, platform::OutputFile& file) {
    EXPECT_TRUE(file.nameless());
    std::string content(static_cast<std::size_t>(file.file().size()), '\0');
    EXPECT_TRUE(file.file().seek(0));
    EXPECT_EQ(file.file().read(content.data(), content.size()),
              static_cast<int64_t>(content.size()));
    kept[name.substr((dir / "out/").size())] = content;
  };
  ASSERT_TRUE(backup.Restore(sample("good.arc"), dir / "out")) << backup.RaisedError();
  EXPECT_EQ(backup.FilesDone(), 3);
  const ReadBack r = readWithPython(sample("good.arc"), dir);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(bytesEqual(kept.at("vaultine-sample/r\xC3\xA9sum\xC3\xA9.bin"), r.entries[1].data));
  EXPECT_EQ(kept.at("vaultine-sample/empty"), "");
  // Only the folders and the file that was there.
  std::vector<std::string> files;
  // Only non-folder entries are collected; the pre-existing file should be the only one.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "out")) {
    if (!e.is_directory()) files.push_back(e.path());
  }
  EXPECT_EQ(files, std::vector<std::string>{dir / "out/vaultine-sample/empty"});
  EXPECT_EQ(readFile(dir / "out/vaultine-sample/empty"), "someone's");
}

TEST_F(RestoreTest, VolumesAreAskedForAgainWhileMissing) {
  const std::string big = randomBytes(70000, 11);
  makeFile(dir / "src/big.bin", big);
  // A limit just above the minimum volume size makes the 70000-byte file span volumes; the prompts
  // below ask for disks 2 and 3.
  backup.setMaxSize(TBackupFile::kMinVolumeSize + 20000);
  // During the backup every volume prompt is answered OK; those prompts are then cleared so that
  // only the restore's prompts are checked.
  host.fallback = platform::answer::kOk;
  ASSERT_TRUE(backup.Backup({dir / "src/big.bin"}, dir / "set.arc"));
  host.messages.clear();
  ASSERT_EQ(std::rename((dir / "set.002").c_str(), (dir / "away.002").c_str()), 0);
  // The second prompt for disk 2 finds the volume back in place.
  host.onMessage = [&](std::size_t count) {
    if (count == 2) std::rename((dir / "away.002").c_str(), (dir / "set.002").c_str());
  };
  ASSERT_TRUE(backup.Restore(dir / "set.arc", dir / "out")) << backup.RaisedError();
  EXPECT_EQ(host.messages, (std::vector<std::string>{
                               "Information|Please insert disk 2 and click OK to continue.|65",
                               "Information|Please insert disk 2 and click OK to continue.|65",
                               "Information|Please insert disk 3 and click OK to continue.|65"}));
  EXPECT_TRUE(bytesEqual(readFile(dir / "out/big.bin"), big));

  // Cancel while a volume is missing: no report, and no partial file.
  host.onMessage = nullptr;
  host.messages.clear();
  // Trace: disk 2 is present again, so the first prompt is for disk 3. The scripted OK answers it
  // while the volume is still away, the second prompt falls back to Cancel, and exactly two
  // messages result.
  host.fallback = platform::answer::kCancel;
  ASSERT_EQ(std::rename((dir / "set.003").c_str(), (dir / "away.003").c_str()), 0);
  host.answers = {platform::answer::kOk};
  EXPECT_FALSE(backup.Restore(dir / "set.arc", dir / "again"));
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_TRUE(events.errors.empty());
  EXPECT_FALSE(platform::pathExists(dir / "again/big.bin"));
}

TEST_F(RestoreTest, StreamArchivesLiveInsideAnotherFile) {
  makeFile(dir / "src/a.txt", "first");
  makeFile(dir / "src/b.txt", std::string(40000, 'q'));
  const std::string prefix = "program bytes before the archive";
  makeFile(dir / "bundle", prefix);
  backup.setSaveFileID(true);
  // A volume limit is set on purpose: writing to a stream resets it to 0.
  backup.setMaxSize(50000);
  // The title mixes a control byte and a high byte, and it must come back byte for byte.
  backup.setBackupTitle("t\x01\xFF");
  {
    exebuilder::TFileStream out;
    ASSERT_TRUE(out.openAppend(dir / "bundle"));
    // A specification that matches the bundle itself does not store it.
    ASSERT_TRUE(backup.BackupToStream({dir / "src/*.txt", dir / "bundle"}, &out));
    EXPECT_EQ(backup.MaxSize(), 0);
    // Bytes after the archive must not disturb reading it back.
    ASSERT_TRUE(out.writeAll("trailer"));
  }
  exebuilder::TFileStream in;
  ASSERT_TRUE(in.openRead(dir / "bundle"));
  // Reading starts where the archive was appended. After the info read the position moves on, so
  // it is reset again before the restore.
  ASSERT_TRUE(in.seek(static_cast<int64_t>(prefix.size())));
  std::vector<std::string> list;
  std::string title;
  ASSERT_TRUE(backup.ReadArchiveInfoFromStream(&in, &list, title));
  EXPECT_EQ(title, "t\x01\xFF");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].starts_with(dir / "src/"));
  // The file-ID list order is not assumed, so either entry may be the one ending "=5".
  EXPECT_TRUE(list[0].ends_with("=5") || list[1].ends_with("=5"));
  ASSERT_TRUE(in.seek(static_cast<int64_t>(prefix.size())));
  ASSERT_TRUE(backup.RestoreFromStream(&in, dir / "out"));
  EXPECT_EQ(readFile(dir / "out/a.txt"), "first");
  EXPECT_EQ(readFile(dir / "out/b.txt"), std::string(40000, 'q'));
  EXPECT_EQ(backup.FilesDone(), 2);
}

TEST_F(RestoreTest, StoredPathsNeverLeaveTheDestination) {
  // The restore reports failure but still writes the entry that stays inside; the escaping entry
  // is refused as error 1, and the detail names its stored path.
  ASSERT_FALSE(backup.Restore(sample("dotdot.arc"), dir / "out/inner"));
  EXPECT_FALSE(platform::pathExists(dir / "escaped.txt"));
  EXPECT_FALSE(platform::pathExists(dir / "out/escaped.txt"));
  EXPECT_FALSE(platform::pathExists(dir / "out/escaped2.txt"));
  EXPECT_EQ(readFile(dir / "out/inner/safe.txt"), "good");
  EXPECT_EQ(events.errors, std::vector<std::string>{"1:Cannot read file"});
  EXPECT_NE(backup.ErrorDetail().find("/x/../../escaped.txt"), std::string::npos);
  // With the stored folders, and without any destination, ".." is refused too.
  backup.setRestoreFullPath(true);
  ASSERT_FALSE(backup.Restore(sample("dotdot.arc"), dir / "full"));
  EXPECT_EQ(readFile(dir / "full/x/safe.txt"), "good");
  EXPECT_FALSE(platform::pathExists(dir / "escaped.txt"));
}

// One damaged sample. A nonzero code means an error event for an entry; code 0 with raised text
// means the whole archive was rejected to the caller.
struct Damage {
  const char* file;
  const char* raised;  // what the caller is told, or "" for an entry's error
  int code;
  bool entryComplete;  // the damage lies after the entry's data
};

// Reuses the fixture's host and event wiring, with one damaged sample per instance.
class DamagedArchive : public RestoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedArchive, FailsCleanlyAndLeavesNoPartialFile) {
  const Damage& d = GetParam();
  EXPECT_FALSE(backup.Restore(sample(d.file), dir / "out"));
  EXPECT_EQ(backup.RaisedError(), d.raised);
  EXPECT_EQ(backup.ErrorCode(), d.code);
  // An error event is expected only for the rows with a nonzero code.
  EXPECT_EQ(events.errors.size(), d.code != 0 ? 1u : 0u);
  // In no-end.arc the damage follows a.txt's data, so that file is kept complete; in every other
  // row it must not exist at all.
  if (d.entryComplete) {
    EXPECT_EQ(readFile(dir / "out/a.txt"), "hello");
  } else {
    EXPECT_FALSE(platform::pathExists(dir / "out/a.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, DamagedArchive,
    ::testing::Values(Damage{"bad-magic.arc", "", 1, false}, Damage{"big-chunk.arc", "", 1, false},
                      Damage{"big-raw-chunk.arc", "", 1, false},
                      Damage{"truncated.arc", "", 1, false},
                      Damage{"negative-name.arc", "Cannot read archive", 0, false},
                      Damage{"huge-name.arc", "Cannot read archive", 0, false},
                      Damage{"huge-title.arc", "Cannot read archive", 0, false},
                      Damage{"no-end.arc", "Cannot read archive", 0, true}),
    [](const auto& info) {
      // Test names must be identifiers, so the extension is cut and dashes become underscores,
      // e.g. "bad-magic.arc" gives "bad_magic".
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      for (char& c : name) {
        if (c == '-') c = '_';
      }
      return name;
    });

TEST_F(RestoreTest, DamagedEntriesThatAreSkippedStopTheRestore) {
  // Declining every entry does not hide damage: the restore still stops with "Invalid archive
  // type" and raises no error event.
  backup.OnRestoreFile = [](TBackupFile&, std::string&, int32_t, bool& doRestore) {
    doRestore = false;
  };
  EXPECT_FALSE(backup.Restore(sample("bad-magic.arc"), dir / "out"));
  EXPECT_EQ(backup.RaisedError(), "Invalid archive type");
  EXPECT_FALSE(backup.Restore(sample("big-raw-chunk.arc"), dir / "out"));
  EXPECT_EQ(backup.RaisedError(), "Invalid archive type");
  EXPECT_TRUE(events.errors.empty());
}

TEST_F(RestoreTest, ArchiveInfoReportsWhatItCannotRead) {
  std::vector<std::string> list;
  std::string title = "stale";
  // A missing file: nothing to report.
  EXPECT_FALSE(backup.ReadArchiveInfo(dir / "missing.arc", &list, title));
  EXPECT_EQ(title, "");
  EXPECT_TRUE(events.errors.empty());
  makeFile(dir / "garbage.arc", "\x05\x00\x00\x00ab");
  EXPECT_FALSE(backup.ReadArchiveInfo(dir / "garbage.arc", &list, title));
  EXPECT_EQ(events.errors, std::vector<std::string>{"5:Invalid archive type"});
  // An archive in use elsewhere cannot be opened: code 3 at once, and the
  // restore tells its caller.
  platform::File busy;
  // While this handle holds the sample open, the info read reports code 3 and the restore raises
  // "Cannot read archive"; closing it ends that state.
  ASSERT_TRUE(busy.openRead(sample("good.arc")));
  events.errors.clear();
  EXPECT_FALSE(backup.ReadArchiveInfo(sample("good.arc"), &list, title));
  EXPECT_EQ(events.errors, std::vector<std::string>{"3:Cannot read archive"});
  EXPECT_FALSE(backup.Restore(sample("good.arc"), dir / "out"));
  EXPECT_EQ(backup.RaisedError(), "Cannot read archive");
  busy.close();
  // Restore of a missing archive: False and nothing else.
  EXPECT_FALSE(backup.Restore(dir / "missing.arc", dir / "out"));
  // A missing archive makes Restore return false with no raised text and no error event.
  EXPECT_EQ(backup.RaisedError(), "");
}

}  // namespace
}  // namespace vaultine::test
