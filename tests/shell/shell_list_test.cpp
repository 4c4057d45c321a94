// TShellFileList: the folder it shows and its failures, the selection and
// its names, the filter, columns and order, the automatic refresh, going up
// through the link, and the verbs (cut and paste, Trash, rename, open,
// drag and drop) with their reports.
#include "shell/shell_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell_view_fixture.h"
#include "support/process.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
using shell::TShellKey;

// Fixture for the list tests; the constructor fills the work folder with the folders "a", "a/b"
// and "NOFOLDERDOT", one-byte files with and without dots, a hidden file and a larger file, and
// the filter, sort and size expectations below depend on exactly this set.
class ListTest : public ShellViewsTest {
 protected:
  ListTest() {
    makeEntries(work, {"a/b/", "a/inner.txt", "NOFOLDERDOT/", "notes.txt", "NOTES", ".hidden.txt",
                       "Zeta.doc"});
    // big.bin is the only file larger than one byte: 5000 bytes is about 4.88 KB, which rounds to
    // the "5 KB" checked in the columns test and makes it the last file when sorting by size.
    writeFile(work + "big.bin", std::string(5000, 'b'));
  }
  // Counts the monitor's notices on their way to the list.
  void countNotices() {
    // The list's own handler is kept and called afterwards, so counting does not hide notices from
    // the list; this must run after makeList because it reads the list's browser.
    auto forward = list->Browser().OnFileChange;
    list->Browser().OnFileChange = [this, forward](shell::TShellBrowser& browser) {
      ++notices;
      forward(browser);
    };
  }
  // The refresh test waits on this count rather than on a guessed real-time delay.
  int notices = 0;
};

TEST_F(ListTest, EmptyPathShowsComputerAndTheTreeReadsEmpty) {
  makeTree();
  makeList();
  tree->setSelectedFolder(work);
  // An empty path selects Computer (SF_DRIVES), and the linked tree follows and reports an empty
  // SelectedFolder because Computer has no file-system path.
  list->setPath("");
  EXPECT_EQ(list->Path(), "");
  EXPECT_EQ(list->SpecialFolder(), shell::SF_DRIVES);
  EXPECT_EQ(tree->Selected()->Text(), "Computer");
  EXPECT_EQ(tree->SelectedFolder(), "");
  // In Computer the root drive is captioned "File System", yet its selected name is its path "/",
  // not its caption.
  const int root = indexOf("File System");
  list->setSelected(root, true);
  EXPECT_EQ(list->SelectedNames(), std::vector<std::string>{"/"});
}

TEST_F(ListTest, SelectedNamesAreBareNamesInItemOrderKeptUntilTheSelectionChanges) {
  makeList();
  list->setPath(work);
  int selectEvents = 0;
  list->OnSelectItem = [&](shell::TShellFileList&) { ++selectEvents; };
  list->setSelected(indexOf("notes.txt"), true);
  list->setSelected(indexOf("a"), true);
  // Each setSelected call fires OnSelectItem once.
  EXPECT_EQ(selectEvents, 2);
  const auto& names = list->SelectedNames();
  // Names come back in item order, not selection order: "notes.txt" was selected first, but "a" is
  // listed first because folders sort ahead of files.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "notes.txt"}));
  // The same address shows that the names vector is kept and returned by reference until the
  // selection changes.
  EXPECT_EQ(&list->SelectedNames(), &names);
  list->setSelected(indexOf("a"), false);
  EXPECT_EQ(list->SelectedNames(), std::vector<std::string>{"notes.txt"});
  list->SelectAllItems();
  EXPECT_EQ(list->SelectedCount(), list->Count());
  // Reload rebuilds the items and clears the selection that SelectAllItems made.
  list->Reload();
  EXPECT_TRUE(list->SelectedNames().empty()) << "nothing selected after a reload";
}

