// The strong engine inside the batches: encryption with the strong box, and
// every decrypt path recognising strong files by their magic whatever the
// password-checker and compatibility boxes say.
#include "batch_fixture.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

class StrongBatchTest : public BatchTest {
 protected:
  StrongBatchTest() { form.CBStrong.setChecked(true); }

  // Encrypts the named files (already present) as strong files with `password`.
  void encryptStrong(const std::string& password, std::vector<std::string> names) {
    form.CBStrong.setChecked(true);
    form.EdPasse.Text = form.EdConfirme.Text = password;
    setDeleteOriginals(true);
    encrypt(std::move(names));
    setDeleteOriginals(false);
    form.CBStrong.setChecked(false);
    form.EdPasse.Text = form.EdConfirme.Text = "password";
  }
  // Answers the questions of a retry of the undecrypted-files list.
  void expectRetry(const std::string& endMessage) {
    host.expect(kOverwriteQuestion, kNo);
    host.expect("Confirme ?", kYes);
    host.expect(endMessage, kOk);
  }
};

struct EncryptCase {
  const char* title;
  bool changeNames;
  bool checker;  // CB4: must not matter
  bool deleteOriginals;
  std::set<std::string> after;  // files after the encryption
};

class StrongEncrypt : public StrongBatchTest, public ::testing::WithParamInterface<EncryptCase> {};

TEST_P(StrongEncrypt, WritesStrongFilesUnderTheUsualNamesAndRules) {
  const EncryptCase& c = GetParam();
  file("doc.txt", "secret text");
  form.CB1.setChecked(c.changeNames);
  form.CB4.setChecked(c.checker);
  setDeleteOriginals(c.deleteOriginals);
  encrypt({"doc.txt"});
  EXPECT_EQ(files(), c.after);
  const std::string encrypted = dir / (c.changeNames ? "F000001.vlt" : "doc.txt");
  EXPECT_TRUE(crypto::isStrongFile(encrypted));
  EXPECT_EQ(readFile(encrypted).find("secret text"), std::string::npos);
  EXPECT_EQ(readFile(encrypted).find("doc.txt"), std::string::npos);

  if (c.changeNames) (void)platform::deleteFile(dir / "doc.txt");
  form.CBStrong.setChecked(false);  // decrypting needs no box
  setDeleteOriginals(true);
  decrypt({c.changeNames ? "F000001.vlt" : "doc.txt"});
  EXPECT_EQ(files(), std::set<std::string>{"doc.txt"});
  EXPECT_EQ(readFile(dir / "doc.txt"), "secret text");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrongEncrypt,
    ::testing::Values(
        EncryptCase{"NumberedKeepOriginal", true, true, false, {"doc.txt", "F000001.vlt"}},
        EncryptCase{"NumberedWithoutChecker", true, false, true, {"F000001.vlt"}},
        EncryptCase{"InPlace", false, false, false, {"doc.txt"}}),
    [](const auto& info) { return std::string(info.param.title); });

// One password, one batch, two formats: the strong file beside a file of
// each other format, in the batch that format needs.
struct MixCase {
  const char* title;
  bool legacyBatch;  // CB6
  bool checker;      // CB4
  std::set<std::string> after;
};

class StrongMix : public StrongBatchTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(StrongMix, OneBatchDecryptsBothFormatsWithOnePassword) {
  const MixCase& c = GetParam();
  file("strong.txt", "strong data");
  encryptStrong("password", {"strong.txt"});  // F000001.vlt
  file("other.txt", "other data");
  if (c.legacyBatch) {
    writeLegacyFile(dir / "other.txt", dir / "other.vlt", "password");
  } else {
    form.CB4.setChecked(c.checker);
    form.EdExt.Text = "old";
    encrypt({"other.txt"});  // F000001.old
    form.EdExt.Text = "vlt";
  }
  ASSERT_TRUE(platform::deleteFile(dir / "other.txt"));
  const std::string other = c.legacyBatch ? "other.vlt" : "F000001.old";

