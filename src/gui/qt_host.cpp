// Qt host.
#include "gui/qt_host.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include "gui/translations.h"

namespace vaultine::gui {
namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

QtHost::QtHost() { clock_.start(); }

QtHost::~QtHost() {
  for (auto& [id, timer] : timers_) delete timer;
}

int QtHost::messageBox(const std::string& text, const std::string& caption, int flags) {
  QMessageBox box(main_);
  box.setWindowTitle(modelText(caption));
  box.setText(modelText(text).replace('\r', '\n'));
  // A message may name a file or an address the user wants to copy.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  switch (flags & 0xF0) {
    case 0x10:
      box.setIcon(QMessageBox::Critical);
      break;
    case 0x20:
      box.setIcon(QMessageBox::Question);
      break;
    case 0x30:
      box.setIcon(QMessageBox::Warning);
      break;
    case 0x40:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int answer;
  };
  std::vector<Choice> choices;
  switch (flags & 0x0F) {
    case 1:
      choices = {{QMessageBox::Ok, platform::answer::kOk},
                 {QMessageBox::Cancel, platform::answer::kCancel}};
      break;
    case 4:
      choices = {{QMessageBox::Yes, platform::answer::kYes},
                 {QMessageBox::No, platform::answer::kNo}};
      break;
    default:
      choices = {{QMessageBox::Ok, platform::answer::kOk}};
      break;
  }
  for (const auto& c : choices) {
    static const std::map<QMessageBox::StandardButton, const char*> texts = {
        {QMessageBox::Ok, QT_TR_NOOP("OK")},
        {QMessageBox::Cancel, QT_TR_NOOP("Cancel")},
        {QMessageBox::Yes, QT_TR_NOOP("&Yes")},
        {QMessageBox::No, QT_TR_NOOP("&No")}};
    box.addButton(c.button)->setText(tr(texts.at(c.button)));
  }
  const std::size_t def = (flags & 0x100) && choices.size() > 1 ? 1 : 0;
  box.setDefaultButton(choices[def].button);
  box.setEscapeButton(choices.back().button);
  sync();
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& c : choices) {
    if (c.button == pressed) return c.answer;
  }
  return choices.back().answer;
}

void QtHost::processMessages() {
  // A batch calls this between every two files and every two blocks, up to
  // thousands of times a second. The event loop turns at most every
  // kTurnIntervalUs (each turn asks the system for events, which costs
  // more than a small file), and the window is brought up to date (and so
  // repainted) at most every kSyncIntervalMs: repainting for each of many
  // small files would cost more than the files themselves.
  const qint64 now = clock_.nsecsElapsed() / 1000;
  if (now - lastTurnUs_ < kTurnIntervalUs && now >= lastTurnUs_) return;
  lastTurnUs_ = now;
  if (now / 1000 - lastSync_ >= kSyncIntervalMs || now / 1000 < lastSync_) {
    lastSync_ = now / 1000;
    sync();
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::post(std::function<void()> task) {
  QMetaObject::invokeMethod(
      this,
      [this, task = std::move(task)] {
        task();
        sync();
      },
      Qt::QueuedConnection);
}

void QtHost::send(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, &task] {
        task();
        sync();
      },
      Qt::BlockingQueuedConnection);
}

std::optional<std::string> QtHost::saveFileDialog(const platform::SaveDialogRequest& request) {
  // "Name (*.ext)|*.ext" pairs become Qt's "Name (*.ext);;..." filter.
  QString filter;
  const QStringList parts = qs(request.filter).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (!filter.isEmpty()) filter += ";;";
    filter += parts[i].contains('(') ? parts[i] : parts[i] + " (" + parts[i + 1] + ")";
  }
  QFileDialog dialog(main_, modelText(request.title), qs(request.folder), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The program asks its own "already exists" question after the dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(qs(request.defaultExtension));
  dialog.selectFile(qs(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The chosen filter decides what is built ("Web page (*.html)" a page,
  // "Applications (*EXE)" an executable): the name takes that filter's
  // extension when it does not end with it already.
  QString name = dialog.selectedFiles().front();
  const int filterAt = static_cast<int>(filter.split(";;").indexOf(dialog.selectedNameFilter()));
  if (filterAt >= 0 && 2 * filterAt + 1 < parts.size()) {
    const QString extension = parts[2 * filterAt + 1].section('*', -1);
    if (!extension.isEmpty() && !name.endsWith(extension, Qt::CaseInsensitive)) {
      name += extension.startsWith('.') ? extension : "." + extension;
    }
  }
  return name.toStdString();
}

void QtHost::setBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

bool QtHost::setFocus(const std::string& control) {
  if (!main_) return false;
  auto* widget = main_->findChild<QWidget*>(qs(control));
  if (!widget || !widget->isEnabled()) return false;
  widget->setFocus();
  return true;
}

// The pauses of the animations: the window is painted and timers run, but
// user input waits until the animation is over, so that no click reaches a
// half-drawn window or opens a window over it.
void QtHost::sleep(int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QThread::msleep(10);
  }
}

int QtHost::startTimer(int intervalMs, std::function<void()> onTick) {
  const int id = nextTimer_++;
  auto* timer = new QTimer(this);
  timer->setInterval(intervalMs);
  QObject::connect(timer, &QTimer::timeout, this, [this, onTick = std::move(onTick)] {
    onTick();
    sync();
  });
  timer->start();
  timers_[id] = timer;
  return id;
}

void QtHost::stopTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();  // the tick that stops it may still be running
  timers_.erase(it);
}

int QtHost::screenWidth() {
  auto* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() : 1024;
}

int QtHost::screenHeight() {
  auto* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().height() : 768;
}

}  // namespace vaultine::gui
