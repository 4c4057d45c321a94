// The stand-alone build of the batch model (Button3Click): the target
// checks and names, the temporary copies, the files that could not be
// encrypted, stops, a failed archive, and the user's own files beside the
// target.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "batch_fixture.h"
#include "crypto/kvcrypt_s.h"
#include "exebuilder/embedded_stub.h"
#include "exebuilder/standalone.h"
#include "platform/file.h"

namespace vaultine::test {
namespace {

// Whether a stand-alone file's title lets `password` in: the header check
// of a strong build or the verifier of a compatibility one.
bool titleAccepts(const std::string& title, const std::string& password) {
  if (crypto::isStrongPasswordCheck(title)) {
    crypto::TKVCryptS engine;
    engine.setPassword(password);
    return engine.checkPassword(title) == crypto::PasswordCheck::Accepted;
  }
  return crypto::checkStrongVerifier(title, password) == crypto::PasswordCheck::Accepted;
}

namespace fs = std::filesystem;

constexpr const char* kCannotCreate =
    "The stand alone EXE can not be created. \n\nThe disk is full or protected";

// The end-of-build report carries the compression rate, which depends on
// the dates in the file list: it is recorded rather than expected.
class BuildHost : public ScriptedHost {
 public:
  int messageBox(const std::string& text, const std::string& caption, int flags) override {
    if (text.find("\n\nhas been created") != std::string::npos) {
      reports.push_back({text, caption, flags});
      return kOk;
    }
    return ScriptedHost::messageBox(text, caption, flags);
  }
  std::vector<Question> reports;
};

class StandaloneBuildTest : public ::testing::Test {
 protected:
  StandaloneBuildTest() : form(host, program, "/opt/vaultine/bin/vaultine") {
    form.CurrentFolder = dir.path();
    form.EdPasse.Text = form.EdConfirme.Text = "password";
    setDeleteOriginals(false);
  }
  void setDeleteOriginals(bool on) {
    form.ChOrigine.setChecked(on);
    form.KVCrypt1.setDeleteFileIn(on);
  }
  void file(const std::string& name, const std::string& content = "content") {
    fs::create_directories(fs::path(dir / name).parent_path());
    writeFile(dir / name, content);
  }
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (e.is_regular_file()) out.insert(e.path().string().substr(dir.path().size()));
    }
    return out;
  }
  // Runs the build on `work` (names below the folder) into `target`.
  void build(const std::vector<std::string>& work, const std::string& target) {
    form.ListBox1.Items.clear();
    for (const auto& name : work) form.ListBox1.Items.push_back(dir / name);
    host.answerSaveDialog(target);
    form.Button3Click();
  }
  std::vector<std::string> archived(const std::string& target) const {
    const std::string bytes = readFile(target);
    exebuilder::TMemoryStream stream(bytes);
    int32_t offset = 0;
    std::memcpy(&offset, bytes.data() + bytes.size() - 4, 4);
    EXPECT_TRUE(stream.seek(offset));
    exebuilder::TBackupFile reader;
    std::vector<std::string> list;
    std::string title;
    EXPECT_TRUE(reader.ReadArchiveInfoFromStream(&stream, &list, title));
    // A check of the password, never the password in any encoded form.
    EXPECT_TRUE(titleAccepts(title, "password")) << title;
    EXPECT_FALSE(titleAccepts(title, "passwore"));
    std::vector<std::string> names;
    for (const auto& line : list) names.push_back(line.substr(0, line.find('\t')));
    return names;
  }

  TempDir dir;
  BuildHost host;
  batch::ProgramState program;
  TestBatchWindow form;
};

TEST(StandaloneNames, ExeIsAppendedUnlessThereInAnyCase) {
  EXPECT_EQ(exebuilder::withExeExtension("/d/MyFiles"), "/d/MyFiles.exe");
  EXPECT_EQ(exebuilder::withExeExtension("/d/MyFiles.Exe"), "/d/MyFiles.Exe");
  EXPECT_EQ(exebuilder::withExeExtension("/d/MyFiles.txt"), "/d/MyFiles.txt.exe");
  EXPECT_EQ(exebuilder::withExeExtension("/d.exe/MyFiles"), "/d.exe/MyFiles.exe");
  EXPECT_EQ(exebuilder::temporaryCopyName("/d/", 7), "/d/Vlt~000007.tmp");
  EXPECT_EQ(exebuilder::temporaryCopyName("/d/", 1234567), "/d/Vlt~1234567.tmp");
}

