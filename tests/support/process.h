// Runs a program as a child process with given standard input and collects
// its exit status and output; for testing the command-line programs.
#pragma once

#include <string>
#include <vector>

namespace vaultine::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
  long peakRssKiB = 0;  // the child's largest resident set
};

// `args[0]` is the program path. The child has no controlling terminal.
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& input = "",
                         const std::string& workingDir = "");

}  // namespace vaultine::test
