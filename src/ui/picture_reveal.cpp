// The picture reveal control: preparation, timed and manual progress, the
// timing worker, painting.
#include "ui/picture_reveal.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QEnterEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <chrono>

#include "ui/reveal_styles.h"

namespace vaultine::ui {
namespace {

// Changes the calling thread's nice value, which on Linux is what setpriority(PRIO_PROCESS, tid)
// acts on. A higher platform priority gives a lower nice value, kept within -20..19. errno is
// cleared first because -1 is a valid result of getpriority.
void applyPriority(desktop::TThreadPriority priority) {
  const auto tid = static_cast<id_t>(::gettid());
  errno = 0;
  const int base = ::getpriority(PRIO_PROCESS, tid);
  if (errno != 0) return;
  // Raising the priority needs privileges; without them it stays as it is.
  (void)::setpriority(PRIO_PROCESS, tid,
                      std::clamp(base - desktop::platformPriority(priority), -20, 19));
}

}  // namespace

TCustomPictureReveal::TCustomPictureReveal(platform::Host& host, QWidget* parent)
    : QWidget(parent), host_(host) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the composite covers every pixel
  setAttribute(Qt::WA_NoSystemBackground);
}

// alive_ is cleared first so that a nested animate() loop returns without touching members. The
// worker threads, which hold this, are joined before the members are destroyed.
TCustomPictureReveal::~TCustomPictureReveal() {
  *alive_ = false;
  stopWorkers();
}

void TCustomPictureReveal::setPicture(const QImage& picture) {
  picture_ = picture;
  if (OnChange) OnChange(*this);
  if (autoSize_ && !picture_.isNull()) resize(picture_.size());
  update();
}

void TCustomPictureReveal::setBgPicture(const QImage& picture) {
  bgPicture_ = picture;
  update();
}

void TCustomPictureReveal::setBgMode(TBackgroundMode mode) {
  bgMode_ = mode;
  update();
}

void TCustomPictureReveal::setStyle(int style) { style_ = std::clamp(style, 0, kRevealStyleCount); }

void TCustomPictureReveal::setStep(uint16_t step) {
  step_ = static_cast<uint16_t>(std::clamp<int>(step, 1, 100));
}

void TCustomPictureReveal::setCenter(bool center) {
  center_ = center;
  update();
}

void TCustomPictureReveal::setStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void TCustomPictureReveal::setStretchFine(bool fine) {
  stretchFine_ = fine;
  update();
}

void TCustomPictureReveal::setAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_ && !picture_.isNull()) resize(picture_.size());
}

void TCustomPictureReveal::setColor(const QColor& color) {
  color_ = color;
  update();
}

// When idle, only the starting percent for the direction is reset. While running, turning manual
// on stops the timing at its next tick. Turning it off resumes from the current percent, through a
// new worker or animate().
void TCustomPictureReveal::setManual(bool manual) {
  if (manual == manual_) return;
  manual_ = manual;
  if (!busy_) {
    percent_ = reverse_ ? 100 : 0;
    return;
  }
  if (manual) return;  // the running animation halts at its current frame
  if (threaded_) {
    startWorker();
  } else {
    animate();
  }
}

// Works only while a transition runs. Reaching 0 or 100 here does not end it, because finish() is
// called only from the timed paths.
void TCustomPictureReveal::setPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (!busy_ || percent == percent_) return;
  // renderFrame() invalidates only the area the style reports. Going back can restore pixels
  // outside that area, so the whole frame area is invalidated first.
  if (percent < percent_) update(mapToControl(QRect(QPoint(0, 0), frame_.size())));
  percent_ = percent;
  renderFrame(percent_);
  if (OnProgress) OnProgress(*this);
}

// If prepare() throws, the images are released and Busy is cleared so that Play() can run again,
// and the exception is passed on. In manual mode, progress waits after the first frame for
// setPercent().
void TCustomPictureReveal::Play() {
  if (busy_ || picture_.isNull()) return;
  busy_ = true;
  try {
    prepare();
  } catch (...) {
    oldImage_ = QImage();
    newImage_ = QImage();
    busy_ = false;
    throw;
  }
  if (manual_) return;
  if (threaded_) {
    startWorker();
  } else {
    animate();
  }
}

