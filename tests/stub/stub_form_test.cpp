// The self-decrypting program's model on stand-alone files made in the
// test: the password check, the restore below the destination into copies
// that are never named, the overwrite question, decryption that goes on
// past a file that does not verify, and damaged files that write nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "crypto/kvcrypt_s.h"
#include "exebuilder/standalone.h"
#include "platform/codepage.h"
#include "platform/output_file.h"
#include "standalone_maker.h"
#include "stub/stub_form.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
using platform::answer::kCancel;
using platform::answer::kNo;
using platform::answer::kYes;

const std::string kProgram = "fake program " + std::string(3000, 'x');

// Questions answered from a queue; reports and windows recorded.
class RecordingStubHost : public stub::StubHost {
 public:
  int messageBox(const std::string& text, const std::string& caption, int flags) override {
    asked.push_back(caption + "|" + text + "|" + std::to_string(flags));
    if (flags == platform::mb::kErrorOk || flags == platform::mb::kWarningOk) return 1;
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return kNo;
    }
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void showCompletion(const stub::TForm1&) override { windows.push_back("completion"); }
  void showWrongPassword() override { windows.push_back("wrong password"); }
  void showAbout() override { windows.push_back("about"); }
  void closeMainWindow() override { windows.push_back("closed"); }

  std::deque<int> answers;
  std::vector<std::string> asked;
  std::vector<std::string> windows;
};

// One restore into a destination that already holds `existing` (names in
// the folder the files come back to, with their contents): a stand-alone
// file of `files` (password "pw") in a folder of its own, and a form whose
// questions are answered Yes to "Extract and decrypt all files ?", then
// `answers` in turn, run through Next2Click.
struct ScriptedRestore {
  ScriptedRestore(const std::vector<StoredFile>& files,
                  const std::map<std::string, std::string>& existing,
                  const std::vector<int>& answers, bool strong = false)
      : sa(makeStandalone(dir, "sa.exe", kProgram, "pw", files, strong)),
        folder(dir / "dest/" + sa.sourceFolder.substr(1)),
        form(host, sa.path) {
    fs::create_directories(folder);
    for (const auto& [name, content] : existing) writeFile(folder + name, content);
    form.FormCreate();
    form.FormActivate();
    form.SelectedFolder = dir / "dest/";
    form.EditPass = "pw";
    host.answers.push_back(kYes);
    for (int answer : answers) host.answers.push_back(answer);
    form.Next2Click();
  }

  TempDir dir;
  Standalone sa;
  std::string folder;  // where the files come back, ending in "/"
  RecordingStubHost host;
  stub::TForm1 form;
};

class StubFormTest : public ::testing::Test {
 protected:
  // Files below `dir`/dest, relative, with their contents.
  std::map<std::string, std::string> restored() const {
    std::map<std::string, std::string> out;
    const std::string root = dir / "dest";
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (e.is_regular_file()) {
        out[e.path().string().substr(root.size() + 1)] = readFile(e.path().string());
      }
    }
    return out;
  }
  // Where a stored original comes back below the destination.
  std::string back(const Standalone& sa, const std::string& relative) const {
    return sa.sourceFolder.substr(1) + relative;
  }
  std::unique_ptr<stub::TForm1> open(const std::string& file) {
    fs::create_directories(dir / "dest");
    auto form = std::make_unique<stub::TForm1>(host, file);
    form->FormCreate();
    form->FormActivate();
    form->SelectedFolder = dir / "dest/";
    return form;
  }
  void run(stub::TForm1& form, const std::string& password) {
    form.EditPass = password;
    host.answers.push_front(kYes);  // "Extract and decrypt all files ?"
    form.Next2Click();
  }

  TempDir dir;
  RecordingStubHost host;
};

