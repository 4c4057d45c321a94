// The decrypt batch, the undecrypted-files list and the legacy batch.
#include "batch_fixture.h"
#include "crypto/kvcrypt.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

class DecryptTest : public BatchTest {
 protected:
  // Encrypts the named files (already present) with `password`.
  void encryptWith(const std::string& password, std::vector<std::string> names) {
    form.EdPasse.Text = form.EdConfirme.Text = password;
    setDeleteOriginals(true);
    encrypt(std::move(names));
    setDeleteOriginals(false);
    form.EdPasse.Text = form.EdConfirme.Text = "password";
  }
};

TEST_F(DecryptTest, AllFilesDecrypt) {
  file("a", "A");
  file("b", "B");
  encryptWith("password", {"a", "b"});
  setDeleteOriginals(true);
  decrypt({"F000001.vlt", "F000002.vlt"});
  EXPECT_EQ(files(), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(readFile(dir / "b"), "B");
  EXPECT_TRUE(form.SkinListBox3.Items.empty());
  EXPECT_TRUE(form.ListBox1.Items.empty());
  EXPECT_EQ(form.NB.PageIndex, 0);
  EXPECT_EQ(form.fileListPageShown, 2);  // after the encrypt and the decrypt
}

TEST_F(DecryptTest, FileWithAnotherPasswordIsListedAndRetried) {
  file("a", "A");
  file("b", "B");
  file("c", "C");
  encryptWith("password", {"a", "c"});
  encryptWith("other", {"b"});  // F000003.vlt
  decrypt({"F000001.vlt", "F000002.vlt", "F000003.vlt"}, false, {kUndecrypted});
  EXPECT_EQ(form.SkinListBox3.Items, std::vector<std::string>{dir / "F000003.vlt"});
  EXPECT_EQ(form.ListBox1.Items, form.SkinListBox3.Items);
  EXPECT_EQ(form.NB.PageIndex, 1);
  EXPECT_TRUE(form.SE5.Down);

  form.EdPasse.Text = "other";
  host.expect(kOverwriteQuestion, kNo);
  host.expect("Confirme ?", kYes, 36);
  host.expect("Done", kOk, 64);
  form.SkinButton2Click();
  EXPECT_EQ(readFile(dir / "b"), "B");
  EXPECT_TRUE(form.SkinListBox3.Items.empty());
}

TEST_F(DecryptTest, ExistingStoredNameNeedsTheOverwriteAnswer) {
  file("a", "new");
  encryptWith("password", {"a"});
  file("a", "old");
  decrypt({"F000001.vlt"}, false,
          {kErrorWithoutOverwrite + "\n\nThese files could not be decrypted:\n\n\"" +
               dir / "a\" already exists",
           "Done"});
  EXPECT_EQ(readFile(dir / "a"), "old");
  EXPECT_TRUE(platform::fileExists(dir / "F000001.vlt"));
  EXPECT_TRUE(form.SkinListBox3.Items.empty());  // not a password problem
  EXPECT_EQ(host.asked[host.asked.size() - 2].caption, "Error durint the decryption");

  decrypt({"F000001.vlt"}, true);
  EXPECT_EQ(readFile(dir / "a"), "new");
}

TEST_F(DecryptTest, ListCommandsMoveDeleteAndClear) {
  form.SkinListBox3.Items = form.ListBox1.Items = {"1", "2", "3"};
  form.SkinButton9Click();  // nothing selected: selects the first line
  EXPECT_EQ(form.SkinListBox3.ItemIndex, 0);
  form.SkinButton9Click();
  EXPECT_EQ(form.SkinListBox3.Items, (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(form.ListBox1.Items, form.SkinListBox3.Items);
  form.SkinButton1Click();
  EXPECT_EQ(form.SkinListBox3.Items, (std::vector<std::string>{"1", "2", "3"}));
  form.SkinButton1Click();  // first line: nothing moves
  EXPECT_EQ(form.SkinListBox3.Items, (std::vector<std::string>{"1", "2", "3"}));

  form.SkinListBox3Selected = {0, 2};
  host.expect("Delete the selected lines ?", kYes, 36);
  form.SkinButton11Click();
  EXPECT_EQ(form.ListBox1.Items, std::vector<std::string>{"2"});
  host.expect("Clear the list ?", kNo, 36);
  form.SkinButton12Click();
  EXPECT_EQ(form.SkinListBox3.Items, std::vector<std::string>{"2"});
  host.expect("Clear the list ?", kYes, 36);
  form.SkinButton12Click();
  EXPECT_TRUE(form.ListBox1.Items.empty());

  form.EdPasse.Text = "x";
  host.expect(kOverwriteQuestion, kNo);
  host.expect("Confirme ?", kYes);
  host.expect(
      "The list is empty. There is no file to decrypt in the list with wrong password files", kOk,
      48);
  form.SkinButton2Click();
}

TEST_F(DecryptTest, LegacyBatchReadsOldFilesAndListsCurrentOnes) {
  file("old.txt", "legacy");
  writeLegacyFile(dir / "old.txt", dir / "old.vlt", "password");
  ASSERT_TRUE(platform::deleteFile(dir / "old.txt"));
  file("new.txt", "current");
  encryptWith("password", {"new.txt"});  // F000001.vlt, the current format

  form.CB6.setChecked(true);
  decrypt({"old.vlt", "F000001.vlt"}, false, {kUndecrypted});
  EXPECT_EQ(readFile(dir / "old.txt"), "legacy");
  EXPECT_FALSE(platform::fileExists(dir / "old.vlt"));  // deleted whatever the box says
  EXPECT_EQ(form.SkinListBox3.Items, std::vector<std::string>{dir / "F000001.vlt"});

  // The listed file is read once compatibility is off again.
  form.CB6.setChecked(false);
  host.expect(kOverwriteQuestion, kNo);
  host.expect("Confirme ?", kYes);
  host.expect("Done", kOk);
  form.SkinButton2Click();
  EXPECT_EQ(readFile(dir / "new.txt"), "current");
}

TEST_F(DecryptTest, LegacyRetryReadsOldFilesAndRefusesAWrongPassword) {
  file("old.txt", "legacy");
  writeLegacyFile(dir / "old.txt", dir / "old.vlt", "password");
  ASSERT_TRUE(platform::deleteFile(dir / "old.txt"));
  // The ordinary batch lists it.
  decrypt({"old.vlt"}, false, {kUndecrypted});
  ASSERT_EQ(form.ListBox1.Items, std::vector<std::string>{dir / "old.vlt"});

  form.EdPasse.Text = "wrong";
  host.expect(kOverwriteQuestion, kNo);
  host.expect("Confirme ?", kYes, 36);
  host.expect(kUndecrypted, kOk, 16);
  form.SkinSpeedButton5Click();
  EXPECT_TRUE(platform::fileExists(dir / "old.vlt"));
  EXPECT_EQ(form.ListBox1.Items, std::vector<std::string>{dir / "old.vlt"});

  form.EdPasse.Text = "password";
  host.expect(kOverwriteQuestion, kNo);
  host.expect("Confirme ?", kYes, 36);
  host.expect("Done", kOk, 64);
  form.SkinSpeedButton5Click();
  EXPECT_EQ(readFile(dir / "old.txt"), "legacy");
  EXPECT_EQ(host.asked[host.asked.size() - 2].caption, "Vaultine 2005 -  Decrypt the(s) file(s)");
}

TEST_F(DecryptTest, StopBeforeAFileKeepsTheLists) {
  file("a");
  file("b");
  form.setFileThreads(1);  // Stop comes at a counted message
  encryptWith("password", {"a", "b"});
  form.selected = {"F000001.vlt", "F000002.vlt"};
  host.expect(kOverwriteQuestion, kNo);
  host.expect("Confirme ?", kYes, 36);
  // Listing: 2 calls; then one before the first file and one for each of
  // its two blocks: Stop comes between the files.
  host.duringMessages([&] { form.SE10Click(); }, 6);
  host.expect("Confirme ?", kYes, 52);
  form.SE3Click();
  EXPECT_EQ(files().size(), 3u);  // one file decrypted, one still encrypted
  EXPECT_EQ(form.StopReport(), "Stopped: 1 of 2 files decrypted; 1 left as they were");
  EXPECT_EQ(form.LeftFiles(), std::vector<std::string>{dir / "F000002.vlt"});
  // No password was refused: nothing to try again.
  EXPECT_TRUE(form.ListBox1.Items.empty());
  EXPECT_TRUE(form.SkinListBox3.Items.empty());
}

}  // namespace
}  // namespace vaultine::test

namespace vaultine::test {
namespace {

// A stopped batch counts the files it finished, not the ones it tried:
// files refused for a wrong password are not decrypted ones.
TEST_F(DecryptTest, AStoppedBatchCountsOnlyFinishedFiles) {
  for (const char* name : {"a", "b", "c", "d"}) file(name);
  encryptWith("other", {"a", "b", "c", "d"});
  form.selected = {"F000001.vlt", "F000002.vlt", "F000003.vlt", "F000004.vlt"};
  host.expect(kOverwriteQuestion, kNo);
  host.expect("Confirme ?", kYes, 36);
  // Listing: 4 calls; Stop comes while the third file is refused.
  host.duringMessages([&] { form.SE10Click(); }, 8);
  host.expect("Confirme ?", kYes, 52);
  form.SE3Click();
  EXPECT_FALSE(form.BatchRunning());
  EXPECT_EQ(form.DoneCount(), 0);
  EXPECT_EQ(files().size(), 4u);
  // Only the refused files are offered again, in both lists.
  ASSERT_FALSE(form.ListBox2.Items.empty());
  EXPECT_EQ(form.SkinListBox3.Items, form.ListBox2.Items);
  EXPECT_EQ(form.ListBox1.Items, form.ListBox2.Items);
  EXPECT_EQ(form.StopReport(), "Stopped: 0 of 4 files decrypted; 4 left as they were\n" +
                                   std::to_string(form.ListBox2.Items.size()) +
                                   " refused for a wrong password: they are in the undecrypted "
                                   "files list");
}

}  // namespace
}  // namespace vaultine::test
