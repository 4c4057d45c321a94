// Runs a program as a child process with given standard input and collects
// its exit status and output; for testing the command-line programs.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace vaultine::test {

class TempDir;

struct ProcessResult {
  int exitCode = -1;  // -1 when the child did not exit normally
  int signal = 0;     // the signal that ended it, if one did
  std::string out;
  std::string err;
  long peakRssKiB = 0;  // the child's largest resident set
};

// `args[0]` is the program path. The child has no controlling terminal.
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& input = "",
                         const std::string& workingDir = "");

// A child that runs while the test watches it (and sends it signals).
class RunningProcess {
 public:
  RunningProcess(const std::vector<std::string>& args, const std::string& input = "",
                 const std::string& workingDir = "");
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the end and collects what the child printed.
  ProcessResult wait();

 private:
  std::unique_ptr<TempDir> io_;
  pid_t pid_ = -1;
};

}  // namespace vaultine::test
