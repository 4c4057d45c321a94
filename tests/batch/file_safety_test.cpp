// The batches on a folder that changes under them or holds things that are
// not files: an editor saving a new version while a file is encrypted, pipes,
// devices and links in a selected folder, permission bits, Stop inside a
// file, and names the listing must not accept.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "batch_fixture.h"
#include "platform/flush_group.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

enum class Engine { Verifying, NonVerifying, Strong };

const char* engineName(Engine e) {
  switch (e) {
    case Engine::Verifying:
      return "verifying";
    case Engine::NonVerifying:
      return "non-verifying";
    case Engine::Strong:
      return "strong";
  }
  return "";
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Hidden temporaries: none may stay after any batch.
std::set<std::string> hiddenFiles(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.path().filename().string().front() == '.') out.insert(e.path().string());
  }
  return out;
}

class FileSafety : public BatchTest {
 protected:
  // The faults come through the batch's own engines' events, mid-file:
  // one file at a time, on the batch's thread.
  FileSafety() { form.setFileThreads(1); }
  void useEngine(Engine engine) {
    form.CB4.setChecked(engine != Engine::NonVerifying);
    form.CBStrong.setChecked(engine == Engine::Strong);
  }
  crypto::KVFileEngine& engineFor(Engine engine) {
    switch (engine) {
      case Engine::Verifying:
        return form.KVCrypt1;
      case Engine::NonVerifying:
        return form.KVCrypt2;
      case Engine::Strong:
        return form.KVCrypt3;
    }
    return form.KVCrypt1;
  }
  // Runs `action` once, after the first block of the file the engine works on.
  void afterFirstBlock(crypto::KVFileEngine& engine, std::function<void()> action) {
    auto previous = engine.OnProgress;
    engine.OnProgress = [previous, action, done = false](crypto::KVFileEngine& e, int32_t total,
                                                         int32_t position) mutable {
      if (previous) previous(e, total, position);
      if (!done && position > 0) {
        done = true;
        action();
      }
    };
  }
};

// An editor saves by writing a new file and renaming it over the old one.
// Whether the batch deletes the original or replaces it in place, the new
// version stays as the editor wrote it.
TEST_F(FileSafety, EditorSavingDuringEncryptKeepsTheNewVersion) {
  const std::string oldText = randomBytes(2'500'000, 1);
  const std::string newText = "the version saved while the batch ran";
  for (Engine engine : {Engine::Verifying, Engine::NonVerifying, Engine::Strong}) {
    for (bool inPlace : {false, true}) {
      SCOPED_TRACE(std::string(engineName(engine)) + (inPlace ? ", in place" : ", beside"));
      fs::remove_all(dir / "d");
      file("d/report.txt", oldText);
      useEngine(engine);
      setDeleteOriginals(true);
      form.CB1.setChecked(!inPlace);
      afterFirstBlock(engineFor(engine), [&] {
        writeFile(dir / "d/.report.txt.new", newText);
        fs::rename(dir / "d/.report.txt.new", dir / "d/report.txt");
      });
      const std::string reason =
          inPlace ? "\"" + dir / "d/report.txt" + "\" " + platform::kChangedWhileRunning
                  : "\"" + dir / "d/report.txt" + "\" was kept: " + platform::kChangedWhileRunning;
      encrypt({"d"}, "These files could not be encrypted:\n\n" + reason);
      EXPECT_EQ(readFile(dir / "d/report.txt"), newText);
      // Beside: the copy of the old version is complete and kept.
      EXPECT_EQ(fs::exists(dir / "d/F000001.vlt"), !inPlace);
      EXPECT_TRUE(hiddenFiles(dir / "d").empty());
      engineFor(engine).OnProgress = form.KVCrypt1.OnProgress;
    }
  }
}

