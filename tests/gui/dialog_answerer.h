// Answers the message boxes of the real window in order, as a user would,
// and records their texts; shared by the window tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace vaultine::test {

// Answers the message boxes that pop up, in order, and records their texts.
class DialogAnswerer : public QObject {
 public:
  struct Answer {
    QString text;  // a part of the expected text
    QMessageBox::StandardButton button;
  };

  DialogAnswerer() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
    QObject::connect(&turn_, &QTimer::timeout, this, [this] {
      if (everyTurn_) everyTurn_();
    });
  }
  void expect(const QString& text, QMessageBox::StandardButton button) {
    script_.push_back({text, button});
  }
  bool done() const { return script_.empty(); }
  std::function<void()> whilePolling;
  // Runs `step` at every turn of the event loop until called with nullptr:
  // for a test that acts within a few files of a batch's progress, where
  // the 20 ms poll can come when a small batch has already ended.
  void onEveryTurn(std::function<void()> step) {
    everyTurn_ = std::move(step);
    if (everyTurn_) {
      turn_.start(0);
    } else {
      turn_.stop();
    }
  }
  QStringList seen;
  QStringList unexpected;

 private:
  void poll() {
    if (whilePolling) whilePolling();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    seen << box->text();
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    if (!script_.empty() && box->text().contains(script_.front().text)) {
      button = script_.front().button;
      script_.pop_front();
    } else {
      unexpected << box->text();
    }
    QAbstractButton* target = button != QMessageBox::NoButton ? box->button(button) : nullptr;
    if (target) {
      target->click();
    } else {
      box->reject();
    }
  }
  QTimer timer_;
  QTimer turn_;
  std::function<void()> everyTurn_;
  std::deque<Answer> script_;
};

}  // namespace vaultine::test