TEST_F(ListTest, FilterHidesFilesWithoutMatchButNeverFolders) {
  makeList();
  list->setPath(work);
  // With no filter all seven entries show: folders first, then files in case-insensitive order,
  // where "NOTES" comes before "notes.txt" because it is a prefix of it.
  EXPECT_EQ(captions(), (std::vector<std::string>{"a", "NOFOLDERDOT", ".hidden.txt", "big.bin",
                                                  "NOTES", "notes.txt", "Zeta.doc"}));
  // "*.*" needs a dot in the name, so only the dotless file "NOTES" drops out; the dotless folder
  // "NOFOLDERDOT" stays because folders are not filtered.
  list->setFilter("*.*");
  EXPECT_EQ(captions(), (std::vector<std::string>{"a", "NOFOLDERDOT", ".hidden.txt", "big.bin",
                                                  "notes.txt", "Zeta.doc"}));
  // Masks are separated by ";" and ignore case: "*.TXT" keeps notes.txt and .hidden.txt, and "z*"
  // keeps Zeta.doc; big.bin matches neither, and hiding hidden items then drops .hidden.txt.
  list->setFilter("*.TXT;z*");
  list->setShowHidden(false);
  EXPECT_EQ(captions(), (std::vector<std::string>{"a", "NOFOLDERDOT", "notes.txt", "Zeta.doc"}));
  list->setShowFolders(false);
  list->OnAddItem = [](shell::TShellListItem& item, bool& canAdd) {
    canAdd = item.caption != "Zeta.doc";
  };
  // Reload makes the newly set OnAddItem handler take part, so with folders hidden and Zeta.doc
  // vetoed only notes.txt is left.
  list->Reload();
  EXPECT_EQ(captions(), std::vector<std::string>{"notes.txt"});
}

TEST_F(ListTest, ColumnsDetailTextsAndOrder) {
  makeList();
  list->setPath(work);
  // The details view has four columns; Size is right-aligned and 60 wide.
  ASSERT_EQ(list->Columns().size(), 4u);
  EXPECT_EQ(list->Columns()[0].caption, "Name");
  EXPECT_EQ(list->Columns()[1].caption, "Size");
  EXPECT_EQ(list->Columns()[1].alignment, shell::TColumnAlignment::Right);
  EXPECT_EQ(list->Columns()[1].width, 60);
  EXPECT_EQ(list->Columns()[2].caption, "Type");
  EXPECT_EQ(list->Columns()[3].caption, "Changed");
  // subItems start at the Size column: [0] is Size, [1] Type and [2] Changed, while Name is the
  // caption.
  const auto& big = list->Items()[static_cast<std::size_t>(indexOf("big.bin"))];
  EXPECT_EQ(big.subItems[0], "5 KB");
  EXPECT_EQ(big.subItems[1], "BIN File");
  EXPECT_FALSE(big.subItems[2].empty());

  // A width the user set is kept for folders with a path, not for Computer.
  list->setColumnWidth(0, 321);
  list->setPath(work + "a");
  EXPECT_EQ(list->Columns()[0].width, 321);
  list->setPath("");
  EXPECT_EQ(list->Columns()[0].width, 150);
  // Without the details view only the Name column is left.
  list->setDetails(false);
  EXPECT_EQ(list->Columns().size(), 1u);

  // Sorting keeps folders first; a second click on a column flips it.
  list->setDetails(true);
  list->setPath(work);
  list->setShowHidden(false);
  // A first click on Size sorts ascending: the folders stay ahead, the one-byte files NOTES,
  // notes.txt and Zeta.doc tie and keep name order, and big.bin with 5000 bytes comes last.
  list->ColumnClick(1);
  EXPECT_EQ(captions(), (std::vector<std::string>{"a", "NOFOLDERDOT", "NOTES", "notes.txt",
                                                  "Zeta.doc", "big.bin"}));
  // A second click reverses everything, the folders among themselves too ("NOFOLDERDOT" before
  // "a") and the tied files in reverse name order, but the folders still come before the files.
  list->ColumnClick(1);
  EXPECT_FALSE(list->SortAscending());
  EXPECT_EQ(captions(), (std::vector<std::string>{"NOFOLDERDOT", "a", "big.bin", "Zeta.doc",
                                                  "notes.txt", "NOTES"}));
}

