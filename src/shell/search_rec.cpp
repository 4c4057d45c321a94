// Reading directory entries: statx for type, size and times, the optional
// "user.DOSATTRIB" extended attribute for the desktop attribute bits.
#include "shell/search_rec.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace vaultine::shell {
namespace {

constexpr char kDosAttribName[] = "user.DOSATTRIB";

std::timespec toTimespec(const struct statx_timestamp& t) {
  std::timespec out{};
  out.tv_sec = static_cast<std::time_t>(t.tv_sec);
  out.tv_nsec = static_cast<long>(t.tv_nsec);
  return out;
}

uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  uint32_t value = 0;
  for (std::size_t k = 0; k < width; ++k) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
  }
  return value;
}

// Days from 1 January 1970 to a civil date (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

constexpr int kDosBits = fa::kHidden | fa::kSystem | fa::kArchive;

std::optional<int> readDosAttributes(const std::string& path) {
  char buffer[256];
  const ssize_t got = ::getxattr(path.c_str(), kDosAttribName, buffer, sizeof buffer);
  if (got < 0) return std::nullopt;
  return parseDosAttrib(std::string_view(buffer, static_cast<std::size_t>(got)));
}

}  // namespace

std::optional<int> parseDosAttrib(std::string_view value) {
  // Text form "0x20" (Wine, older Samba), possibly zero-terminated.
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    unsigned bits = 0;
    const char* first = value.data() + 2;
    const char* last = value.data() + value.size();
    const auto [end, ec] = std::from_chars(first, last, bits, 16);
    if (ec != std::errc() || end == first) return std::nullopt;
    return static_cast<int>(bits & 0xFFFF);
  }
  // Binary form: a zero-terminated text (empty in practice), then a 16-bit
  // version and the 16-bit version again as the tag of the info that
  // follows, 4-byte aligned. Version 1 starts with the attributes; versions
  // 2 to 5 start with a flags word, then the attributes.
  const auto zero = value.find('\0');
  if (zero == value.npos) return std::nullopt;
  std::size_t at = (zero + 1 + 1) & ~std::size_t{1};
  if (value.size() < at + 4) return std::nullopt;
  const uint32_t version = littleEndian(value, at, 2);
  at = (at + 4 + 3) & ~std::size_t{3};
  std::size_t attribAt = 0;
  if (version == 1) {
    attribAt = at;
  } else if (version >= 2 && version <= 5) {
    if (value.size() < at + 4) return std::nullopt;
    // From version 3 on, bit 0 of the first word says whether the
    // attributes are valid.
    if (version >= 3 && (littleEndian(value, at, 4) & 1) == 0) return std::nullopt;
    attribAt = at + 4;
  } else {
    return std::nullopt;
  }
  if (value.size() < attribAt + 4) return std::nullopt;
  return static_cast<int>(littleEndian(value, attribAt, 4) & 0xFFFF);
}

namespace {

// The bits a looked-up entry has before "user.DOSATTRIB" is taken into account.
int bitsFromMode(mode_t mode, bool hiddenName) {
  int attr = hiddenName ? fa::kHidden : 0;
  if (S_ISDIR(mode)) attr |= fa::kDirectory;
  if (!S_ISLNK(mode) && (mode & S_IWUSR) == 0) attr |= fa::kReadOnly;
  if (!S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode)) attr |= fa::kSystem;
  if (S_ISREG(mode)) attr |= fa::kArchive;
  return attr;
}

// What stays known while "user.DOSATTRIB" is unread: it may add hidden and
// system and decides archive, so only a hidden name is sure of its bit.
int knownBeforeDosAttrib(int bits) { return fa::kReadOnly | fa::kDirectory | (bits & fa::kHidden); }

