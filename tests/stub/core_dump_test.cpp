// No program leaves a core dump behind: each is aborted in the middle of a
// job, with core dumps allowed by its parent (as `ulimit -c unlimited`
// does), and no core file may appear. A plain program aborted the same way
// shows that this system would write one.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "standalone_maker.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

struct Aborted {
  bool bySignal = false;  // ended by the SIGABRT sent
  bool dumped = false;    // the system says a core was written
  bool coreFile = false;  // a file named core* is in the working folder
};

// Runs `args` in `folder` with the core size limit raised as far as allowed
// and `input` on a standard input that stays open, lets it work for `delay`
// and sends it SIGABRT.
Aborted abortMidJob(const std::vector<std::string>& args, const std::string& folder,
                    const std::string& input, std::chrono::milliseconds delay) {
  int in[2];
  if (::pipe(in) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_CORE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_CORE, &limit);
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
    ADD_FAILURE() << "cannot write the input";
  }
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGABRT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(in[1]);
  Aborted result;
  result.bySignal = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
  result.dumped = WIFSIGNALED(status) && WCOREDUMP(status);
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (std::string(entry->d_name).rfind("core", 0) == 0) result.coreFile = true;
    }
    ::closedir(dir);
  }
  return result;
}

TEST(CoreDumps, NoProgramWritesOneWhenAbortedMidJob) {
  TempDir control;
  const Aborted plain =
      abortMidJob({"/bin/sleep", "10"}, control.path(), "", std::chrono::milliseconds(100));
  ASSERT_TRUE(plain.bySignal);
  if (!plain.dumped || !plain.coreFile) {
    GTEST_SKIP() << "this system writes no core file into the working folder of a process";
  }

  TempDir dir;
  writeFile(dir / "big.bin", std::string(1 << 20, 'x'));
  const std::string program = readFile(VLT_STUB);
  const Standalone standalone =
      makeStandalone(dir, "Files.exe", program, "secret-pw", {{"a.txt", "a", "secret-pw"}});
  ASSERT_EQ(::chmod(standalone.path.c_str(), 0755), 0);
  const struct {
    const char* job;
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      // Deriving its key (a second or more) with the password read.
      {"vaultine-cli encrypt --strong",
       {VAULTINE_CLI, "encrypt", "--password-stdin", "--strong", dir / "big.bin"},
       "secret-pw\n"},
      // Waiting for the password of a stand-alone file.
      {"stand-alone file", {standalone.path, "--console", "--password-stdin", "--yes"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    TempDir work;
    const Aborted aborted =
        abortMidJob(c.args, work.path(), c.input, std::chrono::milliseconds(400));
    EXPECT_TRUE(aborted.bySignal) << "the job ended before it was aborted";
    EXPECT_FALSE(aborted.dumped);
    EXPECT_FALSE(aborted.coreFile);
  }
}

}  // namespace
}  // namespace vaultine::test
