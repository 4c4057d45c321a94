// Thread timer: where and when ticks run, the update rules, failures, and
// stopping the worker promptly (also while a tick waits to be handed over).
// The worker measures real time, so the ttThread tests wait for ticks with
// generous bounds; ttSystem runs on the host's virtual clock.
#include "desktop/thread_timer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support/scripted_host.h"

namespace vaultine::desktop {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using test::ScriptedHost;

// Plays the user-interface thread: takes handed-over ticks until `done`
// holds or `limit` has passed. `inside` is set while tasks may run.
bool pumpUntil(ScriptedHost& host, const std::function<bool()>& done,
               milliseconds limit = milliseconds(5000), bool* inside = nullptr) {
  // The deadline is fixed once, and `done` is checked before each pump, so a condition that
  // already holds returns true without processing any messages. On timeout the result is false.
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    // `inside` is raised only around processMessages, so a handler can tell whether it runs inside
    // the pump or alongside the main thread's own work.
    if (inside) *inside = true;
    host.processMessages();
    if (inside) *inside = false;
    // The short sleep keeps the loop from spinning while the worker waits out its interval.
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

// A predicate that never holds makes pumpUntil run for the whole span; its false result is
// ignored.
void pumpFor(ScriptedHost& host, milliseconds span) {
  pumpUntil(
      host, [] { return false; }, span);
}

TEST(ThreadTimerTest, SyncTicksRunOnTheUserInterfaceThreadOnly) {
  ScriptedHost host;
  const auto uiThread = std::this_thread::get_id();
  bool insidePump = false;
  int ticks = 0;
  int misplaced = 0;
  TThreadTimer timer(host);
  timer.setInterval(5);
  timer.OnTimer = [&](TThreadTimer& sender) {
    EXPECT_EQ(&sender, &timer);
    // Ticks come only while the user-interface thread takes messages,
    // never at the same time as its own work.
    if (std::this_thread::get_id() != uiThread || !insidePump) ++misplaced;
    ++ticks;
  };
  timer.Loaded();
  EXPECT_TRUE(pumpUntil(
      host, [&] { return ticks >= 5; }, milliseconds(5000), &insidePump));
  // Five ticks at a 5 ms interval give several chances for a tick to arrive outside the pump.
  EXPECT_EQ(misplaced, 0);
}

// Without SyncEvent the handler runs on the worker, so the counters are atomics and the main
// thread only sleeps without pumping. Three ticks arriving at all shows that nothing waits for the
// user-interface thread.
TEST(ThreadTimerTest, WithoutSyncEventTicksRunOnTheWorker) {
  ScriptedHost host;
  std::atomic<int> ticks{0};
  std::atomic<bool> onUiThread{false};
  const auto uiThread = std::this_thread::get_id();
  TThreadTimer timer(host);
  timer.setSyncEvent(false);
  timer.setInterval(5);
  timer.OnTimer = [&](TThreadTimer&) {
    if (std::this_thread::get_id() == uiThread) onUiThread = true;
    ++ticks;
  };
  timer.Loaded();
  const auto end = Clock::now() + milliseconds(5000);
  while (ticks < 3 && Clock::now() < end) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_GE(ticks.load(), 3) << "ticks come without the user-interface thread";
  EXPECT_FALSE(onUiThread.load());
}

// Each case either has no interval or gets its handler only after Loaded. Both the host's virtual
// clock (1000 ms) and 100 ms of real pumping are run, so neither timer type gets a chance to tick.
TEST(ThreadTimerTest, NoIntervalOrNoHandlerNeverTicks) {
  struct Case {
    const char* name;
    TThreadTimerType type;
    uint32_t interval;
    bool handlerBeforeStart;
  };
  const Case cases[] = {
      {"thread, interval 0", ttThread, 0, true},
      {"thread, handler only after the start", ttThread, 5, false},
      {"system, interval 0", ttSystem, 0, true},
      {"system, handler only after the start", ttSystem, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    int ticks = 0;
    TThreadTimer timer(host);
    timer.setTimerType(c.type);
    timer.setInterval(c.interval);
    const auto handler = [&](TThreadTimer&) { ++ticks; };
    if (c.handlerBeforeStart) timer.OnTimer = handler;
    timer.Loaded();
    // Assigning OnTimer after Loaded is expected not to start ticking.
    if (!c.handlerBeforeStart) timer.OnTimer = handler;
    host.advance(1000);
    pumpFor(host, milliseconds(100));
    EXPECT_EQ(ticks, 0);
  }
}

// With a 2000 ms interval, destruction has to break into the worker's wait rather than sit it out.
// The 1000 ms bound is half the interval and leaves room for a slow machine.
TEST(ThreadTimerTest, DestructionStopsALongWaitAtOnce) {
  ScriptedHost host;
  int ticks = 0;
  auto timer = std::make_unique<TThreadTimer>(host);
  timer->setInterval(2000);
  timer->OnTimer = [&](TThreadTimer&) { ++ticks; };
  timer->Loaded();
  pumpFor(host, milliseconds(20));  // the worker is well into its wait

  const auto start = Clock::now();
  timer.reset();
  EXPECT_LT(Clock::now() - start, milliseconds(1000));
  pumpFor(host, milliseconds(20));
  EXPECT_EQ(ticks, 0);
}

// Each pass blocks the worker in a different place. With SyncEvent on, the handed-over first tick
// must be dropped, giving 0 ticks. With it off, the handler has run once and is stuck in send,
// giving 1. Pumping after destruction must not deliver anything more.
TEST(ThreadTimerTest, DestructionWhileATickWaitsForTheUserInterfaceThread) {
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "SyncEvent on" : "SyncEvent off");
    ScriptedHost host;
    std::atomic<int> ticks{0};
    std::atomic<bool> handlerWaiting{false};
    auto timer = std::make_unique<TThreadTimer>(host);
    timer->setInterval(1);
    timer->setSyncEvent(sync);
    timer->OnTimer = [&](TThreadTimer&) {
      ++ticks;
      if (!sync) {
        // A handler on the worker that itself waits for the user interface.
        handlerWaiting = true;
        // send only returns once the user-interface thread takes the task, and nobody pumps before
        // the timer is destroyed.
        host.send([] {});
      }
    };
    timer->Loaded();
    // Nobody takes messages for a while: with SyncEvent the worker is stuck
    // handing its first tick over, without it the handler is stuck in send.
    std::this_thread::sleep_for(milliseconds(50));
    // Destruction starts only once the handler is known to sit inside send; otherwise the test
    // would only measure a plain wait.
    if (!sync) {
      const auto end = Clock::now() + milliseconds(5000);
      while (!handlerWaiting && Clock::now() < end) std::this_thread::sleep_for(milliseconds(1));
    }

    const auto start = Clock::now();
    timer.reset();
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    EXPECT_EQ(ticks.load(), sync ? 0 : 1) << "no tick once destruction has begun";
    pumpFor(host, milliseconds(20));
    EXPECT_EQ(ticks.load(), sync ? 0 : 1);
  }
}

// The handler deletes the very timer that is running it. exchange with nullptr lets only the first
// tick delete, and the pointer is atomic because, with SyncEvent off, the handler runs on the
// worker. Exactly one tick is expected, and none after the deletion.
TEST(ThreadTimerTest, TimerDestroyedByItsOwnHandler) {
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "SyncEvent on" : "SyncEvent off");
    ScriptedHost host;
    std::atomic<int> ticks{0};
    auto timer = std::make_unique<TThreadTimer>(host);
    // `raw` is kept for setup because ownership moves into `owned`, which the handler empties.
    TThreadTimer* raw = timer.get();
    std::atomic<TThreadTimer*> owned{timer.release()};
    raw->setInterval(1);
    raw->setSyncEvent(sync);
    raw->OnTimer = [&](TThreadTimer&) {
      ++ticks;
      delete owned.exchange(nullptr);
    };
    raw->Loaded();
    EXPECT_TRUE(pumpUntil(host, [&] { return owned.load() == nullptr; }));
    pumpFor(host, milliseconds(30));
    EXPECT_EQ(ticks.load(), 1);
  }
}