TFindData findDataOf(const struct statx& st) {
  TFindData data;
  data.mode = st.stx_mode;
  data.fileSize = static_cast<int64_t>(st.stx_size);
  data.lastWriteTime = toTimespec(st.stx_mtime);
  data.lastAccessTime = toTimespec(st.stx_atime);
  data.creationTime = toTimespec((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
  return data;
}

// statx of `path` (at `dirFd` when given), following a link; a link whose
// target is missing is described by itself. False when the entry is gone.
bool lookUp(int dirFd, const char* path, struct statx& st, bool& resolved) {
  const unsigned wanted = STATX_BASIC_STATS | STATX_BTIME;
  resolved = true;
  if (::statx(dirFd, path, AT_NO_AUTOMOUNT, wanted, &st) == 0) return true;
  resolved = false;
  return ::statx(dirFd, path, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, wanted, &st) == 0;
}

}  // namespace

EntryAttributes EntryAttributes::looked(int bits, const TFindData& data, std::string path) {
  EntryAttributes attributes(bits);
  attributes.data_ = data;
  if (!path.empty()) {
    attributes.dosPending_ = true;
    attributes.known_ = knownBeforeDosAttrib(bits);
    attributes.path_ = std::move(path);
  }
  return attributes;
}

EntryAttributes EntryAttributes::listed(unsigned char direntType, bool hiddenName,
                                        std::string path) {
  EntryAttributes attributes(hiddenName ? fa::kHidden : 0);
  attributes.known_ = attributes.bits_;
  switch (direntType) {
    case DT_REG:
      // Read-only waits for the mode, the other bits for "user.DOSATTRIB".
      attributes.bits_ |= fa::kArchive;
      attributes.known_ |= fa::kDirectory;
      break;
    case DT_DIR:
      attributes.bits_ |= fa::kDirectory;
      attributes.known_ |= fa::kDirectory;
      break;
    case DT_FIFO:
    case DT_CHR:
    case DT_BLK:
    case DT_SOCK:
      // Nothing but files and folders carries "user.DOSATTRIB".
      attributes.bits_ |= fa::kSystem;
      attributes.known_ = kAllBits & ~fa::kReadOnly;
      break;
    default:  // a link (described by its target) or a kind the listing did not give
      break;
  }
  attributes.detailsPending_ = true;
  attributes.path_ = std::move(path);
  return attributes;
}

void EntryAttributes::readDetails() const {
  detailsPending_ = false;
  struct statx st {};
  bool resolved = true;
  if (!lookUp(AT_FDCWD, path_.c_str(), st, resolved)) {
    // Gone since it was listed: what the listing said is all there is.
    known_ = kAllBits;
    path_.clear();
    return;
  }
  data_ = findDataOf(st);
  bits_ = bitsFromMode(data_.mode, (bits_ & known_ & fa::kHidden) != 0);
  dosPending_ = resolved && (S_ISREG(data_.mode) || S_ISDIR(data_.mode));
  known_ = dosPending_ ? knownBeforeDosAttrib(bits_) : kAllBits;
  if (!dosPending_) path_.clear();
}

void EntryAttributes::readDosAttrib() const {
  dosPending_ = false;
  if (const std::optional<int> dos = readDosAttributes(path_)) {
    bits_ = (bits_ & ~fa::kArchive) | (*dos & kDosBits);
  }
  known_ = kAllBits;
  path_.clear();
  path_.shrink_to_fit();
}

int EntryAttributes::value() const {
  if (detailsPending_) readDetails();
  if (dosPending_) readDosAttrib();
  return bits_;
}

const TFindData& EntryAttributes::findData() const {
  if (detailsPending_) readDetails();
  return data_;
}

int operator&(const EntryAttributes& attributes, int mask) {
  if ((mask & ~attributes.known_) != 0 && attributes.detailsPending_) attributes.readDetails();
  if ((mask & ~attributes.known_) != 0) return attributes.value() & mask;
  return attributes.bits_ & mask;
}

int32_t TSearchRec::size() const {
  return static_cast<int32_t>(
      std::min<int64_t>(findData().fileSize, std::numeric_limits<int32_t>::max()));
}

void fillSearchRec(const struct statx& st, bool resolved, const std::string& folder,
                   const std::string& name, TSearchRec& rec) {
  const TFindData data = findDataOf(st);
  const mode_t mode = data.mode;
  rec.name = name;
  // Only files and folders can carry the extended attribute.
  rec.attr = EntryAttributes::looked(
      bitsFromMode(mode, !name.empty() && name.front() == '.'), data,
      resolved && (S_ISREG(mode) || S_ISDIR(mode)) ? folder + name : std::string());
}

bool readSearchRec(int dirFd, const std::string& folder, const std::string& name, TSearchRec& rec) {
  struct statx st {};
  bool resolved = true;
  if (!lookUp(dirFd, name.c_str(), st, resolved)) return false;
  fillSearchRec(st, resolved, folder, name, rec);
  return true;
}

double toLocalDateTime(const std::timespec& utc) {
  std::tm local{};
  const std::time_t seconds = utc.tv_sec;
  if (::localtime_r(&seconds, &local) == nullptr) return 0;
  const int64_t days =
      daysFromCivil(int64_t{local.tm_year} + 1900, static_cast<unsigned>(local.tm_mon + 1),
                    static_cast<unsigned>(local.tm_mday)) -
      daysFromCivil(1899, 12, 30);
  const int64_t milliseconds =
      ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
      utc.tv_nsec / 1000000;
  return static_cast<double>(days) + static_cast<double>(milliseconds) / 86400000.0;
}

}  // namespace vaultine::shell
