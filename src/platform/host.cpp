// The window-less task-queue host.
#include "platform/host.h"

#include <chrono>

namespace vaultine::platform {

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

QueueHost::QueueHost() : owner_(std::this_thread::get_id()) {}

int QueueHost::messageBox(const std::string&, const std::string&, int flags) {
  return defaultAnswer(flags);
}

void QueueHost::processMessages() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    done_.notify_all();
  }
}

void QueueHost::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  ++queued_;
}

void QueueHost::send(std::function<void()> task) {
  if (onOwnerThread()) {
    task();
    return;
  }
  std::unique_lock lock(mutex_);
  tasks_.push_back(std::move(task));
  const uint64_t ticket = ++queued_;
  done_.wait(lock, [&] { return finished_ >= ticket; });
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
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Host& nullHost() {
  static QueueHost host;
  return host;
}

}  // namespace vaultine::platform