TEST_F(StubFormTest, RightPasswordRestoresBelowTheDestinationAndDecrypts) {
  const auto sa = makeStandalone(dir, "sa.exe", kProgram, "secret",
                                 {{"Data/report one.doc", "report", "secret"},
                                  {"Data/b.txt", "bee", "secret"},
                                  {"Other/deep/c.bin", randomBytes(70000, 3), "secret"}});
  auto form = open(sa.path);
  ASSERT_FALSE(form->Corrupted);
  ASSERT_EQ(form->ListView.size(), 3u);
  EXPECT_EQ(form->ListView[0].Caption, "Vlt~000001.tmp");
  EXPECT_EQ(form->ListView[0].Path + "/", sa.sourceFolder + "Data/");
  // Dates in ISO form whatever the locale: the program loads no locale data.
  EXPECT_TRUE(std::regex_match(form->ListView[0].Date, std::regex(R"(\d{4}-\d\d-\d\d)")))
      << form->ListView[0].Date;
  EXPECT_TRUE(std::regex_match(form->ListView[0].Time, std::regex(R"(\d\d:\d\d)")))
      << form->ListView[0].Time;
  EXPECT_EQ(form->Label0, "Selection 3 file(s), " +
                              std::to_string(std::stoll(form->ListView[0].Size) +
                                             std::stoll(form->ListView[1].Size) +
                                             std::stoll(form->ListView[2].Size)) +
                              " bytes");
  run(*form, "secret");
  EXPECT_TRUE(form->AllDone());
  EXPECT_EQ(restored(), (std::map<std::string, std::string>{
                            {back(sa, "Data/report one.doc"), "report"},
                            {back(sa, "Data/b.txt"), "bee"},
                            {back(sa, "Other/deep/c.bin"), randomBytes(70000, 3)}}));
  EXPECT_EQ(host.windows, (std::vector<std::string>{"completion", "closed"}));
  // Private whatever the umask lets through, as the archive stores no mode:
  // the files 0600, the folders the restore made 0700.
  for (const auto& [file, content] : restored()) {
    EXPECT_EQ(fs::status(dir / ("dest/" + file)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write)
        << file;
  }
  EXPECT_EQ(fs::status(dir / ("dest/" + back(sa, "Other/deep"))).permissions(),
            fs::perms::owner_all);
}

TEST_F(StubFormTest, PasswordIsCheckedByteForByteAgainstTheTitle) {
  // Bytes of 128 and above: Windows-1252 letters, a character Windows-1252
  // lacks (kept as UTF-8), bytes that are not UTF-8, and 0xFF, whose shift
  // wraps like 0x00.
  const std::string passwords[] = {"p\xC3\xA4ssw\xC3\xB6rd",
                                   "\xE2\x82\xAC"
                                   "uro",
                                   "\xCE\xA9mega",
                                   "\xFF\x80\x81raw",
                                   "\xFF\xFF",
                                   "a\xC3\xBF"};
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    TempDir each;
    const auto sa =
        makeStandalone(each, "sa.exe", kProgram, password, {{"f.txt", "content", password}});
    for (const std::string& typed : {password + "x", std::string("\xFF"), password}) {
      RecordingStubHost h;
      stub::TForm1 form(h, sa.path);
      form.FormCreate();
      form.FormActivate();
      fs::create_directories(each / "dest");
      form.SelectedFolder = each / "dest/";
      form.EditPass = typed;
      h.answers.push_back(kYes);
      form.Next2Click();
      const bool right = typed == password;
      EXPECT_EQ(form.PasswordRefused, !right) << "typed " << typed;
      EXPECT_EQ(fs::exists(each / "dest/" + sa.sourceFolder.substr(1) + "f.txt"), right);
    }
  }
}

TEST_F(StubFormTest, AnotherCaseIsRefusedAndWritesNothing) {
  const auto sa = makeStandalone(dir, "sa.exe", kProgram, "Secret", {{"a.txt", "a", "Secret"}});
  auto form = open(sa.path);
  run(*form, "secret");
  EXPECT_TRUE(form->PasswordRefused);
  EXPECT_TRUE(restored().empty());
  EXPECT_EQ(host.windows, (std::vector<std::string>{"wrong password", "closed"}));
}