TEST_F(ListTest, PathFailures) {
  makeList();
  list->setPath(work);
  // Outside loading, a missing folder throws EShellError with the folder in its message, and Path
  // keeps the folder shown before.
  try {
    list->setPath(work + "missing");
    FAIL() << "no failure";
  } catch (const shell::EShellError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot Find Folder: " + work + "missing");
  }
  EXPECT_EQ(list->Path(), work);
  // While loading, the failure goes to a message box with different wording instead of an
  // exception; host.expect scripts that box and its OK answer, and Path again stays unchanged.
  list->setLoading(true);
  host.expect("Cannot find path: " + work + "missing", platform::answer::kOk,
              platform::mb::kErrorOk);
  list->setPath(work + "missing");
  EXPECT_EQ(list->Path(), work);
}

TEST_F(ListTest, ChangesFromAnotherProgramShowAfterHalfASecondOncePerBurst) {
  makeTree();
  makeList();
  list->setPath(work);
  // This is called after setPath, because it wraps the browser's handler that is already in place.
  countNotices();
  // An outside process creates the file, so the change can reach the list only through the folder
  // monitor and not through the list's own verbs.
  ASSERT_EQ(runProcess({"/usr/bin/touch", work + "from-outside.txt"}).exitCode, 0);
  // Notices are posted from a worker thread, so this runs posted tasks in real time; the refresh
  // delay itself runs on the host's simulated clock.
  ASSERT_TRUE(pumpUntil(host, [&] { return notices > 0; }));
  // At 499 ms the list has not reloaded yet; the next millisecond reaches 500 ms and brings in the
  // new file.
  host.advance(499);
  EXPECT_FALSE(shows("from-outside.txt")) << "not yet";
  host.advance(1);
  EXPECT_TRUE(shows("from-outside.txt"));

  // A burst of deletions: one update that reports them all.
  const std::vector<std::string> doomed = {work + "NOTES", work + "Zeta.doc", work + "big.bin"};
  // Three removals in a row form one burst for the monitor.
  for (const auto& path : doomed) fs::remove(path);
  ASSERT_TRUE(pumpUntil(host, [&] { return notices > 1; }));
  // This gives the remaining deletion notices real time to arrive before the clock moves on, so
  // all three fall into the same 500 ms wait.
  pumpFor(host, std::chrono::milliseconds(100));
  host.advance(500);
  // A single kVanished report covers all three files, listed in name order (big.bin, NOTES,
  // Zeta.doc) rather than in the order they were deleted.
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(operations[0].code, shell::shell_op::kVanished);
  EXPECT_EQ(operations[0].files,
            (std::vector<std::string>{work + "big.bin", work + "NOTES", work + "Zeta.doc"}));
}

// Going up selects and focuses the folder left, both ways.
TEST_F(ListTest, BackspaceGoesUpThroughTheTreeOrByItself) {
  makeTree();
  makeList();
  // The tree drives the list through the link, and the list path gains a trailing "/".
  tree->setSelectedFolder(work + "a/b");
  ASSERT_EQ(list->Path(), work + "a/b/");
  // When linked, Backspace goes up through the tree, and the folder just left, "b", is selected
  // and focused in the parent's listing.
  EXPECT_EQ(list->KeyDown(TShellKey::Backspace, false, false), shell::TKeyAction::Handled);
  EXPECT_EQ(tree->SelectedFolder(), work + "a/");
  EXPECT_EQ(list->Path(), work + "a/");
  EXPECT_EQ(list->SelectedNames(), std::vector<std::string>{"b"});
  EXPECT_EQ(list->FocusedIndex(), indexOf("b"));

  // Without a link Backspace moves only the list, so the tree stays on "a/".
  list->setShellLink(nullptr);
  list->KeyDown(TShellKey::Backspace, false, false);
  EXPECT_EQ(list->Path(), work);
  EXPECT_EQ(tree->SelectedFolder(), work + "a/") << "no longer linked";
  EXPECT_EQ(list->SelectedNames(), std::vector<std::string>{"a"});
  EXPECT_EQ(list->FocusedIndex(), indexOf("a"));
}