// A link in a selected folder is left out of the stand-alone file by the
// listing and said apart in the end report, which still says success.
TEST_F(StandaloneBuildTest, TheReportNamesWhatTheListingSkipped) {
  file("sub/c.txt", "gamma");
  fs::create_symlink(dir / "sub/c.txt", dir / "sub/link");
  form.CB3.setChecked(true);
  form.selected = {"sub"};
  host.expect(kKeepOriginals, kOk, 49);
  host.expect(kRiskWarning, kYes, 52);
  host.answerSaveDialog(dir / "Out");
  form.SE2Click();
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].flags, 64);
  const std::string& text = host.reports[0].text;
  EXPECT_EQ(text.rfind(dir / "Out.exe\n\nhas been created with success.", 0), 0u) << text;
  EXPECT_NE(text.find("These items of the selection were left as they are:"), std::string::npos)
      << text;
  EXPECT_NE(text.find(dir / "sub/link"), std::string::npos) << text;
}

TEST_F(StandaloneBuildTest, BuildsTheProgramArchiveAndTrailerAndWipesTheCopies) {
  file("a.txt", "alpha");
  file("b.txt", "beta");
  file("sub/c.txt", "gamma");
  build({"a.txt", "b.txt", "sub/c.txt"}, dir / "Out");
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].flags, 64);
  EXPECT_EQ(host.reports[0].text.rfind(dir / "Out.exe\n\nhas been created with success.\n\n"
                                             "Compression rate : ",
                                       0),
            0u);
  EXPECT_EQ(files(), (std::set<std::string>{"a.txt", "b.txt", "sub/c.txt", "Out.exe"}));
  EXPECT_TRUE(fs::status(dir / "Out.exe").permissions() ==
              (fs::status(dir / "Out.exe").permissions() | fs::perms::owner_exec));

  exebuilder::TResStorage carried;
  ASSERT_TRUE(exebuilder::loadEmbeddedStub(carried));
  exebuilder::TMemoryStream program;
  ASSERT_TRUE(carried.StoredItems()[0].SaveToStream(&program));
  EXPECT_EQ(carried.StoredItems()[0].FileName(), "Vlt.exe");
  const std::string bytes = readFile(dir / "Out.exe");
  int32_t trailer = 0;
  std::memcpy(&trailer, bytes.data() + bytes.size() - 4, 4);
  EXPECT_EQ(trailer, static_cast<int32_t>(program.bytes().size()));
  // The program as carried, its seal (where it has one: not the unpacked
  // program of a sanitized build) filled in with the archive's size and
  // BLAKE2b-256 hash.
  std::string expected = program.bytes();
  exebuilder::TMemoryStream built(bytes);
  if (const auto seal = exebuilder::readSeal(built)) {
    const auto archiveSize = static_cast<int64_t>(bytes.size() - 4 - expected.size());
    EXPECT_EQ(seal->programSize, static_cast<int64_t>(expected.size()));
    EXPECT_EQ(seal->archiveSize, archiveSize);
    const auto hash = exebuilder::hashArchive(built, seal->programSize, archiveSize);
    ASSERT_TRUE(hash.has_value());
    EXPECT_EQ(seal->archiveHash, *hash);
    exebuilder::TMemoryStream sealed(expected);
    ASSERT_TRUE(exebuilder::writeSeal(sealed, *seal, archiveSize, *hash));
    expected = sealed.bytes();
  }
  EXPECT_EQ(bytes.substr(0, program.bytes().size()), expected);
  // Stored below the folder holding them all (the work list came from no
  // listing here), never by the sender's full paths; each nameless copy
  // takes a number of its own.
  EXPECT_EQ(archived(dir / "Out.exe"),
            (std::vector<std::string>{"Vlt~000001.tmp", "Vlt~000002.tmp", "sub/Vlt~000003.tmp"}));
  EXPECT_TRUE(form.ListBox1.Items.empty());
  EXPECT_TRUE(form.ListBox2.Items.empty());
  EXPECT_EQ(form.fileListPageShown, 1);
}

// The encrypted copies carry the files' data: no other process ever sees
// one under a name, even while the build runs.
TEST_F(StandaloneBuildTest, CopiesAreNeverVisible) {
  file("private.txt", "secret");
  file("shared.txt", "public");
  ::chmod((dir / "private.txt").c_str(), 0600);
  std::vector<std::set<std::string>> seen;
  form.KVCrypt1.OnSuccess = [&](crypto::KVFileEngine&) { seen.push_back(files()); };
  build({"private.txt", "shared.txt"}, dir / "Out");
  const std::set<std::string> originals{"private.txt", "shared.txt"};
  EXPECT_EQ(seen, (std::vector<std::set<std::string>>{originals, originals}));
  EXPECT_TRUE(form.LastBuild().created);
}

