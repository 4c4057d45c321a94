// How `vaultine-cli engine` takes standard input and gives standard output
// ("-" for IN or OUT): the engines work on named files through their
// folders (an output is named only once it is complete, a strong file is
// read and checked as a whole), so the data goes through a private folder
// of its own. The folder is made by mkdtemp (mode 0700) below $TMPDIR, or
// /tmp, and removed with everything in it when the object ends: staged data
// lives only as long as the command.
#pragma once

#include <string>

#include "platform/folder.h"

namespace vaultine::cli {

class StagingFolder {
 public:
  StagingFolder() = default;
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // Makes the folder with its two subfolders, "in" and "out"; false with
  // `error` set when it cannot.
  [[nodiscard]] bool create(std::string& error);
  // Where standard input is staged under `name`, and the folder an output
  // is written to (with its trailing "/").
  std::string inputPath(const std::string& name) const { return path_ + "/in/" + name; }
  std::string outputFolder() const { return path_ + "/out/"; }

  // Copies standard input to the new file `name` of "in" (0600, never an
  // existing entry). Stops, false with `error` "stopped", when an interrupt
  // came (cli/interrupt.h).
  [[nodiscard]] bool stageStandardInput(const std::string& name, std::string& error) const;

 private:
  std::string path_;
  platform::Folder folder_;
};

// Writes the regular file `path` to standard output. A reader that goes
// away is an error (EPIPE), not the end of the program, so that whatever
// was staged is still removed.
[[nodiscard]] bool copyToStandardOutput(const std::string& path, std::string& error);

}  // namespace vaultine::cli
