// TSearchThread: the worker of a threaded TFindFile search. It walks and
// filters on its own thread and hands every OnNewFolder and OnFound over to
// the user-interface thread through the host's send, waiting until the
// handler has run; the folder text, the entry and the answer travel in the
// thread object. It starts when created; when its walk ends it posts the
// completion to the user-interface thread, where the owner releases it
// (joining it) and raises OnComplete.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/host.h"
#include "shell/find_file.h"
#include "shell/search_walk.h"

namespace vaultine::shell {

class TSearchThread : private SearchSink {
 public:
  // Starts the walk over `snapshot`, which must outlive the thread.
  TSearchThread(TFindFile& owner, platform::Host& host, const SearchSnapshot& snapshot,
                TThreadPriority priority);
  // Waits for the thread to end (call Terminate first to make that quick).
  ~TSearchThread() override;
  TSearchThread(const TSearchThread&) = delete;
  TSearchThread& operator=(const TSearchThread&) = delete;

  // Asks the walk to stop at its next check.
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }
  // The walk has ended (its completion may still wait in the host's queue).
  bool Finished() const { return finished_.load(); }
  // Waits until Finished or the timeout; true when finished.
  bool waitFinished(std::chrono::milliseconds timeout);
  void setPriority(TThreadPriority priority);

 private:
  void run();
  bool newFolder(const std::string& folder) override;
  void found(const std::string& folder, const TSearchRec& entry) override;
  void unreadableFolder(const std::string& folder, int error) override;
  // Runs `call` on the user-interface thread and carries its failure back.
  void handOver(const std::function<void()>& call);
  void applyPriority();  // with priorityMutex_ held

  TFindFile& owner_;
  platform::Host& host_;
  const SearchSnapshot& snapshot_;
  std::weak_ptr<int> ownerAlive_;

  // Carried across the hand-over.
  std::string folder_;
  bool ignoreFolder_ = false;
  TSearchRec fileInfo_;

  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::mutex finishMutex_;
  std::condition_variable finishedSignal_;

  std::mutex priorityMutex_;
  TThreadPriority priority_;
  pid_t tid_ = 0;

  std::thread thread_;  // last: starts once everything above is in place
};

}  // namespace vaultine::shell