TEST(ThreadTimerTest, DisablingInsideOnTimerStopsTicksUntilEnabledAgain) {
  ScriptedHost host;
  int ticks = 0;
  TThreadTimer timer(host);
  timer.setInterval(5);
  timer.OnTimer = [&](TThreadTimer& sender) {
    if (++ticks == 3) sender.setEnabled(false);
  };
  timer.Loaded();
  ASSERT_TRUE(pumpUntil(host, [&] { return ticks >= 3; }));
  // At a 5 ms interval, 60 ms would hold about a dozen more ticks, so a count still at 3 shows
  // that disabling from inside the handler stuck. Re-enabling then brings ticks back.
  pumpFor(host, milliseconds(60));
  EXPECT_EQ(ticks, 3);

  timer.setEnabled(true);
  EXPECT_TRUE(pumpUntil(host, [&] { return ticks >= 6; }));
}

TEST(ThreadTimerTest, IntervalZeroSuspendsAndANewIntervalResumes) {
  ScriptedHost host;
  int ticks = 0;
  TThreadTimer timer(host);
  timer.setInterval(5);
  timer.OnTimer = [&](TThreadTimer& sender) {
    if (++ticks == 2) sender.setInterval(0);
  };
  timer.Loaded();
  ASSERT_TRUE(pumpUntil(host, [&] { return ticks >= 2; }));
  // Interval 0 set from inside the handler suspends the timer in the same way; a non-zero interval
  // resumes it without a new Loaded.
  pumpFor(host, milliseconds(60));
  EXPECT_EQ(ticks, 2);

  timer.setInterval(5);
  EXPECT_TRUE(pumpUntil(host, [&] { return ticks >= 4; }));
}

