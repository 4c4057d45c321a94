// The strong engine's worker threads.
#include "crypto/work_queue.h"

#include "platform/cores.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace vaultine::crypto::detail {
namespace {

// More threads than this only add memory (two chunks in flight each).
constexpr std::size_t kMaxThreads = 16;
// Shared by every queue and read each time threads() is called, so a limit set through
// setWorkerLimit applies to any queue whose start() runs afterwards. Zero means no cap.
std::atomic<std::size_t> workerLimit{0};

}  // namespace

// stop_ is set under the lock so that a worker between its predicate check and its wait cannot
// miss the wakeup. A worker returns only once tasks_ is empty, so join() waits until every posted
// task has run.
WorkQueue::~WorkQueue() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t WorkQueue::threads() const {
  const std::size_t limit = workerLimit;
  const std::size_t wanted = std::min(platform::usableCores(), kMaxThreads);
  return limit ? std::min(wanted, limit) : wanted;
}

void WorkQueue::start() {
  started_ = true;
  const std::size_t count = threads();
  for (std::size_t i = 0; i < count; ++i) {
    try {
      // If creating a thread throws, the threads already made keep running and the rest are
      // skipped. With none at all, post() runs each task inline.
      threads_.emplace_back([this] { loop(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

void WorkQueue::post(std::function<void()> task) {
  if (!started_) start();
  if (threads_.empty()) {
    task();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkQueue::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping with nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // The lock is released while the task runs, so other workers and post() can use the queue
    // meanwhile.
    lock.unlock();
    task();
    lock.lock();
  }
}

namespace testing {
void setWorkerLimit(std::size_t threads) { workerLimit = threads; }
}  // namespace testing

}  // namespace vaultine::crypto::detail
