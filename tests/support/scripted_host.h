// A host for model tests. Questions are answered from a queue the test
// fills; a question nobody expected fails the test and shows its text.
// Time is virtual: advance() fires timers in order. Tasks given to
// duringMessages() run inside a later processMessages(), so a test can press
// Stop in the middle of a batch.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace vaultine::test {

class ScriptedHost : public platform::QueueHost {
 public:
  struct Question {
    std::string text;
    std::string caption;
    int flags;
  };

  ~ScriptedHost() override;

  // Stands for any text in expect(); the test reads `asked` itself.
  static constexpr const char* kAnyText = "<any text>";
  // The next question must have this text (and these flags, unless -1).
  void expect(const std::string& text, int answer, int flags = -1);
  // Runs `task` inside the `calls`-th processMessages() from now.
  void duringMessages(std::function<void()> task, int calls = 1);
  void answerSaveDialog(std::optional<std::string> path) {
    saveAnswers_.push_back(std::move(path));
  }
  // Moves the clock and fires every timer tick that falls due, in order.
  void advance(int milliseconds);

  int messageBox(const std::string& text, const std::string& caption, int flags) override;
  void processMessages() override;
  std::optional<std::string> saveFileDialog(const platform::SaveDialogRequest& request) override;
  bool setFocus(const std::string& control) override;
  int64_t tickCount() override { return now_; }
  void sleep(int milliseconds) override { advance(milliseconds); }
  int startTimer(int intervalMs, std::function<void()> onTick) override;
  void stopTimer(int id) override;
  int screenWidth() override { return screenWidth_; }
  int screenHeight() override { return screenHeight_; }

  std::vector<Question> asked;
  std::vector<std::string> focused;
  std::vector<platform::SaveDialogRequest> saveDialogs;
  int processMessagesCalls = 0;
  bool focusFails = false;
  int screenWidth_ = 1280;
  int screenHeight_ = 1024;

 private:
  struct Expected {
    std::string text;
    int answer;
    int flags;
  };
  struct Timer {
    int id;
    int interval;
    int64_t due;
    std::function<void()> onTick;
  };
  std::deque<Expected> expected_;
  std::vector<std::pair<int, std::function<void()>>> scheduled_;  // (call number, task)
  std::deque<std::optional<std::string>> saveAnswers_;
  std::vector<Timer> timers_;
  int nextTimer_ = 1;
  int64_t now_ = 0;
};

}  // namespace vaultine::test
