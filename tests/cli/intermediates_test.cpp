// What vaultine-cli leaves between an original and its result: the
// stand-alone build's encrypted copies (never seen, gone after any stop,
// SIGKILL included, originals deleted only once the stand-alone file is
// complete) and the plaintext a file's other hard links would keep.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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

ProcessResult cli(std::vector<std::string> args, const std::string& input = "pw\n") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, input);
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The read position of every descriptor of `pid` whose target starts with
// `prefix` (a nameless file shows as "FOLDER/#INODE (deleted)").
std::vector<long long> positionsIn(pid_t pid, const std::string& prefix) {
  std::vector<long long> found;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(proc + "/fd", ec)) {
    std::error_code linkError;
    if (!fs::read_symlink(e.path(), linkError).string().starts_with(prefix)) continue;
    // The descriptor may be closed while it is read: then it is not counted.
    try {
      std::ifstream in(proc + "/fdinfo/" + e.path().filename().string());
      const std::string info{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const auto at = info.find("pos:");
      if (at != std::string::npos) found.push_back(std::stoll(info.substr(at + 4)));
    } catch (const std::exception&) {
    }
  }
  return found;
}

bool inside(pid_t pid, const std::string& file, long long size) {
  for (long long at : positionsIn(pid, file)) {
    if (at > 0 && at < size) return true;
  }
  return false;
}

// sfx stopped while it encrypts the first file, the second, and once both
// copies are made (while it packs them), by each
// stop signal and by SIGKILL: the folder holds the two originals as they
// were and nothing else (no "Vlt~" copy, no hidden file), no target was
// made, and the same command then builds it without --yes.
TEST(CliIntermediates, SfxStoppedAnywhereLeavesOnlyTheOriginals) {
  TempDir dir;
  std::string content(6 << 20, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 97);
  enum class Point { FirstFile, SecondFile, Packing };
  const std::pair<Point, const char*> points[] = {{Point::FirstFile, "first file"},
                                                  {Point::SecondFile, "second file"},
                                                  {Point::Packing, "packing"}};
  for (const auto& [point, title] : points) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
      SCOPED_TRACE(std::string(title) + ", signal " + std::to_string(sig));
      bool landed = false;
      for (int attempt = 0; attempt < 6 && !landed; ++attempt) {
        fs::remove_all(dir / "w");
        fs::remove_all(dir / "o");
        fs::create_directories(dir / "w");
        fs::create_directories(dir / "o");
        writeFile(dir / "w/a.bin", content);
        writeFile(dir / "w/b.bin", content);
        const std::vector<std::string> args{
            "sfx", "--password-stdin", "--compat", "--delete-originals",
            "-o",  dir / "o/out",      dir / "w"};
        std::vector<std::string> full = args;
        full.insert(full.begin(), VAULTINE_CLI);
        RunningProcess process(full, "pw\n");
        const auto size = static_cast<long long>(content.size());
        const auto until = std::chrono::steady_clock::now() + 30s;
        bool sawSecond = false;
        while (std::chrono::steady_clock::now() < until && ::kill(process.pid(), 0) == 0) {
          if (point == Point::FirstFile && inside(process.pid(), dir / "w/a.bin", size)) break;
          if (inside(process.pid(), dir / "w/b.bin", size)) {
            if (point == Point::SecondFile) break;
            sawSecond = true;
          }
          // Both copies made: the build packs them (or is about to).
          if (point == Point::Packing && sawSecond &&
              positionsIn(process.pid(), dir / "w/b.bin").empty()) {
            break;
          }
          std::this_thread::sleep_for(100us);
        }
        landed = std::chrono::steady_clock::now() < until && ::kill(process.pid(), sig) == 0;
        const ProcessResult r = process.wait();
        if (!landed || (r.signal == 0 && r.exitCode == 0)) {
          landed = false;
          continue;
        }
        if (sig == SIGKILL) {
          EXPECT_EQ(r.signal, SIGKILL);
        } else {
          EXPECT_EQ(r.exitCode, 1) << r.err;
          EXPECT_NE(r.err.find("stopped"), std::string::npos) << r.err;
          EXPECT_EQ(r.err.find("left on disk"), std::string::npos) << r.err;
        }
        EXPECT_EQ(namesIn(dir / "w"), (std::set<std::string>{"a.bin", "b.bin"}));
        EXPECT_TRUE(namesIn(dir / "o").empty());
        EXPECT_EQ(readFile(dir / "w/a.bin"), content);
        EXPECT_EQ(readFile(dir / "w/b.bin"), content);

        const ProcessResult again = cli(args);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.err.find("with 2 files"), std::string::npos) << again.err;
        EXPECT_EQ(namesIn(dir / "o").size(), 1u);
        EXPECT_TRUE(namesIn(dir / "w").empty());
      }
      // Packing 12 MB can end before a stop check; SIGKILL always lands.
      if (point != Point::Packing || sig == SIGKILL) {
        EXPECT_TRUE(landed) << "never caught sfx at that point";
      }
    }
  }
}

