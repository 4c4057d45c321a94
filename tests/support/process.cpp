// Child processes for tests, with all three standard streams redirected.
#include "support/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace vaultine::test {

ProcessResult runProcess(const std::vector<std::string>& args, const std::string& input,
                         const std::string& workingDir) {
  TempDir io;
  writeFile(io / "in", input);
  ProcessResult result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal: questions cannot reach a tty
    if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ::_exit(127);
    int in = ::open((io / "in").c_str(), O_RDONLY);
    int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.peakRssKiB = usage.ru_maxrss;
  result.out = readFile(io / "out");
  result.err = readFile(io / "err");
  return result;
}

}  // namespace vaultine::test
