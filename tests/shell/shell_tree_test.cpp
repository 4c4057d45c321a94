// TShellFolderTree: building from a root, walking to a folder and its
// failure, the delayed announcement of user selections, refreshing,
// rebuilding on option changes, file-system roots and vetoed nodes.
#include "shell/shell_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell_view_fixture.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
using shell::TSelectInput;

// Fixture: "a" holds "b/c", a hidden folder and a file, and "z" sits beside it; the constructor
// builds the tree and counts its OnChange calls in changes.
class TreeTest : public ShellViewsTest {
 protected:
  TreeTest() {
    makeEntries(work, {"a/b/c/", "a/.hidden/", "a/file.txt", "z/"});
    makeTree();
    tree->OnChange = [this](shell::TShellFolderTree&) { ++changes; };
  }
  int changes = 0;
};

TEST_F(TreeTest, StartsAtTheDesktopAndFindsComputerAsSpecialFolder) {
  EXPECT_EQ(tree->Root()->Text(), "Desktop");
  // A new tree selects the Desktop's first child, Home.
  EXPECT_EQ(tree->Selected()->Text(), "Home") << "the first child";
  EXPECT_EQ(tree->SelectedFolder(), home.home + "/");
  EXPECT_EQ(tree->Version(), "TShellFolderTree V2.4");
  // Selecting Computer fires OnChange once and gives an empty SelectedFolder.
  tree->setSpecialFolder(shell::SF_DRIVES);
  EXPECT_EQ(tree->Selected()->Text(), "Computer");
  EXPECT_EQ(tree->SpecialFolder(), shell::SF_DRIVES);
  EXPECT_EQ(tree->SelectedFolder(), "");
  EXPECT_EQ(changes, 1);
}

TEST_F(TreeTest, SelectedFolderWalksDownExpandingEachLevel) {
  // Walking down expands every level on the way but fires OnChange only once, and the path gains a
  // trailing "/".
  tree->setSelectedFolder(work + "a/b");
  EXPECT_EQ(tree->SelectedFolder(), work + "a/b/");
  EXPECT_EQ(tree->SpecialFolder(), shell::SF_FILESYSTEMFOLDER);
  EXPECT_EQ(changes, 1);
  for (auto* node = tree->Selected()->parent; node != nullptr; node = node->parent) {
    EXPECT_TRUE(node->expanded) << node->Text();
  }
  // Lazy: the selected folder itself is not read until it is opened.
  EXPECT_FALSE(tree->Selected()->enumerated);
  // hasChildren is known (b contains c) even though the node's children have not been read.
  EXPECT_TRUE(tree->Selected()->hasChildren);

  // The same folder again changes nothing; empty selects Computer.
  tree->setSelectedFolder(work + "a/b/");
  EXPECT_EQ(changes, 1);
  tree->setSelectedFolder("");
  EXPECT_EQ(tree->Selected()->Text(), "Computer");
  EXPECT_EQ(tree->SelectedFolder(), "");
}

TEST_F(TreeTest, MissingFolderShowsTheMessageAndKeepsTheDeepestAncestor) {
  const std::string missing = work + "a/missing/deeper";
  // The message names the path as given, and the selection stops at the deepest folder that
  // exists, "a/".
  host.expect("Unable to find path: " + missing, platform::answer::kOk, platform::mb::kErrorOk);
  tree->setSelectedFolder(missing);
  EXPECT_EQ(tree->SelectedFolder(), work + "a/");
  EXPECT_EQ(host.asked.back().caption, "Vaultine 2005");

  // While the form loads, no message.
  tree->setLoading(true);
  tree->setSelectedFolder(work + "z/nothing");
  EXPECT_EQ(tree->SelectedFolder(), work + "z/");
  // Not a path at all.
  tree->setLoading(false);
  // Without a leading "/" the text is not taken as a path, and the message repeats it as given.
  host.expect("Unable to find path: relative", platform::answer::kOk);
  tree->setSelectedFolder("relative");
}

TEST_F(TreeTest, KeyboardWalkIsAnnouncedOnce800msAfterTheLastKey) {
  makeList();
  int reloads = 0;
  list->OnPopulated = [&](shell::TShellFileList&) { ++reloads; };
  tree->setSelectedFolder(work);
  ASSERT_EQ(list->Path(), work);
  reloads = 0;
  changes = 0;

  auto* folderNode = tree->Selected();
  tree->Expand(*folderNode);
  auto* a = child(*folderNode, "a");
  auto* z = child(*folderNode, "z");
  // Four keyboard selections 300 ms apart each restart the 800 ms wait, so nothing is announced
  // until 800 ms after the last one, and then only once.
  for (auto* node : {a, z, a, z}) {
    tree->userSelect(*node, TSelectInput::Keyboard);
    host.advance(300);
  }
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(changes, 0);
  host.advance(499);  // 799 ms after the last key
  EXPECT_EQ(reloads, 0);
  host.advance(1);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list->Path(), work + "z/");
  // The wait does not fire again once it has announced the folder.
  host.advance(5000);
  EXPECT_EQ(reloads, 1);

  // A mouse click waits 100 ms.
  tree->userSelect(*a, TSelectInput::Mouse);
  // A mouse selection waits only 100 ms before it is announced.
  host.advance(99);
  EXPECT_EQ(list->Path(), work + "z/");
  host.advance(1);
  EXPECT_EQ(list->Path(), work + "a/");
}