TEST_F(StubFormTest, FileThatDoesNotVerifyIsNotWrittenAndTheNextOnesFollow) {
  const auto sa = makeStandalone(dir, "sa.exe", kProgram, "secret",
                                 {{"a.txt", "first", "secret"},
                                  {"b.txt", "second", "other password"},
                                  {"c.txt", "third", "secret"}});
  auto form = open(sa.path);
  run(*form, "secret");
  const std::string folder = dir / "dest/" + back(sa, "");
  EXPECT_EQ(readFile(folder + "a.txt"), "first");
  EXPECT_EQ(readFile(folder + "c.txt"), "third");
  EXPECT_FALSE(fs::exists(folder + "b.txt"));
  EXPECT_EQ(form->StayedEncrypted, std::vector<std::string>{folder + "Vlt~000002.tmp"});
  EXPECT_EQ(restored(), (std::map<std::string, std::string>{{back(sa, "a.txt"), "first"},
                                                            {back(sa, "c.txt"), "third"}}));
  EXPECT_EQ(form->ReportLines(),
            std::vector<std::string>{"not decrypted (the password does not open it); nothing of "
                                     "it was written: \"" +
                                     folder + "Vlt~000002.tmp\""});
  EXPECT_FALSE(form->AllDone());
  EXPECT_EQ(host.windows.front(), "completion");
}

TEST_F(StubFormTest, StrongBuildChecksAFilesHeaderAndRestoresStrongCopies) {
  const auto sa = makeStandalone(dir, "sa.exe", kProgram, "secret",
                                 {{"a.txt", "first", "secret"},
                                  {"b.txt", "second", "other password"},
                                  {"sub/c.bin", randomBytes(70000, 4), "secret"}},
                                 true);
  auto refused = open(sa.path);
  ASSERT_TRUE(crypto::isStrongPasswordCheck(refused->ArchiveTitle));
  run(*refused, "Secret");
  EXPECT_TRUE(refused->PasswordRefused);
  EXPECT_TRUE(restored().empty());
  refused.reset();  // it holds its file open

  auto form = open(sa.path);
  run(*form, "secret");
  EXPECT_FALSE(form->PasswordRefused);
  const std::string folder = dir / "dest/" + back(sa, "");
  EXPECT_EQ(readFile(folder + "a.txt"), "first");
  EXPECT_EQ(readFile(folder + "sub/c.bin"), randomBytes(70000, 4));
  // A copy that does not open with the password is named, and not kept.
  EXPECT_EQ(form->StayedEncrypted, std::vector<std::string>{folder + "Vlt~000002.tmp"});
  EXPECT_EQ(restored().size(), 2u);
  EXPECT_EQ(form->Decrypted, (std::vector<std::string>{folder + "a.txt", folder + "sub/c.bin"}));
}

TEST_F(StubFormTest, AStrongRestoreDerivesTheKeyOnce) {
  const auto sa = makeStandalone(dir, "sa.exe", kProgram, "secret",
                                 {{"a.txt", "first", "secret"},
                                  {"b.txt", "second", "secret"},
                                  {"sub/c.bin", randomBytes(70000, 4), "secret"}},
                                 true);
  auto form = open(sa.path);
  run(*form, "secret");
  EXPECT_TRUE(form->AllDone());
  // The check of the password and the three copies: one Argon2id.
  EXPECT_EQ(form->KVCrypt3.KeyDerivations(), 1u);
}

// The copies are never named, so files under their stored names are
// neither asked about nor touched.
TEST_F(StubFormTest, FilesUnderTheCopiesNamesAreLeftAlone) {
  const ScriptedRestore r({{"a.txt", "A", "pw"}, {"b.txt", "B", "pw"}, {"c.txt", "C", "pw"}},
                          {{"Vlt~000002.tmp", "in the way"}, {"Vlt~000003.tmp", "mine"}}, {});
  std::map<std::string, std::string> found;
  for (const auto& e : fs::directory_iterator(r.folder)) {
    found[e.path().filename()] = readFile(e.path());
  }
  EXPECT_EQ(found, (std::map<std::string, std::string>{{"a.txt", "A"},
                                                       {"b.txt", "B"},
                                                       {"c.txt", "C"},
                                                       {"Vlt~000002.tmp", "in the way"},
                                                       {"Vlt~000003.tmp", "mine"}}));
  EXPECT_TRUE(r.form.AllDone());
  EXPECT_EQ(r.host.asked.size(), 1u);  // "Extract and decrypt all files ?" only
}

