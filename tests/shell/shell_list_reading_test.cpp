// TShellFileList on a large folder: the items come in slices on the host's
// timer and end in the list's usual order, a Select All made while reading
// takes the late items too, going up selects the folder left when it comes
// in, and another folder shown during the reading or the sorting leaves only
// its own items.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/shell_list.h"
#include "shell_view_fixture.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// More entries than one slice takes and than the list sorts at once.
constexpr int kFiles = 5000;
constexpr int kFolders = 12;

class ListReadingTest : public ShellViewsTest {
 protected:
  ListReadingTest() {
    big = work + "big/";
    fs::create_directories(big);
    // Cases mixed so that the order is not the bytes' order; sizes vary.
    const char* prefixes[] = {"item", "Item", "ITEM", "b-item", "Z"};
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = prefixes[i % 5] + std::to_string(i * 7919 % 100000) + ".dat";
      writeFile(big + name, std::string(static_cast<std::size_t>(i % 13), 'x'));
      files.push_back(name);
    }
    for (int i = 0; i < kFolders; ++i) {
      fs::create_directory(big + "Dir" + std::to_string(i));
      folders.push_back("Dir" + std::to_string(i));
    }
    makeEntries(work, {"small/one.txt", "small/two.txt"});
  }

  // The order the list has always shown: folders first, then names as
  // compareNames has them.
  std::vector<std::string> expectedOrder() const {
    auto byName = [](const std::string& a, const std::string& b) {
      return shell::compareNames(a, b) < 0;
    };
    std::vector<std::string> a = folders, b = files;
    std::stable_sort(a.begin(), a.end(), byName);
    std::stable_sort(b.begin(), b.end(), byName);
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Runs the slice timer and the posted tasks until the list is complete.
  bool populate() {
    return pumpUntil(host, [this] {
      host.advance(1);
      return !list->Populating();
    });
  }

  std::string big;
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

TEST_F(ListReadingTest, LargeFolderComesInSlicesAndEndsInTheUsualOrder) {
  makeList();
  std::vector<std::pair<int, int>> slices;
  int populated = 0;
  list->OnItemsAdded = [&](shell::TShellFileList& sender, int first, int count) {
    EXPECT_EQ(first + count, sender.Count()) << "items come at the end";
    slices.emplace_back(first, count);
  };
  list->OnPopulated = [&](shell::TShellFileList&) { ++populated; };
  list->setPath(big);

  // The first slice is there when setPath returns; the rest follows.
  ASSERT_TRUE(list->Populating());
  ASSERT_EQ(slices.size(), 1u);
  EXPECT_GT(list->Count(), 0);
  EXPECT_LT(list->Count(), kFiles + kFolders);
  EXPECT_EQ(populated, 0);

  ASSERT_TRUE(populate());
  EXPECT_GT(slices.size(), 2u);
  int total = 0;
  for (const auto& [first, count] : slices) {
    EXPECT_EQ(first, total) << "slices follow each other";
    total += count;
  }
  EXPECT_EQ(total, kFiles + kFolders);
  EXPECT_EQ(populated, 1);
  EXPECT_EQ(captions(), expectedOrder());

  // A header click on a list this long sorts in the background too.
  list->ColumnClick(1);
  pumpUntil(host, [this] {
    const auto& items = list->Items();
    return std::is_sorted(items.begin() + kFolders, items.end(),
                          [](const auto& a, const auto& b) { return a.item.size < b.item.size; });
  });
  const auto& items = list->Items();
  EXPECT_TRUE(std::all_of(items.begin(), items.begin() + kFolders,
                          [](const auto& entry) { return entry.item.folder; }));
  EXPECT_EQ(list->Count(), kFiles + kFolders);
}

TEST_F(ListReadingTest, FinishPopulatingCompletesAtOnceWithTheSameOrder) {
  makeList();
  list->setPath(big);
  ASSERT_TRUE(list->Populating());
  list->FinishPopulating();
  EXPECT_FALSE(list->Populating());
  EXPECT_EQ(captions(), expectedOrder());
  // Nothing left to come.
  pumpFor(host, std::chrono::milliseconds(20));
  host.advance(50);
  EXPECT_EQ(captions(), expectedOrder());
}

TEST_F(ListReadingTest, SelectAllWhileReadingSelectsTheItemsStillToCome) {
  makeList();
  list->setPath(big);
  list->SelectAllItems();
  ASSERT_TRUE(populate());
  EXPECT_EQ(list->SelectedCount(), list->Count());
  EXPECT_EQ(list->SelectedNames().size(), static_cast<std::size_t>(kFiles + kFolders));

  // A click during the next reading ends it.
  list->Reload();
  list->SelectAllItems();
  list->selectOnly(0);
  ASSERT_TRUE(populate());
  EXPECT_EQ(list->SelectedCount(), 1);
}

// Going up to a large folder: the folder left is selected and focused once
// it comes in, and stays so through the sort; a click first wins.
TEST_F(ListReadingTest, GoingUpSelectsTheFolderLeftWhenItComesIn) {
  makeList();
  list->setPath(big + "Dir7/");
  list->GoUp();
  ASSERT_EQ(list->Path(), big);
  ASSERT_TRUE(populate());
  EXPECT_EQ(list->SelectedNames(), std::vector<std::string>{"Dir7"});
  ASSERT_GE(list->FocusedIndex(), 0);
  EXPECT_EQ(list->Items()[static_cast<std::size_t>(list->FocusedIndex())].item.name, "Dir7");

  list->setPath(big + "Dir7/");
  list->GoUp();
  list->selectOnly(0);
  const std::string clicked = list->Items()[0].item.name;
  ASSERT_TRUE(populate());
  EXPECT_EQ(list->SelectedNames(), std::vector<std::string>{clicked});
}

TEST_F(ListReadingTest, AnotherFolderDuringTheReadingLeavesOnlyItsItems) {
  makeList();
  const std::vector<std::string> small = {"one.txt", "two.txt"};

  // While slices are still to come.
  list->setPath(big);
  ASSERT_TRUE(list->Populating());
  list->setPath(work + "small");
  EXPECT_EQ(captions(), small);
  EXPECT_FALSE(list->Populating());
  pumpFor(host, std::chrono::milliseconds(20));
  host.advance(100);
  EXPECT_EQ(captions(), small);

  // While the whole list is being sorted: every slice is in, and the sorted
  // order the worker posts must not reach the other folder.
  list->setPath(big);
  while (list->Count() < kFiles + kFolders) host.advance(1);
  list->setPath(work + "small");
  pumpFor(host, std::chrono::milliseconds(50));
  EXPECT_EQ(captions(), small);

  // And a list that goes while it reads and sorts leaves nothing behind.
  list->setPath(big);
  while (list->Count() < kFiles + kFolders) host.advance(1);
  list.reset();
  pumpFor(host, std::chrono::milliseconds(50));
  host.advance(100);
}

TEST_F(ListReadingTest, ChangesDuringTheReadingAreTakenInWhenItEnds) {
  makeList();
  list->setPath(big);
  ASSERT_TRUE(list->Populating());
  fs::remove(big + files.front());
  writeFile(big + "late.dat", "");
  // The monitor's notice comes while the folder is read.
  list->Resync();
  ASSERT_TRUE(populate());
  EXPECT_TRUE(shows("late.dat"));
  EXPECT_FALSE(shows(files.front()));
  EXPECT_EQ(list->Count(), kFiles + kFolders);
}

}  // namespace
}  // namespace vaultine::test
