// One syncfs for many outputs, then their originals' removal or replacement.
#include "platform/flush_group.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace vaultine::platform {
namespace {

std::atomic<bool> eachFile{false};
testing::DurableTrace& trace() {
  static testing::DurableTrace function;
  return function;
}

// File systems whose syncfs writes every dirty file of theirs, open
// nameless ones included, and commits their metadata (local disk file
// systems, and memory ones where there is nothing to write). Network and
// user-space file systems are left out: their syncfs may write nothing.
bool syncsEverything(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0xF2F52010:  // F2FS
    case 0xCA451A4E:  // bcachefs
    case 0x2FC12FC1:  // ZFS
    case 0x01021994:  // tmpfs
      return true;
    default:
      return false;
  }
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

bool sameContent(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

namespace testing {
void traceDurableSteps(DurableTrace function) { trace() = std::move(function); }
void traceDurableStep(DurableStep step, const std::string& name) {
  if (trace()) trace()(step, name);
}
void flushEachFile(bool on) { eachFile.store(on); }
}  // namespace testing

FlushGroup::FlushGroup() {
  // Two groups can be open at once (one filling, one settling): together
  // they keep well inside the process's allowance of descriptors.
  struct rlimit limit {};
  rlim_t room = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    room = limit.rlim_cur;
  }
  descriptorRoom_ = room > 256 ? static_cast<std::size_t>((room - 128) / 2) : 16;
}

// The descriptors a waiting file holds: the original's folder; a
// replacement's output, its folder and the input or the replaced file.
std::size_t FlushGroup::descriptorsOf(const Entry& entry) {
  return (entry.removal ? 1 : 0) + (entry.replacement ? 3 : 0);
}

bool FlushGroup::accepts(const Folder& folder, dev_t& device) {
  if (eachFile.load() || !folder.isOpen()) return false;
  struct stat st {};
  if (::fstat(folder.fd(), &st) != 0) return false;
  device = st.st_dev;
  const auto known = trusted_.find(st.st_dev);
  if (known != trusted_.end()) return known->second;
  struct statfs fs {};
  const bool trusted = ::fstatfs(folder.fd(), &fs) == 0 && syncsEverything(fs.f_type);
  if (trusted) {
    Folder kept;
    if (!kept.duplicate(folder)) return false;
    devices_.emplace(st.st_dev, std::move(kept));
  }
  trusted_.emplace(st.st_dev, trusted);
  return trusted;
}

void FlushGroup::removeAfterFlush(dev_t device, Removal removal, int64_t bytes) {
  const std::string path = removal.path;
  entries_.push_back({std::nullopt, std::move(removal)});
  descriptors_ += descriptorsOf(entries_.back());
  added(device, path, bytes);
}

void FlushGroup::replaceAfterFlush(dev_t device, Replacement replacement,
                                   std::optional<Removal> removal, int64_t bytes) {
  const std::string path = replacement.path;
  testing::traceDurableStep(testing::DurableStep::Held, replacement.name);
  if (removal) paths_.insert(removal->path);
  entries_.push_back({std::move(replacement), std::move(removal)});
  descriptors_ += descriptorsOf(entries_.back());
  added(device, path, bytes);
}

void FlushGroup::added(dev_t device, const std::string& path, int64_t bytes) {
  paths_.insert(path);
  pendingDevices_.insert(device);
  if (entries_.size() == 1) openedAt_ = clock_ ? clock_() : 0;
  bytes_ += std::max<int64_t>(bytes, 0);
  if (entries_.size() >= limits_.files || descriptors_ >= descriptorRoom_ ||
      bytes_ >= limits_.bytes || (clock_ && clock_() - openedAt_ >= limits_.milliseconds)) {
    closeGroup();
  }
}

bool FlushGroup::flush(const std::vector<int>& fileSystems, std::string& why) {
  for (int fd : fileSystems) {
    // An output on no known file system cannot be shown to be written.
    if (fd < 0 || ::syncfs(fd) != 0) {
      why = std::strerror(fd < 0 ? ENODEV : errno);
      return false;
    }
  }
  testing::traceDurableStep(testing::DurableStep::Flushed, "");
  return true;
}

// Takes step(i) for each i in `which` on a few threads. Removing a file on
// a disk file system mostly waits (for the journal, for a bitmap block), and
// those waits overlap: a group's removals side by side take a fraction of
// the time they take one after another.
template <typename Step>
void inParallel(const std::vector<std::size_t>& which, const Step& step) {
  constexpr std::size_t kPerThread = 8;
  constexpr std::size_t kMaxThreads = 16;
  const std::size_t count = which.size();
  const std::size_t threads = std::min(kMaxThreads, count / kPerThread);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) step(which[i]);
  };
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer helpers: the steps are taken all the same
    }
  }
  work();
}

