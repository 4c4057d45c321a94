// From the selection to the sorted work list, and Stop during the listing.
#include "batch/found_files.h"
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
  // What the listing had found is no undecrypted file.
  EXPECT_TRUE(form.SkinListBox3.Items.empty());
  EXPECT_EQ(form.StopReport(), "Stopped while listing the files: no file was changed");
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
  EXPECT_TRUE(form.SkinListBox3.Items.empty());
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

// CopyTo keeps a list equal to Strings() while paths come in anywhere in
// the order, putting in only the new ones; a list of another size (one it
// did not make, or any list after Clear) is copied anew.
TEST(FoundFilesOrder, CopyToFollowsTheAddedPaths) {
  using Lines = std::vector<std::string>;
  batch::TFoundFiles found;
  Lines lines = {"left from before"};
  for (const char* path : {"/d/m", "/d/f"}) found.Add(path);
  found.CopyTo(lines);
  EXPECT_EQ(lines, found.Strings());
  const std::vector<std::vector<const char*>> rounds = {
      {"/d/a"}, {"/d/z", "/d/g", "/d/B", "/d/b"}, {}, {"/d/m", "/d/ab", "/e/a", "/d/"}};
  for (const auto& round : rounds) {
    for (const char* path : round) found.Add(path);
    found.CopyTo(lines);
    EXPECT_EQ(lines, found.Strings()) << "after " << round.size() << " paths";
  }
  found.Add("/d/c");
  Lines other = {"/x"};
  found.CopyTo(other);
  EXPECT_EQ(other, found.Strings()) << "another list";

  found.Clear();
  for (const char* path :
       {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i", "/j", "/k", "/l", "/m", "/n"}) {
    found.Add(path);
  }
  Lines sameSize(found.Count(), "stale");
  found.CopyTo(sameSize);
  EXPECT_EQ(sameSize, found.Strings()) << "after Clear";
}

}  // namespace
}  // namespace vaultine::test

