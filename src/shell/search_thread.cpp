// The worker thread of the file search.
#include "shell/search_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <exception>

namespace vaultine::shell {
namespace {

int niceValue(TThreadPriority priority) {
  static constexpr int kNice[] = {15, 2, 1, 0, -1, -2, -15};
  return kNice[priority];
}

}  // namespace

// thread_ is declared last, so the thread starts only after every other member is set; run() reads
// owner_, snapshot_ and priority_ straight away. ownerAlive_ holds a weak reference to the owner's
// alive_ token for the completion posted at the end.
TSearchThread::TSearchThread(TFindFile& owner, platform::Host& host, const SearchSnapshot& snapshot,
                             TThreadPriority priority)
    : owner_(owner),
      host_(host),
      snapshot_(snapshot),
      ownerAlive_(owner.alive_),
      priority_(priority),
      thread_([this] { run(); }) {}

TSearchThread::~TSearchThread() {
  if (thread_.joinable()) thread_.join();
}

// The predicate covers a walk that ended before the wait began. finished_ is stored under
// finishMutex_, so the notify cannot fall between the check and the sleep.
bool TSearchThread::waitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock lock(finishMutex_);
  return finishedSignal_.wait_for(lock, timeout, [this] { return finished_.load(); });
}

void TSearchThread::setPriority(TThreadPriority priority) {
  std::lock_guard lock(priorityMutex_);
  priority_ = priority;
  // With tid_ at 0 (not started yet, or already ended), only priority_ changes; run() applies it
  // when the thread starts.
  if (tid_ != 0) applyPriority();
}

void TSearchThread::applyPriority() {
  // Per-thread on Linux. Raising the priority may be refused for lack of
  // privilege; the search then simply runs at the value it has.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid_), niceValue(priority_));
}

void TSearchThread::run() {
  {
    std::lock_guard lock(priorityMutex_);
    // tid_ is set under the same lock setPriority takes, so a priority set before this point is
    // applied here and one set afterwards reaches the live thread.
    tid_ = ::gettid();
    if (priority_ != tpNormal) applyPriority();
  }
  try {
    SearchWalk walk(snapshot_, terminated_, *this);
    for (const std::string& line : snapshot_.targets) {
      walk.searchLine(line);
      if (owner_.aborted_.load()) break;
    }
  } catch (...) {
    owner_.aborted_.store(true);
  }
  {
    std::lock_guard lock(priorityMutex_);
    // Cleared before finishing, so a later setPriority does not renice a thread id the system may
    // reuse.
    tid_ = 0;
  }
  {
    std::lock_guard lock(finishMutex_);
    finished_.store(true);
  }
  finishedSignal_.notify_all();
  // The completion is queued, not waited for. If the owner is destroyed before it runs, the
  // expired token skips the call.
  host_.post([alive = ownerAlive_, owner = &owner_] {
    if (alive.lock()) owner->searchThreadEnded();
  });
}

bool TSearchThread::newFolder(const std::string& folder) {
  folder_ = folder;
  // Reset first, so a handler that throws leaves the folder entered.
  ignoreFolder_ = false;
  handOver([this] { ignoreFolder_ = !owner_.NotifyNewFolder(folder_); });
  // send has returned by now, so the handler has finished writing ignoreFolder_.
  return !ignoreFolder_;
}

void TSearchThread::unreadableFolder(const std::string& folder, int error) {
  folder_ = folder;
  handOver([this, error] { owner_.NotifyFolderError(folder_, error); });
}

void TSearchThread::found(const std::string& folder, const TSearchRec& entry) {
  folder_ = folder;
  fileInfo_ = entry;
  handOver([this] { owner_.NotifyFound(folder_, fileInfo_); });
}

void TSearchThread::handOver(const std::function<void()>& call) {
  std::exception_ptr failure;
  // send blocks until the lambda has run on the user-interface thread, which is why failure can be
  // captured by reference. The catch makes sure handOverDepth_ is decremented even when the
  // handler throws.
  host_.send([&] {
    ++owner_.handOverDepth_;
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
    --owner_.handOverDepth_;
  });
  // Rethrown on the worker thread, so the failure reaches the catch in run().
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vaultine::shell
