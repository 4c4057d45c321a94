// vaultine-cli against a folder that another process changes while it
// works, and against the signals a user or the system sends mid-file. Real
// processes, real files: what is left on disk is what counts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> cliArgs(std::vector<std::string> args) {
  args.insert(args.begin(), VAULTINE_CLI);
  return args;
}

ProcessResult cli(std::vector<std::string> args, const std::string& input = "pw\n") {
  return runProcess(cliArgs(std::move(args)), input);
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Swaps two entries of a folder again and again (RENAME_EXCHANGE) on a
// thread of its own until stop() or the end of the object.
class FolderSwapper {
 public:
  FolderSwapper(std::string a, std::string b, std::chrono::microseconds pause)
      : thread_([this, a = std::move(a), b = std::move(b), pause] {
          while (!stop_.load()) {
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
              ++swaps_;
            }
            std::this_thread::sleep_for(pause);
          }
        }) {}
  ~FolderSwapper() { stop(); }
  FolderSwapper(const FolderSwapper&) = delete;
  FolderSwapper& operator=(const FolderSwapper&) = delete;
  // Stops the swapping; returns how many swaps were made.
  int stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return swaps_.load();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

// A subfolder of the selection is swapped, again and again, with a link to
// a folder outside it whose files have the same names. Whenever the swap
// lands, the wipe must find the link and leave the outside folder alone.
TEST(CliFileSafety, WipeNeverFollowsAFolderSwappedForALink) {
  TempDir base;
  const std::string top = base / "top";
  fs::create_directories(top + "/sub");
  fs::create_directories(base / "victim");
  for (int i = 0; i < 400; ++i) {
    const std::string name = "f" + std::to_string(i);
    writeFile(top + "/sub/" + name, "selected " + name);
    writeFile(base / ("victim/" + name), "not selected " + name);
  }
  fs::create_symlink("../victim", top + "/lnk");

  FolderSwapper swapper(top + "/sub", top + "/lnk", 300us);
  const ProcessResult r = cli({"wipe", "--yes", top}, "");
  ASSERT_GT(swapper.stop(), 2) << "the swap never ran during the wipe";
  for (int i = 0; i < 400; ++i) {
    const std::string name = "f" + std::to_string(i);
    ASSERT_EQ(readFile(base / ("victim/" + name)), "not selected " + name) << r.err;
  }
  EXPECT_TRUE(fs::is_symlink(top + "/sub") || fs::is_symlink(top + "/lnk"));
  EXPECT_EQ(namesIn(base / "victim").size(), 400u);
}

// The same swap against the commands that write beside what they read:
// whatever the timing, every output goes into the selected folder and no
// file of the outside folder is written, replaced or deleted.
TEST(CliFileSafety, OutputsNeverGoThroughAFolderSwappedForALink) {
  struct Case {
    const char* what;
    std::vector<std::string> prepare;  // run on the selection first (password "pw")
    std::vector<std::string> command;
  };
  const Case cases[] = {
      {"encrypt --delete-originals", {}, {"encrypt", "--password-stdin", "--delete-originals"}},
      {"encrypt --keep-names", {}, {"encrypt", "--password-stdin", "--keep-names"}},
      {"decrypt --overwrite",
       {"encrypt", "--password-stdin", "--keep-names"},
       {"decrypt", "--password-stdin", "--overwrite"}},
      {"decrypt --delete-encrypted",
       {"encrypt", "--password-stdin", "--delete-originals"},
       {"decrypt", "--password-stdin", "--delete-encrypted"}},
  };
  constexpr int kFiles = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int round = 0; round < 3; ++round) {
      TempDir base;
      const std::string top = base / "top";
      fs::create_directories(top + "/sub");
      fs::create_directories(base / "victim");
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i);
        writeFile(top + "/sub/" + name, "selected " + name);
        writeFile(base / ("victim/" + name), "not selected " + name);
      }
      if (!c.prepare.empty()) {
        std::vector<std::string> args = c.prepare;
        args.push_back(top);
        const ProcessResult first = cli(args);
        ASSERT_EQ(first.exitCode, 0) << first.err;
      }
      fs::create_symlink("../victim", top + "/lnk");

      FolderSwapper swapper(top + "/sub", top + "/lnk", 200us);
      std::vector<std::string> args = c.command;
      args.push_back(top);
      const ProcessResult r = cli(args);
      ASSERT_GT(swapper.stop(), 2) << "the swap never ran";
      std::set<std::string> expected;
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i);
        expected.insert(name);
        ASSERT_EQ(readFile(base / ("victim/" + name)), "not selected " + name) << r.err;
      }
      ASSERT_EQ(namesIn(base / "victim"), expected) << r.err;
    }
  }
}