  // Originals kept: the legacy batch still deletes its own files.
  form.CB4.setChecked(c.checker);
  form.CB6.setChecked(c.legacyBatch);
  decrypt({"F000001.vlt", other});
  EXPECT_EQ(files(), c.after);
  EXPECT_EQ(readFile(dir / "strong.txt"), "strong data");
  EXPECT_EQ(readFile(dir / "other.txt"), "other data");
  EXPECT_TRUE(form.SkinListBox3.Items.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrongMix,
    ::testing::Values(
        MixCase{"Compatibility", true, true, {"F000001.vlt", "strong.txt", "other.txt"}},
        MixCase{
            "Verifying", false, true, {"F000001.vlt", "F000001.old", "strong.txt", "other.txt"}},
        MixCase{"NonVerifying",
                false,
                false,
                {"F000001.vlt", "F000001.old", "strong.txt", "other.txt"}}),
    [](const auto& info) { return std::string(info.param.title); });

// The salt of a strong file (bytes 25 to 40).
std::string saltOf(const std::string& file) { return readFile(file).substr(25, 16); }

TEST_F(StrongBatchTest, ABatchDerivesOneKeyAndForgetsItAndThePasswordAtItsEnd) {
  file("a.txt", "A");
  file("b.txt", "B");
  encryptStrong("password", {"a.txt", "b.txt"});  // F000001.vlt, F000002.vlt
  EXPECT_EQ(saltOf(dir / "F000001.vlt"), saltOf(dir / "F000002.vlt"));
  // Nothing of the password stays in the engines after the batch.
  for (const crypto::KVFileEngine* engine :
       {static_cast<const crypto::KVFileEngine*>(&form.KVCrypt1),
        static_cast<const crypto::KVFileEngine*>(&form.KVCrypt2),
        static_cast<const crypto::KVFileEngine*>(&form.Kv2400),
        static_cast<const crypto::KVFileEngine*>(&form.KVCrypt3)}) {
    EXPECT_EQ(engine->Password(), "");
  }

  // The next batch with the same password shares nothing with the first,
  // not even after reading one of its files.
  decrypt({"F000001.vlt"});
  file("c.txt", "C");
  encryptStrong("password", {"c.txt"});  // F000003.vlt
  EXPECT_NE(saltOf(dir / "F000003.vlt"), saltOf(dir / "F000001.vlt"));
  setDeleteOriginals(true);
  decrypt({"F000002.vlt", "F000003.vlt"});
  EXPECT_EQ(files(), (std::set<std::string>{"a.txt", "F000001.vlt", "b.txt", "c.txt"}));
  EXPECT_EQ(readFile(dir / "c.txt"), "C");
}

TEST_F(StrongBatchTest, WrongPasswordIsListedForRetryAndDamageIsNamed) {
  file("a.txt", "A");
  encryptStrong("password", {"a.txt"});  // F000001.vlt
  file("b.txt", "B");
  encryptStrong("other", {"b.txt"});  // F000002.vlt
  file("c.txt", "C");
  encryptStrong("password", {"c.txt"});  // F000003.vlt
  std::string damaged = readFile(dir / "F000003.vlt");
  damaged[damaged.size() - 3] ^= 0x01;
  writeFile(dir / "F000003.vlt", damaged);
  const std::vector<std::string> otherPassword{dir / "F000002.vlt"};

  // F000003.vlt opens with the password up to its last block: it is damaged,
  // not a file of another password, and no retry would open it.
  setDeleteOriginals(true);
  decrypt({"F000001.vlt", "F000002.vlt", "F000003.vlt"}, false,
          {kErrorWithoutOverwrite + "\n\nThese files could not be decrypted:\n\n\"" +
               (dir / "F000003.vlt") + "\" is damaged or incomplete (last block)",
           kUndecrypted});
  EXPECT_EQ(readFile(dir / "a.txt"), "A");
  EXPECT_EQ(form.SkinListBox3.Items, otherPassword);

  // "Decrypt the listed files" with a wrong password changes nothing.
  form.EdPasse.Text = "wrong";
  expectRetry(kUndecrypted);
  form.SkinButton2Click();
  EXPECT_EQ(form.SkinListBox3.Items, otherPassword);

  // The compatibility retry reads strong files too.
  form.EdPasse.Text = "other";
  expectRetry("Done");
  form.SkinSpeedButton5Click();
  EXPECT_EQ(readFile(dir / "b.txt"), "B");
  EXPECT_TRUE(form.SkinListBox3.Items.empty());
  EXPECT_EQ(files(), (std::set<std::string>{"a.txt", "b.txt", "F000003.vlt"}));
  EXPECT_TRUE(form.Problems().empty());
}

}  // namespace
}  // namespace vaultine::test
