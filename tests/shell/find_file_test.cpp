// TFindFile in the synchronous mode: target lines, setters, the walk, the
// entry filters and the failure rules, on real trees.
#include "shell/find_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "find_fixture.h"
#include "platform/file.h"
#include "support/temp_dir.h"

namespace vaultine::shell::testing {
namespace {

// ---- Filename: the mask of the search ----

struct FilenameCase {
  // These are the tree-relative names expected for this mask, written with "~" for the tree root.
  std::string filename;
  Names expected;
};

// Lets gtest name a failing case by its mask.
std::ostream& operator<<(std::ostream& out, const FilenameCase& c) {
  return out << "Filename \"" << c.filename << '"';
}

class FilenameMask : public FindFixture, public ::testing::WithParamInterface<FilenameCase> {};

// The tree holds NOTES.md next to notes and notes.txt, and the expected lists include it. So names
// are matched without regard to case here.
TEST_P(FilenameMask, ListsTheMatchingEntries) {
  make({"notes", "notes.txt", "notesx", "NOTES.md", "a.b.c"});
  find.setSubfolders(false);
  find.setFilename(GetParam().filename);
  find.Execute();
  EXPECT_EQ(found(), GetParam().expected);
}

// Trace for "note?": it has no period, so it is searched as note?.*. The ? takes the s of notes,
// notes.txt and NOTES.md, but notesx would need it to stand for two characters and is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilenameMask,
    ::testing::Values(
        // Empty stands for "*.*", which lists names without a period too.
        FilenameCase{"", {"~/NOTES.md", "~/a.b.c", "~/notes", "~/notes.txt", "~/notesx"}},
        FilenameCase{"*.*", {"~/NOTES.md", "~/a.b.c", "~/notes", "~/notes.txt", "~/notesx"}},
        // No period: searched as notes.*
        FilenameCase{"notes", {"~/NOTES.md", "~/notes", "~/notes.txt"}},
        FilenameCase{"*.c", {"~/a.b.c"}},
        FilenameCase{"note?", {"~/NOTES.md", "~/notes", "~/notes.txt"}}));

// ---- Location: the target lines ----

struct LocationCase {
  // A "~" is replaced by the tree root before the test calls setLocation.
  std::string location;  // "~" stands for the tree
  Names folders;
};

std::ostream& operator<<(std::ostream& out, const LocationCase& c) {
  return out << "Location \"" << c.location << '"';
}

class LocationList : public FindFixture, public ::testing::WithParamInterface<LocationCase> {};

// After every "~" is replaced with the root, only the "dir " lines of the log are kept. Their
// order shows which target folders were entered and in what sequence, and subfolders are off so no
// other folder shows up.
TEST_P(LocationList, SearchesEachFolderOnceInOrder) {
  make({"A/", "a/", "B/"});
  // The current folder is set to the tree, so empty and relative pieces resolve inside it.
  CurrentFolder cwd(dir.path());
  std::string location = GetParam().location;
  for (auto at = location.find('~'); at != std::string::npos; at = location.find('~', at)) {
    location.replace(at, 1, root());
  }
  find.setLocation(location);
  find.setSubfolders(false);
  find.Execute();
  Names folders;
  for (const std::string& line : log) {
    if (line.rfind("dir ", 0) == 0) folders.push_back(line.substr(4));
  }
  EXPECT_EQ(folders, GetParam().folders);
}

// In "~/A;~/A/;~/B/../A", the trailing slash and the B/.. step both lead back to ~/A, so the three
// pieces give one visit. "~/a" is a different folder because case counts in paths.
INSTANTIATE_TEST_SUITE_P(Cases, LocationList,
                         ::testing::Values(
                             // An empty piece is the current folder.
                             LocationCase{"~/A;;~/B", {"~/A", "~", "~/B"}}, LocationCase{"", {"~"}},
                             LocationCase{";", {"~"}},
                             // Byte-equal lines once; names differing in case are other folders.
                             LocationCase{"~/A;~/A/;~/B/../A", {"~/A"}},
                             LocationCase{"~/A;~/a", {"~/A", "~/a"}},
                             // A trailing ";" (or ";;") adds nothing.
                             LocationCase{"~/A;", {"~/A"}}, LocationCase{"~/A;;", {"~/A"}},
                             // Relative pieces are taken from the current folder.
                             LocationCase{"B;./a", {"~/B", "~/a"}}));

// ---- Setters that refuse values ----

struct SetterCase {
  // Selects setLocation when true and setFilename when false.
  bool location;  // else Filename
  std::string value;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const SetterCase& c) {
  return out << (c.location ? "Location \"" : "Filename \"") << c.value << '"';
}

// A bare host and finder are used instead of FindFixture, because these setters are tested without
// any tree.
class RejectedValue : public ::testing::TestWithParam<SetterCase> {};

// The error text is the refused value, then "\n\r", then the reason. Both earlier settings must be
// left as they were.
TEST_P(RejectedValue, RaisesWithTheValueAndKeepsTheOldOne) {
  platform::QueueHost host;
  TFindFile find(host);
  find.setFilename("keep.txt");
  find.setLocation("/keep");
  try {
    if (GetParam().location) {
      find.setLocation(GetParam().value);
    } else {
      find.setFilename(GetParam().value);
    }
    FAIL() << "no EFindFileError";
  } catch (const EFindFileError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
  EXPECT_EQ(find.Filename(), "keep.txt");
  EXPECT_EQ(find.Location(), "/keep");
}

// Any slash in a filename is refused, whether leading, inside or trailing. A * or ? is refused
// anywhere in a location, including in a later piece after ";".
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedValue,
    ::testing::Values(
        SetterCase{false, "sub/x.txt", "sub/x.txt\n\rInvalid filename specified"},
        SetterCase{false, "/x.txt", "/x.txt\n\rInvalid filename specified"},
        SetterCase{false, "dir/", "dir/\n\rInvalid filename specified"},
        SetterCase{true, "/tmp/*", "/tmp/*\n\rlocation cannot to be contained wildcards"},
        SetterCase{true, "/a;/b?", "/a;/b?\n\rlocation cannot to be contained wildcards"}));

// A colon is accepted and an empty filename is accepted. A location with several pieces is stored
// exactly as given.
TEST(Setters, AcceptNamesThatOnlyLookOdd) {
  platform::QueueHost host;
  TFindFile find(host);
  find.setFilename("a:b.txt");  // ":" is an ordinary name character here
  EXPECT_EQ(find.Filename(), "a:b.txt");
  find.setFilename("");
  EXPECT_EQ(find.Filename(), "");
  find.setLocation("/x;/y");
  EXPECT_EQ(find.Location(), "/x;/y");
}

// ---- The walk ----

using FindFile = FindFixture;

// With ffDirectory in the attributes, d2 could be reported, but it fails the *.txt mask and is
// only entered. skip.dat is dropped by the mask, and top.txt lies outside d1. b.txt is logged
// before d2 is entered.
TEST_F(FindFile, WalksDepthFirstReportingAFoldersEntriesBeforeEnteringItsSubfolders) {
  make({"top.txt", "d1/b.txt", "d1/d2/c.txt", "d1/d2/skip.dat", "notes.txt/inner.txt"});
  find.setFilename("*.txt");
  find.setAttributes({ffArchive, ffDirectory});
  find.setLocation(root() + "/d1");
  find.Execute();
  EXPECT_EQ(log, (Names{"dir ~/d1", "found ~/d1/b.txt", "dir ~/d1/d2", "found ~/d1/d2/c.txt",
                        "complete"}));

  // A folder that matches the mask is reported like a file, before it is
  // entered; folders are entered whatever the mask says.
  log.clear();
  find.setLocation(root());
  find.Execute();
  EXPECT_EQ(found(), (Names{"~/d1/b.txt", "~/d1/d2/c.txt", "~/notes.txt", "~/notes.txt/inner.txt",
                            "~/top.txt"}));
  // Comparing the two positions in the log proves that the folder notes.txt was reported before it
  // was entered.
  EXPECT_LT(std::find(log.begin(), log.end(), "found ~/notes.txt"),
            std::find(log.begin(), log.end(), "dir ~/notes.txt"));
  // A search that ran to its end leaves both Aborted and Busy false.
  EXPECT_FALSE(find.Aborted());
  EXPECT_FALSE(find.Busy());
}

TEST_F(FindFile, NeverReportsOrEntersNamesStartingWithAPeriod) {
  make({".hidden", ".git/config", "..odd", "visible/.x", "visible/y"});
  find.setAttributes({ffArchive, ffDirectory});
  find.Execute();
  EXPECT_EQ(log,
            (Names{"dir ~", "found ~/visible", "dir ~/visible", "found ~/visible/y", "complete"}));
}

// This searches the real filesystem root for an entry named tmp. The two expected "/" values come
// from the OnNewFolder call for the root and from the OnFound call for tmp.
TEST_F(FindFile, HandsTheRootFolderToEventsAsASlash) {
  std::vector<std::string> folders;
  find.OnNewFolder = [&](TFindFile&, const std::string& folder, bool&) {
    folders.push_back(folder);
  };
  find.OnFound = [&](TFindFile&, const std::string& folder, const TSearchRec& info) {
    if (info.name == "tmp") folders.push_back(folder);
  };
  find.setLocation("/");
  find.setFilename("tmp");
  find.setAttributes({ffDirectory});
  find.setSubfolders(false);
  find.Execute();
  EXPECT_EQ(folders, (Names{"/", "/"}));
}

// The handler replaces the fixture's logging and logs ~/skip itself before it sets ignore. Because
// of ignore, b.txt, deeper and c.txt are never reached.
TEST_F(FindFile, IgnoreFolderSkipsTheFolderAndEverythingBelowIt) {
  make({"keep/a.txt", "skip/b.txt", "skip/deeper/c.txt"});
  find.OnNewFolder = [this](TFindFile&, const std::string& folder, bool& ignore) {
    log.push_back("dir " + relative(folder));
    ignore = relative(folder) == "~/skip";
  };
  find.Execute();
  EXPECT_EQ(found(), (Names{"~/keep/a.txt"}));
  EXPECT_EQ(count("dir ~/skip/deeper"), 0);
}

// loop points at "..", which is the tree root, so entering it would walk the tree again. It is
// reported as an entry, but no "dir ~/real/loop" line may appear.
TEST_F(FindFile, ReportsALinkToAFolderButNeverEntersIt) {
  make({"real/f.txt"});
  ASSERT_EQ(::symlink("..", (dir / "real/loop").c_str()), 0);
  find.setAttributes({ffArchive, ffDirectory});
  find.Execute();
  EXPECT_EQ(found(), (Names{"~/real", "~/real/f.txt", "~/real/loop"}));
  EXPECT_EQ(count("dir ~/real/loop"), 0);
}

TEST_F(FindFile, IncludeFilesReplaceLocationAndFilenameLineByLine) {
  make({"one/a.txt", "one/b.dat", "two/c.dat", "two/d.txt"});
  CurrentFolder cwd(dir.path());
  find.setLocation(root() + "/nowhere");
  find.setFilename("none.none");
  // Lines are kept as they stand, duplicates too; relative ones start from
  // the current folder.
  find.setIncludeFiles({root() + "/one/*.txt", "two/*.dat", root() + "/one/*.txt"});
  find.setSubfolders(false);
  find.Execute();
  EXPECT_EQ(log, (Names{"dir ~/one", "found ~/one/a.txt", "dir ~/two", "found ~/two/c.dat",
                        "dir ~/one", "found ~/one/a.txt", "complete"}));
}

// On entering the first folder the handler tries to change every setting and start a new search.
// The running search still finds both .txt files, including the one in sub, and it enters the root
// once and completes once.
TEST_F(FindFile, ARunningSearchKeepsItsSettingsAndIgnoresExecute) {
  make({"a.txt", "sub/b.txt"});
  find.OnNewFolder = [this](TFindFile& sender, const std::string& folder, bool&) {
    log.push_back("dir " + relative(folder));
    sender.setFilename("none.none");
    sender.setSubfolders(false);
    sender.setLocation("/");
    sender.setSizeMin(1000000);
    sender.Execute();  // busy: nothing happens
  };
  find.Execute();
  EXPECT_EQ(found(), (Names{"~/a.txt", "~/sub/b.txt"}));
  EXPECT_EQ(count("dir ~"), 1);
  EXPECT_EQ(count("complete"), 1);
}

// ---- Entry filters ----

struct AttributeCase {
  // When exact is set, an entry's attributes must equal this set. Otherwise sharing any one of
  // them is enough.
  TFileAttributes attributes;
  bool exact;
  Names expected;
};

std::ostream& operator<<(std::ostream& out, const AttributeCase& c) {
  // The set is printed as its toByte value.
  return out << "Attributes " << int{c.attributes.toByte()} << (c.exact ? " exact" : " any-of");
}

class AttributeFilter : public FindFixture, public ::testing::WithParamInterface<AttributeCase> {};

// The entries cover the cases: a plain file, a read-only file, a plain folder, a read-only folder,
// a pipe, and a link to nothing. Subfolders are off, so only the tree's top level is filtered.
TEST_P(AttributeFilter, AnyOfOrExact) {
  make({"plain.txt", "ro.txt", "dir/", "rodir/"});
  ASSERT_EQ(::chmod((dir / "ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((dir / "rodir").c_str(), 0555), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);        // system
  ASSERT_EQ(::symlink("missing", (dir / "none").c_str()), 0);  // no attribute at all
  find.setSubfolders(false);
  find.setAttributes(GetParam().attributes);
  find.setExactAttribute(GetParam().exact);
  find.Execute();
  EXPECT_EQ(found(), GetParam().expected);
}

// Traces: with exact {ffArchive, ffReadonly} only ro.txt passes, so ro.txt carries exactly those
// two attributes. With exact {ffDirectory} only dir passes, so rodir carries more than the
// directory attribute. Under the default set, rodir passes through readonly while dir fails.
INSTANTIATE_TEST_SUITE_P(Cases, AttributeFilter,
                         ::testing::Values(
                             // The default set: a bare folder shares nothing with it, a read-only
                             // one does, and an entry without attributes always passes.
                             AttributeCase{
                                 {ffArchive, ffReadonly, ffHidden, ffSystem},
                                 false,
                                 {"~/none", "~/pipe", "~/plain.txt", "~/ro.txt", "~/rodir"}},
                             AttributeCase{{ffDirectory}, false, {"~/dir", "~/none", "~/rodir"}},
                             AttributeCase{{}, false, {"~/none"}},
                             AttributeCase{{ffArchive, ffReadonly}, true, {"~/ro.txt"}},
                             AttributeCase{{ffDirectory}, true, {"~/dir"}},
                             // Exact and empty: only what carries no attribute.
                             AttributeCase{{}, true, {"~/none"}}));

// The walk reads an entry's details only when a filter or the handler asks;
// what the handler then sees must be what a fresh look-up gives, whether the
// details were read with the listing (a size filter) or on demand.
class RecordDetails : public FindFixture, public ::testing::WithParamInterface<bool> {};

// When true, a size limit makes the walk read details with the listing; when false they are read
// on demand. The five-byte files are all far below that limit. The attribute set lets all seven
// entries through, which the size assertion checks.
TEST_P(RecordDetails, MatchAFreshLookUp) {
  make({"plain.txt", "ro.txt", "dir/", "rodir/"}, "12345");
  ASSERT_EQ(::chmod((dir / "ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((dir / "rodir").c_str(), 0555), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("dir", (dir / "to-dir").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir / "none").c_str()), 0);
  find.setSubfolders(false);
  find.setAttributes({ffArchive, ffReadonly, ffHidden, ffSystem, ffDirectory});
  if (GetParam()) find.setSizeMax(1000000);
  struct Seen {
    int attr;
    int32_t size;
    std::time_t written;
  };
  std::vector<std::pair<std::string, Seen>> seen;
  find.OnFound = [&](TFindFile&, const std::string&, const TSearchRec& info) {
    seen.push_back({info.name, {info.attr, info.size(), info.findData().lastWriteTime.tv_sec}});
  };
  find.Execute();
  ASSERT_EQ(seen.size(), 7u);
  // A handle on the tree folder, so readSearchRec can look up each name inside it.
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (const auto& [name, got] : seen) {
    TSearchRec fresh;
    ASSERT_TRUE(readSearchRec(fd, dir.path(), name, fresh)) << name;
    EXPECT_EQ(got.attr, int{fresh.attr}) << name;
    EXPECT_EQ(got.size, fresh.size()) << name;
    EXPECT_EQ(got.written, fresh.findData().lastWriteTime.tv_sec) << name;
  }
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(ReadWithTheListingOrOnDemand, RecordDetails, ::testing::Bool());

// The first handler call deletes both files. The record reported after that still shows size 0 and
// no directory bit, as the listing gave it.
TEST_F(FindFile, AnEntryGoneBeforeItsDetailsAreAskedForReportsWhatTheListingSaid) {
  make({"a.txt", "b.txt"});
  find.setSubfolders(false);
  std::vector<int32_t> sizes;
  find.OnFound = [&](TFindFile&, const std::string&, const TSearchRec& info) {
    // The first handler call removes both files; the second record was
    // listed before and is still reported.
    ::unlink((dir / "a.txt").c_str());
    ::unlink((dir / "b.txt").c_str());
    sizes.push_back(info.size());
    EXPECT_EQ(info.attr & fa::kDirectory, 0);
  };
  find.Execute();
  // Keeps back() from being called on an empty vector.
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), 0);
}

// Deleting ~/b when it is entered makes its own listing fail. OnFolderError then receives the
// folder and the system's reason, and the walk goes on to c without setting Aborted.
TEST_F(FindFile, AFolderThatCannotBeListedIsReportedAndTheSearchGoesOn) {
  make({"a/x.txt", "b/y.txt", "c/z.txt"});
  std::vector<std::string> errors;
  find.OnFolderError = [&](TFindFile&, const std::string& folder, const std::string& reason) {
    errors.push_back(relative(folder) + ": " + reason);
  };
  // Gone between the parent's listing and its own (as root, a folder
  // without permission would still open).
  find.OnNewFolder = [&](TFindFile&, const std::string& folder, bool&) {
    if (relative(folder) == "~/b") std::filesystem::remove_all(folder);
  };
  find.Execute();
  EXPECT_EQ(errors, (Names{"~/b: No such file or directory"}));
  EXPECT_EQ(found(), (Names{"~/a/x.txt", "~/c/z.txt"}));
  EXPECT_FALSE(find.Aborted());
}

TEST_F(FindFile, DosAttribDecidesTheArchiveAttribute) {
  make({"plain.txt", "cleared.txt", "marked/"});
  auto setDos = [&](const std::string& name, const std::string& value) {
    return ::setxattr((dir / name).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
  };
  // Both extended attributes must be written, otherwise the test is skipped.
  if (!setDos("cleared.txt", "0x0") || !setDos("marked", "0x30")) {
    GTEST_SKIP() << "no user extended attributes here";
  }
  find.setSubfolders(false);
  // A folder with the archive attribute is reported by the default filter.
  find.Execute();
  // The default filter reports all three entries, and that includes cleared.txt.
  EXPECT_EQ(found(), (Names{"~/cleared.txt", "~/marked", "~/plain.txt"}));

  // Only what still carries the archive attribute.
  log.clear();
  std::vector<int> bits;
  find.OnFound = [&](TFindFile&, const std::string&, const TSearchRec& info) {
    log.push_back("found ~/" + info.name);
    bits.push_back(info.attr);
  };
  find.setAttributes({ffArchive});
  find.setExactAttribute(true);
  find.Execute();
  // Only plain.txt, which has no DOSATTRIB of its own, carries exactly the archive attribute, with
  // attr equal to fa::kArchive.
  EXPECT_EQ(found(), (Names{"~/plain.txt"}));
  EXPECT_EQ(bits, (std::vector<int>{fa::kArchive}));
}

// "*.tmp" drops x.TMP, so masks ignore case. "/skip/" drops skip/a.txt but keeps skip/deep/b.txt,
// and skip is still entered exactly once.
TEST_F(FindFile, ExclusionMasksRejectEntriesButFoldersAreStillEntered) {
  make({"keep.txt", "x.TMP", "skip/a.txt", "skip/deep/b.txt", "other/c.txt"});
  find.setExcludeFiles({"*.tmp", "/skip/"});
  find.Execute();
  EXPECT_EQ(found(), (Names{"~/keep.txt", "~/other/c.txt", "~/skip/deep/b.txt"}));
  EXPECT_EQ(count("dir ~/skip"), 1);
}

// Both limits are inclusive: 999 and 2001 bytes fail, while 1000 and 2000 pass. The sub folder is
// reported whatever its size, because ffDirectory is in the set.
TEST_F(FindFile, SizeLimitsAreInclusiveAndNeverRejectAFolder) {
  make({"sub/"});
  test::writeFile(dir / "999.bin", std::string(999, 'x'));
  test::writeFile(dir / "1000.bin", std::string(1000, 'x'));
  test::writeFile(dir / "2000.bin", std::string(2000, 'x'));
  test::writeFile(dir / "2001.bin", std::string(2001, 'x'));
  find.setSubfolders(false);
  find.setAttributes({ffArchive, ffDirectory});
  find.setSizeMin(1000);
  find.setSizeMax(2000);
  find.Execute();
  EXPECT_EQ(found(), (Names{"~/1000.bin", "~/2000.bin", "~/sub"}));
}

// Date windows. 15 January 2021 is day 44211; the times are local.
enum class Stamp { Modified, Accessed, Created };

struct DateCase {
  // Which pair of time setters the case drives.
  Stamp stamp;
  // A value of 0 leaves that side open. A whole number is a day number with no time, and a value
  // below 1 is a time of day alone.
  double before;
  double after;
  int day;  // of January 2021
  int hour;
  int minute;
  bool reported;
};

std::ostream& operator<<(std::ostream& out, const DateCase& c) {
  return out << "before " << c.before << " after " << c.after << " file 2021-01-" << c.day << ' '
             << c.hour << ':' << c.minute;
}

class DateWindow : public FindFixture, public ::testing::WithParamInterface<DateCase> {};

// Both times are set to one local moment. tm_isdst -1 lets mktime choose daylight saving. The
// creation time cannot be set this way, so it stays at the moment of the run.
TEST_P(DateWindow, Filters) {
  const DateCase& c = GetParam();
  make({"f.txt"});
  std::tm local{};
  local.tm_year = 2021 - 1900;
  local.tm_mon = 0;
  local.tm_mday = c.day;
  local.tm_hour = c.hour;
  local.tm_min = c.minute;
  local.tm_isdst = -1;
  const struct timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "f.txt").c_str(), times, 0), 0);
  switch (c.stamp) {
    case Stamp::Modified:
      find.setModifiedBefore(c.before);
      find.setModifiedAfter(c.after);
      break;
    case Stamp::Accessed:
      find.setAccessedBefore(c.before);
      find.setAccessedAfter(c.after);
      break;
    case Stamp::Created:  // the file was created just now
      find.setCreatedBefore(c.before);
      find.setCreatedAfter(c.after);
      break;
  }
  find.Execute();
  EXPECT_EQ(found(), c.reported ? Names{"~/f.txt"} : Names{});
}

// Traces: before 44211 covers that whole day, so 23:59 passes and 00:01 of the next day fails.
// After 0.5 means noon or later on any day, so 12:00 and 18:30 pass and 11:59 fails. 44211.5 is
// noon on that day, so 12:00 passes and 12:01 fails. 44210.75 is 18:00 of the day before (0.75 ×
// 24 = 18), so 17:59 fails. 44000 lies before the test run.
INSTANTIATE_TEST_SUITE_P(Cases, DateWindow,
                         ::testing::Values(
                             // A date without time takes its whole day.
                             DateCase{Stamp::Modified, 44211, 0, 15, 23, 59, true},
                             DateCase{Stamp::Modified, 44211, 0, 16, 0, 1, false},
                             DateCase{Stamp::Modified, 0, 44211, 15, 0, 1, true},
                             DateCase{Stamp::Modified, 0, 44211, 14, 23, 59, false},
                             // A time without date applies to the time of day on any date.
                             DateCase{Stamp::Modified, 0, 0.5, 3, 12, 0, true},
                             DateCase{Stamp::Modified, 0, 0.5, 20, 18, 30, true},
                             DateCase{Stamp::Modified, 0, 0.5, 20, 11, 59, false},
                             DateCase{Stamp::Modified, 0.5, 0, 20, 13, 0, false},
                             // Date and time: the moment itself.
                             DateCase{Stamp::Modified, 44211.5, 0, 15, 12, 0, true},
                             DateCase{Stamp::Modified, 44211.5, 0, 15, 12, 1, false},
                             DateCase{Stamp::Modified, 44211.5, 44210.75, 14, 18, 0, true},
                             DateCase{Stamp::Modified, 44211.5, 44210.75, 14, 17, 59, false},
                             DateCase{Stamp::Accessed, 44211, 44211, 15, 8, 0, true},
                             DateCase{Stamp::Accessed, 44211, 44211, 16, 8, 0, false},
                             DateCase{Stamp::Created, 0, 44000, 1, 0, 0, true},
                             DateCase{Stamp::Created, 44000, 0, 1, 0, 0, false}));

// ---- Content ----

std::string withTextAt(std::size_t size, std::size_t at, const std::string& text) {
  // Dots everywhere, with text overwritten starting at the given offset.
  std::string content(size, '.');
  content.replace(at, text.size(), text);
  return content;
}

// Traces: in first.bin NEEDLE fills bytes 4090–4095 of the first block. In straddle.bin it fills
// 4093–4098 across the edge at 4096 and is missed. In tail.bin the last block is bytes 8192–8199
// and NEEDLE fills 8194–8199. "needl" is too short, and the pipe is not reported.
TEST_F(FindFile, ContentIsSearchedIn4096ByteBlocksWithoutOverlap) {
  test::writeFile(dir / "first.bin", withTextAt(9000, 4090, "NEEDLE"));     // ends at 4095
  test::writeFile(dir / "straddle.bin", withTextAt(9000, 4093, "NEEDLE"));  // across 4096
  test::writeFile(dir / "second.bin", withTextAt(9000, 4096, "NEEDLE"));
  test::writeFile(dir / "tail.bin", withTextAt(8200, 8194, "NEEDLE"));  // short last block
  test::writeFile(dir / "mixed.txt", "a NeEdLe b");
  test::writeFile(dir / "none.txt", "needl");
  make({"needle/"});                                     // folders are never content-tested
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);  // must not hang the search
  find.setAttributes({ffArchive, ffSystem, ffDirectory});
  find.setContaining("needle");
  find.Execute();
  EXPECT_EQ(found(),
            (Names{"~/first.bin", "~/mixed.txt", "~/needle", "~/second.bin", "~/tail.bin"}));
  EXPECT_FALSE(find.Aborted());

  log.clear();
  find.setIgnoreCase(false);
  // After the first 6 bytes, only "NeEdLe" up to the zero byte is used. Case now counts, so
  // mixed.txt matches, and the needle folder passes because folders skip the content test.
  find.setContaining(std::string("NeEdLe\0ignored", 14));  // counts up to the zero byte
  find.Execute();
  EXPECT_EQ(found(), (Names{"~/mixed.txt", "~/needle"}));
}

// An open handle is held on a/locked.txt. A content search that reaches this file ends the whole
// search: after "dir ~/a" the only log line is "complete", Aborted is set, and Execute throws
// nothing.
TEST_F(FindFile, AFileLockedByAnotherOpenEndsAContentSearch) {
  make({"a/locked.txt", "b/match.txt"}, "match");
  platform::File engineHoldsIt;
  ASSERT_TRUE(engineHoldsIt.openRead(dir / "a/locked.txt"));
  find.setIncludeFiles({root() + "/a/*.*", root() + "/b/*.*"});

  find.Execute();  // no content test: the lock does not matter
  EXPECT_EQ(found(), (Names{"~/a/locked.txt", "~/b/match.txt"}));

  log.clear();
  find.setContaining("match");
  EXPECT_NO_THROW(find.Execute());
  EXPECT_EQ(log, (Names{"dir ~/a", "complete"}));
  EXPECT_TRUE(find.Aborted());
  EXPECT_FALSE(find.Busy());
}

// ---- Abort and failures ----

TEST_F(FindFile, AbortFromOnFoundStopsAtOnce) {
  // The first OnFound call aborts. The log then holds one dir line, one found line and complete,
  // and two is never entered.
  make({"one/a.txt", "one/b.txt", "one/c.txt", "one/sub/d.txt", "two/e.txt"});
  find.setLocation(root() + "/one;" + root() + "/two");
  find.OnFound = [this](TFindFile& sender, const std::string& folder, const TSearchRec& info) {
    log.push_back("found " + relative(folder + "/" + info.name));
    sender.Abort();
  };
  find.Execute();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "dir ~/one");
  EXPECT_EQ(log[2], "complete");
  EXPECT_TRUE(find.Aborted());
  EXPECT_FALSE(find.Busy());
}

// In the second round, the OnFound handler from the first round is still set, but OnNewFolder
// throws before any entry in ~/one is reached. Each round still ends with complete, Aborted set,
// and no exception out of Execute.
TEST_F(FindFile, AFailingHandlerEndsTheSearchQuietly) {
  make({"one/a.txt", "one/b.txt", "one/sub/c.txt", "two/d.txt"});
  find.setLocation(root() + "/one;" + root() + "/two");
  for (const bool inNewFolder : {false, true}) {
    SCOPED_TRACE(inNewFolder ? "OnNewFolder" : "OnFound");
    log.clear();
    if (inNewFolder) {
      find.OnNewFolder = [this](TFindFile&, const std::string& folder, bool&) {
        log.push_back("dir " + relative(folder));
        throw std::runtime_error("handler failed");
      };
    } else {
      find.OnFound = [this](TFindFile&, const std::string&, const TSearchRec&) {
        log.push_back("found");
        throw std::runtime_error("handler failed");
      };
    }
    EXPECT_NO_THROW(find.Execute());
    const Names expected =
        inNewFolder ? Names{"dir ~/one", "complete"} : Names{"dir ~/one", "found", "complete"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(find.Aborted());
    EXPECT_FALSE(find.Busy());
  }
}

// Busy is already false when OnComplete runs, so Execute starts a second search from inside it.
// The counter lets only the first completion start another one, and the second search's lines
// follow the first search's complete.
TEST_F(FindFile, OnCompleteMayStartTheNextSearch) {
  make({"one/a.txt", "two/b.txt"});
  find.setLocation(root() + "/one");
  int completions = 0;
  find.OnComplete = [&](TFindFile& sender) {
    log.push_back("complete");
    if (++completions == 1) {
      EXPECT_FALSE(sender.Busy());
      sender.setLocation(root() + "/two");
      sender.Execute();
    }
  };
  find.Execute();
  EXPECT_EQ(log, (Names{"dir ~/one", "found ~/one/a.txt", "complete", "dir ~/two",
                        "found ~/two/b.txt", "complete"}));
}

}  // namespace
}  // namespace vaultine::shell::testing
