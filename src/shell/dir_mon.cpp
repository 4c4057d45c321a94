// The directory monitor on inotify. The watches are set up on the calling
// thread before Start returns, so a change made right after Start is never
// missed; the worker then owns the inotify descriptor until it is joined.
// The stop signal is an eventfd the worker polls beside inotify.
#include "shell/dir_mon.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace vaultine::shell {

uint32_t TDirMonType::filterBits() const {
  static constexpr uint32_t kBits[] = {0x001, 0x002, 0x004, 0x008, 0x010, 0x100};
  uint32_t bits = 0;
  for (int m = dmcFileName; m <= dmcSecurity; ++m) {
    if (contains(static_cast<TDirMonChange>(m))) bits |= kBits[m];
  }
  return bits;
}

uint32_t inotifyMaskFor(TDirMonType filter) {
  constexpr uint32_t kNames = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  uint32_t mask = 0;
  if (filter.contains(dmcFileName) || filter.contains(dmcDirName)) mask |= kNames;
  if (filter.contains(dmcAttributes) || filter.contains(dmcSecurity)) mask |= IN_ATTRIB;
  if (filter.contains(dmcSize) || filter.contains(dmcLastWrite)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
  return mask;
}

namespace {

// A file descriptor closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool isRealDirectory(int dirFd, const dirent* e) {
  if (e->d_type == DT_DIR) return true;
  if (e->d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// One run of the monitor: the watches and the thread that reads them.
class TDirMon::Worker {
 public:
  Worker(platform::Host& host, std::function<void()> notice, const std::string& directory,
         TDirMonType filter, bool nested)
      : host_(host),
        notice_(std::move(notice)),
        filter_(filter),
        nested_(nested),
        stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!stop_.valid()) throw EDirMonError("CreateMutex failed");
    inotify_ = std::make_unique<UniqueFd>(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    // A folder that cannot be watched gives a worker that ends at once.
    if (!inotify_->valid()) return;
    rootWd_ = addWatch(directory, true);
    if (rootWd_ < 0) return;
    if (nested_) addSubfolders(directory);
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      throw EDirMonError("CreateThread failed");
    }
  }

  ~Worker() {
    if (thread_.joinable()) {
      const uint64_t one = 1;
      // The eventfd counter cannot overflow from one write; nothing to handle.
      [[maybe_unused]] ssize_t written = ::write(stop_.get(), &one, sizeof one);
      thread_.join();
    }
  }

 private:
  uint32_t watchMask() const {
    uint32_t mask = inotifyMaskFor(filter_) | IN_ONLYDIR;
    // New folders must be seen to be watched as well.
    if (nested_) mask |= IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM;
    return mask;
  }

  int addWatch(const std::string& folder, bool root) {
    const uint32_t mask = watchMask() | (root ? 0u : static_cast<uint32_t>(IN_DONT_FOLLOW));
    const int wd = ::inotify_add_watch(inotify_->get(), folder.c_str(), mask);
    if (wd >= 0) paths_[wd] = folder;
    return wd;
  }

  // Watches every folder below `folder`; true when the tree holds any entry
  // (which may have appeared before its folder was watched).
  bool addSubfolders(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool any = false;
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      any = true;
      if (!isRealDirectory(::dirfd(dir), e)) continue;
      const std::string sub = folder + "/" + name;
      // Out of watches: the rest of the tree goes unwatched, quietly.
      if (addWatch(sub, false) >= 0) addSubfolders(sub);
    }
    ::closedir(dir);
    return any;
  }

  void forgetSubtree(const std::string& folder) {
    const std::string prefix = folder + "/";
    for (auto it = paths_.begin(); it != paths_.end();) {
      if (it->second == folder || it->second.compare(0, prefix.size(), prefix) == 0) {
        ::inotify_rm_watch(inotify_->get(), it->first);
        it = paths_.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool reported(const inotify_event& ev) const {
    constexpr uint32_t kNames = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (ev.mask & kNames) {
      return (ev.mask & IN_ISDIR) ? filter_.contains(dmcDirName) : filter_.contains(dmcFileName);
    }
    if (ev.mask & IN_ATTRIB) {
      return filter_.contains(dmcAttributes) || filter_.contains(dmcSecurity);
    }
    if (ev.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
      return filter_.contains(dmcSize) || filter_.contains(dmcLastWrite);
    }
    return false;
  }

  // Handles one read's worth of events; false when the watched folder is gone.
  bool handle(const char* buffer, ssize_t length, bool& changed) {
    for (ssize_t offset = 0; offset < length;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->mask & IN_Q_OVERFLOW) {
        changed = true;
        continue;
      }
      if (ev->mask & IN_IGNORED) {
        paths_.erase(ev->wd);
        if (ev->wd == rootWd_) return false;
        continue;
      }
      if (reported(*ev)) changed = true;
      if (!nested_ || !(ev->mask & IN_ISDIR) || ev->len == 0) continue;
      auto folder = paths_.find(ev->wd);
      if (folder == paths_.end()) continue;
      const std::string sub = folder->second + "/" + ev->name;
      if (ev->mask & IN_MOVED_FROM) forgetSubtree(sub);
      if (ev->mask & (IN_CREATE | IN_MOVED_TO)) {
        if (addWatch(sub, false) >= 0 && addSubfolders(sub) && filter_.contains(dmcFileName)) {
          changed = true;
        }
      }
    }
    return true;
  }

  void run() {
    alignas(inotify_event) char buffer[16 * 1024];
    pollfd fds[2] = {{inotify_->get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents & (POLLERR | POLLNVAL)) return;
      bool changed = false;
      for (;;) {
        const ssize_t n = ::read(inotify_->get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (!handle(buffer, n, changed)) {
          if (changed) host_.post(notice_);
          return;
        }
      }
      if (changed) host_.post(notice_);
    }
  }

  platform::Host& host_;
  std::function<void()> notice_;
  TDirMonType filter_;
  bool nested_;
  UniqueFd stop_;
  std::unique_ptr<UniqueFd> inotify_;
  int rootWd_ = -1;
  std::unordered_map<int, std::string> paths_;  // the worker's own once it runs
  std::thread thread_;
};

TDirMon::TDirMon(platform::Host& host) : host_(host) {}

TDirMon::~TDirMon() { halt(); }

void TDirMon::setDirectory(const std::string& value) {
  std::string folder = value;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == directory_) return;
  if (Running()) Stop();
  directory_ = folder;
  Start();
}

void TDirMon::setNotifyFilter(TDirMonType value) {
  if (Running()) throw EDirMonError("Unable to change NotifyFilter when DirMon is running");
  filter_ = value;
}

void TDirMon::Start() {
  if (Running() || directory_.empty()) return;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> alive = token;
  auto notice = [this, alive] {
    if (alive.lock()) DoDirChange();
  };
  worker_ = std::make_unique<Worker>(host_, std::move(notice), directory_, filter_, nested_);
  runToken_ = std::move(token);
  DoStart();
}

void TDirMon::Stop() {
  if (!Running()) throw EDirMonError("DirMon not started");
  halt();
  DoStop();
}

void TDirMon::halt() {
  worker_.reset();
  runToken_.reset();
}

void TDirMon::DoDirChange() {
  if (!OnDirChange) return;
  try {
    OnDirChange(*this);
  } catch (...) {
    // A failing handler must not take the user-interface thread down.
  }
}

void TDirMon::DoStart() {
  if (OnStart) OnStart(*this);
}

void TDirMon::DoStop() {
  if (OnStop) OnStop(*this);
}

}  // namespace vaultine::shell
