// A new file that becomes visible only when it is complete. It is written
// nameless in its target folder (O_TMPFILE), so that a crash or a kill
// leaves nothing behind; where the file system cannot make nameless files
// it is written under a hidden, unguessable name, which is removed on every
// way out, a second Ctrl-C included. Nobody else can read it while it is
// written (mode 0600). publish() gives it its mode, flushes it when asked
// (an output that replaces or stands for a file that goes must be on the
// disk first; see flush_group.h for flushing many at once) and names it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/folder.h"

namespace vaultine::platform {

class OutputFile {
 public:
  OutputFile() = default;
  // Removes the file unless it was published.
  ~OutputFile() { discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A moved file keeps its folder descriptor, and so its clean-up entry.
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;

  // Creates the file in the folder `path` names (links on the way followed).
  [[nodiscard]] bool create(const std::string& folderPath);
  // Creates it in an open folder (the descriptor is duplicated).
  [[nodiscard]] bool create(const Folder& folder);

  [[nodiscard]] int64_t write(const void* data, std::size_t size) {
    return file_.write(data, size);
  }
  File& file() { return file_; }
  const File& file() const { return file_; }

  // Gives the file `mode`'s permission bits (set-id bits dropped), flushes
  // it (with `flush`: its data, and after the naming the folder) and names
  // it `name` in its folder: a new name only, or, with `replace`, over
  // whatever has that name (atomically). With `expected`, only when `name`
  // is still that file; else nothing is replaced and the error says
  // kChangedWhileRunning. Without `flush`, an output whose data a group
  // flush has written is named at once.
  [[nodiscard]] bool publish(const std::string& name, mode_t mode, bool replace,
                             const FileIdentity* expected = nullptr, bool flush = true);
  // Removes the unpublished file.
  void discard();

  bool isOpen() const { return file_.isOpen(); }
  const Folder& folder() const { return folder_; }
  const std::string& errorText() const { return error_.empty() ? file_.errorText() : error_; }
  // Whether the file has no name while it is written (tests).
  bool nameless() const { return isOpen() && hiddenName_.empty(); }

 private:
  bool fail(int err);
  bool fail(const std::string& text);
  bool linkHidden(std::string& name);

  Folder folder_;
  File file_;
  std::string hiddenName_;  // empty while nameless
  int slot_ = -1;           // in the clean-up list of removeTemporariesNow()
  std::string error_;
};

// Where the process may name nameless files (/proc is mounted); tests turn
// it off to take the hidden-name route.
namespace testing {
void forceNamedTemporaries(bool on);
}

}  // namespace vaultine::platform
