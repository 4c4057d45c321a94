// TPictureReveal: a control that shows its picture with one of 127
// transition effects. Play() prepares the old image (what the control shows
// where the picture goes) and the new one, then advances the progress by
// Step every Delay milliseconds, composing each frame with
// renderRevealFrame(). Frames are always composed on the user-interface
// thread; in threaded mode a worker only keeps the time.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "crypto/keystream_generator.h"
#include "desktop/thread_timer.h"
#include "platform/host.h"

namespace vaultine::ui {

enum class TBackgroundMode { bmNone, bmTiled, bmStretched, bmCentered };

class TCustomPictureReveal : public QWidget {
 public:
  // `Picture` is the full new picture, `Screen` the frame being composed.
  using TCustomDrawEvent =
      std::function<void(TCustomPictureReveal& sender, const QImage& picture, QImage& screen)>;
  using TNotifyEvent = std::function<void(TCustomPictureReveal& sender)>;

  explicit TCustomPictureReveal(platform::Host& host, QWidget* parent = nullptr);
  ~TCustomPictureReveal() override;

  const QImage& Picture() const { return picture_; }
  void setPicture(const QImage& picture);
  const QImage& BgPicture() const { return bgPicture_; }
  void setBgPicture(const QImage& picture);
  TBackgroundMode BgMode() const { return bgMode_; }
  void setBgMode(TBackgroundMode mode);
  // 0 lets OnCustomDraw compose the frames; values above 127 become 127.
  int Style() const { return style_; }
  void setStyle(int style);
  uint16_t Step() const { return step_; }
  void setStep(uint16_t step);  // clamped to 1..100
  uint16_t Delay() const { return delay_; }
  void setDelay(uint16_t delay) { delay_ = delay; }
  bool Reverse() const { return reverse_; }
  void setReverse(bool reverse) { reverse_ = reverse; }
  bool Manual() const { return manual_; }
  void setManual(bool manual);
  int Percent() const { return percent_; }
  void setPercent(int percent);
  bool Center() const { return center_; }
  void setCenter(bool center);
  bool Stretch() const { return stretch_; }
  void setStretch(bool stretch);
  bool StretchFine() const { return stretchFine_; }
  void setStretchFine(bool fine);
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool autoSize);
  bool Threaded() const { return threaded_; }
  void setThreaded(bool threaded) { threaded_ = threaded; }
  desktop::TThreadPriority ThreadPriority() const { return priority_; }
  void setThreadPriority(desktop::TThreadPriority priority) { priority_ = priority; }
  // The control's colour: under the background and around the picture.
  QColor Color() const { return color_; }
  void setColor(const QColor& color);

  // Starts the transition. Does nothing while one runs or without a
  // picture. Unthreaded, it returns when the transition has ended (or
  // halted in manual mode).
  void Play();
  bool Busy() const { return busy_; }

  // The frame as last composed (24 bits a pixel, the picture's size).
  const QImage& Frame() const { return frame_; }
  // Where the frame is drawn in the control (before stretching).
  QRect FrameRect() const;
  // The whole control as it paints: colour, background, frame.
  QImage Composite() const;

  // The generator behind the ragged and random styles.
  void setRandom(crypto::KeystreamGenerator* random) { random_ = random; }

  TCustomDrawEvent OnBeforeNewFrame;
  TCustomDrawEvent OnAfterNewFrame;
  TCustomDrawEvent OnCustomDraw;
  TNotifyEvent OnProgress;
  TNotifyEvent OnComplete;
  TNotifyEvent OnChange;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void prepare();
  void animate();
  // Advances by Step and renders; true at the end.
  bool advance();
  bool atEnd() const { return reverse_ ? percent_ <= 0 : percent_ >= 100; }
  void renderFrame(int percent);
  void finish();
  void startWorker();
  void workerLoop(uint64_t generation, const std::shared_ptr<std::atomic<bool>>& done);
  void stopWorkers();
  QRect mapToControl(const QRect& pictureRect) const;
  QRect stretchTarget() const;

  platform::Host& host_;
  QImage picture_;
  QImage bgPicture_;
  TBackgroundMode bgMode_ = TBackgroundMode::bmTiled;
  int style_ = 51;
  uint16_t step_ = 4;
  uint16_t delay_ = 40;
  bool reverse_ = false;
  std::atomic<bool> manual_ = false;
  bool center_ = false;
  bool stretch_ = false;
  bool stretchFine_ = false;
  bool autoSize_ = true;
  bool threaded_ = true;
  desktop::TThreadPriority priority_ = desktop::tpNormal;
  QColor color_ = QColor(Qt::black);
  crypto::KeystreamGenerator* random_ = nullptr;

  int percent_ = 0;
  std::atomic<bool> busy_ = false;
  bool animating_ = false;
  bool painting_ = false;
  QImage frame_;
  QImage oldImage_;
  QImage newImage_;

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  std::atomic<bool> stopping_ = false;
  std::atomic<uint64_t> generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TPictureReveal : public TCustomPictureReveal {
 public:
  using TCustomPictureReveal::TCustomPictureReveal;
};

}  // namespace vaultine::ui