// A file with a second hard link: encrypting it in place or deleting it
// after encryption would leave its plaintext under the other name, so it is
// refused and named unless --allow-linked says so. Encrypting beside it, and
// decrypting (the other name keeps only the encrypted file), go ahead.
TEST(CliIntermediates, AFileWithOtherHardLinksIsRefusedUnlessAllowed) {
  struct Case {
    const char* title;
    std::vector<std::string> options;
    bool decrypt;
    int exitCode;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"in place", {"encrypt", "--keep-names"}, false, 1, {"data.txt", "other.txt"}},
      {"delete originals", {"encrypt", "--delete-originals"}, false, 1, {"data.txt", "other.txt"}},
      {"sfx delete originals",
       {"sfx", "--delete-originals", "-o", "OUT"},
       false,
       1,
       {"data.txt", "other.txt"}},
      {"beside the original", {"encrypt"}, false, 0, {"data.txt", "other.txt", "F000001.vlt"}},
      {"in place, allowed",
       {"encrypt", "--keep-names", "--allow-linked"},
       false,
       0,
       {"data.txt", "other.txt"}},
      {"delete originals, allowed",
       {"encrypt", "--delete-originals", "--allow-linked"},
       false,
       0,
       {"other.txt", "F000001.vlt"}},
      {"decrypt, delete encrypted",
       {"decrypt", "--delete-encrypted"},
       true,
       0,
       {"data.txt", "other.vlt"}},
  };
  const std::string plain = "the plaintext of a linked file\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    fs::create_directories(dir / "w");
    writeFile(dir / "w/data.txt", plain);
    std::string input = dir / "w/data.txt";
    if (c.decrypt) {
      ASSERT_EQ(cli({"encrypt", "--password-stdin", "--delete-originals", input}).exitCode, 0);
      input = dir / "w/F000001.vlt";
      fs::create_hard_link(input, dir / "w/other.vlt");
    } else {
      fs::create_hard_link(input, dir / "w/other.txt");
    }
    std::vector<std::string> args = c.options;
    for (auto& a : args) {
      if (a == "OUT") a = dir / "out";
    }
    args.insert(args.begin() + 1, "--password-stdin");
    args.push_back(input);
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(namesIn(dir / "w"), c.left);
    if (c.exitCode != 0) {
      EXPECT_NE(r.err.find("\"" + input + "\": it has 1 other name(s) (hard links)"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(readFile(dir / "w/data.txt"), plain);
    }
    // Decrypted, or never touched; the other name keeps what it had.
    if (c.decrypt) {
      EXPECT_EQ(readFile(dir / "w/data.txt"), plain);
    } else {
      EXPECT_EQ(readFile(dir / "w/other.txt"), plain);
    }
  }
}

}  // namespace
}  // namespace vaultine::test
