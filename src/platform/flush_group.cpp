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
  // Each waiting file holds up to four descriptors (the output, its folder,
  // the input or the replaced file, the input's folder): the group stays
  // well inside the process's allowance.
  struct rlimit limit {};
  rlim_t room = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    room = limit.rlim_cur;
  }
  descriptorRoom_ = room > 256 ? static_cast<std::size_t>((room - 128) / 4) : 16;
}

std::size_t FlushGroup::fileLimit() const {
  return std::max<std::size_t>(1, std::min(limits_.files, descriptorRoom_));
}

bool FlushGroup::accepts(const Folder& folder) {
  if (eachFile.load() || !folder.isOpen()) return false;
  struct stat st {};
  if (::fstat(folder.fd(), &st) != 0) return false;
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

void FlushGroup::removeAfterFlush(const Folder& outputFolder, Removal removal, int64_t bytes) {
  struct stat st {};
  if (::fstat(outputFolder.fd(), &st) != 0) st.st_dev = 0;
  const std::string path = removal.path;
  entries_.push_back({std::nullopt, std::move(removal)});
  added(st.st_dev, path, bytes);
}

void FlushGroup::replaceAfterFlush(Replacement replacement, std::optional<Removal> removal,
                                   int64_t bytes) {
  struct stat st {};
  if (::fstat(replacement.output.folder().fd(), &st) != 0) st.st_dev = 0;
  const std::string path = replacement.path;
  if (removal) paths_.insert(removal->path);
  entries_.push_back({std::move(replacement), std::move(removal)});
  added(st.st_dev, path, bytes);
}

void FlushGroup::added(dev_t device, const std::string& path, int64_t bytes) {
  paths_.insert(path);
  pendingDevices_.insert(device);
  if (entries_.size() == 1) openedAt_ = clock_ ? clock_() : 0;
  bytes_ += std::max<int64_t>(bytes, 0);
  if (entries_.size() >= fileLimit() || bytes_ >= limits_.bytes ||
      (clock_ && clock_() - openedAt_ >= limits_.milliseconds)) {
    closeGroup();
  }
}

bool FlushGroup::flushDevices(std::string& why) {
  bool flushed = true;
  for (dev_t device : pendingDevices_) {
    const auto folder = devices_.find(device);
    // An output on no known file system cannot be shown to be written.
    if (folder == devices_.end() || ::syncfs(folder->second.fd()) != 0) {
      why = std::strerror(folder == devices_.end() ? ENODEV : errno);
      flushed = false;
    }
  }
  if (flushed) testing::traceDurableStep(testing::DurableStep::Flushed, "");
  return flushed;
}

void FlushGroup::report(const std::string& path, const std::string& text, bool failed) const {
  if (report_) report_(path, text, failed);
}

void FlushGroup::replace(Entry& entry, bool flushed, const std::string& why, bool& named) {
  Replacement& r = *entry.replacement;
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
  if (failure.empty()) {
    named = true;
    return;
  }
  // The output goes (it is nameless); the file it was to replace stays,
  // and so does the input it was made from.
  r.output.discard();
  entry.removal.reset();
  report(r.inputPath, failure, true);
}

void FlushGroup::remove(Removal& removal, bool flushed, const std::string& why) {
  std::string error = why;
  if (flushed &&
      removal.folder.removeIfSame(removal.name, removal.identity, error, &removal.readAs)) {
    removedSinceFlush_ = true;
    return;
  }
  // The output is complete and stays; the original is kept and named.
  report(removal.path, quoted(removal.path) + " was kept: " + error, false);
}

void FlushGroup::closeGroup() {
  if (entries_.empty()) return;
  std::vector<Entry> entries = std::exchange(entries_, {});
  paths_.clear();
  bytes_ = 0;
  std::string why;
  bool flushed = flushDevices(why);
  bool named = false;
  for (Entry& entry : entries) {
    if (entry.replacement) replace(entry, flushed, why, named);
  }
  // An input goes only once the name its output took is on the disk too.
  const bool removals = std::any_of(entries.begin(), entries.end(),
                                    [](const Entry& e) { return e.removal.has_value(); });
  if (flushed && named && removals) flushed = flushDevices(why);
  pendingDevices_.clear();
  if (flushed) removedSinceFlush_ = false;
  for (Entry& entry : entries) {
    if (entry.removal) remove(*entry.removal, flushed, why);
  }
}

void FlushGroup::close() {
  closeGroup();
  if (!removedSinceFlush_) return;
  // The removals themselves, so that no original comes back after a crash.
  for (const auto& [device, folder] : devices_) (void)::syncfs(folder.fd());
  removedSinceFlush_ = false;
}

}  // namespace vaultine::platform