std::string FlushGroup::replace(Replacement& r, bool flushed, const std::string& why) {
  std::string failure;
  struct stat now {};
  if (!flushed) {
    failure = r.failedText + why;
  } else if (r.input.isOpen() && (!r.input.status(now) || !sameContent(now, r.readAs))) {
    failure = r.changedText;
  } else if (!r.output.publish(r.name, r.mode, true, r.replaced.known() ? &r.replaced : nullptr,
                               false)) {
    const std::string& error = r.output.errorText();
    failure = error == kChangedWhileRunning ? r.changedText : r.failedText + error;
  }
  r.input.close();
  r.target.close();
  // A failed output goes (it is nameless); the file it was to replace
  // stays, and so does the input it was made from.
  if (!failure.empty()) r.output.discard();
  return failure;
}

std::string FlushGroup::remove(Removal& removal, bool flushed, const std::string& why) {
  std::string error = why;
  if (flushed &&
      removal.folder.removeIfSame(removal.name, removal.identity, error, &removal.readAs)) {
    return {};
  }
  // The output is complete and stays; the original is kept and named.
  return quoted(removal.path) + " was kept: " + error;
}

void FlushGroup::settle(Settling& group) {
  std::vector<Entry>& entries = group.entries;
  std::string why;
  bool flushed = flush(group.fileSystems, why);
  group.flushed = flushed;

  std::vector<std::size_t> which;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].replacement) which.push_back(i);
  }
  std::vector<std::string> failures(entries.size());
  inParallel(which,
             [&](std::size_t i) { failures[i] = replace(*entries[i].replacement, flushed, why); });
  bool named = false;
  bool removals = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].replacement && !failures[i].empty()) {
      entries[i].removal.reset();
      group.outcomes.push_back({entries[i].replacement->inputPath, failures[i], true});
      continue;
    }
    named = named || entries[i].replacement.has_value();
    removals = removals || entries[i].removal.has_value();
  }
  // An input goes only once the name its output took is on the disk too.
  if (flushed && named && removals) flushed = flush(group.fileSystems, why);

  which.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].removal) which.push_back(i);
  }
  std::vector<std::string> kept(entries.size());
  inParallel(which, [&](std::size_t i) { kept[i] = remove(*entries[i].removal, flushed, why); });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].removal) continue;
    if (kept[i].empty()) {
      group.removed = true;
    } else {
      group.outcomes.push_back({entries[i].removal->path, kept[i], false});
    }
  }
  // What the group held is released here, on the settling thread.
  entries.clear();
}

void FlushGroup::finishSettling() {
  if (settler_.joinable()) settler_.join();
  if (!settling_) return;
  const std::unique_ptr<Settling> done = std::move(settling_);
  settlingPaths_.clear();
  // Removals made before a flush are on the disk with it.
  removedSinceFlush_ = done->removed || (removedSinceFlush_ && !done->flushed);
  if (report_) {
    for (const Outcome& outcome : done->outcomes)
      report_(outcome.path, outcome.text, outcome.failed);
  }
}

void FlushGroup::closeGroup() {
  if (entries_.empty()) return;
  finishSettling();
  auto group = std::make_unique<Settling>();
  group->entries = std::exchange(entries_, {});
  for (dev_t device : pendingDevices_) {
    const auto folder = devices_.find(device);
    group->fileSystems.push_back(folder == devices_.end() ? -1 : folder->second.fd());
  }
  pendingDevices_.clear();
  settlingPaths_ = std::exchange(paths_, {});
  bytes_ = 0;
  descriptors_ = 0;
  Settling* settling = group.get();
  settling_ = std::move(group);
  try {
    settler_ = std::jthread([settling] { settle(*settling); });
  } catch (const std::system_error&) {
    settle(*settling);  // no thread to be had: settled here and now
  }
}

void FlushGroup::close() {
  closeGroup();
  finishSettling();
  if (!removedSinceFlush_) return;
  // The removals themselves, so that no original comes back after a crash.
  for (const auto& [device, folder] : devices_) (void)::syncfs(folder.fd());
  removedSinceFlush_ = false;
}

}  // namespace vaultine::platform