TEST_F(ListTest, LinkedControlsFollowEachOtherWithoutEcho) {
  makeTree();
  makeList();
  int reloads = 0, linkChanges = 0;
  list->OnPopulated = [&](shell::TShellFileList&) { ++reloads; };
  link.OnChange = [&] { ++linkChanges; };
  // One setPath gives exactly one reload and one link change, so the tree's reaction does not come
  // back as a second list reload.
  list->setPath(work + "a");
  EXPECT_EQ(tree->SelectedFolder(), work + "a/");
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(linkChanges, 1);

  // Enter on a folder opens it here and in the tree.
  list->selectOnly(indexOf("b"));
  // Enter on a selected folder opens it in the list, and the tree follows through the link.
  list->KeyDown(TShellKey::Enter, false, false);
  EXPECT_EQ(list->Path(), work + "a/b/");
  EXPECT_EQ(tree->SelectedFolder(), work + "a/b/");
  // Ctrl+A in the tree selects all in the list; F5 refreshes it.
  list->setPath(work);
  // Ctrl+A arrives at the tree but selects everything in the linked list.
  tree->KeyDown(TShellKey::A, true, false);
  EXPECT_EQ(list->SelectedCount(), list->Count());
  reloads = 0;
  // F5 in the tree reloads the list once.
  tree->KeyDown(TShellKey::F5, false, false);
  EXPECT_EQ(reloads, 1);
}

TEST_F(ListTest, OpeningFilesGoesThroughTheLauncher) {
  makeList();
  list->setPath(work);
  list->selectOnly(indexOf("notes.txt"));
  // DefaultCommand opens the single selected file through the launcher.
  list->DefaultCommand();
  list->setSelected(indexOf("Zeta.doc"), true);
  // With two files selected, Enter opens each one in item order, so notes.txt is opened a second
  // time before Zeta.doc.
  list->KeyDown(TShellKey::Enter, false, false);
  EXPECT_EQ(launcher.opened,
            (std::vector<std::string>{work + "notes.txt", work + "notes.txt", work + "Zeta.doc"}));
}

