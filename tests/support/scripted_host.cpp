// Scripted host for model tests.
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vaultine::test {

// Each expected question still queued when the host goes away becomes its own test failure.
ScriptedHost::~ScriptedHost() {
  for (const auto& e : expected_)
    ADD_FAILURE() << "expected question never came: \"" << e.text << "\"";
}

void ScriptedHost::expect(const std::string& text, int answer, int flags) {
  expected_.push_back({text, answer, flags});
}

// The task is stored with an absolute call number: with 3 calls already made and calls = 1, it
// runs inside the fourth.
void ScriptedHost::duringMessages(std::function<void()> task, int calls) {
  scheduled_.emplace_back(processMessagesCalls + calls, std::move(task));
}

// Every question is recorded in asked, even an unexpected one, which gets platform::defaultAnswer
// for its flags. A mismatched text or flags fails the check, but the entry is still consumed and
// its answer returned, so later questions stay in step.
int ScriptedHost::messageBox(const std::string& text, const std::string& caption, int flags) {
  asked.push_back({text, caption, flags});
  if (expected_.empty()) {
    ADD_FAILURE() << "unexpected question: \"" << text << "\" (caption \"" << caption
                  << "\", flags " << flags << ")";
    return platform::defaultAnswer(flags);
  }
  Expected e = expected_.front();
  expected_.pop_front();
  if (e.text != kAnyText) {
    EXPECT_EQ(text, e.text) << "question out of turn";
  }
  if (e.flags != -1) {
    EXPECT_EQ(flags, e.flags) << "flags of \"" << text << "\"";
  }
  return e.answer;
}

void ScriptedHost::processMessages() {
  ++processMessagesCalls;
  platform::QueueHost::processMessages();
  // A due task is erased before it runs and i is not advanced, so a task that schedules another or
  // re-enters processMessages() cannot run twice; tasks it adds are checked later in this same
  // loop.
  for (std::size_t i = 0; i < scheduled_.size();) {
    if (scheduled_[i].first <= processMessagesCalls) {
      auto task = std::move(scheduled_[i].second);
      scheduled_.erase(scheduled_.begin() + static_cast<long>(i));
      task();
    } else {
      ++i;
    }
  }
}

std::optional<std::string> ScriptedHost::saveFileDialog(
    const platform::SaveDialogRequest& request) {
  saveDialogs.push_back(request);
  if (saveAnswers_.empty()) {
    ADD_FAILURE() << "unexpected save dialog \"" << request.title << "\"";
    return std::nullopt;
  }
  auto answer = saveAnswers_.front();
  saveAnswers_.pop_front();
  return answer;
}

bool ScriptedHost::setFocus(const std::string& control) {
  focused.push_back(control);
  return !focusFails;
}

int ScriptedHost::startTimer(int intervalMs, std::function<void()> onTick) {
  const int id = nextTimer_++;
  timers_.push_back({id, intervalMs, now_ + intervalMs, std::move(onTick)});
  return id;
}

void ScriptedHost::stopTimer(int id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

// Timers fire in due order, ties going to the one started first, and now_ is set to each due time
// before its tick so tickCount() reads it; a timer of interval 100 started at 0 fires at 100 and
// 200 under advance(250) and is then due at 300.
void ScriptedHost::advance(int milliseconds) {
  const int64_t target = now_ + milliseconds;
  for (;;) {
    auto next = std::min_element(timers_.begin(), timers_.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (next == timers_.end() || next->due > target) break;
    now_ = next->due;
    // An interval of 0 or less still moves the due time by 1, so the loop ends.
    next->due += std::max(1, next->interval);
    auto tick = next->onTick;  // the tick may stop or start timers
    tick();
  }
  now_ = target;
}

}  // namespace vaultine::test
