// Outputs that delete or replace a file are flushed a group at a time: the
// order of the steps that make them durable, what a kill at each of those
// steps leaves on the disk, and a deferred removal that finds its original
// changed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "batch_fixture.h"
#include "crypto/kvcrypt_s.h"
#include "platform/flush_group.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
using platform::testing::DurableStep;

enum class Route {
  EncryptDelete,        // --delete-originals, numbered names
  EncryptDeleteStrong,  // the same in the strong format
  EncryptInPlace,       // --keep-names: each output replaces its original
  DecryptDelete,        // --delete-encrypted
  EncryptKeep,          // originals kept: nothing is flushed
  DecryptKeep,
};

struct Case {
  const char* title;
  Route route;
  bool eachFile = false;  // as on a file system whose syncfs is not trusted
};

bool deletes(Route r) { return r != Route::EncryptKeep && r != Route::DecryptKeep; }
bool decrypts(Route r) { return r == Route::DecryptDelete || r == Route::DecryptKeep; }

// The steps of a run, in order (they come from more than one thread).
class StepLog {
 public:
  StepLog() {
    platform::testing::traceDurableSteps([this](DurableStep step, const std::string& name) {
      const std::lock_guard lock(mutex_);
      steps_.emplace_back(step, name);
    });
  }
  ~StepLog() { platform::testing::traceDurableSteps({}); }
  StepLog(const StepLog&) = delete;
  StepLog& operator=(const StepLog&) = delete;
  std::vector<std::pair<DurableStep, std::string>> steps() {
    const std::lock_guard lock(mutex_);
    return steps_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<DurableStep, std::string>> steps_;
};

// What an encrypted file holds: its stored name and its plain content.
std::optional<std::pair<std::string, std::string>> openEncrypted(const std::string& path) {
  TempDir scratch;
  const std::string copy = scratch / "copy.enc";
  fs::copy_file(path, copy);
  std::unique_ptr<crypto::KVFileEngine> engine;
  if (crypto::isStrongFile(copy)) {
    engine = std::make_unique<crypto::TKVCryptS>();
  } else {
    auto compat = std::make_unique<crypto::TKVCrypt>();
    compat->setTir(batch::kMainTir);
    compat->setVerif(batch::kMainVerif);
    engine = std::move(compat);
  }
  engine->setPassword("password");
  engine->setRenameOnDecrypt(true);
  engine->setDeleteFileIn(false);
  engine->setInFile(copy);
  engine->setOutFile(copy);
  engine->Decrypt();
  if (engine->lastError() != crypto::EngineError::None) return std::nullopt;
  const std::string name = fs::path(engine->writtenFile()).filename().string();
  return std::make_pair(name, readFile(engine->writtenFile()));
}

class GroupedFlush : public BatchTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Seven files (in one folder: the steps name entries): groups of three
  // give two full groups and one the end of the batch closes.
  void SetUp() override {
    for (int i = 0; i < 7; ++i) {
      const std::string name = "p" + std::to_string(i) + ".txt";
      plain_[name] = "content of " + name + randomBytes(300, i);
    }
    platform::testing::flushEachFile(GetParam().eachFile);
  }
  void TearDown() override { platform::testing::flushEachFile(false); }

  // The folder as the run starts: the plain files, or their encrypted forms.
  void lay() {
    fs::remove_all(dir / "a");
    for (const auto& [name, content] : plain_) file("a/" + name, content);
    if (decrypts(GetParam().route)) {
      setDeleteOriginals(true);
      encrypt({"a"});
      ASSERT_EQ(files().size(), plain_.size());
    }
  }

  // The run itself, groups of three.
  void run() {
    const Route route = GetParam().route;
    form.flushGroup().setLimits({3, int64_t{1} << 40, int64_t{1} << 40});
    setDeleteOriginals(deletes(route));
    form.CBStrong.setChecked(route == Route::EncryptDeleteStrong);
    form.CB1.setChecked(route != Route::EncryptInPlace);
    if (decrypts(route)) {
      decrypt({"a"});
    } else {
      encrypt({"a"});
    }
  }

