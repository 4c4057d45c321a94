// vaultine-cli against files from someone else and against careless use:
// archives extracted without --dest stay below the current folder, forged
// file lists and sizes cost bounded memory, names with control characters
// are printed escaped and never created, the terminal's echo comes back
// when the password prompt is interrupted, and an empty password is refused.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/fs.h"
#include "support/forged_archive.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// Upper bound, 64 MiB, on the peak resident size of each forged-archive run, so memory use cannot
// grow with the forged counts below, such as the 65 MB or 131 MB payloads.
constexpr long kMemoryLimitKiB = 64 * 1024;

// Arguments begin with the subcommand. The binary path from VAULTINE_CLI is put in front as
// argv[0] before runProcess starts it with `input` and `cwd`.
ProcessResult cli(std::vector<std::string> args, const std::string& cwd = "",
                  const std::string& input = "") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, input, cwd);
}

// True when `text` holds a byte that would act on a terminal: anything
// below 0x20 but the newline that ends each line, or DEL.
bool hasRawControl(const std::string& text) {
  for (const char c : text) {
    // The cast matters where char is signed. Without it, bytes from 0x80 up (UTF-8 in names) would
    // be negative, pass `byte < 0x20` and count as control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
  }
  return false;
}

class CliHostile : public ::testing::Test {
 protected:
  // Creates the parent folders so nested names like "home/victim.txt" work, and returns the full
  // path as a string ready to pass as a CLI argument.
  std::string put(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(dir / name).parent_path());
    writeFile(dir / name, bytes);
    return dir / name;
  }
  // A fresh folder for each test, since gtest builds the fixture anew for every TEST_F.
  TempDir dir;
};

TEST_F(CliHostile, ExtractStaysBelowTheCurrentFolderUnlessToldOtherwise) {
  // An archive of absolute paths, as earlier releases and any sender write them.
  const std::string victim = put("home/victim.txt", "mine");
  ::chmod(victim.c_str(), 0600);
  // One entry, stored under the victim's absolute path, whose content is "PWNED".
  const std::string archive =
      put("x.arc", ForgedArchive("", 5, 1).entry(victim).segment("PWNED").finish());
  // String concatenation, not path `/`, because `/` with an absolute right side would drop the
  // left. For example "/t/work" + "/t/home/victim.txt" gives "/t/work/t/home/victim.txt", where an
  // extraction treating the stored path as relative lands.
  const std::string below = dir / "work" + victim;
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int exitCode;
    std::string written;   // a file the run writes ("" for none)
    std::string victimIs;  // the 0600 file afterwards
  };
  // The cases run in order on shared files. The second relies on the first having written `below`.
  // The third exits 2 because there is neither a terminal to confirm on nor --yes. Only the last,
  // with "--mode all", replaces the victim.
  const Case cases[] = {
      {"no --dest: below the current folder", {}, 0, below, "mine"},
      {"again: no-overwrite is the default", {}, 0, "", "mine"},
      {"stored paths without a terminal or --yes", {"--to-stored-paths"}, 2, "", "mine"},
      {"stored paths, no-overwrite", {"--to-stored-paths", "--yes"}, 0, "", "mine"},
      {"stored paths, replacing asked for",
       {"--to-stored-paths", "--yes", "--mode", "all"},
       0,
       victim,
       "PWNED"},
  };
  fs::create_directories(dir / "work");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"archive", "extract"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(archive);
    // Every run uses the work folder as its current folder.
    const auto r = cli(args, dir / "work");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (!c.written.empty()) {
      EXPECT_EQ(readFile(c.written), "PWNED");
    }
    // The victim is checked after every case, not only the one meant to change it.
    EXPECT_EQ(readFile(victim), c.victimIs);
  }
  // `below` already exists by now, so a plain repeat must point on stderr to "--mode all" as the
  // way to replace.
  EXPECT_NE(cli({"archive", "extract", archive}, dir / "work").err.find("--mode all"),
            std::string::npos);
}

