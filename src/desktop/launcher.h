// Starting other programs (a browser, xdg-open, xdg-mime, the MIME and
// desktop database tools). Programs are always started from an argument
// vector, never through a shell, so a URL or a path handed in as an argument
// can never change which program runs. Components take a Launcher so that
// tests can record what would be started instead of starting it.
#pragma once

#include <string>
#include <vector>

namespace vaultine::desktop {

struct CommandResult {
  bool started = false;  // false: the program could not be started at all
  int exitCode = -1;     // -1 when it did not exit normally (or timed out)
  std::string output;    // its standard output
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts `argv[0]` (looked up on PATH when it has no "/") with the given
  // arguments and does not wait for it. False when it could not start.
  virtual bool start(const std::vector<std::string>& argv) = 0;
  // Runs a program to its end, collecting its standard output; a program
  // still running after `timeoutMs` is killed.
  virtual CommandResult run(const std::vector<std::string>& argv, int timeoutMs = 15000) = 0;
  // Starts a program that opens something for the user (a browser,
  // xdg-open) and watches it for `graceMs`: false when it cannot start or
  // ends with a failure status in that time (xdg-open ends at once when no
  // program opens the page); true when it succeeds or is still running.
  virtual bool startWatched(const std::vector<std::string>& argv, int graceMs) {
    (void)graceMs;
    return start(argv);
  }
};

// Starts real processes. Started programs get their own session, standard
// input from /dev/null, and are reaped in the background.
class SystemLauncher final : public Launcher {
 public:
  bool start(const std::vector<std::string>& argv) override;
  CommandResult run(const std::vector<std::string>& argv, int timeoutMs = 15000) override;
  bool startWatched(const std::vector<std::string>& argv, int graceMs) override;
};

Launcher& systemLauncher();

// The full path of an executable program found on PATH (or the name itself
// when it contains "/" and is executable); empty when there is none.
std::string findProgram(const std::string& name);

}  // namespace vaultine::desktop