// Pipes, devices, sockets and links below a selected folder are named and
// left alone, whatever a link points to; the regular file beside them is
// encrypted. Nothing blocks on the pipe.
TEST_F(FileSafety, OnlyRegularFilesOfAFolderAreWorkedOn) {
  file("d/plain.txt", "plain");
  writeFile(dir / "secret.key", "private key outside the selection");
  ::chmod((dir / "secret.key").c_str(), 0600);
  ASSERT_EQ(::mkfifo((dir / "d/pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "secret.key", dir / "d/key-link");
  fs::create_symlink("/dev/zero", dir / "d/zero-link");
  const bool device = ::mknod((dir / "d/zero").c_str(), S_IFCHR | 0600, ::makedev(1, 5)) == 0;
  setDeleteOriginals(true);
  std::vector<std::string> skipped = {"key-link", "pipe", "zero-link"};
  if (device) skipped.push_back("zero");
  form.selected = {"d"};
  host.expect(kDeleteOriginals, kOk, 49);
  host.expect(kRiskWarning, kYes, 52);
  host.expect(ScriptedHost::kAnyText, kOk);  // the outcome and skipped entries, checked below
  form.SE2Click();
  ASSERT_FALSE(host.asked.empty());
  const std::string& report = host.asked.back().text;
  // Every listed file was encrypted: a success, the skipped entries said below it.
  EXPECT_EQ(
      report.rfind("Done with success\n\nThese items of the selection were left as they are:", 0),
      0u)
      << report;
  EXPECT_TRUE(form.Problems().empty());
  for (const auto& name : skipped) {
    EXPECT_NE(report.find("\"" + dir / ("d/" + name) + "\" was skipped"), std::string::npos)
        << name << " in " << report;
  }
  EXPECT_EQ(form.Skipped().size(), skipped.size());
  EXPECT_FALSE(fs::exists(dir / "d/plain.txt"));
  EXPECT_TRUE(fs::exists(dir / "d/F000001.vlt"));
  EXPECT_FALSE(fs::exists(dir / "d/F000002.vlt"));
  EXPECT_TRUE(fs::is_symlink(dir / "d/key-link"));
  EXPECT_TRUE(fs::is_fifo(dir / "d/pipe"));
  EXPECT_EQ(readFile(dir / "secret.key"), "private key outside the selection");
  EXPECT_EQ(modeOf(dir / "secret.key"), 0600u);
}

// The listing takes an entry's kind and identity from its folder's listing
// where that can stand for a look-up, and looks the entry up where it
// cannot (a listing without types, as some file systems give; no inode
// number; a listing of another folder): either way the files are worked on
// and the link and the pipe are named and left alone. An identity the
// listing got wrong makes the file's step refuse the file, never act on
// the other one.
TEST_F(FileSafety, EntriesAreJudgedAlikeFromTheListingOrLookedUp) {
  writeFile(dir / "secret.key", "private key outside the selection");
  struct stat secret {};
  ASSERT_EQ(::stat((dir / "secret.key").c_str(), &secret), 0);
  platform::Folder here;
  ASSERT_TRUE(here.open(dir.path()));
  // Where listings are not trusted, every entry is looked up anyway.
  const bool exact = here.identityIfListingsExact().has_value();
  struct Case {
    const char* name;
    std::function<void(shell::ListedEntry&)> change;
    bool refusedWhereTrusted;
  };
  const Case cases[] = {
      {"as listed", [](shell::ListedEntry&) {}, false},
      {"no type", [](shell::ListedEntry& e) { e.type = DT_UNKNOWN; }, false},
      {"no inode", [](shell::ListedEntry& e) { e.inode = 0; }, false},
      {"another folder listed", [](shell::ListedEntry& e) { ++e.folderInode; }, false},
      {"the inode of another file",
       [&](shell::ListedEntry& e) { e.inode = static_cast<uint64_t>(secret.st_ino); }, true},
  };
  const auto found = form.FindFile1.OnFound;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "d");
    file("d/plain.txt", "plain");
    file("d/sub/deep.txt", "deep");
    ASSERT_EQ(::mkfifo((dir / "d/pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "secret.key", dir / "d/key-link");
    form.FindFile1.OnFound = [&](shell::TFindFile& sender, const std::string& folder,
                                 const shell::TSearchRec& info) {
      shell::TSearchRec changed = info;
      c.change(changed.listed);
      found(sender, folder, changed);
    };
    setDeleteOriginals(true);
    form.selected = {"d"};
    host.expect(kDeleteOriginals, kOk, 49);
    host.expect(kRiskWarning, kYes, 52);
    host.expect(ScriptedHost::kAnyText, kOk);  // the outcome, checked below
    form.SE2Click();
    ASSERT_FALSE(host.asked.empty());
    const std::string& report = host.asked.back().text;
    const bool refused = c.refusedWhereTrusted && exact;
    EXPECT_EQ(report.find(platform::kChangedWhileRunning) != std::string::npos, refused) << report;
    for (const char* name : {"key-link", "pipe"}) {
      EXPECT_NE(report.find("\"" + dir / "d/" + name + "\" was skipped"), std::string::npos)
          << name << " in " << report;
    }
    EXPECT_EQ(fs::exists(dir / "d/plain.txt"), refused);
    EXPECT_EQ(fs::exists(dir / "d/sub/deep.txt"), refused);
    EXPECT_TRUE(fs::is_symlink(dir / "d/key-link"));
    EXPECT_TRUE(fs::is_fifo(dir / "d/pipe"));
    EXPECT_EQ(readFile(dir / "secret.key"), "private key outside the selection");
  }
  form.FindFile1.OnFound = found;
}

TEST_F(FileSafety, ALinkNamedInTheSelectionIsRefused) {
  file("target.txt", "target");
  fs::create_symlink(dir / "target.txt", dir / "link.txt");
  setDeleteOriginals(true);
  form.selected = {"link.txt"};
  host.expect(kDeleteOriginals, kOk, 49);
  host.expect(kRiskWarning, kYes, 52);
  host.expect("These items of the selection were left as they are:\n\n\"" + dir / "link.txt" +
                  "\" was skipped: it is a symbolic link (links are not followed)",
              kOk, 48);
  host.expect("You must select at least 1 file or directory to encrypt", kOk, 48);
  form.SE2Click();
  EXPECT_EQ(readFile(dir / "target.txt"), "target");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
}

// Every output takes the permission bits of its input, beside and in place,
// in every format, and a decrypted file comes back with its own.
TEST_F(FileSafety, PermissionBitsSurviveEncryptAndDecrypt) {
  for (Engine engine : {Engine::Verifying, Engine::NonVerifying, Engine::Strong}) {
    for (bool inPlace : {false, true}) {
      for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{04755}}) {
        SCOPED_TRACE(std::string(engineName(engine)) + (inPlace ? ", in place, " : ", beside, ") +
                     std::to_string(mode));
        fs::remove_all(dir / "m");
        file("m/a.txt", "private");
        ASSERT_EQ(::chmod((dir / "m/a.txt").c_str(), mode), 0);
        useEngine(engine);
        setDeleteOriginals(true);
        form.CB1.setChecked(!inPlace);
        encrypt({"m"});
        const std::string encrypted = dir / (inPlace ? "m/a.txt" : "m/F000001.vlt");
        EXPECT_EQ(modeOf(encrypted), mode & 0777);  // set-id bits never pass
        form.CB4.setChecked(engine != Engine::NonVerifying);
        decrypt({"m"});
        EXPECT_EQ(readFile(dir / "m/a.txt"), "private");
        EXPECT_EQ(modeOf(dir / "m/a.txt"), mode & 0777);
        EXPECT_TRUE(hiddenFiles(dir / "m").empty());
      }
    }
  }
}

// Stop inside a large file: the engine stops at its next block, the
// unfinished output is gone, the original is as it was, and the next batch
// in that folder works.
TEST_F(FileSafety, StopInsideAFileRemovesTheUnfinishedOutput) {
  const std::string content = randomBytes(3'000'000, 2);
  for (Engine engine : {Engine::Verifying, Engine::NonVerifying, Engine::Strong}) {
    for (bool inPlace : {false, true}) {
      SCOPED_TRACE(std::string(engineName(engine)) + (inPlace ? ", in place" : ", beside"));
      fs::remove_all(dir / "s");
      file("s/big.bin", content);
      useEngine(engine);
      setDeleteOriginals(true);
      form.CB1.setChecked(!inPlace);
      afterFirstBlock(engineFor(engine), [&] { form.SE10Click(); });
      form.selected = {"s"};
      host.expect(kDeleteOriginals, kOk, 49);
      host.expect(kRiskWarning, kYes, 52);
      host.expect("Confirme ?", kYes, 52);
      form.SE2Click();
      EXPECT_FALSE(form.BatchRunning());
      EXPECT_EQ(form.DoneCount(), 0);
      EXPECT_EQ(files(), std::set<std::string>{"s/big.bin"});
      EXPECT_EQ(readFile(dir / "s/big.bin"), content);
      EXPECT_TRUE(hiddenFiles(dir / "s").empty());
      engineFor(engine).OnProgress = form.KVCrypt1.OnProgress;
      encrypt({"s"});
      EXPECT_EQ(form.DoneCount(), 1);
    }
  }
}

// A "___.~--" left by a run that was killed (earlier releases wrote there)
// neither blocks an in-place encryption nor is taken for its output.
TEST_F(FileSafety, AStaleSamePathTemporaryIsNotInTheWay) {
  file("k/a.txt", "alpha");
  writeFile(dir / "k/___.~--", "left by a killed run");
  form.CB1.setChecked(false);
  setDeleteOriginals(true);
  form.selected = {"k/a.txt"};
  encrypt({"k/a.txt"});
  EXPECT_EQ(form.DoneCount(), 1);
  EXPECT_NE(readFile(dir / "k/a.txt"), "alpha");
  EXPECT_EQ(readFile(dir / "k/___.~--"), "left by a killed run");
}

TEST_F(FileSafety, WipeRefusesAFileWithOtherNames) {
  file("w/a.txt", "shared data");
  ASSERT_EQ(::link((dir / "w/a.txt").c_str(), (dir / "elsewhere.txt").c_str()), 0);
  form.selected = {"w"};
  host.expect(kWipeQuestion, kYes, 308);
  host.expect(ScriptedHost::kAnyText, kOk);
  form.SE9Click();
  ASSERT_FALSE(host.asked.empty());
  EXPECT_NE(host.asked.back().text.find("other name(s) (hard links)"), std::string::npos)
      << host.asked.back().text;
  EXPECT_EQ(readFile(dir / "w/a.txt"), "shared data");
  EXPECT_EQ(readFile(dir / "elsewhere.txt"), "shared data");
}

// The window's batch while another process swaps a selected subfolder with
// a link to an outside folder whose files have the same names, again and
// again: outputs go into the selection only, and no outside file is
// written, replaced or deleted, on any number of threads.
class FolderSwap : public BatchTest {};

TEST_F(FolderSwap, NoOutsideFileIsTouched) {
  constexpr int kFiles = 400;
  for (const bool inPlace : {false, true}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(inPlace ? "in place" : "beside") + ", round " +
                   std::to_string(round));
      fs::remove_all(dir / "top");
      fs::remove_all(dir / "victim");
      fs::create_directories(dir / "victim");
      std::set<std::string> outside;
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i);
        file("top/sub/" + name, "selected " + name + std::string(20000, '.'));
        writeFile(dir / ("victim/" + name), "not selected " + name);
        outside.insert(name);
      }
      fs::create_symlink("../victim", dir / "top/lnk");
      setDeleteOriginals(true);
      form.CB1.setChecked(!inPlace);

      std::atomic<bool> stop{false};
      std::atomic<int> swaps{0};
      std::thread swapper;
      std::once_flag started;
      // From the first file's first durable step on: the files are listed.
      platform::testing::traceDurableSteps([&](platform::testing::DurableStep, const std::string&) {
        std::call_once(started, [&] {
          swapper = std::thread([&] {
            const std::string a = dir / "top/sub";
            const std::string b = dir / "top/lnk";
            while (!stop.load()) {
              if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
                ++swaps;
              }
              std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
          });
        });
      });
      encrypt({"top"}, ScriptedHost::kAnyText);
      platform::testing::traceDurableSteps({});
      stop = true;
      if (swapper.joinable()) swapper.join();
      ASSERT_GT(swaps.load(), 2) << "the swap never ran";
      std::set<std::string> names;
      for (const auto& e : fs::directory_iterator(dir / "victim")) {
        names.insert(e.path().filename().string());
      }
      ASSERT_EQ(names, outside);
      for (const std::string& name : outside) {
        ASSERT_EQ(readFile(dir / ("victim/" + name)), "not selected " + name);
      }
    }
  }
}

// A folder that is not absolute would be looked up from the program's
// working folder: refused before anything is listed.
TEST_F(FileSafety, ARelativeFolderIsRefused) {
  for (const char* folder : {"", "relative/"}) {
    form.CurrentFolder = folder;
    form.selected = {"a.txt"};
    host.expect(kKeepOriginals, kOk, 49);
    host.expect(kRiskWarning, kYes, 52);
    host.expect("Internal error: the folder of the selection (\"" + std::string(folder) +
                    "\") is not an absolute path.\nNothing was done.",
                kOk, 16);
    form.SE2Click();
    EXPECT_FALSE(form.BatchRunning());
  }
}

}  // namespace
}  // namespace vaultine::test