TEST_F(StandaloneBuildTest, TargetChecksWriteNothing) {
  file("prog.exe", "a program to protect");
  struct Case {
    std::string target;
    std::string message;
  };
  const Case cases[] = {
      {"/opt/vaultine/bin/vaultine", "You can not choose this program"},
      {dir / "PROG", "You can not choose a file to encrypt"},  // PROG.exe, another case
  };
  form.ProgramFile = "/opt/vaultine/bin/vaultine.exe";
  for (const Case& c : cases) {
    host.expect(c.message, kOk, 16);
    build({"prog.exe"}, c.target);
    EXPECT_EQ(files(), std::set<std::string>{"prog.exe"}) << c.message;
    EXPECT_EQ(readFile(dir / "prog.exe"), "a program to protect");
    EXPECT_EQ(form.La6.Caption, "");
  }
}

TEST_F(StandaloneBuildTest, DeclinedOverwriteLeavesTheTargetAlone) {
  file("a.txt");
  file("Out.exe", "mine");
  form.La6.Caption = "Listing files. Please wait ... [ 1]";
  host.expect("The file already exists. Overwrite ?", kNo, 52);
  build({"a.txt"}, dir / "Out.exe");
  EXPECT_EQ(readFile(dir / "Out.exe"), "mine");
  EXPECT_EQ(form.La6.Caption, "");
  EXPECT_EQ(files(), (std::set<std::string>{"a.txt", "Out.exe"}));
}

TEST_F(StandaloneBuildTest, UsersOwnVltExeBesideTheTargetIsKept) {
  file("a.txt");
  file("Vlt.exe", "my own program");
  build({"a.txt"}, dir / "Out.exe");
  EXPECT_EQ(readFile(dir / "Vlt.exe"), "my own program");
  EXPECT_EQ(files(), (std::set<std::string>{"a.txt", "Vlt.exe", "Out.exe"}));

  // A target named Vlt.exe is built and kept.
  host.expect("The file already exists. Overwrite ?", kYes, 52);
  build({"a.txt"}, dir / "Vlt.exe");
  EXPECT_EQ(host.reports.size(), 2u);
  EXPECT_EQ(archived(dir / "Vlt.exe"), std::vector<std::string>{"Vlt~000001.tmp"});
}

TEST_F(StandaloneBuildTest, TakenCopyNamesAreSkippedNeverWipedNorArchived) {
  file("a.txt");
  file("Vlt~000001.tmp", "someone's file");
  file("vlt~000002.TMP", "another one");
  build({"a.txt"}, dir / "Out.exe");
  EXPECT_EQ(archived(dir / "Out.exe"), std::vector<std::string>{"Vlt~000003.tmp"});
  EXPECT_EQ(readFile(dir / "Vlt~000001.tmp"), "someone's file");
  EXPECT_EQ(readFile(dir / "vlt~000002.TMP"), "another one");
  EXPECT_FALSE(fs::exists(dir / "Vlt~000003.tmp"));
}

TEST_F(StandaloneBuildTest, FileThatCannotBeEncryptedIsNamedInTheReport) {
  file("a.txt");
  build({"a.txt", "gone.txt"}, dir / "Out.exe");
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].flags, 48);
  EXPECT_NE(host.reports[0].text.find("could not be encrypted"), std::string::npos);
  EXPECT_NE(host.reports[0].text.find("gone.txt"), std::string::npos);
  ASSERT_EQ(form.LastBuild().notEncrypted.size(), 1u);
  EXPECT_EQ(form.LastBuild().notEncrypted[0].path, dir / "gone.txt");
  EXPECT_TRUE(form.LastBuild().created);
  EXPECT_EQ(archived(dir / "Out.exe"), std::vector<std::string>{"Vlt~000001.tmp"});
}

TEST_F(StandaloneBuildTest, DeletedOriginalsLiveOnlyInTheExecutable) {
  file("a.txt");
  file("sub/b.txt");
  setDeleteOriginals(true);
  build({"a.txt", "sub/b.txt"}, dir / "Out.exe");
  EXPECT_EQ(files(), std::set<std::string>{"Out.exe"});
}

