// The thread timer: its worker thread, the hand-over of ticks to the
// user-interface thread and the prompt stop.
//
// The worker never gets suspended at an arbitrary point: it waits on a
// condition variable for either the end of its period or a change of its
// state (suspended, resumed, new period, new priority, terminate), so
// stopping it never waits for the rest of a period.
#include "desktop/thread_timer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace vaultine::desktop {
namespace {

// The caption of the standard failure report: the application's title.
constexpr const char* kReportCaption = "Vaultine 2500";

// The thread's nice value when it starts, the base its priority is taken from.
int currentNice() {
  errno = 0;
  const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  return errno == 0 ? value : 0;
}

// Per thread on Linux. Raising the priority may be refused for lack of
// privilege; the worker then keeps the value it has.
void applyPriority(int baseNice, TThreadPriority priority) {
  const int nice = std::clamp(baseNice - platformPriority(priority), -20, 19);
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice);
}

}  // namespace

int platformPriority(TThreadPriority priority) {
  static constexpr int kPriority[] = {-15, -2, -1, 0, 1, 2, 15};
  return kPriority[priority];
}

void reportFailure(platform::Host& host, const std::exception_ptr& failure, bool onUiThread) {
  std::string text = "Unknown failure.";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  if (onUiThread) {
    host.messageBox(text, kReportCaption, platform::mb::kErrorOk);
  } else {
    host.post([&host, text] { host.messageBox(text, kReportCaption, platform::mb::kErrorOk); });
  }
}

// What the timer, its worker thread and the ticks on their way to the
// user-interface thread share. The worker and every handed-over tick hold
// it, so a tick that arrives after the timer is gone finds `terminate` set.
struct TThreadTimer::Worker {
  Worker(platform::Host& h, TThreadTimer* t) : host(h), timer(t) {}

  platform::Host& host;
  std::mutex mutex;
  std::condition_variable signal;  // any change below
  TThreadTimer* timer;             // null once the timer stops its worker
  bool terminate = false;
  bool resumed = false;
  uint32_t period = 1000;
  uint64_t restarts = 0;  // bumped to start the current wait afresh
  TThreadPriority priority = tpNormal;
  bool delivering = false;  // a tick is on its way or running
  bool finished = false;
  int ticking = 0;  // OnTimer calls under way, on tickThread
  std::thread::id tickThread;
};

TThreadTimer::TThreadTimer(platform::Host& host)
    : host_(host), uiThread_(std::this_thread::get_id()) {}

TThreadTimer::~TThreadTimer() {
  destroying_ = true;
  enabled_.store(false);
  // OnTimer stays as it is until the worker has ended: with SyncEvent off
  // the worker may be reading it right now.
  stopMechanism();
}

void TThreadTimer::setEnabled(bool value) {
  enabled_.store(value);
  if (value) update();
}

void TThreadTimer::setInterval(uint32_t value) {
  interval_ = value;
  if (Enabled()) update();
}

void TThreadTimer::setTimerType(TThreadTimerType value) {
  if (value == timerType_) return;
  stopMechanism();
  timerType_ = value;
  if (Enabled()) update();
}

void TThreadTimer::setPriority(TThreadPriority value) {
  priority_ = value;
  if (Enabled()) update();
}

void TThreadTimer::update() {
  if (destroying_) return;
  const bool run = interval_ != 0 && Enabled() && static_cast<bool>(OnTimer);
  if (timerType_ == ttThread) {
    updateThread(run);
  } else {
    updateSystemTimer(run);
  }
}

void TThreadTimer::updateThread(bool run) {
  if (!worker_) {
    if (!run) return;  // a worker that would only wait is not worth a thread
    worker_ = std::make_shared<Worker>(host_, this);
    thread_ = std::thread(&TThreadTimer::workerLoop, worker_);
  }
  // Once resumed, a handler on the worker may destroy the timer at any
  // moment: from the unlock on only the local reference is used.
  const std::shared_ptr<Worker> worker = worker_;
  {
    std::lock_guard lock(worker->mutex);
    if (worker->period != interval_) {
      worker->period = interval_;
      ++worker->restarts;
    }
    worker->resumed = run;
    if (run) worker->priority = priority_;
  }
  worker->signal.notify_all();
}

