// The folder walk and the entry filter of the file search.
#include "shell/search_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/paths.h"
#include "shell/find_masks.h"

namespace vaultine::shell {
namespace {

constexpr std::size_t kContentBlock = 4096;
constexpr std::size_t kStatBatch = 256;
constexpr uint8_t kDirectoryMember = 1u << 4;  // ffDirectory

// An open folder listing, closed with the object.
class Listing {
 public:
  // errno tells why when the folder cannot be opened.
  explicit Listing(const std::string& folder) : dir_(::opendir(folder.c_str())) {}
  ~Listing() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  bool isOpen() const { return dir_ != nullptr; }
  int fd() const { return ::dirfd(dir_); }
  // The next entry, or null at the end (or on a listing failure).
  const dirent* next() { return ::readdir(dir_); }

 private:
  DIR* dir_;
};

// A file descriptor, closed with the object.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void foldAscii(char* text, std::size_t size) {
  for (std::size_t k = 0; k < size; ++k) {
    if (text[k] >= 'a' && text[k] <= 'z') text[k] = static_cast<char>(text[k] - 'a' + 'A');
  }
}

uint8_t attributeMembers(int attr) {
  uint8_t members = 0;
  if (attr & fa::kArchive) members |= 1u << 0;
  if (attr & fa::kReadOnly) members |= 1u << 1;
  if (attr & fa::kHidden) members |= 1u << 2;
  if (attr & fa::kSystem) members |= 1u << 3;
  if (attr & fa::kDirectory) members |= kDirectoryMember;
  return members;
}

bool isRealDirectory(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Reads until `size` bytes or the end of the file; -1 on a read failure.
ssize_t readBlock(int fd, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

std::string eventFolder(const std::string& folder) {
  if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

std::string absoluteFolder(const std::string& folder) {
  const std::string absolute = platform::absolutePath(folder.empty() ? "." : folder);
  std::string normal = std::filesystem::path(absolute).lexically_normal().string();
  return platform::includeTrailingSlash(normal);
}

bool passesDateWindow(double value, double before, double after) {
  const double days = std::trunc(value);
  const double timeOfDay = value - days;
  if (before != 0) {
    const double beforeDays = std::trunc(before);
    if (before == beforeDays) {
      if (days > before) return false;
    } else if (beforeDays == 0) {
      if (timeOfDay > before) return false;
    } else if (value > before) {
      return false;
    }
  }
  if (after != 0) {
    const double afterDays = std::trunc(after);
    if (after == afterDays) {
      if (days < after) return false;
    } else if (afterDays == 0) {
      if (timeOfDay < after) return false;
    } else if (value < after) {
      return false;
    }
  }
  return true;
}

bool fileContains(const std::string& path, const std::string& text, bool ignoreCase) {
  // Non-blocking so that opening a named pipe cannot hang the search.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) throw std::system_error(errno, std::generic_category(), path);
  // Others may read and write the file meanwhile, but one of our own
  // exclusive opens (an engine working on it) keeps us out.
  if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0) {
    throw std::system_error(errno, std::generic_category(), path);
  }
  char block[kContentBlock];
  for (;;) {
    const ssize_t got = readBlock(file.get(), block, sizeof block);
    if (got <= 0) return false;
    if (ignoreCase) foldAscii(block, static_cast<std::size_t>(got));
    // Blocks do not overlap: text across a block boundary is not found.
    if (std::string_view(block, static_cast<std::size_t>(got)).find(text) !=
        std::string_view::npos) {
      return true;
    }
    if (static_cast<std::size_t>(got) < sizeof block) return false;
  }
}

SearchWalk::SearchWalk(const SearchSnapshot& snapshot, const std::atomic<bool>& stopping,
                       SearchSink& sink)
    : snapshot_(snapshot),
      stopping_(stopping),
      sink_(sink),
      // Size and date filters read every matching entry's details, which
      // then go to the kernel in batches; otherwise they wait until a
      // filter or a handler asks for them.
      lookUpEvery_(snapshot.sizeMin != 0 || snapshot.sizeMax != 0 || snapshot.createdBefore != 0 ||
                   snapshot.createdAfter != 0 || snapshot.modifiedBefore != 0 ||
                   snapshot.modifiedAfter != 0 || snapshot.accessedBefore != 0 ||
                   snapshot.accessedAfter != 0) {
  if (snapshot_.containing) {
    containing_ = *snapshot_.containing;
    if (snapshot_.ignoreCase) foldAscii(containing_.data(), containing_.size());
  }
}

void SearchWalk::searchLine(const std::string& line) {
  const auto slash = line.rfind('/');
  const std::string folderPart =
      slash == std::string::npos ? std::string() : line.substr(0, slash + 1);
  const std::string mask = slash == std::string::npos ? line : line.substr(slash + 1);
  traverse(absoluteFolder(folderPart), mask);
}

void SearchWalk::traverse(const std::string& folder, const std::string& mask) {
  const std::string folderText = eventFolder(folder);
  if (!sink_.newFolder(folderText)) return;
  if (stopping()) return;

  // One listing gives both the entries that match the mask, reported as
  // they come, and the subfolders, entered once the folder's own entries are
  // done. A symbolic link to a folder is reported like any entry but never
  // entered (its kind in the listing is a link), so links cannot lead the
  // walk into a loop or out of the tree. No listing stays open while the
  // walk goes deeper.
  std::vector<std::string> subfolders;
  {
    Listing listing(folder);
    if (!listing.isOpen()) {
      sink_.unreadableFolder(folderText, errno);
      return;
    }
    // Entries are on their folder's device (a folder that is a mount point
    // has its own, read here when it is listed).
    struct stat folderStat {};
    const bool folderKnown = ::fstat(listing.fd(), &folderStat) == 0;
    std::vector<std::string> names;  // waiting for their look-up
    while (const dirent* item = listing.next()) {
      const std::string_view name(item->d_name);
      // "." and ".." and every name starting with a period are skipped.
      if (name.front() == '.') continue;
      if (snapshot_.subfolders && isRealDirectory(listing.fd(), *item)) {
        subfolders.emplace_back(name);
      }
      if (!matchesListingMask(name, mask)) continue;
      if (lookUpEvery_) {
        names.emplace_back(name);
        if (names.size() == kStatBatch && !reportLookedUp(listing.fd(), folder, names)) return;
      } else {
        TSearchRec entry;
        entry.name = name;
        entry.attr = EntryAttributes::listed(item->d_type, false, folder + entry.name);
        entry.listed.type = item->d_type;
        entry.listed.inode = item->d_ino;
        if (folderKnown) {
          entry.listed.folderDevice = folderStat.st_dev;
          entry.listed.folderInode = folderStat.st_ino;
        }
        if (accepts(folder, entry)) sink_.found(folderText, entry);
        if (stopping()) return;
      }
    }
    if (!reportLookedUp(listing.fd(), folder, names)) return;
  }

  if (stopping()) return;
  for (const std::string& name : subfolders) {
    traverse(folder + name + "/", mask);
    if (stopping()) return;
  }
}

bool SearchWalk::reportLookedUp(int dirFd, const std::string& folder,
                                std::vector<std::string>& names) {
  if (names.empty()) return true;
  const std::string folderText = eventFolder(folder);
  stats_.run(dirFd, names, lookUps_, results_);
  TSearchRec entry;
  for (std::size_t k = 0; k < names.size(); ++k) {
    bool present = true;
    if (results_[k] == 0) {
      fillSearchRec(lookUps_[k], true, folder, names[k], entry);
    } else {
      // A link to nowhere, or an entry removed since it was listed.
      present = readSearchRec(dirFd, folder, names[k], entry);
    }
    if (present && accepts(folder, entry)) sink_.found(folderText, entry);
    if (stopping()) return false;
  }
  names.clear();
  return true;
}

bool SearchWalk::passesAttributes(const EntryAttributes& attributes) const {
  const auto passes = [this](int bits) {
    const uint8_t members = attributeMembers(bits);
    if (snapshot_.exactAttribute) return members == snapshot_.attributes;
    return members == 0 || (members & snapshot_.attributes) != 0;
  };
  // The bits still unknown are read only when the answer depends on them:
  // try every value they could take.
  const int unknown = EntryAttributes::kAllBits & ~attributes.knownMask();
  if (unknown == 0) return passes(attributes.knownBits());
  bool somePass = false;
  bool someFail = false;
  for (int bits = unknown;; bits = (bits - 1) & unknown) {
    (passes(attributes.knownBits() | bits) ? somePass : someFail) = true;
    if (bits == 0) break;
  }
  if (somePass != someFail) return somePass;
  return passes(attributes.value());
}

bool SearchWalk::accepts(const std::string& folder, const TSearchRec& entry) const {
  const SearchSnapshot& s = snapshot_;
  if (!passesAttributes(entry.attr)) return false;

  const bool directory = (entry.attr & fa::kDirectory) != 0;
  // The full size is compared, so files of 2 GiB and more are not misjudged
  // through the 32-bit size of the record.
  if (!directory) {
    if (s.sizeMin != 0 && entry.findData().fileSize < s.sizeMin) return false;
    if (s.sizeMax != 0 && entry.findData().fileSize > s.sizeMax) return false;
  }

  if ((s.createdBefore != 0 || s.createdAfter != 0) &&
      !passesDateWindow(toLocalDateTime(entry.findData().creationTime), s.createdBefore,
                        s.createdAfter)) {
    return false;
  }
  if ((s.modifiedBefore != 0 || s.modifiedAfter != 0) &&
      !passesDateWindow(toLocalDateTime(entry.findData().lastWriteTime), s.modifiedBefore,
                        s.modifiedAfter)) {
    return false;
  }
  if ((s.accessedBefore != 0 || s.accessedAfter != 0) &&
      !passesDateWindow(toLocalDateTime(entry.findData().lastAccessTime), s.accessedBefore,
                        s.accessedAfter)) {
    return false;
  }

  if (!s.excludes.empty()) {
    const std::string path = folder + entry.name;
    for (const std::string& pattern : s.excludes) {
      if (matchesExclusionMask(path, pattern)) return false;
    }
  }

  if (s.containing && !directory) {
    // Only regular files have content to search; a pipe, socket or device
    // (or a link to nowhere) never holds the text.
    if (!S_ISREG(entry.findData().mode)) return false;
    return fileContains(folder + entry.name, containing_, s.ignoreCase);
  }
  return true;
}

}  // namespace vaultine::shell
