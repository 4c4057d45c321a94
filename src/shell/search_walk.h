// The body of a search, shared by the synchronous mode and the worker
// thread: the frozen copy of the settings a search runs with, the walk over
// the folders of the target lines, and the entry filter.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/search_rec.h"
#include "shell/stat_batch.h"

namespace vaultine::shell {

// What a running search reads; taken by Execute and left untouched until
// the search has completed, so the worker reads it without a lock.
struct SearchSnapshot {
  std::vector<std::string> targets;   // folder + mask per line
  std::vector<std::string> excludes;  // exclusion masks
  bool subfolders = true;
  uint8_t attributes = 0;  // TFileAttributes bits
  bool exactAttribute = false;
  double createdBefore = 0, createdAfter = 0;
  double modifiedBefore = 0, modifiedAfter = 0;
  double accessedBefore = 0, accessedAfter = 0;
  int32_t sizeMin = 0, sizeMax = 0;
  std::optional<std::string> containing;  // set only for a content search
  bool ignoreCase = true;
};

// Where the walk reports to. `folder` is the event text (no trailing "/"
// except for the root).
class SearchSink {
 public:
  virtual ~SearchSink() = default;
  // False skips the folder and everything below it.
  virtual bool newFolder(const std::string& folder) = 0;
  virtual void found(const std::string& folder, const TSearchRec& entry) = 0;
  // A folder that could not be listed (`error` is its errno value); the
  // walk goes on with the next one.
  virtual void unreadableFolder(const std::string& folder, int error) = 0;
};

class SearchWalk {
 public:
  // `stopping` is polled before each listing and after each entry.
  SearchWalk(const SearchSnapshot& snapshot, const std::atomic<bool>& stopping, SearchSink& sink);

  // Searches one target line. Failures of the sink and of the content test
  // propagate to the caller, which ends the search.
  void searchLine(const std::string& line);

 private:
  void traverse(const std::string& folder, const std::string& mask);
  // Looks `names` of the folder up in one batch, reports those that pass and
  // empties the list; false when the search is stopping.
  bool reportLookedUp(int dirFd, const std::string& folder, std::vector<std::string>& names);
  bool accepts(const std::string& folder, const TSearchRec& entry) const;
  bool passesAttributes(const EntryAttributes& attributes) const;
  bool stopping() const { return stopping_.load(); }

  const SearchSnapshot& snapshot_;
  const std::atomic<bool>& stopping_;
  SearchSink& sink_;
  std::string containing_;  // letters folded when the case is ignored
  const bool lookUpEvery_;
  StatBatch stats_;
  std::vector<struct statx> lookUps_;
  std::vector<int> results_;
};

// The folder text handed to the events: "/data/" becomes "/data", "/" stays.
std::string eventFolder(const std::string& folder);

// A folder made absolute against the current folder, with "." and ".."
// resolved by text and a "/" at the end. An empty text is the current folder.
std::string absoluteFolder(const std::string& folder);

// Whether a date-time value passes a window; a limit of 0 is no limit. A
// limit without time of day takes its whole day; one without a date applies
// to the time of day on any date.
bool passesDateWindow(double value, double before, double after);

// Whether the file holds `text` (letters already folded when `ignoreCase`)
// within one 4096-byte block. Throws when the file cannot be opened for
// reading with others reading and writing it.
bool fileContains(const std::string& path, const std::string& text, bool ignoreCase);

}  // namespace vaultine::shell
