// The window-less task-queue host.
#include "platform/host.h"

#include <algorithm>
#include <chrono>

namespace vaultine::platform {

// 308 & 0x0F is 4 (Yes/No), and 0x100 is set, so the answer is kNo. 49 & 0x0F is 1 (OK/Cancel),
// and 0x100 is clear, so the answer is kOk.
int defaultAnswer(int flags) {
  switch (flags & 0x0F) {
    case 1:  // OK/Cancel
      return (flags & 0x100) ? answer::kCancel : answer::kOk;
    case 4:  // Yes/No
      return (flags & 0x100) ? answer::kNo : answer::kYes;
    default:
      return answer::kOk;
  }
}

// The creating thread becomes the owner, the thread send compares against and whose
// processMessages drains the queue.
QueueHost::QueueHost() : owner_(std::this_thread::get_id()) {}

int QueueHost::messageBox(const std::string&, const std::string&, int flags) {
  return defaultAnswer(flags);
}

void QueueHost::processMessages() {
  runDueTimers();
  for (;;) {
    std::function<void()> task;
    {
      // The lock is held only while taking a task. The task runs unlocked so it can post, send or
      // call processMessages again.
      std::lock_guard lock(mutex_);
      // Tasks posted during the drain run in this same call, since the loop repeats until the
      // queue is found empty.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void QueueHost::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void QueueHost::send(std::function<void()> task) {
  // On the owner thread the task runs at once. Queuing it and waiting there would never end, since
  // only this thread drains the queue.
  if (onOwnerThread()) {
    task();
    return;
  }
  // Each sent task has its own done flag: tasks may finish out of order when
  // one of them runs a nested processMessages().
  auto done = std::make_shared<bool>(false);
  std::unique_lock lock(mutex_);
  // Capturing `task` by reference holds because send only returns after the wrapper has set done.
  tasks_.push_back([this, done, &task] {
    task();
    {
      // done is set under the mutex, so the waiter cannot test the flag and start waiting between
      // the set and the notify.
      std::lock_guard inner(mutex_);
      *done = true;
    }
    done_.notify_all();
  });
  // wait releases the mutex while blocked, so the owner thread can take the task.
  done_.wait(lock, [&] { return *done; });
}

bool QueueHost::hasPendingTasks() {
  std::lock_guard lock(mutex_);
  return !tasks_.empty();
}

std::optional<std::string> QueueHost::saveFileDialog(const SaveDialogRequest&) {
  return std::nullopt;
}

int64_t QueueHost::tickCount() {
  using namespace std::chrono;
  // A steady clock, so changes to the system clock do not move timers.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void QueueHost::sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int QueueHost::startTimer(int intervalMs, std::function<void()> onTick) {
  // Ids start at 1 and only grow. The first tick is due one interval after the start.
  const int id = nextTimerId_++;
  timers_.push_back({id, intervalMs, tickCount() + intervalMs, std::move(onTick)});
  return id;
}

void QueueHost::stopTimer(int id) {
  std::erase_if(timers_, [id](const TimerEntry& t) { return t.id == id; });
}

void QueueHost::runDueTimers() {
  const int64_t now = tickCount();
  // A tick may stop or start timers: look the timer up again every time.
  std::vector<int> due;
  for (const auto& t : timers_) {
    if (t.due <= now) due.push_back(t.id);
  }
  for (int id : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [id](const TimerEntry& t) { return t.id == id; });
    if (it == timers_.end()) continue;
    // The next due time counts from this run's `now`. With interval 100, due 1000 and a run at
    // 1250, the next is 1350, so missed ticks do not pile up.
    it->due = now + it->interval;
    // The callback is copied before it runs, because stopping or starting a timer inside it may
    // erase or move the entry.
    auto tick = it->onTick;
    tick();
  }
}

Host& nullHost() {
  // One QueueHost for the whole program, owned by the thread that first calls nullHost.
  static QueueHost host;
  return host;
}

}  // namespace vaultine::platform
