// A small pool of worker threads that run posted tasks, one thread per core
// the process may use. The strong engine keeps one across the files of a
// batch and seals or opens the chunks of a large file on it. Threads are
// started on first use and joined by the destructor; when none can be
// started, post() runs the task at once on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vaultine::crypto::detail {

class WorkQueue {
 public:
  WorkQueue() = default;
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // How many threads post() spreads over (at least 1).
  std::size_t threads() const;
  void post(std::function<void()> task);

 private:
  void start();
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  bool started_ = false;
  std::vector<std::thread> threads_;
};

namespace testing {
// Caps the worker threads of queues started from now on (0: no cap).
void setWorkerLimit(std::size_t threads);
}  // namespace testing

}  // namespace vaultine::crypto::detail
