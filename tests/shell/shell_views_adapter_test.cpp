// The real tree and list behind the main window: the adapters' contract
// (what the main window calls and the events it gets) and a main window
// that browses real folders with them.
#include "app/shell_views_adapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/form1.h"
#include "shell_view_fixture.h"

namespace vaultine::test {
namespace {

class AdapterTest : public ::testing::Test {
 protected:
  AdapterTest() { makeEntries(work, {"sub/inner.txt", "one.txt", "two.doc", "NODOT"}); }
  // The main window over the real shell, shown and past its start-up.
  std::unique_ptr<app::TForm1> startedWindow() {
    app::TForm1Options options;
    options.programFile = "/opt/vaultine/bin/vaultine";
    auto form =
        std::make_unique<app::TForm1>(host, program, app::shellCollaborators(host), options);
    form->FormShow();
    form->FormActivate();
    host.advance(100);
    return form;
  }

  PrivateHome home;
  std::string work = home.dir.path() + "work/";
  ScriptedHost host;
  app::ProgramState program;
};

TEST_F(AdapterTest, StartsOnComputerAndFollowsTheTree) {
  app::Collaborators parts = app::shellCollaborators(host);
  app::ShellFolderTree& tree = *parts.tree;
  app::ShellFileList& list = *parts.list;
  EXPECT_EQ(tree.SelectedFolder(), "");
  EXPECT_EQ(list.Path(), "");
  EXPECT_EQ(list.ViewStyle(), app::TViewStyle::Icons);

  int treeChanges = 0, selections = 0;
  tree.OnChange = [&] { ++treeChanges; };
  list.OnSelectItem = [&] { ++selections; };
  tree.setSelectedFolder(work);
  EXPECT_EQ(treeChanges, 1);
  EXPECT_EQ(list.Path(), work) << "the link moved the list";
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"sub", "NODOT", "one.txt", "two.doc"}))
      << "every file, also one without a period";

  list.selectItem(3);
  list.selectItem(0);
  EXPECT_EQ(selections, 2);
  EXPECT_EQ(list.SelectedNames(), (std::vector<std::string>{"sub", "two.doc"}));
  list.SelectAllItems();
  EXPECT_EQ(list.SelectedNames().size(), 4u);
  EXPECT_EQ(host.focused.back(), "ShellList1");
  list.Reload();
  EXPECT_TRUE(list.SelectedNames().empty());

  list.setViewStyle(app::TViewStyle::Report);
  EXPECT_EQ(list.ViewStyle(), app::TViewStyle::Report);
  list.setViewStyle(app::TViewStyle::List);
  EXPECT_EQ(list.ViewStyle(), app::TViewStyle::List);

  list.setPath(work + "sub");
  EXPECT_EQ(tree.SelectedFolder(), work + "sub/");
  EXPECT_EQ(treeChanges, 2);
  tree.SelectParent();
  EXPECT_EQ(list.Path(), work);

  // A folder the list cannot show is reported, and the list stays.
  host.expect("Cannot Find Folder: " + work + "gone", platform::answer::kOk,
              platform::mb::kErrorOk);
  list.setPath(work + "gone");
  EXPECT_EQ(list.Path(), work);

  std::filesystem::create_directory(work + "later");
  tree.Refresh();
  tree.setSelectedFolder(work + "later");
  EXPECT_EQ(tree.SelectedFolder(), work + "later/");
}

TEST_F(AdapterTest, MainWindowBrowsesRealFolders) {
  const auto window = startedWindow();
  app::TForm1& form = *window;
  EXPECT_EQ(form.ShellTree1().SelectedFolder(), "/");

  form.ShellTree1().setSelectedFolder(work);
  EXPECT_EQ(form.ShellList1().Path(), work);
  EXPECT_EQ(form.Label2.Caption, "4 files int he selected directory");
  form.ShellList1().selectItem(1);
  EXPECT_EQ(form.Label3.Caption, "1 selected file or directory");

  form.ShellTree1().setSelectedFolder(work + "sub");
  EXPECT_EQ(form.Label2.Caption, "1 file in the selected directory");
  form.SkinSpeedButton8Click();  // parent folder
  EXPECT_EQ(form.ShellList1().Path(), work);
  form.SkinSpeedButton9Click();  // back
  EXPECT_EQ(form.ShellList1().Path(), work + "sub/");
}

// The tree's change moves the list through their link; the window then
// only takes the folder over instead of reading it a second time. A large
// folder's count reaches the status once every entry is in, and a drop
// waits for every entry before it selects the dropped ones.
TEST_F(AdapterTest, TheWindowReadsAFolderOncePerChange) {
  constexpr int kLarge = 700;
  std::filesystem::create_directory(work + "large");
  for (int i = 0; i < kLarge; ++i) writeFile(work + "large/f" + std::to_string(i) + ".txt", "");
  const auto window = startedWindow();
  app::TForm1& form = *window;
  int reads = 0;
  const auto status = form.ShellList1().OnPopulated;
  form.ShellList1().OnPopulated = [&] {
    ++reads;
    status();
  };

  form.ShellTree1().setSelectedFolder(work);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(form.CurrentFolder, work);
  form.SkinSpeedButton8Click();  // parent folder
  form.SkinSpeedButton9Click();  // back
  EXPECT_EQ(form.ShellList1().Path(), work);
  EXPECT_EQ(reads, 3);

  form.ShellTree1().setSelectedFolder(work + "large");
  EXPECT_EQ(form.CurrentFolder, work + "large/");
  EXPECT_LT(form.ShellList1().Items().size(), static_cast<std::size_t>(kLarge));
  ASSERT_TRUE(pumpUntil(host, [&] {
    host.advance(1);
    return reads == 4;
  }));
  EXPECT_EQ(form.ShellList1().Items().size(), static_cast<std::size_t>(kLarge));
  EXPECT_EQ(form.Label2.Caption, std::to_string(kLarge) + " files int he selected directory");

  form.ShellTree1().setSelectedFolder(work);
  form.DropItems({work + "large/f650.txt", work + "large/f3.txt"});
  EXPECT_EQ(form.ShellList1().Path(), work + "large/");
  EXPECT_EQ(form.Label2.Caption, std::to_string(kLarge) + " files int he selected directory");
  EXPECT_EQ(form.ShellList1().SelectedNames(), (std::vector<std::string>{"f3.txt", "f650.txt"}));
  EXPECT_EQ(reads, 6);
}

}  // namespace
}  // namespace vaultine::test
