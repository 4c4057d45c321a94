// Where the password goes. A batch is run under ptrace and held at its exit
// (all threads done, every destructor run, memory still mapped); every
// writable mapping is then read through /proc/PID/mem and the password may
// appear only in pages the kernel reports as locked. Also: a password longer
// than the longest taken is refused before anything is done, and a password
// file others may read draws a warning but is used.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// Long enough to live on the heap in any string, and found nowhere else.
const std::string kPassword = "Qz7-lantern-harbor-9071-wick";

// One entry of /proc/PID/smaps: the address range [start, end), whether its permissions allow
// writing, whether its Locked figure covers the whole range, and its path or pseudo-name such as
// [heap], left empty for anonymous memory.
struct Mapping {
  unsigned long start = 0;
  unsigned long end = 0;
  bool writable = false;
  bool locked = false;
  std::string name;
};

// Header lines start a new Mapping; each later "Locked:" line sets the flag of the Mapping pushed
// last, so the order of lines in smaps is relied on.
std::vector<Mapping> mappingsOf(pid_t pid) {
  std::vector<Mapping> out;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    unsigned long start = 0, end = 0;
    char perms[5] = {};
    // A header has three fields parsed and a dash before its first space; this extra check keeps a
    // field line whose key happens to parse as hex from being read as a header.
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) == 3 &&
        line.find('-') < line.find(' ')) {
      // perms is four characters such as "rw-p", so index 1 is the write flag.
      Mapping m{start, end, perms[1] == 'w', false, {}};
      std::istringstream fields(line);
      std::string skip;
      // Skips range, permissions, offset, device and inode; the sixth field is the name, and it
      // stays empty when the line has none.
      for (int i = 0; i < 5; ++i) fields >> skip;
      fields >> m.name;
      out.push_back(m);
    } else if (line.rfind("Locked:", 0) == 0 && !out.empty()) {
      const unsigned long kib = std::stoul(line.substr(7));
      // Only a fully locked range counts: an 8 KiB mapping (8192 bytes) reporting "Locked: 4 kB"
      // gives 4096 < 8192, so it stays unlocked and is searched.
      out.back().locked = kib * 1024 >= out.back().end - out.back().start;
    }
  }
  return out;
}

// Overlapping matches count too, because each search resumes one byte after the last match rather
// than after its end.
std::size_t countIn(const std::string& bytes, const std::string& needle) {
  std::size_t count = 0;
  for (auto at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Copies of `needle` in writable, unlocked mappings of a stopped process,
// one line per mapping that holds any.
std::string unlockedCopies(pid_t pid, const std::string& needle) {
  // Reading another process's memory this way needs ptrace access; the caller holds the child
  // stopped as its tracer.
  const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (mem < 0) return "cannot open /proc/PID/mem";
  std::string found;
  for (const Mapping& m : mappingsOf(pid)) {
    // Read-only and fully locked mappings are never searched, and neither is [vvar].
    if (!m.writable || m.locked || m.name == "[vvar]") continue;
    std::string bytes(m.end - m.start, '\0');
    // The file offset is the virtual address. A failed or empty read skips the mapping, and a
    // short read is trimmed to what arrived.
    const ssize_t got = ::pread(mem, bytes.data(), bytes.size(), static_cast<off_t>(m.start));
    if (got <= 0) continue;
    bytes.resize(static_cast<std::size_t>(got));
    if (const std::size_t n = countIn(bytes, needle); n != 0) {
      // One line per mapping, for example "2 in [heap]".
      found += std::to_string(n) + " in " + (m.name.empty() ? "anonymous" : m.name) + "\n";
    }
  }
  ::close(mem);
  return found;
}

struct HeldRun {
  // Stays -1 when no exit event is seen or the tool did not end through a normal exit.
  int exitCode = -1;
  std::string unlocked;  // what unlockedCopies found at the exit
};

// Runs the command-line tool with `input` on standard input and looks at
// its memory at the moment it exits.
HeldRun runHeldAtExit(std::vector<std::string> args, const std::string& input, const TempDir& dir) {
  args.insert(args.begin(), VAULTINE_CLI);
  // Standard input comes from a file, and output and errors go to /dev/null, so no pipe has to be
  // drained while the child is held.
  const std::string inputFile = dir / ".stdin";
  writeFile(inputFile, input);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(inputFile.c_str(), O_RDONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setsid();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  HeldRun run;
  int status = 0;
  ::waitpid(child, &status, 0);  // stopped at the exec
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
  while (::waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    // An exit-event stop reports SIGTRAP together with PTRACE_EVENT_EXIT shifted into the status
    // bits above the stop signal.
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      unsigned long code = 0;
      ::ptrace(PTRACE_GETEVENTMSG, child, nullptr, &code);
      // The event message is the exit status in wait format; exit(0) decodes to 0.
      run.exitCode = WIFEXITED(static_cast<int>(code)) ? WEXITSTATUS(static_cast<int>(code)) : -1;
      // The child's memory is searched here, before CONT lets it finish.
      run.unlocked = unlockedCopies(child, kPassword);
      ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
      continue;
    }
    // Plain SIGTRAP stops are swallowed; any other signal is passed on to the child when it
    // continues.
    const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
  }
  return run;
}

ProcessResult cli(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, input);
}

// A trace label, the format option given to encrypt, extra options given to decrypt, and whether
// the password comes from --password-file rather than standard input.
struct FormatCase {
  const char* what;
  const char* format;
  std::vector<std::string> decryptOptions;
  bool fromFile;
};

// Encrypts and decrypts a folder of files in each format and looks at the
// memory of each run as it exits.
void expectNoUnlockedCopies(const std::vector<FormatCase>& cases) {
  TempDir dir;
  const std::string passwordFile = dir / "pw";
  writeFile(passwordFile, kPassword + "\n");
  ::chmod(passwordFile.c_str(), 0600);
  int round = 0;
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir / ("set" + std::to_string(round++));
    fs::create_directory(folder);
    for (int i = 0; i < 4; ++i) {
      writeFile(folder + "/f" + std::to_string(i) + ".txt", randomBytes(200000 + i, i));
    }
    std::vector<std::string> source =
        c.fromFile ? std::vector<std::string>{"--password-file", passwordFile}
                   : std::vector<std::string>{"--password-stdin"};
    // With a password file, standard input is left empty.
    const std::string input = c.fromFile ? "" : kPassword + "\n";
    for (const char* command : {"encrypt", "decrypt"}) {
      SCOPED_TRACE(command);
      std::vector<std::string> args{command};
      args.insert(args.end(), source.begin(), source.end());
      // Encrypt uses --keep-names, and decrypt runs next on the same folder with --overwrite, so
      // each round undoes the one before it.
      if (std::string(command) == "encrypt") {
        args.push_back(c.format);
        args.push_back("--keep-names");
      } else {
        args.insert(args.end(), c.decryptOptions.begin(), c.decryptOptions.end());
        args.push_back("--overwrite");
      }
      args.push_back(folder);
      const HeldRun run = runHeldAtExit(args, input, dir);
      EXPECT_EQ(run.exitCode, 0);
      // Empty means no searched mapping held the password; otherwise the per-mapping lines show on
      // failure.
      EXPECT_EQ(run.unlocked, "");
    }
  }
}

