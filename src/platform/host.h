// The host: how a component reaches the window that runs it. Components
// never open a window, block on a dialog or read the clock themselves; the
// desktop program, the command-line tool, the stand-alone program and the
// tests each give their own host.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vaultine::platform {

// Message-box flags (the Windows values the stored texts were written for).
namespace mb {
constexpr int kErrorOk = 16;             // OK, error icon
constexpr int kQuestionYesNo = 36;       // Yes/No, question icon
constexpr int kWarningOk = 48;           // OK, exclamation icon
constexpr int kWarningOkCancel = 49;     // OK/Cancel, exclamation icon
constexpr int kWarningYesNo = 52;        // Yes/No, exclamation icon
constexpr int kInformationOk = 64;       // OK, information icon
constexpr int kWarningYesNoDefNo = 308;  // Yes/No, exclamation icon, No is the default
}  // namespace mb

// Message-box answers.
namespace answer {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kYes = 6;
constexpr int kNo = 7;
}  // namespace answer

// What a save-file dialog is asked for.
struct SaveDialogRequest {
  std::string title;
  std::string folder;
  std::string fileName;
  std::string filter;  // e.g. "Executable (*.exe)|*.exe"
  std::string defaultExtension;
};

class Host {
 public:
  virtual ~Host() = default;

  // A modal question or report; returns one of the answers above.
  virtual int messageBox(const std::string& text, const std::string& caption, int flags) = 0;
  // Lets pending window messages run (painting, Stop clicks, timers, tasks
  // handed over by worker threads).
  virtual void processMessages() = 0;
  // Runs `task` later on the user-interface thread. Any thread may call it.
  virtual void post(std::function<void()> task) = 0;
  // Runs `task` on the user-interface thread and waits until it has run.
  // Called on the user-interface thread itself, it runs the task at once.
  virtual void send(std::function<void()> task) = 0;
  // A save-file dialog; empty when cancelled.
  virtual std::optional<std::string> saveFileDialog(const SaveDialogRequest& request) = 0;
  virtual void setBusyCursor(bool busy) = 0;
  // Gives the input focus to a named control; false when it cannot take it.
  virtual bool setFocus(const std::string& control) = 0;
  // Milliseconds of a monotonic clock.
  virtual int64_t tickCount() = 0;
  // Waits, keeping whatever is on screen (the splash) displayed.
  virtual void sleep(int milliseconds) = 0;
  // A repeating timer whose ticks run on the user-interface thread, the
  // first `intervalMs` after the start. Returns an id for stopTimer.
  virtual int startTimer(int intervalMs, std::function<void()> onTick) = 0;
  virtual void stopTimer(int id) = 0;
  // Size of the screen the main window opens on.
  virtual int screenWidth() = 0;
  virtual int screenHeight() = 0;
};

// A host with a task queue and no window: posted and sent tasks run in
// processMessages() on the thread that created it. Message boxes answer
// with their default button and save dialogs are cancelled; hosts for real
// windows, the terminal and tests override what they need.
class QueueHost : public Host {
 public:
  QueueHost();
  int messageBox(const std::string& text, const std::string& caption, int flags) override;
  void processMessages() override;
  void post(std::function<void()> task) override;
  void send(std::function<void()> task) override;
  std::optional<std::string> saveFileDialog(const SaveDialogRequest& request) override;
  void setBusyCursor(bool) override {}
  bool setFocus(const std::string&) override { return true; }
  int64_t tickCount() override;
  void sleep(int milliseconds) override;
  int startTimer(int intervalMs, std::function<void()> onTick) override;
  void stopTimer(int id) override;
  int screenWidth() override { return 1024; }
  int screenHeight() override { return 768; }

  // True when called on the thread that runs the tasks.
  bool onOwnerThread() const { return std::this_thread::get_id() == owner_; }
  // Whether tasks wait in the queue.
  bool hasPendingTasks();

 private:
  // Runs the ticks that are due by tickCount(); owner thread only.
  void runDueTimers();

  struct TimerEntry {
    int id;
    int interval;
    int64_t due;
    std::function<void()> onTick;
  };
  std::vector<TimerEntry> timers_;
  int nextTimerId_ = 1;
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<std::function<void()>> tasks_;
};

// The default answer of a message box with these flags.
int defaultAnswer(int flags);

// A shared host without a window, for components used on their own.
Host& nullHost();

}  // namespace vaultine::platform
