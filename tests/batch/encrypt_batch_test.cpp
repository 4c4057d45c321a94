// The encrypt batch: output names, engine choice, originals, Stop, failures.
#include "batch_fixture.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

struct NamingCase {
  const char* title;
  std::vector<std::string> existing;  // files present before, not selected
  std::vector<std::string> selected;
  bool changeExtension;
  std::string extension;
  std::set<std::string> expectedNew;  // files created by the batch
};

class EncryptNaming : public BatchTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(EncryptNaming, GivesNumberedNames) {
  const auto& c = GetParam();
  for (const auto& name : c.existing) file(name);
  for (const auto& name : c.selected) file(name);
  const auto before = files();
  form.CB2.setChecked(c.changeExtension);
  form.EdExt.Text = c.extension;
  encrypt(c.selected);
  std::set<std::string> created;
  for (const auto& f : files()) {
    if (!before.count(f)) created.insert(f);
  }
  EXPECT_EQ(created, c.expectedNew);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncryptNaming,
    ::testing::Values(NamingCase{"ThreeFiles",
                                 {},
                                 {"c", "a", "b"},
                                 true,
                                 "vlt",
                                 {"F000001.vlt", "F000002.vlt", "F000003.vlt"}},
                      NamingCase{"FirstNameTaken",
                                 {"F000001.vlt"},
                                 {"a", "b", "c"},
                                 true,
                                 "vlt",
                                 {"F000002.vlt", "F000003.vlt", "F000004.vlt"}},
                      NamingCase{"ExtensionWithDot", {}, {"a"}, true, ".xy", {"F000001.xy"}},
                      NamingCase{"EmptyExtension", {}, {"a"}, true, "", {"F000001."}},
                      NamingCase{"KeepExtension",
                                 {},
                                 {"report.doc", "notes"},
                                 false,
                                 "vlt",
                                 {"F000001", "F000001.doc"}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(BatchTest, NamesInTwoFoldersShareTheCounter) {
  file("A/1");
  file("A/2");
  file("B/1");
  encrypt({"A", "B"});
  EXPECT_TRUE(platform::fileExists(dir / "A/F000001.vlt"));
  EXPECT_TRUE(platform::fileExists(dir / "A/F000002.vlt"));
  EXPECT_TRUE(platform::fileExists(dir / "B/F000002.vlt"));
}

TEST_F(BatchTest, CounterOfSevenDigitsIsWrittenWhole) {
  form.EdNoms.Text = "X";
  form.EdExt.Text = "vlt";
  form.CB2.setChecked(true);
  form.KVCrypt1.setInFile(dir / "a");
  // The extension is read at the start of a batch; run one to set it.
  file("a");
  encrypt({"a"});
  form.NameCounter = 1000000;
  form.KVCrypt1.setInFile(dir / "a");
  form.MakeEncryptedName();
  EXPECT_EQ(form.KVCrypt1.OutFile(), dir / "X1000000.vlt");
}

TEST_F(BatchTest, KeepingNamesEncryptsInPlaceWithEitherEngine) {
  for (bool checker : {true, false}) {
    SCOPED_TRACE(checker ? "verifying" : "non-verifying");
    file("doc.txt", "secret text");
    form.CB1.setChecked(false);
    form.CB4.setChecked(checker);
    setDeleteOriginals(false);
    encrypt({"doc.txt"});
    EXPECT_EQ(files(), std::set<std::string>{"doc.txt"});
    const std::string encrypted = readFile(dir / "doc.txt");
    // 3 + N header digits and name, plus 5 + 23 verification bytes when checking.
    EXPECT_EQ(encrypted.size(), 3 + 7 + 11 + (checker ? 5 + 23 : 0));

    decrypt({"doc.txt"});
    EXPECT_EQ(readFile(dir / "doc.txt"), "secret text");
  }
}

TEST_F(BatchTest, OriginalsAreDeletedOnlyWithTheOption) {
  for (bool checker : {true, false}) {
    file("a", "1");
    form.CB4.setChecked(checker);
    setDeleteOriginals(false);
    encrypt({"a"});
    EXPECT_TRUE(platform::fileExists(dir / "a"));
    setDeleteOriginals(true);
    encrypt({"a"});
    EXPECT_FALSE(platform::fileExists(dir / "a"));
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
  }
}

// The model asks nothing after a stop; the window says StopReport(). The
// work list leaves the lists: nothing of it is undecrypted.
TEST_F(BatchTest, StopBeforeAFileEndsTheBatchSilently) {
  for (const char* name : {"a", "b", "c"}) file(name);
  form.setFileThreads(1);  // Stop comes at a counted message
  form.selected = {"a", "b", "c"};
  host.expect(kKeepOriginals, kOk);
  host.expect(kRiskWarning, kYes);
  // Listing: 3 calls; choosing the names one; the encrypt loop then asks
  // before each file, and the engine before each of a file's two blocks
  // (its data, then the end).
  host.duringMessages([&] { form.SE10Click(); }, 8);
  host.expect("Confirme ?", kYes, 52);
  form.SE2Click();
  EXPECT_EQ(files(), (std::set<std::string>{"a", "b", "c", "F000001.vlt"}));
  EXPECT_EQ(form.La6.Caption, "");
  EXPECT_EQ(form.stopsReported, 1);
  EXPECT_EQ(form.StopReport(), "Stopped: 1 of 3 files encrypted; 2 left as they were");
  EXPECT_EQ(form.LeftFiles(), (std::vector<std::string>{dir / "b", dir / "c"}));
  EXPECT_TRUE(form.ListBox1.Items.empty());
  EXPECT_TRUE(form.SkinListBox3.Items.empty());
}

TEST_F(BatchTest, FailedFilesAreListedInsteadOfSuccess) {
  file("ok.txt");
  file("ro.txt");
  ASSERT_TRUE(platform::setReadOnly(dir / "ro.txt", true));
  form.CB1.setChecked(false);  // in place: a read-only file cannot be replaced
  encrypt({"ok.txt", "ro.txt"},
          "These files could not be encrypted:\n\n\"" + (dir / "ro.txt") + "\" is read-only");
  EXPECT_EQ(host.asked.back().flags, 48);
}

TEST_F(BatchTest, PasswordChecksComeFirst) {
  form.EdPasse.Text.clear();
  host.expect("You must enter your password", kOk, 48);
  form.SE2Click();
  EXPECT_TRUE(form.T1.Enabled());
  form.EdPasse.Text = "a";
  form.EdConfirme.Text = "A";
  host.expect("Wrong password confirmation", kOk, 48);
  form.SE2Click();
  EXPECT_TRUE(form.T2.Enabled());
  EXPECT_EQ(host.focused,
            (std::vector<std::string>{"EdPasse", "EdPasse", "EdConfirme", "EdConfirme"}));

  form.EdPasse.Text = form.EdConfirme.Text = "   ";  // spaces are a password
  host.expect(kKeepOriginals, kCancel);
  form.SE2Click();
}

// A password longer than any taken is refused before any question, in both
// directions; the longest taken goes on to the usual questions.
TEST_F(BatchTest, APasswordLongerThan4096BytesIsRefusedFirst) {
  const std::string longest(4096, 'p');
  form.EdPasse.Text = form.EdConfirme.Text = longest + "p";
  host.expect("The password is longer than 4096 bytes", kOk, 48);
  form.SE2Click();
  host.expect("The password is longer than 4096 bytes", kOk, 48);
  form.SE3Click();
  EXPECT_EQ(host.asked.size(), 2u);
  form.EdPasse.Text = form.EdConfirme.Text = longest;
  host.expect(kKeepOriginals, kCancel);
  form.SE2Click();
  EXPECT_EQ(host.asked.size(), 3u);
}

}  // namespace
}  // namespace vaultine::test
