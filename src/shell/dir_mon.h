// TDirMon: watches one folder (optionally with every folder below it) and
// raises OnDirChange on the user-interface thread after each batch of
// changes. The file list uses one to refresh itself.
//
// A worker thread reads inotify events and only posts a notice to the host;
// the handlers always run on the host's user-interface thread, which is also
// the only thread that may use the component. A burst of changes may come as
// several notices: merge them with a timer when that matters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/host.h"

namespace vaultine::shell {

// Failures of the monitor's own operations; what() is the message.
class EDirMonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TDirMonChange : uint8_t {
  dmcFileName,
  dmcDirName,
  dmcAttributes,
  dmcSize,
  dmcLastWrite,
  dmcSecurity
};

// A set of TDirMonChange (member n is bit n).
class TDirMonType {
 public:
  constexpr TDirMonType() = default;
  constexpr TDirMonType(std::initializer_list<TDirMonChange> members) {
    for (TDirMonChange m : members) bits_ |= static_cast<uint8_t>(1u << m);
  }
  constexpr bool contains(TDirMonChange m) const { return (bits_ >> m) & 1u; }
  constexpr bool empty() const { return bits_ == 0; }
  // The change-filter bits of the desktop format: file name 0x001, folder
  // name 0x002, attributes 0x004, size 0x008, last write 0x010, security 0x100.
  uint32_t filterBits() const;
  friend constexpr bool operator==(TDirMonType, TDirMonType) = default;

 private:
  uint8_t bits_ = 0;
};

// The inotify events that stand for a change filter.
uint32_t inotifyMaskFor(TDirMonType filter);

class TDirMon {
 public:
  using TNotifyEvent = std::function<void(TDirMon& Sender)>;

  explicit TDirMon(platform::Host& host);
  // Stops a running worker and waits for it; raises no OnStop.
  ~TDirMon();
  TDirMon(const TDirMon&) = delete;
  TDirMon& operator=(const TDirMon&) = delete;

  const std::string& Directory() const { return directory_; }
  // One trailing "/" is dropped unless the text is "/" itself. A new value
  // restarts the monitor (so a non-empty folder is always watched); the same
  // value changes nothing.
  void setDirectory(const std::string& value);
  TDirMonType NotifyFilter() const { return filter_; }
  // Throws "Unable to change NotifyFilter when DirMon is running" while running.
  void setNotifyFilter(TDirMonType value);
  bool Nested() const { return nested_; }
  // Takes effect at the next start.
  void setNested(bool value) { nested_ = value; }

  // Does nothing when running or when Directory is empty. A folder that
  // cannot be watched leaves the monitor running without notices.
  void Start();
  // Throws "DirMon not started" when not running.
  void Stop();
  bool Running() const { return worker_ != nullptr; }

  TNotifyEvent OnDirChange;
  TNotifyEvent OnStart;
  TNotifyEvent OnStop;

 protected:
  // A failing handler is ignored.
  virtual void DoDirChange();
  virtual void DoStart();
  virtual void DoStop();

 private:
  class Worker;
  void halt();

  platform::Host& host_;
  std::string directory_;
  TDirMonType filter_{dmcFileName};
  bool nested_ = false;
  std::unique_ptr<Worker> worker_;
  // Notices of a stopped run must not reach the handlers: each run gets a
  // fresh token, and a posted notice only counts while its token lives.
  std::shared_ptr<int> runToken_;
};

}  // namespace vaultine::shell