namespace vaultine::test {
namespace {

// Stop answered Yes before the second file of each batch kind: what was done
// and what was left is in the stop report, no end message. A decryption of
// plain files refuses them as if for a wrong password: only those go on the
// lists, to be tried again.
TEST_F(BatchTest, StopBeforeTheSecondFileOfEachBatch) {
  struct Case {
    int kind;
    bool legacy;
    const char* report;
  };
  const char* encrypted = "Stopped: 1 of 2 files encrypted; 1 left as they were";
  const char* decrypted = "Stopped: 0 of 2 files decrypted; 2 left as they were";
  const char* deleted = "Stopped: 1 of 2 files deleted; 1 left as they were";
  for (const Case c : {Case{1, false, encrypted}, Case{2, false, decrypted},
                       Case{2, true, decrypted}, Case{4, false, deleted}}) {
    SCOPED_TRACE("batch kind " + std::to_string(c.kind) + (c.legacy ? " legacy" : ""));
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    file("a", "1");
    file("b", "2");
    form.selected = {"a", "b"};
    form.BatchKind = c.kind;
    program.StopRequested = false;  // the entry commands clear it; a stop keeps it
    form.CB6.setChecked(c.legacy);
    form.setFileThreads(1);  // the second file waits for the first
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
    const std::vector<std::string> refused =
        c.kind == 2 ? form.ListBox2.Items : std::vector<std::string>{};
    EXPECT_EQ(refused.empty(), c.kind != 2);
    EXPECT_EQ(form.ListBox1.Items, refused);
    EXPECT_EQ(form.SkinListBox3.Items, refused);
    std::string report = c.report;
    if (!refused.empty()) {
      report += "\n" + std::to_string(refused.size()) +
                " refused for a wrong password: they are in the undecrypted files list";
    }
    EXPECT_EQ(form.StopReport(), report);
    const std::vector<std::string> left = c.kind == 2
                                              ? std::vector<std::string>{dir / "a", dir / "b"}
                                              : std::vector<std::string>{dir / "b"};
    EXPECT_EQ(form.LeftFiles(), left);
    EXPECT_EQ(form.La6.Caption, "");
    EXPECT_TRUE(platform::fileExists(dir / "b"));
    EXPECT_FALSE(form.BatchRunning());
  }
}

// A folder that is not absolute would resolve against the working folder of
// the process: the batch refuses it before reading or deleting anything,
// whatever the working folder holds.
TEST_F(BatchTest, RelativeFolderIsRefusedAndNothingIsTouched) {
  file("media/secret.txt", "secret");
  file("secret.txt", "secret");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct Case {
    const char* folder;
    bool wipe;
  };
  for (const Case c : {Case{"", false}, Case{"", true}, Case{"media/", false}, Case{"./", true}}) {
    SCOPED_TRACE(std::string("folder \"") + c.folder + (c.wipe ? "\", wipe" : "\", encrypt"));
    setDeleteOriginals(true);
    form.CurrentFolder = c.folder;
    form.selected = {"media", "secret.txt"};
    if (c.wipe) {
      host.expect(kWipeQuestion, kYes);
    } else {
      host.expect(kDeleteOriginals, kOk);
      host.expect(kRiskWarning, kYes);
    }
    host.expect(std::string("Internal error: the folder of the selection (\"") + c.folder +
                    "\") is not an absolute path.\nNothing was done.",
                kOk, platform::mb::kErrorOk);
    c.wipe ? form.SE9Click() : form.SE2Click();
    EXPECT_EQ(files(), (std::set<std::string>{"media/secret.txt", "secret.txt"}));
    EXPECT_FALSE(form.BatchRunning());
    EXPECT_TRUE(form.ListBox1.Items.empty());
  }
  std::filesystem::current_path(before);
}

// The work list follows the locale's collation: accented letters sort with
// their base letter ("Ábaco" before "abc", not after "Zeta"), case does not
// order names, and names that collate equal keep their byte order and stay
// two entries (two files on Linux).
TEST(FoundFilesOrder, FollowsTheCollationWithTheByteTieBreak) {
  batch::TFoundFiles found;
  for (const char* path : {"/d/Zeta", "/d/b", "/d/abc", "/d/\u00c1baco", "/d/Abc",
                           "/d/\u00e9t\u00e9", "/d/ete", "/d/abc", "/e/a"}) {
    found.Add(path);
  }
  EXPECT_EQ(found.Strings(),
            (std::vector<std::string>{"/d/\u00c1baco", "/d/Abc", "/d/abc", "/d/b", "/d/ete",
                                      "/d/\u00e9t\u00e9", "/d/Zeta", "/e/a"}));
}

// The identity a listing saw stays with its path: asked in the list's order,
// out of it, for a path given again, and for a path never listed.
TEST(FoundFilesOrder, IdentityOfFollowsItsPath) {
  batch::TFoundFiles found;
  found.Add("/d/b", {1, 2});
  found.Add("/d/A", {1, 1});
  found.Add("/d/c", {1, 3});
  found.Add("/d/gone");  // seen by no look-up
  struct Case {
    const char* path;
    platform::FileIdentity identity;
  };
  const Case cases[] = {{"/d/A", {1, 1}}, {"/d/b", {1, 2}}, {"/d/c", {1, 3}}, {"/d/b", {1, 2}},
                        {"/d/a", {}},     {"/d/gone", {}},  {"/d/A", {1, 1}}, {"/e", {}}};
  for (const Case& c : cases) EXPECT_EQ(found.IdentityOf(c.path), c.identity) << c.path;
  found.Add("/d/b", {1, 9});  // listed again: the later look-up counts
  EXPECT_EQ(found.IdentityOf("/d/b"), (platform::FileIdentity{1, 9}));
  found.Clear();
  EXPECT_EQ(found.IdentityOf("/d/A"), platform::FileIdentity{});
}

// CopyTo brings a list made earlier up to date, keeping its lines: after
// paths came in anywhere in the order, and after the list was changed
// otherwise (it then equals Strings() all the same).
TEST(FoundFilesOrder, CopyToEqualsStringsWhateverTheListHeld) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    Lines held;
  };
  batch::TFoundFiles found;
  for (const char* path : {"/d/b", "/d/d", "/d/f"}) found.Add(path);
  const Lines earlier = found.Strings();
  for (const char* path : {"/d/a", "/d/c", "/d/g", "/d/e"}) found.Add(path);
  for (const Case& c :
       {Case{"made earlier", earlier}, Case{"empty", {}}, Case{"up to date", found.Strings()},
        Case{"with a line the set lacks", {"/d/b", "/d/bb", "/d/d"}},
        Case{"out of order", {"/d/f", "/d/b"}}}) {
    Lines lines = c.held;
    found.CopyTo(lines);
    EXPECT_EQ(lines, found.Strings()) << c.name;
  }
}

}  // namespace
}  // namespace vaultine::test
