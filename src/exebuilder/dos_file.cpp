// DOS date-times, the archive attribute and path helpers on POSIX calls.
#include "exebuilder/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/paths.h"

namespace vaultine::exebuilder {
namespace {

// The extended attribute that holds a file's DOS attribute bits; it is read and written under this
// name.
constexpr char kDosAttribName[] = "user.DOSATTRIB";
constexpr int kReadOnly = 0x01;
constexpr int kHidden = 0x02;
constexpr int kArchive = 0x20;

// Joins `width` bytes from `at` onward, lowest byte first, so bytes 01 02 with width 2 give
// 0x0201; callers check beforehand that `at + width` lies within `bytes`.
uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  uint32_t value = 0;
  for (std::size_t k = 0; k < width; ++k) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
  }
  return value;
}

// Empty when the attribute is missing, cannot be read or is longer than the 256-byte buffer;
// otherwise its parsed bits.
std::optional<int> storedAttributes(const std::string& path) {
  char buffer[256];
  const ssize_t got = ::getxattr(path.c_str(), kDosAttribName, buffer, sizeof buffer);
  if (got < 0) return std::nullopt;
  return parseDosAttrib(std::string_view(buffer, static_cast<std::size_t>(got)));
}

// Only a to z are folded, so mask matching ignores case for ASCII letters alone.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Packs local time as year since 1980 in bits 25 to 31, month in 21 to 24, day in 16 to 20, hour
// in 11 to 15, minute in 5 to 10 and seconds halved in 0 to 4. For 15 March 2000, 10:30:45 the
// date half is (20<<9)|(3<<5)|15 = 10351 and the time half is (10<<11)|(30<<5)|22 = 21462.
int32_t toDosDateTime(std::time_t utc) {
  std::tm t{};
  if (::localtime_r(&utc, &t) == nullptr) return (1 << 21) | (1 << 16);
  const int year = t.tm_year + 1900;
  if (year < 1980) return (1 << 21) | (1 << 16);  // 1 January 1980, 00:00:00
  // Later years are clamped to the largest value the fields hold: 31 December 2107, 23:59:58.
  if (year > 2107) {
    return static_cast<int32_t>((127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
                                (59u << 5) | 29u);
  }
  const uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) |
                        static_cast<uint32_t>((t.tm_mon + 1) << 5) |
                        static_cast<uint32_t>(t.tm_mday);
  const uint32_t time =
      static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (std::min(t.tm_sec, 59) / 2));
  return static_cast<int32_t>((date << 16) | time);
}

// Reads the fields back as local time. A month of 0 or 13, or a seconds field of 30 or 31 (60 to
// 62 s), gives nothing. An impossible day such as 31 February passes the checks and is normalised
// by mktime into March.
std::optional<std::time_t> fromDosDateTime(int32_t dos) {
  const auto value = static_cast<uint32_t>(dos);
  std::tm t{};
  t.tm_year = static_cast<int>(value >> 25) + 80;
  t.tm_mon = static_cast<int>((value >> 21) & 0x0F) - 1;
  t.tm_mday = static_cast<int>((value >> 16) & 0x1F);
  t.tm_hour = static_cast<int>((value >> 11) & 0x1F);
  t.tm_min = static_cast<int>((value >> 5) & 0x3F);
  t.tm_sec = static_cast<int>(value & 0x1F) * 2;
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_hour > 23 || t.tm_min > 59 ||
      t.tm_sec > 59) {
    return std::nullopt;
  }
  // Lets mktime decide whether daylight saving applies at that moment.
  t.tm_isdst = -1;
  const std::time_t utc = std::mktime(&t);
  if (utc == static_cast<std::time_t>(-1)) return std::nullopt;
  return utc;
}

// Empty for a folder or a failed stat; sub-second time is dropped and links are followed.
std::optional<int32_t> fileDosDateTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return toDosDateTime(st.st_mtim.tv_sec);
}

std::optional<int32_t> fileDosDateTime(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return toDosDateTime(st.st_mtim.tv_sec);
}