TEST_F(CliHostile, ForgedArchivesStayWithinMemoryAndSize) {
  std::string lines;
  // Each line is 7 bytes, so one block is 2340 × 7 = 16,380 bytes. Repeated 3600 times that makes
  // 2340 × 3600 = 8,424,000 file-ID lines.
  for (int k = 0; k < 2340; ++k) lines += "a\t0=0\r\n";
  // 8.4 million file-ID lines in a few hundred KB.
  const std::string bomb = put("bomb.arc", ForgedArchive("", 0, 1)
                                               .entry("FILE:LIST")
                                               .repeatedSegment(lines, 3600)
                                               .entry("a")
                                               .segment("")
                                               .finish());
  // An entry listed as 5 bytes that holds 65 MB.
  const std::string zeros(16384, '\0');
  // 16,384 zero bytes × 4000 = 65,536,000 bytes behind a listed size of 5. The total archive below
  // uses 8000 repeats, about 131 MB.
  const std::string lie = put("lie.arc", ForgedArchive("", 5, 1)
                                             .entry("FILE:LIST")
                                             .segment("big\t0=5\r\n")
                                             .entry("big")
                                             .repeatedSegment(zeros, 4000)
                                             .finish());
  // No list and a stated total of 5 bytes, restoring 131 MB.
  const std::string total =
      put("total.arc", ForgedArchive("", 5, 1).entry("big").repeatedSegment(zeros, 8000).finish());
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    const char* err;
  };
  // The list bomb is expected to be refused with status 2 whether listed or extracted. Both size
  // lies are expected to be caught as corruption with status 1.
  const Case cases[] = {
      {"list bomb, listed", {"archive", "list", bomb}, 2, "Invalid archive type"},
      {"list bomb, extracted",
       {"archive", "extract", "--dest", dir / "o1", bomb},
       2,
       "Cannot read archive"},
      {"size lie", {"archive", "extract", "--dest", dir / "o2", lie}, 1, "File corrupted"},
      {"total lie", {"archive", "extract", "--dest", dir / "o3", total}, 1, "File corrupted"},
  };
  // The output folders must exist beforehand, because fs::is_empty throws on a missing path.
  for (const char* out : {"o1", "o2", "o3"}) fs::create_directories(dir / out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Peak memory is checked for every case, failures included.
    EXPECT_LT(r.peakRssKiB, kMemoryLimitKiB);
  }
  for (const char* out : {"o1", "o2", "o3"}) {
    // Nothing of a refused or oversized payload may be left, not even a partial file.
    EXPECT_TRUE(fs::is_empty(dir / out)) << out;
  }
}

TEST_F(CliHostile, NamesAreEscapedWhereverTheyArePrinted) {
  // A newline followed by text shaped like a CLI status line. Printed raw, it would read as a
  // second, forged output line.
  const std::string forged = "a\nvaultine-cli: encrypted 99 files";
  const std::string retitle = "t\x1b]0;owned\x07";
  const std::string archive = put(
      "names.arc",
      ForgedArchive("", 4, 2).entry(forged).segment("12").entry(retitle).segment("34").finish());
  // A real file on disk whose name holds an ESC byte, used by the engine cases.
  const std::string file = put("in/clear\x1b[2J.txt", "data");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::string shown;  // the name as printed
  };
  // Expected forms: a newline shows as "\n", and other control bytes as "\x" with two hex digits,
  // e.g. ESC as "\x1b". Extract exits 1 because both entries are refused, encrypt succeeds and
  // names its output escaped, and missing names fail with 2.
  const Case cases[] = {
      {"archive list", {"archive", "list", archive}, 0, "a\\nvaultine-cli: encrypted 99 files"},
      {"archive extract",
       {"archive", "extract", "--dest", dir / "out", archive},
       1,
       "t\\x1b]0;owned\\x07"},
      {"engine encrypt",
       {"engine", "encrypt", "--password-stdin", file, dir / "out\x1b[2J.vlt"},
       0,
       "out\\x1b[2J.vlt"},
      {"engine encrypt of a missing name",
       {"engine", "encrypt", "--password-stdin", dir / "in/gone\x1b[2J", dir / "x.vlt"},
       2,
       "gone\\x1b[2J"},
      {"encrypt batch",
       {"encrypt", "--password-stdin", dir / "in/nothing\nhere"},
       2,
       "nothing\\nhere"},
  };
  fs::create_directories(dir / "out");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same stdin goes to every case, with the password on two lines.
    const auto r = cli(c.args, "", "pw\npw\n");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Both streams are checked together, so a raw byte in either one fails.
    EXPECT_FALSE(hasRawControl(r.out + r.err)) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.shown), std::string::npos) << r.out << r.err;
  }
  // The stored names were refused, by name, and never created.
  const auto r = cli({"archive", "extract", "--dest", dir / "out2", archive});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("its name holds a control character"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("restored 0 files, 2 not restored"), std::string::npos) << r.err;
  // The run may either not create out2 at all or leave it empty.
  EXPECT_TRUE(!fs::exists(dir / "out2") || fs::is_empty(dir / "out2"));
}

