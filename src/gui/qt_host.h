// The host of the desktop program: message boxes as QMessageBox, the save
// dialog as QFileDialog, process-messages as processEvents, tasks from
// worker threads as queued calls into the user-interface thread, timers as
// QTimer. After anything that may change the model it calls the sync hook so
// the window shows the model's state.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/host.h"

class QTimer;

namespace vaultine::gui {

class QtHost : public QObject, public platform::Host {
  Q_DECLARE_TR_FUNCTIONS(QtHost)

 public:
  QtHost();
  ~QtHost() override;

  int messageBox(const std::string& text, const std::string& caption, int flags) override;
  void processMessages() override;
  void post(std::function<void()> task) override;
  void send(std::function<void()> task) override;
  std::optional<std::string> saveFileDialog(const platform::SaveDialogRequest& request) override;
  void setBusyCursor(bool busy) override;
  bool setFocus(const std::string& control) override;
  int64_t tickCount() override { return clock_.elapsed(); }
  void sleep(int milliseconds) override;
  int startTimer(int intervalMs, std::function<void()> onTick) override;
  void stopTimer(int id) override;
  int screenWidth() override;
  int screenHeight() override;

  // The window whose children setFocus looks up by object name, and the
  // parent of dialogs.
  void setMainWidget(QWidget* widget) { main_ = widget; }
  // Called after timer ticks, tasks and process-messages.
  void setSyncHook(std::function<void()> hook) { sync_ = std::move(hook); }
  void sync() {
    if (sync_) sync_();
  }

 private:
  static constexpr qint64 kSyncIntervalMs = 20;
  static constexpr qint64 kTurnIntervalUs = 2000;
  qint64 lastTurnUs_ = -kTurnIntervalUs;
  QElapsedTimer clock_;
  qint64 lastSync_ = -kSyncIntervalMs;
  QPointer<QWidget> main_;
  std::function<void()> sync_;
  std::map<int, QTimer*> timers_;
  int nextTimer_ = 1;
};

}  // namespace vaultine::gui