// An original that is already under its name is asked about once the
// password has opened its copy: Yes replaces it, No keeps it (its copy is
// removed), Cancel keeps it and writes none of the files after it.
TEST_F(StubFormTest, ExistingOriginalIsAskedAboutAndReplacedOnlyOnYes) {
  struct Case {
    const char* what;
    std::vector<int> answers;  // for a.txt, then c.txt
    std::map<std::string, std::string> expected;
    std::vector<std::string> reported;  // report lines, the folder as "@"
  };
  const Case cases[] = {
      {"yes replaces", {kYes, kYes}, {{"a.txt", "new a"}, {"b.txt", "B"}, {"c.txt", "new c"}}, {}},
      {"no keeps",
       {kNo, kYes},
       {{"a.txt", "mine, longer than the new one"}, {"b.txt", "B"}, {"c.txt", "new c"}},
       {"kept \"@a.txt\": a file of that name was already there and was not replaced"}},
      {"cancel keeps and stops",
       {kCancel},
       {{"a.txt", "mine, longer than the new one"}, {"c.txt", "mine c"}},
       {"kept \"@a.txt\": a file of that name was already there and was not replaced",
        "not decrypted: \"@Vlt~000002.tmp\": decryption was cancelled; nothing of it was "
        "written",
        "not decrypted: \"@Vlt~000003.tmp\": decryption was cancelled; nothing of it was "
        "written"}},
  };
  for (const bool strong : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (strong ? ", strong" : ""));
      const ScriptedRestore r(
          {{"a.txt", "new a", "pw"}, {"b.txt", "B", "pw"}, {"c.txt", "new c", "pw"}},
          {{"a.txt", "mine, longer than the new one"}, {"c.txt", "mine c"}}, c.answers, strong);
      const std::string& folder = r.folder;
      const stub::TForm1& form = r.form;
      const RecordingStubHost& h = r.host;

      std::map<std::string, std::string> found;
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        found[name] = readFile(e.path());
      }
      EXPECT_EQ(found, c.expected);
      EXPECT_EQ(h.asked[1],
                "Confirm|The file \"" + folder + "a.txt\" already exists. Overwrite it ?|35");
      EXPECT_EQ(h.asked.size(), 1 + c.answers.size());
      std::vector<std::string> reported;
      for (std::string line : form.ReportLines()) {
        for (auto at = line.find(folder); at != std::string::npos; at = line.find(folder)) {
          line.replace(at, folder.size(), "@");
        }
        reported.push_back(line);
      }
      EXPECT_EQ(reported, c.reported);
      EXPECT_EQ(form.AllDone(), c.reported.empty());
      EXPECT_EQ(h.windows, (std::vector<std::string>{"completion", "closed"}));
      if (c.answers.front() == kYes) {
        EXPECT_EQ(form.Replaced, (std::vector<std::string>{folder + "a.txt", folder + "c.txt"}));
      }
    }
  }
}

// Damage in the archive loses the files it reaches: the files restored
// whole before it are decrypted, and each other selected file is named
// with what became of it (by its own name where its copy's header came
// through), never as a file whose password does not open it.
TEST_F(StubFormTest, ArchiveDamageKeepsTheFilesBeforeItAndNamesTheRest) {
  const auto sa = makeStandalone(
      dir, "sa.exe", kProgram, "pw",
      {{"a.txt", "A", "pw"}, {"b.bin", randomBytes(200000, 5), "pw"}, {"c.txt", "C", "pw"}});
  // Cut inside the data of the second entry; the trailer stays.
  const std::string bytes = readFile(sa.path);
  writeFile(sa.path, bytes.substr(0, bytes.size() - 4 - 100000) + bytes.substr(bytes.size() - 4));
  auto form = open(sa.path);
  ASSERT_FALSE(form->Corrupted);
  run(*form, "pw");
  EXPECT_TRUE(form->ArchiveFailed);
  const std::string folder = dir / "dest/" + back(sa, "");
  const std::vector<std::string> expected = {
      "not restored: \"" + folder +
          "b.bin\": restoring it failed (Cannot read archive); "
          "nothing of it was kept",
      "not restored: \"" + folder + "Vlt~000003.tmp\": the archive is damaged before its data"};
  EXPECT_EQ(form->ReportLines(), expected);
  EXPECT_EQ(restored(), (std::map<std::string, std::string>{{back(sa, "a.txt"), "A"}}));
  EXPECT_EQ(form->ExitStatus(), 1);
  EXPECT_EQ(host.windows, (std::vector<std::string>{"completion", "closed"}));
}

