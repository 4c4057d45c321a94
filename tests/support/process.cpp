// Child processes for tests, with all three standard streams redirected.
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace vaultine::test {

// The input is written to a file in a fresh temporary folder before the fork, so the child reads
// it as an ordinary file and meets end of file after it; out and err land in the same folder and
// are read back by wait().
RunningProcess::RunningProcess(const std::vector<std::string>& args, const std::string& input,
                               const std::string& workingDir)
    : io_(std::make_unique<TempDir>()) {
  writeFile(*io_ / "in", input);
  const std::string in = *io_ / "in";
  const std::string out = *io_ / "out";
  const std::string err = *io_ / "err";
  // In the child, a failed chdir or execv ends it with _exit(127), which skips the atexit handlers
  // and stdio buffers copied from the test process; execv takes args[0] as a path and does not
  // search PATH.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();  // no controlling terminal: questions cannot reach a tty
    if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ::_exit(127);
    int inFd = ::open(in.c_str(), O_RDONLY);
    int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

RunningProcess::~RunningProcess() {
  // A test that failed half-way must not leave its child behind.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

ProcessResult RunningProcess::wait() {
  ProcessResult result;
  int status = 0;
  struct rusage usage {};
  ::wait4(pid_, &status, 0, &usage);
  // Clearing pid_ keeps the destructor from killing and reaping a child that wait4 has already
  // reaped.
  pid_ = -1;
  // A child ended by a signal leaves exitCode at -1 and fills signal instead.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peakRssKiB = usage.ru_maxrss;
  result.out = readFile(*io_ / "out");
  result.err = readFile(*io_ / "err");
  return result;
}

// The temporary RunningProcess, and with it its folder, goes away only after wait() has read both
// outputs.
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& input,
                         const std::string& workingDir) {
  return RunningProcess(args, input, workingDir).wait();
}

}  // namespace vaultine::test