TEST_F(ListTest, CutAndPasteBetweenFoldersMovesAndBothViewsResynchronise) {
  makeTree();
  makeList();
  // These entries are added after the fixture's, so the tree only sees them when it reads "a".
  makeEntries(work, {"dest/", "a/moving/inside.txt"});
  // The list follows the tree into "a" through the link.
  tree->setSelectedFolder(work + "a");
  ASSERT_NE(child(*tree->Selected(), "moving"), nullptr);
  list->selectOnly(indexOf("moving"));
  // Ctrl+X marks the item as cut and writes the GNOME copied-files format to the clipboard: the
  // word "cut", a newline, then the file URI.
  EXPECT_EQ(list->KeyDown(TShellKey::X, true, false), shell::TKeyAction::Handled);
  EXPECT_TRUE(list->Items()[static_cast<std::size_t>(indexOf("moving"))].cut);
  EXPECT_EQ(clipboard.data(shell::mime::kGnomeCopiedFiles),
            "cut\n" + shell::fileUri(work + "a/moving"));

  list->setPath(work + "dest");
  // Ctrl+V in "dest" moves the cut folder there, together with its contents.
  list->KeyDown(TShellKey::V, true, false);
  EXPECT_TRUE(fs::exists(work + "dest/moving/inside.txt"));
  EXPECT_FALSE(fs::exists(work + "a/moving"));
  ASSERT_EQ(operations.size(), 1u);
  // The move is reported once, with the source path and the destination folder ending in "/".
  EXPECT_EQ(operations[0],
            (Operation{shell::shell_op::kPastedMove, {work + "a/moving"}, work + "dest/"}));
  EXPECT_GE(indexOf("moving"), 0);
  // After a cut is pasted the clipboard holds no files, so a second paste has nothing to move.
  EXPECT_FALSE(shell::readFiles(clipboard).has_value()) << "a cut is pasted once";
  // The tree: the folder left "a" and arrived in "dest".
  auto* folderNode = tree->Selected()->parent;
  EXPECT_EQ(child(*child(*folderNode, "a"), "moving"), nullptr);
  EXPECT_NE(child(*child(*folderNode, "dest"), "moving"), nullptr);

  // Copy and paste into the folder shown: a copy beside it (Ctrl+V pastes
  // here even with a folder selected).
  list->selectOnly(indexOf("moving"));
  list->KeyDown(TShellKey::C, true, false);
  list->KeyDown(TShellKey::V, true, false);
  // The name clash with the "moving" folder already there gives the copy the suffix " (copy)", and
  // its contents come along.
  EXPECT_TRUE(fs::exists(work + "dest/moving (copy)/inside.txt"));
  EXPECT_EQ(operations.back().code, shell::shell_op::kPastedCopy);
  EXPECT_GE(indexOf("moving (copy)"), 0);
}

TEST_F(ListTest, DeleteMovesToTheTrashAndReports) {
  makeTree();
  makeList();
  tree->setSelectedFolder(work);
  // Expanding makes the tree hold a node for "a", so its later absence proves the tree
  // resynchronised.
  tree->Expand(*tree->Selected());
  list->selectOnly(indexOf("notes.txt"));
  list->setSelected(indexOf("a"), true);
  // Delete sends both items to the Trash under the private home's XDG data folder, each with a
  // .trashinfo record; the folder goes whole, contents included.
  list->KeyDown(TShellKey::Delete, false, false);
  const std::string trash = home.home + "/.local/share/Trash/";
  EXPECT_TRUE(fs::exists(trash + "files/notes.txt"));
  EXPECT_TRUE(fs::exists(trash + "info/notes.txt.trashinfo"));
  EXPECT_TRUE(fs::exists(trash + "files/a/inner.txt"));
  EXPECT_TRUE(fs::exists(trash + "info/a.trashinfo"));
  // One kDeleted report lists both paths in name order with an empty destination.
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(operations[0],
            (Operation{shell::shell_op::kDeleted, {work + "a", work + "notes.txt"}, ""}));
  // The deleted items leave no selection behind.
  EXPECT_EQ(list->SelectedCount(), 0);
  EXPECT_EQ(child(*tree->Selected(), "a"), nullptr) << "the tree resynchronised";

  // Read-only: the key does nothing; a handler may still allow the verb.
  list->setReadOnly(true);
  list->selectOnly(indexOf("Zeta.doc"));
  // In read-only mode neither the Delete key nor the "delete" verb removes anything.
  list->KeyDown(TShellKey::Delete, false, false);
  EXPECT_EQ(list->InvokeVerb("delete"), shell::TVerbResult::NotDone);
  EXPECT_TRUE(fs::exists(work + "Zeta.doc"));
  std::vector<std::string> asked;
  // Once this handler is set, it is asked about each verb invoked here even in read-only mode, and
  // its execute flag decides: "cut" is refused and "delete" goes ahead.
  list->setOnContextMenuSelect([&](shell::TShellBrowser&, const std::string& verb, bool& execute) {
    asked.push_back(verb);
    execute = verb != "cut";
  });
  EXPECT_EQ(list->InvokeVerb("cut"), shell::TVerbResult::NotDone);
  EXPECT_EQ(list->InvokeVerb("delete"), shell::TVerbResult::Done);
  EXPECT_EQ(asked, (std::vector<std::string>{"cut", "delete"}));
  EXPECT_FALSE(fs::exists(work + "Zeta.doc"));
}