// An entry whose name was damaged matches no listed file: the files
// around it come back, and both the entry and the listed file it should
// have been are named.
TEST_F(StubFormTest, ADamagedEntryNameIsNamedAndTheOthersComeBack) {
  const auto sa =
      makeStandalone(dir, "sa.exe", kProgram, "pw",
                     {{"a.txt", "A", "pw"}, {"b.txt", "B", "pw"}, {"c.txt", "C", "pw"}});
  std::string bytes = readFile(sa.path);
  const auto at = bytes.rfind("Vlt~000002.tmp");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 13] = 'q';  // the entry now says Vlt~000002.tmq
  writeFile(sa.path, bytes);
  auto form = open(sa.path);
  ASSERT_FALSE(form->Corrupted);
  run(*form, "pw");
  const std::string folder = dir / "dest/" + back(sa, "");
  const std::vector<std::string> expected = {
      "not restored: \"" + sa.sourceFolder +
          "Vlt~000002.tmq\": the list of stored files does not name it",
      "not restored: \"" + folder +
          "Vlt~000002.tmp\": the archive holds no entry of this name (a damaged name?)"};
  EXPECT_EQ(form->ReportLines(), expected);
  EXPECT_EQ(restored(), (std::map<std::string, std::string>{{back(sa, "a.txt"), "A"},
                                                            {back(sa, "c.txt"), "C"}}));
  EXPECT_EQ(form->ExitStatus(), 1);
}

// Watches the destination each time the restore or an engine lets messages
// run (after every piece and every block), and can send itself a stop
// signal there.
class WatchingHost : public RecordingStubHost {
 public:
  void processMessages() override {
    RecordingStubHost::processMessages();
    ++looks;
    if (fs::exists(root)) {
      for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().filename();
        if (name.starts_with("Vlt~")) seen.insert(name);
        if (name.starts_with(".")) sawHidden = true;
      }
    }
    if (stopAtLook == looks) ::raise(SIGINT);
  }

  std::string root;
  std::set<std::string> seen;  // "Vlt~" names met
  bool sawHidden = false;
  int looks = 0;
  int stopAtLook = 0;
};

// The hidden-name route, where the file system has no nameless files, for
// one test.
struct NamedTemporaries {
  explicit NamedTemporaries(bool on) { platform::testing::forceNamedTemporaries(on); }
  ~NamedTemporaries() { platform::testing::forceNamedTemporaries(false); }
};

const std::vector<StoredFile> kWatchedFiles = {{"big.bin", randomBytes(1 << 20, 11), "pw"},
                                               {"sub/small.txt", "small", "pw"}};

std::map<std::string, std::string> filesBelow(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_directory()) out[fs::relative(e.path(), root)] = readFile(e.path());
  }
  return out;
}

// No "Vlt~" name shows in the destination at any time, in either format,
// whether the copies are nameless or, where the file system cannot make
// nameless files, under hidden names, which are gone at the end.
TEST(StubFormWatched, NoCopyIsEverVisibleInTheDestination) {
  for (const bool strong : {false, true}) {
    for (const bool hidden : {false, true}) {
      SCOPED_TRACE(std::string(strong ? "strong" : "compatibility") +
                   (hidden ? ", hidden names" : ", nameless"));
      const NamedTemporaries route(hidden);
      TempDir dir;
      const auto sa = makeStandalone(dir, "sa.exe", kProgram, "pw", kWatchedFiles, strong);
      fs::create_directories(dir / "dest");
      WatchingHost host;
      host.root = dir / "dest";
      stub::TForm1 form(host, sa.path);
      form.FormCreate();
      form.FormActivate();
      form.SelectedFolder = dir / "dest/";
      form.EditPass = "pw";
      host.answers.push_back(kYes);
      form.Next2Click();
      EXPECT_TRUE(form.AllDone());
      EXPECT_TRUE(host.seen.empty()) << *host.seen.begin();
      EXPECT_GT(host.looks, 64);  // every piece of the big file was watched
      EXPECT_EQ(host.sawHidden, hidden);
      const std::string below = sa.sourceFolder.substr(1);
      EXPECT_EQ(filesBelow(dir / "dest"),
                (std::map<std::string, std::string>{{below + "big.bin", kWatchedFiles[0].content},
                                                    {below + "sub/small.txt", "small"}}));
    }
  }
}