// The program is written nameless and named only when complete: a stopped
// build leaves no program and no copy, and an earlier one under that name
// as it was.
TEST_F(StandaloneBuildTest, StopDuringEncryptionLeavesTheOriginalsAndAnEarlierProgram) {
  file("a.txt");
  file("b.txt");
  file("Out.exe", "an earlier program");
  // Stop pressed while the first file is encrypted.
  form.KVCrypt1.OnSuccess = [this](crypto::KVFileEngine&) { program.StopRequested = true; };
  host.expect("The file already exists. Overwrite ?", kYes, 52);
  host.expect("Confirme ?", kYes, 52);
  build({"a.txt", "b.txt"}, dir / "Out.exe");
  EXPECT_TRUE(form.LastBuild().stopped);
  EXPECT_EQ(files(), (std::set<std::string>{"a.txt", "b.txt", "Out.exe"}));
  EXPECT_EQ(readFile(dir / "Out.exe"), "an earlier program");
}

// Originals go only once the program is complete: a failed build keeps
// them all, and leaves neither the program nor a copy.
TEST_F(StandaloneBuildTest, FailedArchiveRemovesTheTargetAndKeepsTheOriginals) {
  for (const bool deleteOriginals : {false, true}) {
    SCOPED_TRACE(deleteOriginals);
    file("a.txt", randomBytes(50000, 2));
    setDeleteOriginals(deleteOriginals);
    exebuilder::TResStorage carried;
    ASSERT_TRUE(exebuilder::loadEmbeddedStub(carried));
    // The disk fills up once the file is encrypted, while the archive is written.
    form.KVCrypt1.OnSuccess = [](crypto::KVFileEngine&) {
      platform::testing::failWritesAfter(1000);
    };
    host.expect("Cannot write to archive", kOk, 16);
    host.expect(kCannotCreate, kOk, 48);
    build({"a.txt"}, dir / "Out.exe");
    platform::testing::clearFaults();
    EXPECT_FALSE(form.LastBuild().created);
    EXPECT_FALSE(fs::exists(dir / "Out.exe"));
    EXPECT_EQ(files(), std::set<std::string>{"a.txt"});
  }
}

TEST_F(StandaloneBuildTest, StrongBuildCarriesStrongCopiesUnderAVerifierTitle) {
  file("a.txt", "alpha");
  file("sub/b.txt", "beta");
  form.CBStrong.setChecked(true);
  setDeleteOriginals(true);  // the strong engine follows the ordinary rule
  std::vector<std::string> copies;
  // The copies are nameless: OutFile only names them in reports.
  form.KVCrypt3.OnSuccess = [&](crypto::KVFileEngine& engine) {
    copies.push_back(engine.OutFile());
  };
  build({"a.txt", "sub/b.txt"}, dir / "Out.exe");
  ASSERT_TRUE(form.LastBuild().created);
  EXPECT_EQ(copies, (std::vector<std::string>{dir / "Vlt~000001.tmp", dir / "sub/Vlt~000002.tmp"}));
  EXPECT_EQ(files(), std::set<std::string>{"Out.exe"});

  const std::string bytes = readFile(dir / "Out.exe");
  exebuilder::TMemoryStream stream(bytes);
  int32_t offset = 0;
  std::memcpy(&offset, bytes.data() + bytes.size() - 4, 4);
  ASSERT_TRUE(stream.seek(offset));
  std::vector<std::string> list;
  std::string title;
  ASSERT_TRUE(exebuilder::TBackupFile().ReadArchiveInfoFromStream(&stream, &list, title));
  EXPECT_EQ(list.size(), 2u);
  // The header of one of its files: a guess costs the files' own key.
  EXPECT_TRUE(crypto::isStrongPasswordCheck(title)) << title;
  EXPECT_TRUE(titleAccepts(title, "password"));
  EXPECT_FALSE(titleAccepts(title, "Password"));
}

TEST_F(StandaloneBuildTest, CompileOptionKeepsThePasswordCheckerAndProgressWraps) {
  form.CB4.setChecked(false);
  form.CB3.setChecked(true);
  EXPECT_TRUE(form.CB4.Checked());
  bool go = true;
  form.BackupFile1Progress("x", 42, go);
  EXPECT_EQ(form.SkinProgressBar1.Position, 42);
  form.BackupFile1Progress("x", 100, go);
  EXPECT_EQ(form.SkinProgressBar1.Position, 0);
}

}  // namespace
}  // namespace vaultine::test
