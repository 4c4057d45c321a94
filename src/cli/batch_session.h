// What runs one batch command of vaultine-cli: a host that answers the batch
// model's questions from the command's options and keeps its reports, the
// model itself with the selection given on the command line, and a progress
// bar for a terminal.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_form.h"
#include "platform/host.h"

namespace vaultine::cli {

// A message the model showed as a report (no question asked).
struct HostReport {
  std::string text;
  std::string caption;
  int flags = 0;
};

// The user asked for the command, so its confirmations are answered yes; the
// overwrite question follows --overwrite, and the Stop confirmation is
// answered yes once the user interrupted the command.
class CliHost : public platform::QueueHost {
 public:
  int messageBox(const std::string& text, const std::string& caption, int flags) override;
  void processMessages() override;

  bool overwrite = false;
  bool interrupted = false;
  // True once the model was told to stop.
  bool stopped = false;
  std::vector<HostReport> reports;
  // Runs after the queued tasks, in every processMessages().
  std::function<void()> onMessages;
};

// The batch model with a fixed selection: every PATH is an absolute path,
// listed from the root folder.
class CliBatchForm : public batch::TBatchForm {
 public:
  CliBatchForm(CliHost& host, batch::ProgramState& program, std::vector<std::string> paths);

  void ShowFileListPage() override { completed = true; }

  // True when the batch ran to its end (not stopped, work list not empty).
  bool completed = false;
  // Share of the current file the engine has done, 0 to 1.
  double fileFraction = 0;
  // Files the non-verifying engine could not read (the model keeps no list
  // of them).
  std::vector<batch::BatchProblem> unreadable;
  // An output file existed and --overwrite was not given.
  bool outputExisted = false;

 protected:
  std::vector<std::string> selectedNames() override { return names_; }

 private:
  std::vector<std::string> names_;
};

// One line on standard error, redrawn in place; only used on a terminal.
class ProgressLine {
 public:
  // Redraws at most ten times a second.
  void update(const CliBatchForm& form);
  // Removes the line so that other output starts on a clean line.
  void clear();

 private:
  std::chrono::steady_clock::time_point last_{};
  bool shown_ = false;
};

// The running program's own file, never put into a work list.
std::string ownProgramFile();

}  // namespace vaultine::cli