  // Every file is one of the plain files, whole, or an encrypted file that
  // opens to one of them; every plain file is there in one form or both;
  // no temporary is left.
  void expectEachFileWhole(const std::string& when) {
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (!e.is_regular_file()) continue;
      const std::string path = e.path().string();
      const std::string name = e.path().filename().string();
      if (name.front() == '.') {
        // A file that takes another's place is named under a hidden name
        // first and exchanged with it, and the file it replaced is then
        // removed under that hidden name: a kill between two of those
        // steps, while another thread's step is traced, leaves the hidden
        // name, which must hold a whole output or a whole original.
        const std::string bytes = readFile(path);
        const bool original = std::any_of(plain_.begin(), plain_.end(),
                                          [&](const auto& p) { return p.second == bytes; });
        const auto opened = original ? std::nullopt : openEncrypted(path);
        ASSERT_TRUE(original || (opened && plain_.count(opened->first) &&
                                 opened->second == plain_[opened->first]))
            << when << ": temporary " << path;
        continue;
      }
      const auto plain = plain_.find(name);
      if (plain != plain_.end() && readFile(path) == plain->second) {
        found.insert(name);
        continue;
      }
      const auto opened = openEncrypted(path);
      ASSERT_TRUE(opened) << when << ": " << path << " is neither a whole file nor a whole output";
      ASSERT_TRUE(plain_.count(opened->first)) << when << ": " << path;
      ASSERT_EQ(opened->second, plain_[opened->first]) << when << ": " << path;
      found.insert(opened->first);
    }
    EXPECT_EQ(found.size(), plain_.size()) << when << ": a file is lost";
  }

  // Encrypted name to plain name, for the encrypted files there now.
  std::map<std::string, std::string> storedNames() {
    std::map<std::string, std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (!e.is_regular_file()) continue;
      if (auto opened = openEncrypted(e.path().string())) {
        names[e.path().filename().string()] = opened->first;
      }
    }
    return names;
  }

  std::map<std::string, std::string> plain_;
};

// A file is removed or replaced only once what stands for it is on the
// disk: its output named before a whole flush, or flushed on its own. The
// flushes come a group at a time, and not at all where nothing goes.
TEST_P(GroupedFlush, OriginalsGoOnlyAfterTheFlushOfTheirOutputs) {
  const Route route = GetParam().route;
  lay();
  const auto before = storedNames();
  std::vector<std::pair<DurableStep, std::string>> steps;
  {
    StepLog log;
    run();
    steps = log.steps();
  }
  expectEachFileWhole("after the batch");
  // Which output stands for which original, by entry name.
  std::map<std::string, std::string> outputOf;
  if (decrypts(route)) {
    outputOf = before;
  } else if (route != Route::EncryptInPlace) {
    for (const auto& [encrypted, plain] : storedNames()) outputOf[plain] = encrypted;
  }

  std::size_t wholeFlushes = 0;
  std::size_t gone = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& [step, name] = steps[i];
    if (step == DurableStep::Flushed && name.empty()) ++wholeFlushes;
    if (step != DurableStep::Removed && step != DurableStep::Replaced) continue;
    ++gone;
    // The output: flushed on its own before this step, or complete (named
    // or held) before a whole flush that came before this step.
    const std::string output = step == DurableStep::Replaced ? name : outputOf[name];
    ASSERT_FALSE(output.empty()) << name;
    bool durable = false;
    bool complete = false;
    for (std::size_t j = 0; j < i && !durable; ++j) {
      const auto& [earlier, what] = steps[j];
      if (earlier == DurableStep::Flushed && what == output) durable = true;
      if ((earlier == DurableStep::Named || earlier == DurableStep::Held) && what == output) {
        complete = true;
      }
      if (earlier == DurableStep::Flushed && what.empty() && complete) durable = true;
    }
    EXPECT_TRUE(durable) << name << " went before " << output << " was on the disk";
  }
  if (!deletes(route)) {
    EXPECT_EQ(gone, 0u);
    for (const auto& [step, name] : steps) EXPECT_NE(step, DurableStep::Flushed) << name;
    return;
  }
  EXPECT_EQ(gone, plain_.size());
  if (GetParam().eachFile) {
    EXPECT_EQ(wholeFlushes, 0u);
  } else {
    // Groups of three: three groups, and once more for the last removals.
    EXPECT_GE(wholeFlushes, 3u);
    EXPECT_LE(wholeFlushes, 5u);
  }
}