TEST_F(ListTest, RenameReportsTheOldPathAndRefusesTakenNames) {
  makeList();
  list->setPath(work);
  list->selectOnly(indexOf("notes.txt"));
  // F2 and the rename verb only ask the caller to start editing; the renaming itself happens in
  // Rename.
  EXPECT_EQ(list->KeyDown(TShellKey::F2, false, false), shell::TKeyAction::StartEdit);
  EXPECT_EQ(list->InvokeVerb("rename"), shell::TVerbResult::StartEdit);
  // While a caption is being edited, Delete belongs to the editor and the list takes no action.
  list->setEditing(true);
  EXPECT_EQ(list->KeyDown(TShellKey::Delete, false, false), shell::TKeyAction::None);
  list->setEditing(false);
  const int index = indexOf("notes.txt");
  // Rename keeps the item at the same index and keeps it selected, and it reports the old full
  // path with the new bare name as the destination.
  ASSERT_TRUE(list->Rename(index, "renamed.txt"));
  EXPECT_EQ(list->Items()[static_cast<std::size_t>(index)].caption, "renamed.txt");
  EXPECT_EQ(list->SelectedNames(), std::vector<std::string>{"renamed.txt"});
  EXPECT_EQ(operations.back(),
            (Operation{shell::shell_op::kRenamed, {work + "notes.txt"}, "renamed.txt"}));
  // A taken name is refused with a message box that names the full path, and neither file changes:
  // Zeta.doc still holds "x" and renamed.txt remains.
  host.expect(work + "Zeta.doc already exists", platform::answer::kOk, platform::mb::kErrorOk);
  EXPECT_FALSE(list->Rename(index, "Zeta.doc"));
  EXPECT_EQ(readFile(work + "Zeta.doc"), "x");
  EXPECT_TRUE(fs::exists(work + "renamed.txt"));
}

TEST_F(ListTest, DragAndDropCarryUriListsAndReport) {
  makeList();
  makeEntries(home.dir.path(), {"elsewhere/dropped.txt"});
  list->setPath(work);
  list->selectOnly(indexOf("notes.txt"));
  // The drag data holds a text/uri-list entry in which each URI ends with CRLF.
  const auto data = list->DragData();
  EXPECT_EQ(data.at(shell::mime::kUriList), shell::fileUri(work + "notes.txt") + "\r\n");
  // DragFinished reports the effect the drop target chose, here kDraggedCopy with the dragged
  // paths.
  list->DragFinished(shell::TDropEffect::Copy);
  EXPECT_EQ(operations.back(),
            (Operation{shell::shell_op::kDraggedCopy, {work + "notes.txt"}, ""}));

  // Going through makeUriList and parseUriList gives the file list in the same form a real drop
  // delivers.
  const auto dropped =
      shell::parseUriList(shell::makeUriList({home.dir.path() + "elsewhere/dropped.txt"}));
  // Dropping on the index of a folder item puts the files into that folder; index -1 drops into
  // the folder shown.
  ASSERT_TRUE(list->Drop(dropped, indexOf("a"), shell::TDropEffect::Copy));
  EXPECT_TRUE(fs::exists(work + "a/dropped.txt"));
  EXPECT_EQ(operations.back(), (Operation{shell::shell_op::kDroppedCopy, dropped, work + "a/"}));
  // A Move drop removes the source, and the moved file shows up in the list.
  ASSERT_TRUE(list->Drop(dropped, -1, shell::TDropEffect::Move));
  EXPECT_FALSE(fs::exists(home.dir.path() + "elsewhere/dropped.txt"));
  EXPECT_GE(indexOf("dropped.txt"), 0);
  EXPECT_EQ(operations.back().code, shell::shell_op::kDroppedMove);
}

}  // namespace
}  // namespace vaultine::test
