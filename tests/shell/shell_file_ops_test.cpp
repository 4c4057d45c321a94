// The operations under the verbs: moving to the Trash, the clipboard
// formats, and copy, move and rename that never replace anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "shell/shell_clipboard.h"
#include "shell/shell_file_ops.h"
#include "shell/shell_namespace.h"
#include "shell/shell_trash.h"
#include "shell_view_fixture.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// Checks the operations beneath the shell's verbs against real files in temporary folders. The
// trash tests move entries into the Trash of a private home and read back the files and info
// entries written there. The clipboard test puts file lists into an in-memory clipboard in the
// GNOME, KDE and URI-list formats and reads them back. The copy, move and rename tests check the
// target path each call reports and the files left on disk. When the trash, copy, move or rename
// calls refuse, they return false, can fill an error string, and leave the existing files as they
// were.
class TrashTest : public ::testing::Test {
 protected:
  PrivateHome home;
  TempDir work;  // on the same file system as the private home
  // Ends in "/", the form in which trashFolder is reported.
  std::string trash() const { return home.home + "/.local/share/Trash/"; }
};

TEST_F(TrashTest, WritesTheFileAndItsInfoEntry) {
  fs::create_directories(work / "my folder");
  writeFile(work / "my folder/a b%.txt", "contents");
  shell::TrashEntry entry;
  ASSERT_TRUE(shell::moveToTrash(work / "my folder/a b%.txt", &entry));
  EXPECT_FALSE(fs::exists(work / "my folder/a b%.txt"));
  EXPECT_EQ(entry.trashFolder, trash());
  EXPECT_EQ(entry.filesPath, trash() + "files/a b%.txt");
  EXPECT_EQ(readFile(entry.filesPath), "contents");
  EXPECT_EQ(entry.infoPath, trash() + "info/a b%.txt.trashinfo");
  const std::string info = readFile(entry.infoPath);
  // The info entry must be exactly the group header, a Path line and a DeletionDate to the second
  // with no zone, each line ending in a newline.
  const std::regex form(
      "\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(info, match, form)) << info;
  EXPECT_EQ(match[1].str(), shell::percentEncode(work / "my folder/a b%.txt"));
  // The space and the percent sign are encoded, so "my folder/a b%.txt" becomes
  // my%20folder/a%20b%25.txt.
  EXPECT_NE(match[1].str().find("my%20folder/a%20b%25.txt"), std::string::npos);
}

TEST_F(TrashTest, SameNameTwiceAndWholeFolders) {
  writeFile(work / "same.txt", "first");
  ASSERT_TRUE(shell::moveToTrash(work / "same.txt"));
  writeFile(work / "same.txt", "second");
  shell::TrashEntry second;
  ASSERT_TRUE(shell::moveToTrash(work / "same.txt", &second));
  // The first entry keeps the plain name; the second gets another name in files/ with its own info
  // entry.
  EXPECT_EQ(readFile(trash() + "files/same.txt"), "first");
  EXPECT_EQ(readFile(second.filesPath), "second");
  EXPECT_NE(second.filesPath, trash() + "files/same.txt");
  EXPECT_TRUE(fs::exists(second.infoPath));

  makeEntries(work.path(), {"tree/sub/deep.txt"});
  shell::TrashEntry folder;
  // A trailing "/" still moves the folder with everything under it.
  ASSERT_TRUE(shell::moveToTrash(work / "tree/", &folder));
  EXPECT_EQ(readFile(folder.filesPath + "/sub/deep.txt"), "x");
  EXPECT_FALSE(fs::exists(work / "tree"));
}

TEST_F(TrashTest, FailuresLeaveEverythingInPlace) {
  std::string error;
  EXPECT_FALSE(shell::moveToTrash(work / "missing.txt", nullptr, &error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
  EXPECT_FALSE(shell::moveToTrash("/", nullptr, &error));
  EXPECT_FALSE(shell::moveToTrash("relative.txt", nullptr, &error));
  // Nothing half-written stays behind.
  if (fs::exists(trash() + "info")) {
    // If an info folder exists at all, it must hold no entry from these failures.
    EXPECT_TRUE(fs::is_empty(trash() + "info"));
  }
}

TEST(Clipboard, CopyAndCutTravelInTheFileManagerFormats) {
  shell::TMemoryClipboard clipboard;
  shell::putFiles(clipboard, true, {"/tmp/a b.txt", "/tmp/c"});
  // A cut starts the GNOME form with "cut", then one percent-encoded file URI per line, with no
  // final newline.
  EXPECT_EQ(clipboard.data(shell::mime::kGnomeCopiedFiles),
            "cut\nfile:///tmp/a%20b.txt\nfile:///tmp/c");
  // Every URI-list line, the last included, ends in CRLF.
  EXPECT_EQ(clipboard.data(shell::mime::kUriList), "file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n");
  EXPECT_EQ(clipboard.data(shell::mime::kKdeCutSelection), "1");
  auto files = shell::readFiles(clipboard);
  ASSERT_TRUE(files.has_value());
  EXPECT_TRUE(files->cut);
  EXPECT_EQ(files->paths, (std::vector<std::string>{"/tmp/a b.txt", "/tmp/c"}));

  // A copy drops the KDE cut marker, so readFiles reports cut as false.
  shell::putFiles(clipboard, false, {"/tmp/x"});
  EXPECT_FALSE(clipboard.data(shell::mime::kKdeCutSelection).has_value());
  EXPECT_FALSE(shell::readFiles(clipboard)->cut);

  // What other programs put there.
  clipboard.setData(
      {{shell::mime::kUriList, "# a comment\r\nfile:///home/u/x.txt\r\nhttp://example.org/\r\n"},
       {shell::mime::kKdeCutSelection, "1"}});
  // Comment lines and non-file URIs are skipped; the KDE marker alone makes this a cut.
  files = shell::readFiles(clipboard);
  ASSERT_TRUE(files.has_value());
  EXPECT_TRUE(files->cut);
  EXPECT_EQ(files->paths, std::vector<std::string>{"/home/u/x.txt"});
  clipboard.setData({{shell::mime::kPlainText, "just text"}});
  // Plain text with no file format yields no file list.
  EXPECT_FALSE(shell::readFiles(clipboard).has_value());
}

TEST(FileOps, CopiesGetFreeNamesAndFoldersCopyWhole) {
  TempDir dir;
  makeEntries(dir.path(),
              {"src/notes.txt", "src/sub/inner.txt", "dst/notes.txt", "dst/notes (copy).txt"});
  ::chmod((dir / "src/notes.txt").c_str(), 0640);
  std::string target;
  ASSERT_TRUE(shell::copyInto(dir / "src/notes.txt", dir / "dst/", &target, nullptr));
  // Both "notes.txt" and "notes (copy).txt" are taken, so the copy becomes "notes (copy 2).txt".
  EXPECT_EQ(target, dir / "dst/notes (copy 2).txt");
  // The source's 0640 mode carries over to the copy.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(shell::copyInto(dir / "src/", dir / "dst", &target, nullptr));
  EXPECT_EQ(target, dir / "dst/src");
  EXPECT_EQ(readFile(dir / "dst/src/sub/inner.txt"), "x");
  EXPECT_TRUE(fs::exists(dir / "src/sub/inner.txt"));

  std::string error;
  // Copying a folder into its own subfolder is refused and creates nothing there.
  EXPECT_FALSE(shell::copyInto(dir / "src", dir / "src/sub/", nullptr, &error));
  EXPECT_FALSE(fs::exists(dir / "src/sub/src"));
  EXPECT_EQ(shell::freeCopyName(dir / "dst/", "new.txt"), "new.txt");
  EXPECT_EQ(shell::freeCopyName(dir / "dst/", "src"), "src (copy)");
}

TEST(FileOps, MovesAndRenamesNeverReplace) {
  TempDir dir;
  makeEntries(dir.path(), {"a/file.txt", "b/file.txt", "a/other.txt"});
  writeFile(dir / "b/file.txt", "keep me");
  std::string error;
  // A name already in the target folder fails the move with an "already exists" error and leaves
  // both files untouched.
  EXPECT_FALSE(shell::moveInto(dir / "a/file.txt", dir / "b/", nullptr, &error));
  EXPECT_NE(error.find("already exists"), std::string::npos);
  EXPECT_EQ(readFile(dir / "b/file.txt"), "keep me");
  EXPECT_TRUE(fs::exists(dir / "a/file.txt"));

  std::string target;
  ASSERT_TRUE(shell::moveInto(dir / "a/other.txt", dir / "b", &target, nullptr));
  EXPECT_EQ(target, dir / "b/other.txt");
  EXPECT_FALSE(fs::exists(dir / "a/other.txt"));
  // Moving into the folder the entry is already in succeeds and reports the unchanged path.
  ASSERT_TRUE(shell::moveInto(dir / "b/other.txt", dir / "b/", &target, nullptr));
  EXPECT_EQ(target, dir / "b/other.txt") << "moving onto itself is no move";
  EXPECT_FALSE(shell::moveInto(dir / "a", dir / "a/", nullptr, &error))
      << "a folder cannot go into itself";
  EXPECT_TRUE(fs::exists(dir / "a/file.txt"));

  // New names that climb out of the folder are refused.
  EXPECT_FALSE(shell::renameItem(dir / "a/file.txt", "../escape.txt", nullptr, &error));
  EXPECT_FALSE(shell::renameItem(dir / "a/file.txt", "..", nullptr, &error));
  // Renaming onto an existing sibling is refused, and the sibling keeps its contents.
  EXPECT_FALSE(shell::renameItem(dir / "b/file.txt", "other.txt", nullptr, &error));
  EXPECT_EQ(readFile(dir / "b/other.txt"), "x");
  // A rename that only changes case is allowed and reports the new path.
  ASSERT_TRUE(shell::renameItem(dir / "a/file.txt", "File.TXT", &target, nullptr));
  EXPECT_EQ(target, dir / "a/File.TXT");
  EXPECT_TRUE(fs::exists(dir / "a/File.TXT"));
}

}  // namespace
}  // namespace vaultine::test