// The batch killed (SIGKILL) after each of its steps in turn: whatever the
// step, every file is there whole, as itself or as its complete output.
TEST_P(GroupedFlush, AKillAtAnyStepLeavesEveryFileWhole) {
  const Route route = GetParam().route;
  int kills = 0;
  for (int at = 1; at < 100; ++at) {
    lay();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child dies at its `at`-th step, from whichever thread takes it.
      static std::atomic<int> count{0};
      platform::testing::traceDurableSteps([at](DurableStep, const std::string&) {
        if (++count == at) ::kill(::getpid(), SIGKILL);
      });
      run();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      expectEachFileWhole("after the whole batch");
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ++kills;
    expectEachFileWhole("killed at step " + std::to_string(at));
    if (HasFatalFailure()) return;
  }
  // Several steps per file where a file goes; only the namings where none
  // does (no flush at all).
  if (deletes(route)) {
    EXPECT_GE(kills, static_cast<int>(plain_.size()));
  } else {
    EXPECT_EQ(kills, static_cast<int>(plain_.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GroupedFlush,
    ::testing::Values(Case{"EncryptDelete", Route::EncryptDelete},
                      Case{"EncryptDeleteStrong", Route::EncryptDeleteStrong},
                      Case{"EncryptInPlace", Route::EncryptInPlace},
                      Case{"DecryptDelete", Route::DecryptDelete},
                      Case{"EncryptKeep", Route::EncryptKeep},
                      Case{"DecryptKeep", Route::DecryptKeep},
                      Case{"EncryptDeleteEachFile", Route::EncryptDelete, true},
                      Case{"EncryptInPlaceEachFile", Route::EncryptInPlace, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.title); });

// An original written to after it was read, while its removal waited for
// the group: it is kept and named as a kept original is, and its (older)
// output stays beside it; an in-place output is dropped instead. One thread,
// so that the first output named is p0's and p0 was read before its change.
class DeferredChange : public BatchTest {
 protected:
  DeferredChange() { form.setFileThreads(1); }
};

TEST_F(DeferredChange, AnOriginalRewrittenBeforeTheGroupClosesIsKept) {
  file("a/p0.txt", "first");
  file("a/p1.txt", "second");
  setDeleteOriginals(true);
  form.flushGroup().setLimits({16, int64_t{1} << 40, int64_t{1} << 40});
  {
    // As soon as the first output is named, p0.txt gets a new content.
    bool rewritten = false;
    platform::testing::traceDurableSteps([&](DurableStep step, const std::string&) {
      if (step == DurableStep::Named && !rewritten) {
        rewritten = true;
        writeFile(dir / "a/p0.txt", "first, edited");
      }
    });
    const std::string kept = "\"" + dir / "a/p0.txt" + "\" was kept: changed while the batch ran";
    encrypt({"a"}, "These files could not be encrypted:\n\n" + kept);
    platform::testing::traceDurableSteps({});
  }
  EXPECT_EQ(readFile(dir / "a/p0.txt"), "first, edited");
  EXPECT_FALSE(fs::exists(dir / "a/p1.txt"));
  EXPECT_EQ(files(), (std::set<std::string>{"a/F000001.vlt", "a/F000002.vlt", "a/p0.txt"}));
  ASSERT_EQ(form.Problems().size(), 1u);
  EXPECT_EQ(form.Problems()[0].path, dir / "a/p0.txt");
  EXPECT_EQ(form.DoneCount(), 2);
}

TEST_F(DeferredChange, AnInPlaceOriginalRewrittenBeforeTheGroupClosesStays) {
  file("a/p0.txt", "first");
  file("a/p1.txt", "second");
  form.CB1.setChecked(false);
  form.flushGroup().setLimits({16, int64_t{1} << 40, int64_t{1} << 40});
  {
    bool rewritten = false;
    platform::testing::traceDurableSteps([&](DurableStep step, const std::string& name) {
      if (step == DurableStep::Held && name == "p0.txt" && !rewritten) {
        rewritten = true;
        writeFile(dir / "a/p0.txt", "first, edited");
      }
    });
    encrypt({"a"}, "These files could not be encrypted:\n\n\"" + dir / "a/p0.txt" +
                       "\" changed while the batch ran");
    platform::testing::traceDurableSteps({});
  }
  EXPECT_EQ(readFile(dir / "a/p0.txt"), "first, edited");
  const auto opened = openEncrypted(dir / "a/p1.txt");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->second, "second");
  EXPECT_EQ(form.DoneCount(), 1);
}

}  // namespace
}  // namespace vaultine::test
