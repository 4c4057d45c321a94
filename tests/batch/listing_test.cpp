// From the selection to the sorted work list, and Stop during the listing.
#include "batch_fixture.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

TEST_F(BatchTest, WorkListIsSortedWithoutCaseAndKeepsNamesDifferingInCase) {
  file("B.txt");
  file("a.txt");
  file("A.txt");
  file("D/z.txt");
  file("D/sub/y.txt");
  file("D/.hidden");
  file("c.txt");
  form.selected = {"c.txt", "D", "B.txt", "a.txt", "A.txt"};
  form.BatchKind = 0;  // list only
  form.SkinButton3Click();
  const std::string d = dir.path();
  EXPECT_EQ(form.ListBox1.Items,
            (std::vector<std::string>{d + "A.txt", d + "a.txt", d + "B.txt", d + "c.txt",
                                      d + "D/sub/y.txt", d + "D/z.txt"}));
  EXPECT_EQ(form.SkinListBox3.Items, form.ListBox1.Items);
  EXPECT_TRUE(form.SkinListBox2.Items.empty());
  EXPECT_FALSE(form.BatchRunning());
}

TEST_F(BatchTest, ProgramFileIsNeverListed) {
  file("own");
  file("other");
  batch::ProgramState state;
  TestBatchWindow window(host, state, dir / "own");
  window.CurrentFolder = dir.path();
  window.selected = {"own", "other"};
  window.SkinButton3Click();
  EXPECT_EQ(window.ListBox1.Items, std::vector<std::string>{dir / "other"});
}

TEST_F(BatchTest, EmptyFolderSelectionReportsNothingSelected) {
  std::filesystem::create_directories(dir / "empty/sub");
  form.selected = {"empty"};
  host.expect(kKeepOriginals, kOk);
  host.expect(kRiskWarning, kYes);
  host.expect("You must select at least 1 file or directory to encrypt", kOk, 48);
  form.SE2Click();
  EXPECT_EQ(form.La6.Caption, "");
}

// A large folder keeps one search busy; the window gets its turn each time
// the count is shown (every 100 ms) and Stop ends the search there.
TEST_F(BatchTest, StopInsideTheSearchOfALargeFolder) {
  for (int i = 0; i < 30; ++i) file("big/f" + std::to_string(100 + i));
  form.selected = {"big"};
  form.BatchKind = 4;
  const auto found = form.FindFile1.OnFound;
  form.FindFile1.OnFound = [&](shell::TFindFile& sender, const std::string& folder,
                               const shell::TSearchRec& info) {
    host.advance(150);
    found(sender, folder, info);
  };
  // The first call comes before the search, the others from inside it.
  host.duringMessages([&] { form.SE10Click(); }, 5);
  host.expect("Confirme ?", kYes, 52);
  form.SkinButton3Click();
  EXPECT_EQ(form.SkinListBox3.Items.size(), 4u);
  EXPECT_EQ(form.La6.Caption, "");
  EXPECT_EQ(files().size(), 30u);  // no batch ran
  EXPECT_FALSE(form.BatchRunning());
  EXPECT_FALSE(form.FindFile1.Busy());
}

TEST_F(BatchTest, StopDuringTheListing) {
  for (const char* name : {"a", "b", "c"}) file(name);
  form.selected = {"a", "b", "c"};
  form.BatchKind = 4;
  // Stop is pressed while the first item is handled; Yes ends the listing.
  host.duringMessages([&] { form.SE10Click(); }, 2);
  host.expect("Confirme ?", kYes, 52);
  form.SkinButton3Click();
  EXPECT_EQ(form.SkinListBox3.Items, std::vector<std::string>{dir / "c"});
  EXPECT_EQ(form.SkinListBox2.Items, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(form.La6.Caption, "");
  EXPECT_EQ(form.SkinProgressBar1.Position, 0);
  EXPECT_EQ(files().size(), 3u);  // no batch ran
  EXPECT_FALSE(form.BatchRunning());

  // No continues: the wipe batch runs to its end.
  program.StopRequested = false;
  host.duringMessages([&] { form.SE10Click(); }, 1);
  host.expect("Confirme ?", kNo, 52);
  host.expect("Done with success", kOk, 64);
  form.SkinButton3Click();
  EXPECT_FALSE(program.StopRequested);
  EXPECT_TRUE(files().empty());
}

TEST_F(BatchTest, BatchCommandsAreRefusedWhileABatchRuns) {
  file("a");
  file("b");
  host.duringMessages([&] { form.SE9Click(); }, 3);  // inside the encrypt batch
  encrypt({"a", "b"});
  EXPECT_EQ(files(), (std::set<std::string>{"a", "b", "F000001.vlt", "F000002.vlt"}));
  EXPECT_EQ(host.asked.size(), 3u);  // no wipe question came
}

}  // namespace
}  // namespace vaultine::test

namespace vaultine::test {
namespace {

// Stop answered Yes before the second file of each batch kind: one file done,
// the lists keep the batch's files, no end message.
TEST_F(BatchTest, StopBeforeTheSecondFileOfEachBatch) {
  struct Case {
    int kind;
    bool legacy;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{2, true}, Case{4, false}}) {
    SCOPED_TRACE("batch kind " + std::to_string(c.kind) + (c.legacy ? " legacy" : ""));
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    file("a", "1");
    file("b", "2");
    form.selected = {"a", "b"};
    form.BatchKind = c.kind;
    program.StopRequested = false;  // the entry commands clear it; a stop keeps it
    form.CB6.setChecked(c.legacy);
    bool pressed = false;
    // The first file's batch step has begun once the progress moved.
    std::function<void()> watch = [&] {
      if (form.SkinProgressBar1.Position == 1 && !pressed) {
        pressed = true;
        form.SE10Click();
      }
      if (!pressed) host.duringMessages(watch);
    };
    host.duringMessages(watch);
    host.expect("Confirme ?", kYes, 52);
    form.SkinButton3Click();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(form.ListBox1.Items, (std::vector<std::string>{dir / "a", dir / "b"}));
    EXPECT_EQ(form.La6.Caption, "");
    EXPECT_TRUE(platform::fileExists(dir / "b"));
    EXPECT_FALSE(form.BatchRunning());
  }
}

}  // namespace
}  // namespace vaultine::test