TEST_F(CliHostile, EngineEncryptRefusesAnEmptyPassword) {
  const std::string in = put("in.txt", "data");
  // A lone line break: the password read from stdin is empty.
  const auto r = cli({"engine", "encrypt", "--password-stdin", in, dir / "out.vlt"}, "", "\n");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("the password is empty"), std::string::npos) << r.err;
  // The refusal must come before any output file is created.
  EXPECT_FALSE(fs::exists(dir / "out.vlt"));
}

// Reads from the pseudo-terminal until `wanted` shows or ten seconds pass;
// what was read is added to `seen` when given.
bool waitFor(int master, const std::string& wanted, std::string* shown = nullptr) {
  std::string local;
  // `seen` is the caller's string when given, otherwise a local one.
  std::string& seen = shown != nullptr ? *shown : local;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    char buffer[256];
    // Callers make `master` non-blocking, so an empty read returns at once and the loop sleeps 10
    // ms instead of blocking past the deadline.
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      seen.append(buffer, static_cast<std::size_t>(n));
      // The whole accumulated text is searched, so `wanted` is found even when it arrives split
      // across reads.
      if (seen.find(wanted) != std::string::npos) return true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Ten seconds passed without `wanted`.
  return false;
}

TEST_F(CliHostile, InterruptedPasswordPromptLeavesEchoOn) {
  const std::string in = put("in.txt", "data");
  struct Case {
    const char* what;
    std::function<void(int master, pid_t child)> interrupt;
    int signal;
  };
  // Ctrl-C is written as input, and the terminal turns it into SIGINT for the child when signal
  // keys are on. The other two signals are sent straight to the child.
  const Case cases[] = {
      {"Ctrl-C", [](int master, pid_t) { (void)::write(master, "\x03", 1); }, SIGINT},
      {"SIGTERM", [](int, pid_t child) { ::kill(child, SIGTERM); }, SIGTERM},
      {"hang-up", [](int, pid_t child) { ::kill(child, SIGHUP); }, SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int master = -1;
    const std::string out = dir / "out.vlt";
    // forkpty gives the child a new session whose controlling terminal and standard streams are
    // the pseudo-terminal, so the CLI prompts as on a real terminal.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // The exec has no --password-stdin, so the CLI must prompt. _exit(127) is reached only if exec
    // fails, and it skips the test process's exit handlers in the forked copy.
    if (child == 0) {
      ::execl(VAULTINE_CLI, VAULTINE_CLI, "engine", "encrypt", in.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The prompt has been printed, so echo must already be off here.
    ASSERT_TRUE(waitFor(master, "Password: "));
    termios during{};
    // On the master side, tcgetattr reports the terminal settings the child changed.
    ASSERT_EQ(::tcgetattr(master, &during), 0);
    EXPECT_EQ(during.c_lflag & ECHO, 0u) << "the prompt does not hide the password";
    c.interrupt(master, child);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A stop at the prompt is a stop like any other: status 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.signal << " " << status;
    termios after{};
    ASSERT_EQ(::tcgetattr(master, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo left off";
    ::close(master);
    // No output file may remain after the stop.
    EXPECT_FALSE(fs::exists(out));
  }
}

// Runs vaultine-cli on a pseudo-terminal, answers the first question that
// ends with `question` and returns the exit status and what was shown.
std::pair<int, std::string> answerOnTerminal(const std::vector<std::string>& args,
                                             const std::string& question,
                                             const std::string& answer) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  // forkpty failed: status -1 and nothing shown.
  if (child < 0) return {-1, ""};
  if (child == 0) {
    std::vector<char*> argv;
    // argv[0] is the binary path. The const_casts only satisfy execv's signature.
    argv.push_back(const_cast<char*>(VAULTINE_CLI));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VAULTINE_CLI, argv.data());
    ::_exit(127);
  }
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  std::string shown;
  // If the question never shows within ten seconds, no answer is written and the child is still
  // waited for.
  if (waitFor(master, question, &shown)) {
    (void)::write(master, answer.data(), answer.size());
  }
  int status = 0;
  // Output is drained while waiting, so the child never stalls on a full terminal buffer before it
  // exits.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // What the child wrote just before it ended is still in the terminal.
  char buffer[256];
  // The loop stops when read returns 0 or fails, which happens once nothing more is buffered or
  // the child's side is closed.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  // -1 when the child did not exit normally, e.g. it was killed by a signal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown};
}

TEST_F(CliHostile, RestoringToStoredPathsListsThemAndAsksFirst) {
  const std::string victim = put("home/victim.txt", "mine");
  const std::string archive =
      put("x.arc", ForgedArchive("", 5, 1).entry(victim).segment("PWNED").finish());
  struct Case {
    const char* answer;
    int exitCode;
    const char* victimIs;
  };
  // An empty answer takes the default N. Only "y" goes ahead and replaces the victim.
  const Case cases[] = {{"\n", 1, "mine"}, {"n\n", 1, "mine"}, {"y\n", 0, "PWNED"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const auto [exitCode, shown] = answerOnTerminal(
        {"archive", "extract", "--to-stored-paths", "--mode", "all", archive}, "[y/N] ", c.answer);
    EXPECT_EQ(exitCode, c.exitCode) << shown;
    // Each stored path must be listed, indented by two spaces, before the question.
    EXPECT_NE(shown.find("  " + victim), std::string::npos) << shown;
    EXPECT_EQ(readFile(victim), c.victimIs);
  }
}

// Ctrl-C at the question that starts each command (the password, the
// wipe confirmation, the stored paths of a restore) stops it with status 1,
// says so, and changes nothing.
TEST_F(CliHostile, CtrlCAtThePromptIsAStop) {
  const std::string in = put("in.txt", "data");
  // "d" holds exactly one file, which the encrypt, decrypt, wipe and sfx cases target.
  put("d/a.txt", "a");
  const std::string victim = put("home/victim.txt", "mine");
  const std::string archive =
      put("x.arc", ForgedArchive("", 5, 1).entry(victim).segment("PWNED").finish());
  struct Case {
    std::vector<std::string> args;
    const char* question;
  };
  const Case cases[] = {
      {{"encrypt", dir / "d"}, "Password: "},
      {{"decrypt", dir / "d"}, "Password: "},
      {{"wipe", dir / "d"}, "[y/N] "},
      {{"engine", "encrypt", in, dir / "out.vlt"}, "Password: "},
      {{"sfx", "-o", dir / "stand-alone", dir / "d"}, "Password: "},
      {{"archive", "extract", "--to-stored-paths", "--mode", "all", archive}, "[y/N] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    // The answer is Ctrl-C itself, written at the question.
    const auto [exitCode, shown] = answerOnTerminal(c.args, c.question, "\x03");
    EXPECT_EQ(exitCode, 1) << shown;
    EXPECT_NE(shown.find("stopped"), std::string::npos) << shown;
    // These checks run after every case, so each one must leave every file from every other case
    // untouched too.
    EXPECT_EQ(readFile(in), "data");
    EXPECT_EQ(readFile(dir / "d/a.txt"), "a");
    EXPECT_FALSE(fs::exists(dir / "out.vlt"));
    EXPECT_FALSE(fs::exists(dir / "stand-alone"));
    EXPECT_EQ(readFile(victim), "mine");
    // "d" still holds only a.txt: no encrypted, temporary or hidden file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "d"), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace vaultine::test
