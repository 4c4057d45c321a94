// TThreadTimer: a timer whose period is measured by a worker thread of its
// own (ttThread) or by the host's timers (ttSystem). With SyncEvent on (the
// default) every tick is handed to the user-interface thread through the
// host's send and the worker waits until OnTimer has returned, so handlers
// never run alongside the user interface; that thread must keep running
// Host::processMessages for ticks to arrive.
//
// Use: create it on the user-interface thread, set Interval and OnTimer,
// then call Loaded() (or any setter) to start it. Enabled, Interval,
// TimerType and Priority are set on the user-interface thread only (from
// inside OnTimer too). Destroying the timer stops its worker at once, even
// in the middle of a long wait or while a tick waits to be handed over; no
// tick is delivered once the destructor has begun. A handler may destroy
// its own timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/host.h"

namespace vaultine::desktop {

// Worker priorities. They stand for the platform priorities -15, -2, -1, 0,
// 1, 2 and 15 and become the nice values 15, 2, 1, 0, -1, -2 and -15 of the
// worker thread; raising one needs the privilege to do so, and without it
// the worker keeps the value it has.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The platform priority (-15 ... 15) a TThreadPriority stands for.
int platformPriority(TThreadPriority priority);

enum TThreadTimerType {
  ttThread,  // a worker thread of its own
  ttSystem,  // the host's timers, ticking on the user-interface thread
};

// The failure raised when the host has no timer left for a ttSystem timer.
class EOutOfResources : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program's standard failure report: a message box with the failure's
// text. Off the user-interface thread (`onUiThread` false) it is posted
// there, so the reporting thread does not wait for the answer.
void reportFailure(platform::Host& host, const std::exception_ptr& failure, bool onUiThread = true);

class TThreadTimer {
 public:
  using TNotifyEvent = std::function<void(TThreadTimer& Sender)>;

  explicit TThreadTimer(platform::Host& host);
  ~TThreadTimer();
  TThreadTimer(const TThreadTimer&) = delete;
  TThreadTimer& operator=(const TThreadTimer&) = delete;

  // Starts the timer once its properties and OnTimer are in place.
  void Loaded() { update(); }

  // False drops the ticks but keeps the period running, so enabling again
  // (which always brings the timer up to date) keeps the rhythm.
  bool Enabled() const { return enabled_.load(); }
  void setEnabled(bool value);
  // Milliseconds; 0 stops ticking. A new interval restarts the current wait.
  uint32_t Interval() const { return interval_; }
  void setInterval(uint32_t value);
  // Off: OnTimer runs on the worker thread, so it must not be replaced
  // while the timer runs, and setters are still for the user-interface
  // thread only.
  bool SyncEvent() const { return syncEvent_.load(); }
  void setSyncEvent(bool value) { syncEvent_.store(value); }
  TThreadTimerType TimerType() const { return timerType_; }
  void setTimerType(TThreadTimerType value);
  TThreadPriority Priority() const { return priority_; }
  void setPriority(TThreadPriority value);

  // The tick. A handler that throws goes to reportFailure; ticking goes on.
  TNotifyEvent OnTimer;

 private:
  struct Worker;

  // Brings the running mechanism in line with the properties.
  void update();
  void updateThread(bool run);
  void updateSystemTimer(bool run);
  // Stops the current mechanism (thread or host timer) completely.
  void stopMechanism();
  void stopThread();
  // One tick, on the user-interface thread or (SyncEvent off) the worker.
  void tick(bool onUiThread);
  static void workerLoop(const std::shared_ptr<Worker>& worker);
  static void deliver(const std::shared_ptr<Worker>& worker, bool onUiThread);

  platform::Host& host_;
  const std::thread::id uiThread_;
  std::atomic<bool> enabled_{true};
  std::atomic<bool> syncEvent_{true};
  uint32_t interval_ = 1000;
  TThreadTimerType timerType_ = ttThread;
  TThreadPriority priority_ = tpNormal;
  bool destroying_ = false;
  int systemTimerId_ = 0;
  std::shared_ptr<Worker> worker_;
  std::thread thread_;
};

}  // namespace vaultine::desktop
