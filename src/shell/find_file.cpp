// TFindFile: properties, the snapshot, the two run modes and completion.
#include "shell/find_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/paths.h"
#include "shell/search_thread.h"
#include "shell/search_walk.h"

namespace vaultine::shell {
namespace {

// Events of a synchronous search go straight to the component.
class DirectSink : public SearchSink {
 public:
  DirectSink(std::function<bool(const std::string&)> newFolder,
             std::function<void(const std::string&, const TSearchRec&)> found,
             std::function<void(const std::string&, int)> folderError)
      : newFolder_(std::move(newFolder)),
        found_(std::move(found)),
        folderError_(std::move(folderError)) {}
  bool newFolder(const std::string& folder) override { return newFolder_(folder); }
  void found(const std::string& folder, const TSearchRec& entry) override { found_(folder, entry); }
  void unreadableFolder(const std::string& folder, int error) override {
    folderError_(folder, error);
  }

 private:
  std::function<bool(const std::string&)> newFolder_;
  std::function<void(const std::string&, const TSearchRec&)> found_;
  std::function<void(const std::string&, int)> folderError_;
};

// The target lines for Location and Filename.
std::vector<std::string> locationTargets(const std::string& location, const std::string& filename) {
  std::string mask = filename.empty() ? std::string("*.*") : filename;
  if (mask.find('.') == std::string::npos) mask += ".*";
  std::vector<std::string> targets;
  std::string_view rest = location;
  do {
    const auto semicolon = rest.find(';');
    const std::string piece(rest.substr(0, semicolon));
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    std::string line = absoluteFolder(piece) + mask;
    // Byte-equal lines only: names differing in case are different folders
    // here, and each must be searched.
    if (std::find(targets.begin(), targets.end(), line) == targets.end()) {
      targets.push_back(std::move(line));
    }
  } while (!rest.empty() && rest != ";");
  return targets;
}

}  // namespace

TFindFile::TFindFile(platform::Host& host) : host_(host) {}

TFindFile::~TFindFile() {
  destroying_ = true;
  if (thread_) {
    thread_->Terminate();
    // The worker may be waiting for an event to be handed over; let those
    // through (they raise nothing now) until it has ended.
    while (!thread_->Finished()) {
      host_.processMessages();
      thread_->waitFinished(std::chrono::milliseconds(1));
    }
    thread_.reset();
  }
}

void TFindFile::setFilename(const std::string& value) {
  if (platform::extractFileName(value) != value) {
    throw EFindFileError(value + "\n\rInvalid filename specified");
  }
  filename_ = value;
}

void TFindFile::setLocation(const std::string& value) {
  if (value.find_first_of("*?") != std::string::npos) {
    throw EFindFileError(value + "\n\rlocation cannot to be contained wildcards");
  }
  location_ = value;
}

void TFindFile::setThreadPriority(TThreadPriority value) {
  threadPriority_ = value;
  if (thread_) thread_->setPriority(value);
}

void TFindFile::Execute() {
  if (busy_) return;
  auto snapshot = std::make_unique<SearchSnapshot>();
  snapshot->targets = includeFiles_.empty() ? locationTargets(location_, filename_) : includeFiles_;
  snapshot->excludes = excludeFiles_;
  snapshot->subfolders = subfolders_;
  snapshot->attributes = attributes_.toByte();
  snapshot->exactAttribute = exactAttribute_;
  snapshot->createdBefore = createdBefore_;
  snapshot->createdAfter = createdAfter_;
  snapshot->modifiedBefore = modifiedBefore_;
  snapshot->modifiedAfter = modifiedAfter_;
  snapshot->accessedBefore = accessedBefore_;
  snapshot->accessedAfter = accessedAfter_;
  snapshot->sizeMin = sizeMin_;
  snapshot->sizeMax = sizeMax_;
  if (!containing_.empty()) {
    snapshot->containing = containing_.substr(0, containing_.find('\0'));
    snapshot->ignoreCase = ignoreCase_;
  }
  busy_ = true;
  snapshot_ = std::move(snapshot);
  aborted_.store(false);
  if (threaded_) {
    StartSearchThread();
  } else {
    RunSearch();
  }
}

void TFindFile::Abort() {
  aborted_.store(true);
  if (!thread_) return;
  thread_->Terminate();
  // From inside one of the worker's own events: the worker waits for this
  // handler, so waiting here would never end. It stops when the handler
  // returns and completes through the host as usual.
  if (handOverDepth_ > 0) return;
  // Until this search has completed; a new search that OnComplete starts is
  // not waited for.
  const uint64_t completed = completions_;
  while (busy_ && completions_ == completed) {
    host_.processMessages();
    if (completions_ != completed) break;
    if (thread_) thread_->waitFinished(std::chrono::milliseconds(1));
  }
}

void TFindFile::NotifyFound(const std::string& Folder, const TSearchRec& FileInfo) {
  if (!OnFound || destroying_) return;
  const TFoundEvent handler = OnFound;  // the handler may reassign the event
  handler(*this, Folder, FileInfo);
}

bool TFindFile::NotifyNewFolder(const std::string& Folder) {
  bool ignoreFolder = false;
  if (OnNewFolder && !destroying_) {
    const TNewFolderEvent handler = OnNewFolder;
    handler(*this, Folder, ignoreFolder);
  }
  return !ignoreFolder;
}

void TFindFile::NotifyFolderError(const std::string& Folder, int Error) {
  if (!OnFolderError || destroying_) return;
  const TFolderErrorEvent handler = OnFolderError;
  handler(*this, Folder, std::strerror(Error));
}

void TFindFile::NotifyComplete() {
  snapshot_.reset();
  busy_ = false;
  ++completions_;
  if (!OnComplete || destroying_) return;
  const TNotifyEvent handler = OnComplete;
  handler(*this);
}

void TFindFile::StartSearchThread() {
  try {
    thread_ = std::make_unique<TSearchThread>(*this, host_, *snapshot_, threadPriority_);
  } catch (...) {
    aborted_.store(true);
    NotifyComplete();
  }
}

void TFindFile::RunSearch() {
  DirectSink sink(
      [this](const std::string& folder) { return NotifyNewFolder(folder); },
      [this](const std::string& folder, const TSearchRec& entry) { NotifyFound(folder, entry); },
      [this](const std::string& folder, int error) { NotifyFolderError(folder, error); });
  try {
    SearchWalk walk(*snapshot_, aborted_, sink);
    for (const std::string& line : snapshot_->targets) {
      walk.searchLine(line);
      if (aborted_.load()) break;
    }
  } catch (...) {
    // A failure ends the search and goes no further than this.
    aborted_.store(true);
  }
  NotifyComplete();
}

void TFindFile::searchThreadEnded() {
  if (destroying_) return;  // the destructor joins the worker itself
  thread_.reset();
  try {
    NotifyComplete();
  } catch (...) {
    // A failing OnComplete handler has no caller to return to here; the
    // host's queue must go on.
  }
}

}  // namespace vaultine::shell