// Ctrl-C (SIGTERM, SIGHUP) while the files are restored or decrypted stops
// at the next block: nothing of a file not yet decrypted is written, no
// copy or hidden temporary is left, each file is named, and a second run
// restores everything without a question.
TEST(StubFormWatched, AStopSignalLeavesNothingAndASecondRunRestoresAll) {
  struct Case {
    const char* when;
    int look;          // the stop comes at this look of the watching host
    const char* said;  // how each report line starts
  };
  // The restore lets messages run after each of the 64 pieces of the big
  // file; the engine before each of its 11 blocks.
  const Case cases[] = {
      {"restoring the big file", 10, "not restored: "},
      {"decrypting the big file", 72, "not decrypted: "},
  };
  for (const bool hidden : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.when) + (hidden ? ", hidden names" : ", nameless"));
      const NamedTemporaries route(hidden);
      TempDir dir;
      const auto sa = makeStandalone(dir, "sa.exe", kProgram, "pw", kWatchedFiles);
      fs::create_directories(dir / "dest");
      {
        WatchingHost host;
        host.root = dir / "dest";
        host.stopAtLook = c.look;
        stub::TForm1 form(host, sa.path);
        form.FormCreate();
        form.FormActivate();
        form.SelectedFolder = dir / "dest/";
        form.EditPass = "pw";
        host.answers.push_back(kYes);
        form.Next2Click();
        EXPECT_TRUE(form.Stopped);
        EXPECT_TRUE(form.Decrypted.empty());
        EXPECT_TRUE(host.seen.empty());
        EXPECT_EQ(form.ReportLines().size(), 2u);
        for (const std::string& line : form.ReportLines()) {
          EXPECT_TRUE(line.starts_with(c.said)) << line;
          EXPECT_NE(line.find("was stopped; nothing of it was written"), std::string::npos) << line;
        }
        EXPECT_EQ(host.windows, std::vector<std::string>{"closed"});
        // Only the folders the restore made.
        for (const auto& [name, content] : filesBelow(dir / "dest")) ADD_FAILURE() << name;
      }
      WatchingHost again;
      again.root = dir / "dest";
      stub::TForm1 form(again, sa.path);
      form.FormCreate();
      form.FormActivate();
      form.SelectedFolder = dir / "dest/";
      form.EditPass = "pw";
      again.answers.push_back(kYes);
      form.Next2Click();
      EXPECT_TRUE(form.AllDone());
      EXPECT_EQ(again.asked.size(), 1u);  // no overwrite question
      EXPECT_EQ(filesBelow(dir / "dest").size(), 2u);
    }
  }
}

TEST_F(StubFormTest, NothingSelectedRestoresNothing) {
  const auto sa = makeStandalone(dir, "sa.exe", kProgram, "pw", {{"a.txt", "A", "pw"}});
  auto form = open(sa.path);
  for (auto& item : form->ListView) item.Selected = false;
  run(*form, "pw");
  EXPECT_TRUE(restored().empty());
  EXPECT_FALSE(form->Closed);
}

// Nothing appended (a trailer of 0): said at once, no password asked.
TEST_F(StubFormTest, ProgramAloneSaysItCarriesNoFiles) {
  writeFile(dir / "alone", kProgram + int32Bytes(0));
  auto form = open(dir / "alone");
  EXPECT_TRUE(form->Corrupted);
  EXPECT_TRUE(form->ListView.empty());
  ASSERT_FALSE(host.asked.empty());
  EXPECT_NE(host.asked.back().find(stub::kNoFiles), std::string::npos) << host.asked.back();
  EXPECT_TRUE(restored().empty());
}

