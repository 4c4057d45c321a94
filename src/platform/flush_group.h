// Flushes shared by a group of outputs. An output beside its kept original
// needs no flush; one whose original is to be removed, or which is to take
// the place of a file, must be on the disk first. Flushing each such output
// on its own costs a journal commit per file, so a batch hands them to a
// FlushGroup instead: outputs that stand beside their originals are named
// at once, outputs that replace a file stay nameless and open; then one
// syncfs per file system writes them all, and only then are the originals
// removed and the replacements named. The group closes when it holds enough
// files, bytes or time, and whenever its owner closes it (the end of a
// batch, Stop, a signal). A crash at any moment leaves every file as its
// original or as a complete output: nothing is removed or replaced while
// the output standing for it may still be only in memory.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/output_file.h"

namespace vaultine::platform {

class FlushGroup {
 public:
  // When a group closes by itself: the first bound reached.
  struct Limits {
    std::size_t files = 256;
    int64_t bytes = int64_t{256} << 20;
    int64_t milliseconds = 2000;
  };
  // A step that could not be taken after the flush: `path` names the
  // original, `text` says why. `failed`: the file was not done at all (its
  // output was dropped and the original stays); otherwise only the
  // original was kept, beside its complete output.
  using Report = std::function<void(const std::string& path, const std::string& text, bool failed)>;

  // A finished nameless output that is to take the name of an existing file.
  struct Replacement {
    OutputFile output;
    std::string name;  // in the output's folder
    mode_t mode = 0600;
    FileIdentity replaced;  // what `name` must still be
    // The same-path route: the input, still open and locked, and how it
    // was when it was read (a file written to since then is not replaced).
    File input;
    struct stat readAs {};
    // Another route: the file being replaced, held open and locked.
    File target;
    std::string path;         // the path `name` stands for
    std::string inputPath;    // the file the output was made from (reports)
    std::string changedText;  // the report when `name` is no longer `replaced`
    std::string failedText;   // the start of the report of another failure
  };
  // An original to remove once the output standing for it is on the disk,
  // only while it is still the file (and content) that was read.
  struct Removal {
    Folder folder;
    std::string name;
    FileIdentity identity;
    struct stat readAs {};
    std::string path;
  };

  FlushGroup();
  // Closes the group: what was handed over is finished.
  ~FlushGroup() { close(); }
  FlushGroup(const FlushGroup&) = delete;
  FlushGroup& operator=(const FlushGroup&) = delete;

  void setLimits(const Limits& limits) { limits_ = limits; }
  const Limits& limits() const { return limits_; }
  // Milliseconds of a monotonic clock, for the time bound (none without).
  void setClock(std::function<int64_t()> milliseconds) { clock_ = std::move(milliseconds); }
  void setReport(Report report) { report_ = std::move(report); }

  // Whether an output in `folder` may wait for the group: its file system
  // writes everything it holds on one syncfs. Elsewhere the caller flushes
  // each output on its own. `device` is set to the folder's file system.
  [[nodiscard]] bool accepts(const Folder& folder, dev_t& device);

  // An output already named on the accepted `device`: its original goes
  // after the flush.
  void removeAfterFlush(dev_t device, Removal removal, int64_t bytes);
  // A nameless output (on the accepted `device`) takes its name after the
  // flush; then, with `removal`, once that name is on the disk too, its
  // input goes.
  void replaceAfterFlush(dev_t device, Replacement replacement, std::optional<Removal> removal,
                         int64_t bytes);

  // Whether a step waits on `path` (to remove or replace it): an operation
  // about to read or write there closes the group first.
  bool waitsOn(const std::string& path) const {
    return paths_.count(path) != 0 || settlingPaths_.count(path) != 0;
  }

  // Flushes what the group holds, takes its steps, then writes the
  // removals to the disk too; returns when all is done, having reported
  // what could not be done. (A group that closes by itself is settled on
  // a thread of its own while the next one fills; its reports come at the
  // next close.)
  void close();

 private:
  struct Entry {
    std::optional<Replacement> replacement;
    std::optional<Removal> removal;
  };
  struct Outcome {
    std::string path;
    std::string text;
    bool failed = false;
  };
  // A closed group on its way: flushed, then its steps taken, on a thread
  // of its own while the next group fills.
  struct Settling {
    std::vector<Entry> entries;
    std::vector<int> fileSystems;  // a folder descriptor on each to flush
    std::vector<Outcome> outcomes;
    bool flushed = false;
    bool removed = false;
  };
  void added(dev_t device, const std::string& path, int64_t bytes);
  // Hands the open group to the settling thread (after the previous one).
  void closeGroup();
  // Waits for the group on its way and reports what it could not do.
  void finishSettling();
  static void settle(Settling& group);
  static bool flush(const std::vector<int>& fileSystems, std::string& why);
  // One step each, after the flush; the report's text, empty when done.
  static std::string replace(Replacement& replacement, bool flushed, const std::string& why);
  static std::string remove(Removal& removal, bool flushed, const std::string& why);
  static std::size_t descriptorsOf(const Entry& entry);

  Limits limits_;
  std::size_t descriptorRoom_;
  std::function<int64_t()> clock_;
  Report report_;
  std::vector<Entry> entries_;
  std::unordered_set<std::string> paths_;
  int64_t bytes_ = 0;
  std::size_t descriptors_ = 0;
  int64_t openedAt_ = 0;
  // One folder per file system seen, kept open for its syncfs; whether the
  // file system writes everything on syncfs; the ones the group touched.
  std::map<dev_t, Folder> devices_;
  std::map<dev_t, bool> trusted_;
  std::unordered_set<dev_t> pendingDevices_;
  bool removedSinceFlush_ = false;
  std::unique_ptr<Settling> settling_;
  std::unordered_set<std::string> settlingPaths_;
  std::jthread settler_;
};

// The order of the steps that make outputs durable, for tests: each named
// output, each complete output held nameless for a group, each flush (by
// the output's name, or "" for a whole file system), each removal and each
// replacement, by entry name. Steps of a settling group come from its
// threads.
namespace testing {
enum class DurableStep { Named, Held, Flushed, Removed, Replaced };
using DurableTrace = std::function<void(DurableStep step, const std::string& name)>;
// An empty function stops the trace.
void traceDurableSteps(DurableTrace trace);
void traceDurableStep(DurableStep step, const std::string& name);
// Makes every group refuse its outputs, as on a file system without a
// trusted syncfs, so that each output is flushed on its own.
void flushEachFile(bool on);
}  // namespace testing

}  // namespace vaultine::platform