// Only the modification time changes; UTIME_OMIT leaves the access time alone. A DOS value that
// does not decode sets nothing and gives false.
bool setFileDosDateTime(const std::string& path, int32_t dos) {
  const auto utc = fromDosDateTime(dos);
  if (!utc) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = *utc;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::optional<int> parseDosAttrib(std::string_view value) {
  // Text form "0x20", possibly zero-terminated.
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    unsigned bits = 0;
    const char* first = value.data() + 2;
    const auto [end, ec] = std::from_chars(first, value.data() + value.size(), bits, 16);
    if (ec != std::errc() || end == first) return std::nullopt;
    return static_cast<int>(bits & 0xFFFF);
  }
  // Binary form: a zero-terminated text, a 16-bit version twice, then (4-byte
  // aligned) the attributes for version 1, or a flags word and the
  // attributes for versions 2 to 5 (valid from version 3 on only when bit 0
  // of the flags is set).
  const auto zero = value.find('\0');
  if (zero == value.npos) return std::nullopt;
  // Steps past the terminator and rounds up to an even offset: a terminator at 4 gives 6, and one
  // at 5 also gives 6.
  std::size_t at = (zero + 2) & ~std::size_t{1};
  if (value.size() < at + 4) return std::nullopt;
  const uint32_t version = littleEndian(value, at, 2);
  // Skips both 16-bit versions and rounds up to a multiple of four, so 6 becomes 12.
  at = (at + 4 + 3) & ~std::size_t{3};
  std::size_t attribAt = 0;
  if (version == 1) {
    attribAt = at;
  } else if (version >= 2 && version <= 5) {
    if (value.size() < at + 4) return std::nullopt;
    if (version >= 3 && (littleEndian(value, at, 4) & 1) == 0) return std::nullopt;
    attribAt = at + 4;
  } else {
    return std::nullopt;
  }
  if (value.size() < attribAt + 4) return std::nullopt;
  return static_cast<int>(littleEndian(value, attribAt, 4) & 0xFFFF);
}

// A regular file with no stored attribute counts as having the archive bit; a missing file or
// anything but a regular file does not.
bool hasArchiveAttribute(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto stored = storedAttributes(path);
  return stored ? (*stored & kArchive) != 0 : true;
}

// Without a stored value, read-only comes from the owner write bit and hidden from a leading dot.
// The result is written in text form, for example "0x3" for a read-only hidden file.
bool clearArchiveAttribute(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  int attributes = 0;
  if (const auto stored = storedAttributes(path)) {
    attributes = *stored;
  } else {
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kReadOnly;
    if (platform::extractFileName(path).starts_with('.')) attributes |= kHidden;
  }
  attributes &= ~kArchive;
  char text[16];
  const int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attributes));
  return ::setxattr(path.c_str(), kDosAttribName, text, static_cast<std::size_t>(n), 0) == 0;
}

// Resolves "." and ".." by text alone, with ".." at the root staying there, and keeps a trailing
// slash: "/a/./b/../c/" becomes "/a/c/".
std::string expandFileName(std::string_view path) {
  const std::string absolute = platform::absolutePath(path);
  std::vector<std::string_view> parts;
  std::string_view rest(absolute);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == rest.npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto part : parts) {
    out += '/';
    out += part;
  }
  if (out.empty() || absolute.ends_with('/')) out += '/';
  return out;
}

// Only a dot after the last slash starts an extension, so "dir.v/file" gains ".exe" at its end. A
// name like ".profile" counts as all extension.
std::string changeFileExt(std::string_view path, std::string_view ext) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  const bool hasExt = dot != path.npos && (slash == path.npos || dot > slash);
  std::string out(hasExt ? path.substr(0, dot) : path);
  out += ext;
  return out;
}

bool matchesMask(std::string_view name, std::string_view mask) {
  if (mask.empty()) return false;
  if (mask == "*" || mask == "*.*") return true;
  // match[i] tells whether name[i..] matches the rest of the mask after the
  // current position; filled from the end of the mask backwards.
  const std::size_t n = name.size();
  // `next` holds the results for the mask after position j and `cur` those for j itself.
  std::vector<char> next(n + 1, 0);
  std::vector<char> cur(n + 1, 0);
  next[n] = 1;
  for (std::size_t j = mask.size(); j-- > 0;) {
    const char p = mask[j];
    const bool restIsStars = mask.find_first_not_of('*', j + 1) == std::string_view::npos;
    for (std::size_t i = n + 1; i-- > 0;) {
      bool ok = false;
      if (p == '*') {
        // A star either matches nothing, or takes name[i] and matches again from i + 1; i is
        // filled from the end, so cur[i + 1] is already known.
        ok = next[i] || (i < n && cur[i + 1]);
      } else if (i == n) {
        // A dot may match the end of the name when only stars follow it, so "a.*" matches "a" and
        // "*." matches a name without a dot.
        ok = p == '.' && restIsStars;
      } else if (p == '?' || upperAscii(p) == upperAscii(name[i])) {
        ok = next[i + 1];
      }
      cur[i] = ok ? 1 : 0;
    }
    std::swap(cur, next);
  }
  return next[0] != 0;
}

}  // namespace vaultine::exebuilder
