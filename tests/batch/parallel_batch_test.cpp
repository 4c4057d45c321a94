// Batches that run several files at once: the outputs, their names, the
// reports and the counts are those of one file after the other, whatever
// the number of threads; Stop leaves every file whole.
#include <algorithm>
#include <map>

#include "batch_fixture.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// Every file below `root` (a folder path ending in '/'), by relative path,
// with its content.
std::map<std::string, std::string> contents(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) out[e.path().string().substr(root.size())] = readFile(e.path());
  }
  return out;
}

struct ThreadCase {
  const char* title;
  bool strong;
  bool deleteOriginals;
};

class ParallelBatch : public BatchTest, public ::testing::WithParamInterface<ThreadCase> {
 protected:
  // 3 folders of 25 files, some of two chunks' worth of the compatibility
  // format, encrypted then decrypted with `threads` at once; returns what
  // the folder held after each.
  std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>> run(
      std::size_t threads) {
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    for (int d = 0; d < 3; ++d) {
      for (int f = 0; f < 25; ++f) {
        const std::string name = "d" + std::to_string(d) + "/f" + std::to_string(f);
        file(name, f % 7 == 0 ? std::string(250000, static_cast<char>('a' + f)) : name);
      }
    }
    form.setFileThreads(threads);
    form.CBStrong.setChecked(GetParam().strong);
    setDeleteOriginals(GetParam().deleteOriginals);
    form.KVCrypt3.setDeleteFileIn(GetParam().deleteOriginals);
    encrypt({"d0", "d1", "d2"});
    EXPECT_EQ(form.DoneCount(), 75);
    auto encrypted = contents(dir.path());
    // Encrypted bytes differ from run to run: only their names and sizes compare.
    for (auto& [name, bytes] : encrypted) bytes = std::to_string(bytes.size());
    // Kept originals would stand in the decrypted files' way.
    for (const auto& [name, bytes] : contents(dir.path())) {
      if (name.find("/F") == std::string::npos) fs::remove(dir / name);
    }
    decrypt({"d0", "d1", "d2"});
    EXPECT_EQ(form.DoneCount(), 75);
    auto after = contents(dir.path());
    for (auto& [name, bytes] : after) {
      if (name.find("/F") != std::string::npos) bytes = std::to_string(bytes.size());
    }
    return {encrypted, after};
  }
};

TEST_P(ParallelBatch, GivesWhatOneFileAfterTheOtherGives) {
  const auto one = run(1);
  for (std::size_t threads : {2u, 5u}) {
    SCOPED_TRACE(threads);
    const auto many = run(threads);
    // The numbered names went to the same files, in listing order...
    if (!GetParam().strong) {
      EXPECT_EQ(many.first, one.first);
    }
    std::set<std::string> names;
    for (const auto& [name, size] : many.first) names.insert(name);
    std::set<std::string> expected;
    for (const auto& [name, size] : one.first) expected.insert(name);
    EXPECT_EQ(names, expected);
    // ...and came back as the same files.
    EXPECT_EQ(many.second, one.second);
  }
  EXPECT_EQ(one.second.size(), GetParam().deleteOriginals ? 75u : 150u);
}

INSTANTIATE_TEST_SUITE_P(Table, ParallelBatch,
                         ::testing::Values(ThreadCase{"Compat", false, false},
                                           ThreadCase{"CompatDeleting", false, true},
                                           ThreadCase{"Strong", true, false},
                                           ThreadCase{"StrongDeleting", true, true}),
                         [](const auto& info) { return std::string(info.param.title); });

// Two encrypted files that hold the same name, decrypted in one batch
// without overwriting: the first in listing order takes the name and the
// second is refused, however many threads run.
TEST_F(BatchTest, TheFirstFileOfTwoWithOneNameTakesItWhateverTheThreads) {
  for (std::size_t threads : {1u, 2u, 6u}) {
    SCOPED_TRACE(threads);
    fs::remove_all(dir.path());
    for (const char* side : {"a", "b"}) {
      file(std::string(side) + "/same.txt", std::string("from ") + side);
      encrypt({side});
    }
    fs::create_directories(dir / "c");
    // Padding files ahead of and between them keep the threads busy.
    for (int i = 0; i < 8; ++i) {
      file("c/p" + std::to_string(i), "pad");
    }
    form.CB1.setChecked(false);
    encrypt({"c"});
    form.CB1.setChecked(true);
    fs::rename(dir / "a/F000001.vlt", dir / "c/p3x");
    fs::rename(dir / "b/F000001.vlt", dir / "c/p6x");
    form.setFileThreads(threads);
    form.selected = {"c"};
    host.expect(kOverwriteQuestion, kNo, 52);
    host.expect("Confirme ?", kYes, 36);
    host.expect(ScriptedHost::kAnyText, kOk);  // the error report, naming p6x
    host.expect("Done", kOk);
    form.SE3Click();
    EXPECT_EQ(readFile(dir / "c/same.txt"), "from a");
    ASSERT_EQ(form.Problems().size(), 1u);
    EXPECT_EQ(form.Problems()[0].path, dir / "c/p6x");
    EXPECT_EQ(form.DoneCount(), 9);
  }
}

// Stop in the middle of a batch with originals deleted: every file is its
// original or a complete output, and the count is the files done.
TEST_F(BatchTest, StopInAManyThreadBatchLeavesEveryFileWholeAndCounted) {
  // Two blocks each: the threads are still busy when Stop comes.
  const auto content = [](const std::string& n) { return std::string(120000, 'x') + n; };
  for (int i = 0; i < 300; ++i) file("s/f" + std::to_string(i), content(std::to_string(i)));
  setDeleteOriginals(true);
  form.setFileThreads(3);
  form.selected = {"s"};
  host.expect(kDeleteOriginals, kOk);
  host.expect(kRiskWarning, kYes);
  host.duringMessages([&] { form.SE10Click(); }, 5);
  host.expect("Confirme ?", kYes, 52);
  form.SE2Click();
  int originals = 0;
  int outputs = 0;
  for (const auto& [name, bytes] : contents(dir / "s/")) {
    if (name.starts_with("F")) {
      ++outputs;
    } else {
      ++originals;
    }
  }
  EXPECT_EQ(originals + outputs, 300);
  EXPECT_EQ(form.DoneCount(), outputs);
  EXPECT_GT(originals, 0);
  // What is left decrypts whole: the outputs are complete files.
  setDeleteOriginals(false);
  form.setFileThreads(1);
  decrypt({"s"}, false, {kUndecrypted});
  EXPECT_EQ(form.DoneCount(), outputs);
  std::set<std::string> plain;
  for (const auto& [name, bytes] : contents(dir / "s/")) {
    if (!name.starts_with("F")) {
      EXPECT_EQ(bytes, content(name.substr(1)));
      plain.insert(name);
    }
  }
  EXPECT_EQ(plain.size(), 300u);
}

}  // namespace
}  // namespace vaultine::test
