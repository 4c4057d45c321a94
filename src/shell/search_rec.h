// One directory entry as the file search reports it (TSearchRec), how it is
// read from the file system, and the local date-time values its filters use.
//
// Attributes keep the numbers of the desktop format (read-only 0x01, hidden
// 0x02, system 0x04, directory 0x10, archive 0x20) and are derived from the
// entry: directory from its type, read-only from a missing owner write bit,
// hidden from a leading ".", system for anything that is not a regular file,
// folder or link, archive for a regular file. A "user.DOSATTRIB" extended
// attribute (as Samba and Wine keep it) overrides archive and adds hidden
// and system. That attribute is read only when one of those three bits is
// asked for, because reading it costs as much as listing the entry; the
// details of an entry found by a folder walk likewise wait until asked for.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vaultine::shell {

namespace fa {
constexpr int kReadOnly = 0x01;
constexpr int kHidden = 0x02;
constexpr int kSystem = 0x04;
constexpr int kDirectory = 0x10;
constexpr int kArchive = 0x20;
}  // namespace fa

// The platform's find data: times in UTC, the full size, and the type and
// permission bits (of the link target for a symbolic link that resolves).
struct TFindData {
  std::timespec creationTime{};  // birth time where the file system has one, else change time
  std::timespec lastAccessTime{};
  std::timespec lastWriteTime{};
  int64_t fileSize = 0;
  mode_t mode = 0;
};

// The attribute bits of an entry, used like an int ("attr & fa::kDirectory"),
// and the entry's find data. Both are read only when asked for: a walk that
// lists a folder knows an entry's kind from the listing, and most callers
// ask no more than that, while reading the details costs a statx per entry
// (and "user.DOSATTRIB" one more look-up). A record is read by one thread at
// a time (the first read fills a cache).
class EntryAttributes {
 public:
  EntryAttributes() = default;
  // Bits that are known as they stand (no find data).
  EntryAttributes(int bits) : bits_(bits), known_(kAllBits) {}  // NOLINT: used as an int
  // Bits and find data of an entry that was looked up, whose
  // "user.DOSATTRIB" may yet be found at `path` (empty: none to read).
  static EntryAttributes looked(int bits, const TFindData& data, std::string path);
  // An entry known only by its name and the kind its folder listing gave
  // (a dirent d_type); everything else is read from `path` when asked for.
  static EntryAttributes listed(unsigned char direntType, bool hiddenName, std::string path);

  int value() const;
  operator int() const { return value(); }  // NOLINT: used as an int
  friend int operator&(const EntryAttributes& attributes, int mask);

  // The bits whose value is known without reading anything, and their
  // values (the other bits of knownBits() are 0).
  int knownMask() const { return known_; }
  int knownBits() const { return bits_ & known_; }
  // The entry's find data; reads it when it was not read yet (zeros when
  // the entry is gone).
  const TFindData& findData() const;

  static constexpr int kAllBits =
      fa::kReadOnly | fa::kHidden | fa::kSystem | fa::kDirectory | fa::kArchive;

 private:
  void readDetails() const;
  void readDosAttrib() const;

  mutable int bits_ = 0;
  mutable int known_ = kAllBits;
  mutable bool detailsPending_ = false;
  mutable bool dosPending_ = false;
  mutable std::string path_;
  mutable TFindData data_;
};

// What a folder listing said of an entry, enough for a caller that needs
// only its kind and which file it is, without a look-up per entry. Zero
// where the listing did not tell (a type of 0 is DT_UNKNOWN).
struct ListedEntry {
  unsigned char type = 0;  // the dirent d_type
  uint64_t inode = 0;
  // The folder that was listed: an entry's device is its folder's, and a
  // caller that reaches the folder another way checks it is this one.
  uint64_t folderDevice = 0;
  uint64_t folderInode = 0;
};

struct TSearchRec {
  std::string name;  // without folder
  EntryAttributes attr;
  ListedEntry listed;  // left at zero by a search that looked the entry up

  // Bytes, saturated at 2^31 - 1 for larger files; findData().fileSize is exact.
  int32_t size() const;
  const TFindData& findData() const { return attr.findData(); }
};

// Reads the entry `name` of the folder open as `dirFd`, whose path is
// `folder` (ending in "/"). A symbolic link is described by its target, or
// as a link when the target is missing. False when the entry is gone.
bool readSearchRec(int dirFd, const std::string& folder, const std::string& name, TSearchRec& rec);

// Fills `rec` from what statx told about the entry; `resolved` is false for
// a link whose target is missing (described by the link itself).
void fillSearchRec(const struct statx& st, bool resolved, const std::string& folder,
                   const std::string& name, TSearchRec& rec);

// The attribute bits stored in a "user.DOSATTRIB" value: the "0x20" text
// form or the binary form with a version header. Empty when unreadable.
std::optional<int> parseDosAttrib(std::string_view value);

// A UTC time as a local date-time value: days since 30 December 1899, the
// fraction being the time of day (millisecond precision).
double toLocalDateTime(const std::timespec& utc);

}  // namespace vaultine::shell