// Before the first Play(), the picture's size stands in for the frame. Centred offsets go negative
// in a smaller control: a 120 × 60 frame in a 100 × 80 control sits at (-10, 10).
QRect TCustomPictureReveal::FrameRect() const {
  const QSize size = frame_.isNull() ? picture_.size() : frame_.size();
  if (!center_) return QRect(QPoint(0, 0), size);
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

// With StretchFine the frame keeps its aspect ratio and is centred: a 50 × 50 frame in a 200 × 100
// control fills (50, 0, 100, 100).
QRect TCustomPictureReveal::stretchTarget() const {
  if (!stretchFine_ || frame_.isNull()) return rect();
  QSize fit = frame_.size().scaled(size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
}

QImage TCustomPictureReveal::Composite() const {
  QImage image(size(), kRevealFormat);
  image.fill(color_);
  QPainter painter(&image);
  if (!bgPicture_.isNull()) {
    switch (bgMode_) {
      case TBackgroundMode::bmNone:
        break;
      case TBackgroundMode::bmTiled:
        painter.fillRect(image.rect(), QBrush(bgPicture_));
        break;
      case TBackgroundMode::bmStretched:
        painter.drawImage(image.rect(), bgPicture_);
        break;
      case TBackgroundMode::bmCentered:
        painter.drawImage(
            QPoint((width() - bgPicture_.width()) / 2, (height() - bgPicture_.height()) / 2),
            bgPicture_);
        break;
    }
  }
  if (!frame_.isNull()) {
    if (stretch_) {
      painter.drawImage(stretchTarget(), frame_);
    } else {
      painter.drawImage(FrameRect().topLeft(), frame_);
    }
  }
  return image;
}

void TCustomPictureReveal::prepare() {
  // What the control shows now, taken before the frame changes.
  const QImage shown = Composite();
  frame_ = QImage(picture_.size(), kRevealFormat);
  frame_.fill(color_);
  // When stretched, the whole control is scaled down to the picture's size, so the frame stretched
  // back matches what was shown. Otherwise only the part under the frame is copied.
  oldImage_ = stretch_
                  ? shown.scaled(picture_.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .convertToFormat(kRevealFormat)
                  : shown.copy(FrameRect());
  newImage_ = picture_.convertToFormat(kRevealFormat);
  percent_ = reverse_ ? 100 : 0;
  renderFrame(percent_);
}

// Steps stay within 0..100, so step 4 from 98 gives 100. The end is reported after that frame has
// been rendered.
bool TCustomPictureReveal::advance() {
  percent_ = reverse_ ? std::max(0, percent_ - step_) : std::min(100, percent_ + step_);
  renderFrame(percent_);
  if (OnProgress) OnProgress(*this);
  return atEnd();
}

void TCustomPictureReveal::animate() {
  if (animating_) return;  // resumed from inside the running loop's messages
  animating_ = true;
  const std::shared_ptr<bool> alive = alive_;
  while (busy_ && !manual_) {
    // Checked first so that a transition resumed at its end, for example after setPercent(100) in
    // manual mode, finishes without another step.
    if (atEnd()) {
      finish();
      break;
    }
    const int64_t started = host_.tickCount();
    if (advance()) {
      finish();
      break;
    }
    while (busy_ && !manual_) {
      host_.processMessages();
      if (!*alive) return;
      const int64_t waited = host_.tickCount() - started;
      if (waited >= delay_) break;
      // Sleeps at most 10 ms so that messages keep flowing. The delay counts from the start of the
      // step, so with Delay 40 and a 15 ms frame it sleeps 10, 10 and 5.
      host_.sleep(static_cast<int>(std::min<int64_t>(delay_ - waited, 10)));
      if (!*alive) return;
    }
  }
  animating_ = false;
}

void TCustomPictureReveal::finish() {
  // Busy is cleared before OnComplete so the handler can call Play() again; frame_ is kept so
  // painting still shows the last frame.
  busy_ = false;
  oldImage_ = QImage();
  newImage_ = QImage();
  if (OnComplete) OnComplete(*this);
}

void TCustomPictureReveal::renderFrame(int percent) {
  // Each frame starts again from the old image, so a style draws the whole progress at once rather
  // than adding to the last frame.
  frame_ = oldImage_.copy();
  if (OnBeforeNewFrame) OnBeforeNewFrame(*this, newImage_, frame_);
  QRect changed;
  if (style_ == 0) {
    if (OnCustomDraw && percent < 100) {
      OnCustomDraw(*this, newImage_, frame_);
    } else {
      frame_ = newImage_.copy();
      percent_ = 100;
    }
    changed = frame_.rect();
  } else {
    changed = renderRevealFrame(frame_, newImage_, style_, percent, step_,
                                random_ ? *random_ : crypto::sharedGenerator());
  }
  const QRect dirty = mapToControl(changed);
  update(dirty);
  if (OnAfterNewFrame) OnAfterNewFrame(*this, newImage_, frame_);
  // repaint() shows the frame at once instead of waiting for the event loop; it is skipped during
  // a paint.
  if (!painting_ && isVisible()) repaint(dirty);
}

QRect TCustomPictureReveal::mapToControl(const QRect& pictureRect) const {
  if (pictureRect.isEmpty() || frame_.isNull()) return {};
  if (!stretch_) return pictureRect.translated(FrameRect().topLeft()) & FrameRect();
  const QRect target = stretchTarget();
  const double sx = double(target.width()) / frame_.width();
  const double sy = double(target.height()) / frame_.height();
  // In a (50, 0, 100, 100) target, the 50 × 50 frame's rect (10, 10, 5, 5) becomes (70, 20, 10,
  // 10), with partial pixels rounded outwards.
  return QRectF(target.left() + pictureRect.left() * sx, target.top() + pictureRect.top() * sy,
                pictureRect.width() * sx, pictureRect.height() * sy)
      .toAlignedRect();
}

void TCustomPictureReveal::paintEvent(QPaintEvent* event) {
  if (painting_) return;
  painting_ = true;
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(0, 0, Composite());
  painting_ = false;
}

void TCustomPictureReveal::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(*this);
}

void TCustomPictureReveal::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(*this);
}

void TCustomPictureReveal::startWorker() {
  // Workers that have ended are joined here; one still handing over its
  // last frame is left for later.
  std::erase_if(workers_, [](Worker& w) {
    if (!*w.done) return false;
    w.thread.join();
    return true;
  });
  const uint64_t generation = ++generation_;
  auto done = std::make_shared<std::atomic<bool>>(false);
  wake_.notify_all();  // earlier workers see they are out of date
  workers_.push_back({std::thread([this, generation, done] {
                        // Set inside the new thread, because applyPriority() acts on the calling
                        // thread.
                        applyPriority(priority_);
                        workerLoop(generation, done);
                      }),
                      done});
}

void TCustomPictureReveal::workerLoop(uint64_t generation,
                                      const std::shared_ptr<std::atomic<bool>>& done) {
  while (!stopping_ && generation_ == generation) {
    const auto started = std::chrono::steady_clock::now();
    bool more = false;
    // The worker only keeps time: each step runs on the user-interface thread through host_.send,
    // which the worker waits for. The state is checked again there because it may have changed in
    // the meantime.
    host_.send([&] {
      if (stopping_ || generation_ != generation || !busy_ || manual_) return;
      if (advance()) {
        finish();
      } else {
        more = true;
      }
    });
    if (!more) break;
    std::unique_lock lock(wakeMutex_);
    // Waits until Delay after the step's start, so the step's own time counts; stopping or a newer
    // generation wakes it early.
    wake_.wait_until(lock, started + std::chrono::milliseconds(delay_),
                     [&] { return stopping_.load() || generation_ != generation; });
  }
  *done = true;
}

void TCustomPictureReveal::stopWorkers() {
  {
    // Set under the mutex so that a worker between its predicate check and its wait cannot miss
    // the notification.
    std::lock_guard lock(wakeMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (Worker& w : workers_) {
    // A worker may be waiting for the user-interface thread to take its
    // frame: let it through (the frame is then skipped) before joining.
    while (!*w.done) {
      host_.processMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    w.thread.join();
  }
  workers_.clear();
}

}  // namespace vaultine::ui