// Pipes, devices and links in a selected folder are named on standard
// error with their reason and left alone. The summary counts the files
// acted on and the skipped entries apart ("skipped: N"); only a file that
// was really not done makes the status 1.
TEST(CliFileSafety, EntriesThatAreNotFilesAreNamedAndCountedApart) {
  struct Case {
    const char* command;
    bool encryptedFirst;  // the three files are encrypted (originals deleted) before
    bool plainExtra;      // a file that is not encrypted joins them
    const char* summary;  // "%N": the number of skipped entries
    int exitCode;
  };
  const Case cases[] = {
      {"encrypt", false, false, "encrypted 3 files; skipped: %N", 0},
      {"decrypt", true, false, "decrypted 3 files; skipped: %N", 0},
      {"wipe", false, false, "wiped 3 files; skipped: %N", 0},
      {"decrypt", true, true, "decrypted 3 of 4 files; 1 not decrypted (listed above); skipped: %N",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.plainExtra ? " with a plain file" : ""));
    TempDir dir;
    fs::create_directories(dir / "d");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      writeFile(dir / ("d/" + std::string(name)), name);
    }
    writeFile(dir / "private.key", "key");
    ASSERT_EQ(::mkfifo((dir / "d/pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "private.key", dir / "d/key-link");
    std::vector<std::string> skipped = {"pipe", "key-link"};
    if (::mknod((dir / "d/zero").c_str(), S_IFCHR | 0600, ::makedev(1, 5)) == 0) {
      skipped.push_back("zero");
    }
    if (c.encryptedFirst) {
      const ProcessResult first =
          cli({"encrypt", "--password-stdin", "--delete-originals", dir / "d"});
      ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    if (c.plainExtra) writeFile(dir / "d/plain.txt", "not encrypted");

    std::vector<std::string> args{c.command};
    args.push_back(std::string(c.command) == "wipe" ? "--yes" : "--password-stdin");
    args.push_back(dir / "d");
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::string summary = c.summary;
    summary.replace(summary.find("%N"), 2, std::to_string(skipped.size()));
    EXPECT_NE(r.err.find("vaultine-cli: " + summary + "\n"), std::string::npos) << r.err;
    for (const auto& name : skipped) {
      EXPECT_NE(r.err.find("\"" + dir / ("d/" + name) + "\" was skipped: "), std::string::npos)
          << r.err;
    }
    const std::set<std::string> left = namesIn(dir / "d");
    const std::string command = c.command;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      EXPECT_EQ(left.count(name), command == "wipe" ? 0u : 1u) << name;
    }
    if (command == "encrypt") {
      EXPECT_EQ(left.count("F000003.vlt"), 1u);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "d/pipe"));
    EXPECT_TRUE(fs::is_symlink(dir / "d/key-link"));
    EXPECT_EQ(readFile(dir / "private.key"), "key");
  }
}

// A link named itself leaves nothing to do at all: said, and not a success.
TEST(CliFileSafety, ALinkNamedAloneIsRefused) {
  TempDir dir;
  writeFile(dir / "private.key", "key");
  fs::create_symlink(dir / "private.key", dir / "key-link");
  const ProcessResult r = cli({"encrypt", "--password-stdin", dir / "key-link"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "private.key"), "key");
}

// Where the process is in the file `path`: the offset of its descriptor on
// it, or -1 while it has none open.
long long offsetIn(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fds, ec)) {
    std::error_code linkError;
    if (fs::read_symlink(e.path(), linkError).string() != path) continue;
    // The descriptor may be closed meanwhile: then there is nothing to read.
    std::ifstream in("/proc/" + std::to_string(pid) + "/fdinfo/" + e.path().filename().string());
    const std::string info{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto at = info.find("pos:");
    if (at == std::string::npos) continue;
    const long long position = std::stoll(info.substr(at + 4));
    // Large files are read at known offsets by several threads, which
    // leaves the position alone: what the process has read so far stands
    // for it then.
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
      if (key == "rchar:") return std::max(position, value);
    }
    return position;
  }
  return -1;
}

struct Job {
  const char* title;
  std::vector<std::string> args;  // the input file follows
  // Null: the input is the plain file; else it is encrypted first, with
  // this option ("" for none).
  const char* encryptedWith;
  bool wipe = false;
};

class SignalTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kSize = 48u << 20;
  void SetUp() override {
    // Mostly zeros with marks, so that any mix-up shows.
    content_.assign(kSize, '\0');
    for (std::size_t at = 0; at < kSize; at += 1'000'003) content_[at] = static_cast<char>(at);
  }
  // Starts the job in a fresh folder; the input is "data.bin" (or its
  // encrypted form). Returns the input's path.
  std::string prepare(const TempDir& dir, const Job& job) {
    fs::remove_all(dir / "w");
    fs::create_directories(dir / "w");
    writeFile(dir / "w/data.bin", content_);
    ::chmod((dir / "w/data.bin").c_str(), 0600);
    if (job.wipe) writeFile(dir / "w/second.bin", "second");
    if (job.encryptedWith == nullptr) return dir / "w/data.bin";
    std::vector<std::string> encrypt{"encrypt", "--password-stdin", "--delete-originals"};
    if (*job.encryptedWith != '\0') encrypt.push_back(job.encryptedWith);
    encrypt.push_back(dir / "w/data.bin");
    EXPECT_EQ(cli(encrypt).exitCode, 0);
    return dir / "w/F000001.vlt";
  }
  std::string content_;
};

// SIGTERM, SIGINT, SIGHUP and SIGKILL mid-file: the original is as it was,
// nothing stands under an output name, no temporary is left (after SIGKILL
// either: outputs have no name until complete), and the same command then
// works in that folder.
TEST_F(SignalTest, ASignalMidFileLosesNothingAndLeavesNothing) {
  // Past the header and the first chunk: well inside the file.
  constexpr long long kSettled = 2 << 20;
  const Job jobs[] = {
      {"encrypt", {"encrypt", "--password-stdin", "--delete-originals"}, nullptr},
      {"encrypt in place", {"encrypt", "--password-stdin", "--keep-names"}, nullptr},
      {"encrypt strong",
       {"encrypt", "--password-stdin", "--strong", "--delete-originals"},
       nullptr},
      {"decrypt", {"decrypt", "--password-stdin", "--delete-encrypted"}, ""},
      {"decrypt unchecked", {"decrypt", "--password-stdin", "--no-checker"}, "--no-checker"},
      {"decrypt strong", {"decrypt", "--password-stdin", "--delete-encrypted"}, "--strong"},
      {"wipe", {"wipe", "--yes"}, nullptr, true},
      {"sfx", {"sfx", "--password-stdin", "-o", "OUT"}, nullptr},
  };
  TempDir dir;
  for (const Job& job : jobs) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
      SCOPED_TRACE(std::string(job.title) + ", signal " + std::to_string(sig));
      bool landed = false;
      for (int attempt = 0; attempt < 6 && !landed; ++attempt) {
        const std::string input = prepare(dir, job);
        const std::string before = readFile(input);
        std::vector<std::string> args = job.args;
        for (auto& a : args) {
          if (a == "OUT") a = dir / "w/out";
        }
        args.push_back(job.wipe ? dir / "w" : input);
        RunningProcess process(cliArgs(args), "pw\n");
        // Wait until it is inside the input, then signal it.
        const auto until = std::chrono::steady_clock::now() + 20s;
        long long at = -1;
        while (std::chrono::steady_clock::now() < until) {
          at = offsetIn(process.pid(), input);
          if (at > kSettled && at < static_cast<long long>(before.size())) break;
          if (::kill(process.pid(), 0) != 0) break;
          std::this_thread::sleep_for(200us);
        }
        landed = at > kSettled && at < static_cast<long long>(before.size()) &&
                 ::kill(process.pid(), sig) == 0;
        const ProcessResult r = process.wait();
        if (!landed) continue;
        if (sig == SIGKILL) {
          EXPECT_EQ(r.signal, SIGKILL);
        } else if (r.signal == 0) {
          EXPECT_EQ(r.exitCode, 1) << r.err;
          EXPECT_NE(r.err.find("stopped"), std::string::npos) << r.err;
        }
        const std::set<std::string> left = namesIn(dir / "w");
        for (const auto& name : left) EXPECT_NE(name.front(), '.') << "temporary " << name;
        if (job.wipe) {
          // The file being wiped is finished or left under its name; the
          // next one is untouched.
          EXPECT_EQ(readFile(dir / "w/second.bin"), "second");
        } else {
          EXPECT_EQ(left, std::set<std::string>{fs::path(input).filename().string()});
          EXPECT_EQ(readFile(input), before);
        }
        // The next run in that folder works.
        args.back() = job.wipe ? dir / "w" : input;
        const ProcessResult again = cli(args);
        EXPECT_EQ(again.exitCode, 0) << again.err;
      }
      EXPECT_TRUE(landed) << "never caught the job inside its file";
    }
  }
}

}  // namespace
}  // namespace vaultine::test