TEST_F(TreeTest, SelectParentAndReloadTree) {
  tree->setSelectedFolder(work + "a/b/c");
  // SelectParent goes up one level and counts as a second change.
  tree->SelectParent();
  EXPECT_EQ(tree->SelectedFolder(), work + "a/b/");
  EXPECT_EQ(changes, 2);

  // ReloadTree: new folders appear, removed ones go, and a selection inside
  // a removed branch moves up and is announced.
  fs::create_directory(work + "a/new");
  fs::remove_all(work + "a/b");
  // "A" differs from "a", so both show up as nodes, with "A" ahead of "a".
  fs::create_directory(work + "A");  // another name, not the same folder
  tree->ReloadTree();
  // The selection was inside the removed "b", so it moves up to "a/", and that move is announced
  // once.
  EXPECT_EQ(tree->SelectedFolder(), work + "a/");
  EXPECT_EQ(changes, 3);
  std::vector<std::string> names;
  for (auto& c : tree->Selected()->children) names.push_back(c->Text());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "new"}));
  names.clear();
  for (auto& c : tree->Selected()->parent->children) names.push_back(c->Text());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "z"}));
  // The root has no parent.
  tree->setSpecialFolder(shell::SF_DESKTOP);
  EXPECT_EQ(tree->Selected(), tree->Root());
  // At the root SelectParent leaves the selection where it is.
  tree->SelectParent();
  EXPECT_EQ(tree->Selected(), tree->Root());
}

TEST_F(TreeTest, ShowHiddenRebuildsAndKeepsTheSelection) {
  tree->setSelectedFolder(work + "a");
  EXPECT_NE(child(*tree->Selected(), ".hidden"), nullptr);
  // With hidden items shown (the default), a hidden folder appears as a ghosted node.
  EXPECT_TRUE(child(*tree->Selected(), ".hidden")->ghosted);
  changes = 0;
  // The rebuild keeps "a/" selected, and because the folder is the same, OnChange does not fire.
  tree->setShowHidden(false);
  EXPECT_EQ(tree->SelectedFolder(), work + "a/");
  EXPECT_EQ(changes, 0) << "same folder, no change";
  EXPECT_EQ(child(*tree->Selected(), ".hidden"), nullptr);
  EXPECT_NE(child(*tree->Selected(), "b"), nullptr);
  // By default files are not nodes.
  EXPECT_EQ(child(*tree->Selected(), "file.txt"), nullptr);

  // Files as nodes, filtered.
  tree->setShowFiles(true);
  // With files shown, file nodes pass through the filter masks: "*.txt" keeps file.txt and "*.doc"
  // drops it.
  tree->setFilter("*.txt");
  EXPECT_NE(child(*tree->Selected(), "file.txt"), nullptr);
  tree->setFilter("*.doc");
  EXPECT_EQ(child(*tree->Selected(), "file.txt"), nullptr);
}

TEST_F(TreeTest, RootedAtAFileSystemFolder) {
  // Rooted at work, the tree selects its first child "a/".
  tree->setRootedAtFileSystemFolder(work);
  EXPECT_EQ(tree->RootedAt(), shell::SF_FILESYSTEMFOLDER);
  EXPECT_EQ(tree->Root()->item.id.path, work);
  EXPECT_EQ(tree->SelectedFolder(), work + "a/");
  // Relative paths are resolved against the root folder.
  tree->setSelectedFolder("a/b/c");
  EXPECT_EQ(tree->SelectedFolder(), work + "a/b/c/");
  tree->setSelectedFolder(work + "z");
  EXPECT_EQ(tree->SelectedFolder(), work + "z/");
  tree->setSelectedFolder("");
  EXPECT_EQ(tree->Selected(), tree->Root());
  // A path outside the root is refused with the message, and the selection stays on the root.
  host.expect("Unable to find path: /usr", platform::answer::kOk);
  tree->setSelectedFolder("/usr");
  EXPECT_EQ(tree->Selected(), tree->Root());
}

TEST_F(TreeTest, OnAddFolderMayVetoNodes) {
  // A vetoed folder gets no node, so selecting its path fails as if it were missing and the
  // selection stays on work.
  tree->OnAddFolder = [](shell::TShellTreeNode& node, const std::string&, bool& canAdd) {
    canAdd = node.Text() != "z";
  };
  tree->setSelectedFolder(work);
  EXPECT_NE(child(*tree->Selected(), "a"), nullptr);
  EXPECT_EQ(child(*tree->Selected(), "z"), nullptr);
  host.expect("Unable to find path: " + work + "z", platform::answer::kOk);
  tree->setSelectedFolder(work + "z");
  EXPECT_EQ(tree->SelectedFolder(), work);
}

}  // namespace
}  // namespace vaultine::test