TEST(PasswordInMemory, NoCopyOutsideLockedPagesWhenAStrongBatchEnds) {
  expectNoUnlockedCopies(
      {{"password file", "--strong", {}, true}, {"standard input", "--strong", {}, false}});
}

TEST(PasswordInMemory, NoCopyOutsideLockedPagesWhenACompatibilityBatchEnds) {
  expectNoUnlockedCopies({{"with the checker", "--compat", {}, false},
                          {"without the checker", "--no-checker", {"--no-checker"}, false}});
}

TEST(PasswordInput, RefusesAPasswordLongerThan4096BytesBeforeAnything) {
  TempDir dir;
  const std::string file = dir / "a.txt";
  writeFile(file, "plain");
  // Exactly 4096 bytes is accepted; 4097 bytes and 50 << 20 = 52,428,800 bytes must be refused
  // with exit 2.
  const std::string longest(4096, 'p');
  struct Case {
    std::string password;
    bool taken;
  };
  const Case cases[] = {
      {longest, true}, {longest + "p", false}, {std::string(50 << 20, 'q'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.size());
    for (const char* command : {"encrypt", "engine"}) {
      SCOPED_TRACE(command);
      const std::string out = dir / "out";
      fs::remove_all(out);
      fs::create_directory(out);
      const std::vector<std::string> args =
          std::string(command) == "engine"
              ? std::vector<std::string>{"engine", "encrypt", "--password-stdin", file,
                                         out + "/a.enc"}
              : std::vector<std::string>{"encrypt", "--password-stdin", "--keep-names", file};
      const ProcessResult result = cli(args, c.password + "\n");
      if (c.taken) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
      } else {
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("longer than 4096 bytes"), std::string::npos) << result.err;
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_EQ(readFile(file), "plain");
      }
      // The accepted encrypt replaced a.txt in place, so it is decrypted back to keep the file for
      // the next case.
      if (c.taken && std::string(command) == "encrypt") {
        ASSERT_EQ(cli({"decrypt", "--password-stdin", file}, c.password + "\n").exitCode, 0);
      }
    }
  }
}

TEST(PasswordInput, APasswordFileOthersMayReadIsUsedWithAWarning) {
  TempDir dir;
  const std::string pw = dir / "pw";
  writeFile(pw, "summer-evening-4\n");
  // Modes without group or others read bits draw no warning; each mode still encrypts the file.
  const struct {
    mode_t mode;
    bool warned;
  } cases[] = {{0600, false}, {0400, false}, {0640, true}, {0604, true}, {0644, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string file = dir / "a.txt";
    // Rewritten each round because the round before encrypted it.
    writeFile(file, "plain");
    ::chmod(pw.c_str(), c.mode);
    const ProcessResult result = cli({"encrypt", "--password-file", pw, "--keep-names", file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("can be read by other users") != std::string::npos, c.warned)
        << result.err;
    EXPECT_NE(readFile(file), "plain");
  }
}

}  // namespace
}  // namespace vaultine::test