void TThreadTimer::updateSystemTimer(bool run) {
  if (systemTimerId_ != 0) {
    host_.stopTimer(systemTimerId_);
    systemTimerId_ = 0;
  }
  if (!run) return;
  const int interval = static_cast<int>(std::min<uint32_t>(interval_, INT_MAX));
  // A host without a timer left answers 0 or less.
  const int id = host_.startTimer(interval, [this] { tick(true); });
  if (id <= 0) throw EOutOfResources("No timer resources left.");
  systemTimerId_ = id;
}

void TThreadTimer::stopMechanism() {
  if (systemTimerId_ != 0) {
    host_.stopTimer(systemTimerId_);
    systemTimerId_ = 0;
  }
  if (worker_) stopThread();
}

void TThreadTimer::stopThread() {
  const std::shared_ptr<Worker> worker = std::move(worker_);
  bool insideOwnTick = false;
  {
    std::lock_guard lock(worker->mutex);
    worker->terminate = true;
    worker->timer = nullptr;
    insideOwnTick = worker->ticking > 0 && worker->tickThread == std::this_thread::get_id();
  }
  worker->signal.notify_all();
  if (insideOwnTick) {
    // Called from this timer's own OnTimer: the worker cannot end before
    // the handler returns, and it touches nothing but `worker` from here on.
    thread_.detach();
    return;
  }
  if (std::this_thread::get_id() == uiThread_) {
    // A tick may be waiting for this very thread to take it (or a handler
    // on the worker may wait for it): keep taking tasks until the worker
    // has ended. A tick taken now finds `terminate` and does nothing.
    std::unique_lock lock(worker->mutex);
    while (!worker->finished) {
      if (worker->delivering) {
        lock.unlock();
        host_.processMessages();
        lock.lock();
        worker->signal.wait_for(lock, std::chrono::milliseconds(1),
                                [&] { return worker->finished; });
      } else {
        worker->signal.wait(lock, [&] { return worker->finished || worker->delivering; });
      }
    }
  }
  thread_.join();
}

void TThreadTimer::workerLoop(const std::shared_ptr<Worker>& worker) {
  using Clock = std::chrono::steady_clock;
  const int baseNice = currentNice();
  TThreadPriority applied = tpNormal;
  std::optional<Clock::time_point> deadline;
  uint64_t restarts = 0;

  std::unique_lock lock(worker->mutex);
  while (!worker->terminate) {
    if (!worker->resumed) {
      deadline.reset();  // resuming starts a whole new period
      worker->signal.wait(lock, [&] { return worker->terminate || worker->resumed; });
      continue;
    }
    if (worker->priority != applied) {
      applied = worker->priority;
      applyPriority(baseNice, applied);
    }
    if (!deadline || restarts != worker->restarts) {
      restarts = worker->restarts;
      deadline = Clock::now() + std::chrono::milliseconds(worker->period);
    }
    const bool changed = worker->signal.wait_until(lock, *deadline, [&] {
      return worker->terminate || !worker->resumed || restarts != worker->restarts ||
             applied != worker->priority;
    });
    if (changed) continue;
    deadline.reset();  // the next period begins once this tick is over
    // A disabled timer drops its ticks; no need to bother the other thread.
    if (!worker->timer->Enabled()) continue;

    const bool sync = worker->timer->SyncEvent();
    worker->delivering = true;
    lock.unlock();
    if (sync) {
      worker->host.send([worker] { deliver(worker, true); });
    } else {
      deliver(worker, false);
    }
    lock.lock();
    worker->delivering = false;
    worker->signal.notify_all();
  }
  worker->finished = true;
  worker->signal.notify_all();
}

void TThreadTimer::deliver(const std::shared_ptr<Worker>& worker, bool onUiThread) {
  TThreadTimer* timer = nullptr;
  {
    std::lock_guard lock(worker->mutex);
    if (worker->terminate) return;
    timer = worker->timer;
    ++worker->ticking;
    worker->tickThread = std::this_thread::get_id();
  }
  timer->tick(onUiThread);  // may destroy the timer
  {
    std::lock_guard lock(worker->mutex);
    --worker->ticking;
  }
}

void TThreadTimer::tick(bool onUiThread) {
  if (!Enabled() || !OnTimer) return;
  // The handler may replace OnTimer or destroy the timer: nothing of `this`
  // is touched once it has been called.
  const TNotifyEvent handler = OnTimer;
  platform::Host& host = host_;
  try {
    handler(*this);
  } catch (...) {
    reportFailure(host, std::current_exception(), onUiThread);
  }
}

}  // namespace vaultine::desktop