TEST_F(StubFormTest, DamagedFilesAreCorruptedAndWriteNothing) {
  const auto sa = makeStandalone(dir, "sa.exe", kProgram, "pw", {{"a.txt", "A", "pw"}});
  const std::string good = readFile(sa.path);
  const auto offset = static_cast<int32_t>(kProgram.size());
  const std::string archive = good.substr(kProgram.size(), good.size() - kProgram.size() - 4);
  // A file-ID list naming a path that would leave the destination.
  std::string unsafe = kProgram;
  {
    const std::string list = "/x/../../etc/Vlt~000001.tmp\t0=1\r\n";
    unsafe += int32Bytes(0) + int32Bytes(1) + int32Bytes(0);
    unsafe += int32Bytes(9) + "FILE:LIST" + int32Bytes(0) + std::string("EC2\0", 4);
    unsafe += int32Bytes(-static_cast<int32_t>(list.size())) + list + int32Bytes(0);
    unsafe += int32Bytes(0) + int32Bytes(offset);
  }
  const std::pair<const char*, std::string> cases[] = {
      {"too short", "ab"},
      {"negative offset", kProgram + archive + int32Bytes(-5)},
      {"offset beyond the file", kProgram + archive + int32Bytes(1 << 30)},
      {"offset in the trailer", kProgram + archive + int32Bytes(static_cast<int32_t>(good.size()))},
      {"title longer than the file",
       kProgram + int32Bytes(1 << 24) + archive.substr(4) + int32Bytes(offset)},
      {"file list cut short", kProgram + archive.substr(0, 40) + int32Bytes(offset)},
      {"unsafe stored path", unsafe},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    writeFile(dir / "damaged", bytes);
    RecordingStubHost h;
    stub::TForm1 form(h, dir / "damaged");
    form.FormCreate();
    EXPECT_TRUE(form.Corrupted);
    EXPECT_EQ(h.asked, (std::vector<std::string>{"Vaultine 2005|File corrupted|16"}));
  }
}

// A sealed file's archive is hashed before its list is read: a changed
// byte anywhere in it, or a stop while it is hashed, says so and reads
// nothing further; the intact file lists its files.
TEST_F(StubFormTest, SealedArchiveIsCheckedBeforeItsListIsRead) {
  // Large enough for the check to report its progress between blocks.
  const std::string big(3 << 20, 'b');
  const auto sa = makeStandalone(dir, "sa.exe", sealedProgram(), "pw",
                                 {{"a.txt", "A", "pw"}, {"big.bin", big, "pw"}});
  sealStandalone(sa.path);
  const std::string good = readFile(sa.path);
  const std::size_t archiveAt = sealedProgram().size();
  // A host that sends itself Ctrl-C the first time the check lets the
  // window draw.
  class StoppingHost : public RecordingStubHost {
   public:
    void processMessages() override {
      if (!sent) ::raise(SIGINT);
      sent = true;
    }
    bool sent = false;
  };
  const struct {
    const char* change;
    std::size_t at;  // 0: none
    bool stop;
    const char* said;  // empty: nothing said, the list is read
  } cases[] = {
      {"none", 0, false, ""},
      {"title length", archiveAt, false, "File corrupted"},
      {"the stored data", good.size() - 1000, false, "File corrupted"},
      {"the trailer", good.size() - 2, false, "File corrupted"},
      {"none, stopped while hashed", 0, true, "the check of the file was stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    std::string bytes = good;
    if (c.at != 0) bytes[c.at] ^= 0x10;
    writeFile(dir / "checked", bytes);
    StoppingHost h;
    h.sent = !c.stop;
    stub::TForm1 form(h, dir / "checked");
    form.FormCreate();
    EXPECT_EQ(form.Corrupted, *c.said != '\0');
    if (*c.said == '\0') {
      EXPECT_EQ(form.ListView.size(), 2u);
      EXPECT_TRUE(h.asked.empty());
      continue;
    }
    EXPECT_TRUE(form.ListView.empty());
    ASSERT_EQ(h.asked.size(), 1u);
    EXPECT_NE(h.asked[0].find(c.said), std::string::npos) << h.asked[0];
  }
}

TEST(StubMapBelow, StaysBelowTheDestination) {
  EXPECT_EQ(stub::TForm1::mapBelow("/out/", "/home/u/a.txt"), "/out/home/u/a.txt");
  EXPECT_EQ(stub::TForm1::mapBelow("/out", "//a.txt"), "/out/a.txt");
  // Paths below the sender's selection, as this release stores them.
  EXPECT_EQ(stub::TForm1::mapBelow("/out/", "trip/photos/a.jpg"), "/out/trip/photos/a.jpg");
  EXPECT_EQ(stub::TForm1::mapBelow("/out/", "a.txt"), "/out/a.txt");
  for (const char* unsafe :
       {"../b", "trip/../../b", "./a", "a//b", "/a/../../b", "/./a", "/a//b", "/", ""}) {
    EXPECT_EQ(stub::TForm1::mapBelow("/out/", unsafe), "") << unsafe;
  }
}

}  // namespace
}  // namespace vaultine::test
