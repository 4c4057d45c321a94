// A timer component: Interval, Enabled and OnTimer, with ticks delivered on
// the user-interface thread by the host (so tests can advance time).
#pragma once

#include <functional>

#include "platform/host.h"

namespace vaultine::platform {

class TTimer {
 public:
  TTimer(Host& host, int interval) : host_(host), interval_(interval) {}
  ~TTimer() { setEnabled(false); }
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const { return interval_; }
  // Changing the interval of a running timer restarts it.
  void setInterval(int value);
  bool Enabled() const { return id_ != 0; }
  void setEnabled(bool value);

  std::function<void()> OnTimer;

 private:
  Host& host_;
  int interval_;
  int id_ = 0;
};

}  // namespace vaultine::platform