TEST(ThreadTimerTest, FailingHandlerIsReportedAndTickingGoesOn) {
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "SyncEvent on" : "SyncEvent off");
    ScriptedHost host;
    // One scripted answer for each of the three thrown ticks.
    for (int i = 0; i < 3; ++i) {
      host.expect("tick failed", platform::answer::kOk, platform::mb::kErrorOk);
    }
    std::atomic<int> ticks{0};
    TThreadTimer timer(host);
    timer.setInterval(5);
    timer.setSyncEvent(sync);
    timer.OnTimer = [&](TThreadTimer&) {
      if (++ticks <= 3) throw std::runtime_error("tick failed");
    };
    timer.Loaded();
    // The reports are shown on the user-interface thread either way.
    EXPECT_TRUE(pumpUntil(host, [&] { return host.asked.size() >= 3 && ticks >= 5; }));
    EXPECT_EQ(host.asked.size(), 3u);
    EXPECT_EQ(host.asked.front().caption, "Vaultine 2500");
  }
}

TEST(ThreadTimerTest, PriorityLowersTheWorkersNiceValue) {
  // Only lowering: raising a priority needs a privilege the tests may lack.
  const std::pair<TThreadPriority, int> table[] = {
      {tpIdle, 15}, {tpLowest, 2}, {tpLower, 1}, {tpNormal, 0}};
  // getpriority may return -1 as a valid nice value, so a cleared errno is the only sign of
  // failure.
  errno = 0;
  const int base = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  ASSERT_EQ(errno, 0);
  // The worker's nice value is expected to be the test thread's plus the table's raise, capped at
  // 19. For example, with a base of 10, tpIdle gives min(25, 19) = 19.
  for (const auto& [priority, raise] : table) {
    SCOPED_TRACE(priority);
    ScriptedHost host;
    // -100 is below any nice value, so it marks "not yet measured".
    std::atomic<int> nice{-100};
    TThreadTimer timer(host);
    timer.setSyncEvent(false);
    timer.setInterval(5);
    timer.setPriority(priority);
    timer.OnTimer = [&](TThreadTimer&) {
      nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    };
    timer.Loaded();
    const auto end = Clock::now() + milliseconds(5000);
    while (nice == -100 && Clock::now() < end) std::this_thread::sleep_for(milliseconds(1));
    EXPECT_EQ(nice.load(), std::min(base + raise, 19));
  }
}

TEST(ThreadTimerTest, SystemTimerTicksOnTheHostsClock) {
  ScriptedHost host;
  int ticks = 0;
  TThreadTimer timer(host);
  timer.setTimerType(ttSystem);
  timer.setInterval(100);
  timer.OnTimer = [&](TThreadTimer&) { ++ticks; };
  timer.Loaded();
  // At interval 100, advancing 350 ms fires at 100, 200 and 300, giving 3 ticks.
  host.advance(350);
  EXPECT_EQ(ticks, 3);

  timer.setEnabled(false);  // the ticks are dropped
  host.advance(300);
  EXPECT_EQ(ticks, 3);
  // After 300 ms with no ticks while disabled, re-enabling gives one tick 100 ms later. A 50 ms
  // interval then gives two ticks in 100 ms, for a total of 6.
  timer.setEnabled(true);
  host.advance(100);
  EXPECT_EQ(ticks, 4);

  timer.setInterval(50);
  host.advance(100);
  EXPECT_EQ(ticks, 6);
}

TEST(ThreadTimerTest, ChangingTheTimerTypeStopsTheOldMechanism) {
  ScriptedHost host;
  int ticks = 0;
  TThreadTimer timer(host);
  timer.setInterval(5);
  timer.OnTimer = [&](TThreadTimer&) { ++ticks; };
  timer.Loaded();
  ASSERT_TRUE(pumpUntil(host, [&] { return ticks >= 1; }));

  // After switching to ttSystem, 50 ms of real pumping brings no worker ticks. Advancing the host
  // by 10 ms at interval 5 gives exactly 2.
  timer.setTimerType(ttSystem);
  ticks = 0;
  pumpFor(host, milliseconds(50));
  EXPECT_EQ(ticks, 0) << "the worker is gone; only the host's clock ticks now";
  host.advance(10);
  EXPECT_EQ(ticks, 2);

  // Switching back stops the host's clock (100 ms adds nothing), and the worker's ticks resume
  // only through pumping.
  timer.setTimerType(ttThread);
  host.advance(100);
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(pumpUntil(host, [&] { return ticks >= 4; }));
}

TEST(ThreadTimerTest, HostWithoutTimersRefusesASystemTimer) {
  class NoTimerHost : public ScriptedHost {
   public:
    // Returning 0 is how this host refuses a timer.
    int startTimer(int, std::function<void()>) override { return 0; }
  };
  NoTimerHost host;
  TThreadTimer timer(host);
  timer.setTimerType(ttSystem);
  timer.setInterval(100);
  timer.OnTimer = [](TThreadTimer&) {};
  // Loaded has to raise EOutOfResources rather than carry on without a timer.
  try {
    timer.Loaded();
    FAIL() << "no failure raised";
  } catch (const EOutOfResources& e) {
    EXPECT_STREQ(e.what(), "No timer resources left.");
  }
}

}  // namespace
}  // namespace vaultine::desktop
