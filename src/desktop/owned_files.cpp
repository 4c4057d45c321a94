// Generated desktop files and their manifest.
#include "desktop/owned_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <stdexcept>

#include "desktop/file_write.h"
#include "platform/profile.h"

namespace vaultine::desktop {
namespace {

// Compared with the first eight bytes of the content to recognise a PNG.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// The length is given explicitly because the literal contains a NUL, where a C-string constructor
// would stop. The bytes hold the chunk type followed by the keyword, a NUL separator and the text.
constexpr std::string_view kPngMarker{"tEXtX-Vaultine-Generated\0true", 29};

// Computes a CRC-32 one bit at a time. `0u - (crc & 1u)` is all ones when the low bit is set, so
// the polynomial is applied without a branch.
uint32_t crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG chunk lengths and CRCs are big-endian.
void appendBigEndian(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Uses lstat, so a dangling symbolic link still counts as existing and links are never followed.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool carriesMarker(std::string_view content) {
  if (content.substr(0, kPngSignature.size()) == kPngSignature) {
    // For a PNG, the marker chunk's type, keyword and text are looked for anywhere in the bytes.
    return content.find(kPngMarker) != std::string_view::npos;
  }
  // Earlier releases marked only their file-manager entries, like this.
  for (std::string_view sign : {std::string_view(kMarker), std::string_view("\nX-Vaultine-Verb="),
                                std::string_view("\n# vaultine-verb: ")}) {
    // The two older signs begin with '\n', so they match only at the start of a line after the
    // first.
    if (content.find(sign) != std::string_view::npos) return true;
  }
  return false;
}

std::string markedPng(std::string_view png) {
  // Signature, then the IHDR chunk: length (4), type (4), 13 bytes, CRC (4).
  constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
  // The bytes come back unchanged when they are too short, are not a PNG, do not start with IHDR,
  // or are already marked, so marking twice adds one chunk only.
  if (png.size() < kHeaderEnd || png.substr(0, 8) != kPngSignature || png.substr(12, 4) != "IHDR" ||
      carriesMarker(png)) {
    return std::string(png);
  }
  // kHeaderEnd is 33 (8 + 4 + 4 + 13 + 4), so the marker chunk goes straight after IHDR and the
  // rest follows unchanged.
  std::string out(png.substr(0, kHeaderEnd));
  // The length field counts only the chunk data, not its type: 29 - 4 = 25.
  appendBigEndian(out, static_cast<uint32_t>(kPngMarker.size() - 4));
  out += kPngMarker;
  // The CRC covers the chunk type and data, which together are all 29 bytes of kPngMarker.
  appendBigEndian(out, crc32(kPngMarker));
  out += png.substr(kHeaderEnd);
  return out;
}

OwnedFiles::OwnedFiles(std::string manifestPath, std::ostream* notes)
    : manifestPath_(manifestPath.empty() ? platform::settingsFolder() + "desktop-files.list"
                                         : std::move(manifestPath)),
      notes_(notes ? notes : &std::cerr) {}

Manifest OwnedFiles::load() const {
  Manifest m;
  const auto text = readWholeFile(manifestPath_);
  // A missing or unreadable manifest loads as an empty one.
  if (!text) return m;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    const auto eq = line.find('=');
    // Skips empty lines, '#' lines and lines without '='. Keys this function does not know are
    // ignored below.
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    // The value is everything after the first '=', so a path containing '=' survives. A later
    // "owner" line replaces an earlier one.
    std::string value = line.substr(eq + 1);
    if (key == "owner") {
      m.owner = value;
    } else if (key == "written") {
      m.written.insert(value);
    } else if (key == "removed") {
      m.removed.insert(value);
    } else if (key == "noted") {
      m.noted.insert(value);
    }
  }
  return m;
}

void OwnedFiles::save(const Manifest& m) const {
  // Once all three sets are empty, the manifest file is deleted even when an owner is set.
  if (m.written.empty() && m.removed.empty() && m.noted.empty()) {
    ::unlink(manifestPath_.c_str());
    return;
  }
  std::string text =
      "# Files that Vaultine wrote for the desktop, and the ones the user removed.\n"
      "# \"vaultine --unregister\" removes every listed file that Vaultine still owns.\n";
  if (!m.owner.empty()) text += "owner=" + m.owner + "\n";
  for (const auto& p : m.written) text += "written=" + p + "\n";
  for (const auto& p : m.removed) text += "removed=" + p + "\n";
  for (const auto& p : m.noted) text += "noted=" + p + "\n";
  // Written with mode 0600.
  updateFile(manifestPath_, text, 0600);
}

bool OwnedFiles::isOurs(const std::string& path) const {
  struct stat st {};
  // Only a regular file can be ours, so a symbolic link at the path is never ours, whatever its
  // target holds.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto content = readWholeFile(path);
  return content && carriesMarker(*content);
}

void OwnedFiles::noteUsersFile(const std::string& path) {
  Manifest m = load();
  // A path already in `noted` returns before printing, so the message appears once per path until
  // `noted` is cleared by put or forgetRemovals.
  if (!m.noted.insert(path).second) return;
  *notes_ << "vaultine: left " << path << " as it is: it was not written by Vaultine\n";
  save(m);
}

OwnedFiles::Put OwnedFiles::put(const std::string& path, const std::string& content, mode_t mode) {
  // The manifest holds one path per line, so a newline in a name would split it into two entries.
  if (path.find('\n') != std::string::npos) throw std::runtime_error("bad file name " + path);
  Manifest m = load();
  // An existing file is written only if it carries the marker. A missing file listed in `removed`
  // is skipped.
  if (exists(path)) {
    if (!isOurs(path)) {
      noteUsersFile(path);
      return Put::UsersFile;
    }
  } else if (m.removed.count(path)) {
    return Put::RemovedByUser;
  } else if (m.written.count(path)) {
    m.written.erase(path);
    m.removed.insert(path);
    save(m);
    return Put::RemovedByUser;
  }
  const bool changed = updateFile(path, content, mode);
  bool listChanged = m.written.insert(path).second;
  // A path noted as the user's file is dropped from `noted` once we write our own file there.
  listChanged = m.noted.erase(path) > 0 || listChanged;
  // The owner is recorded only when setOwner gave a non-empty name that differs from the stored
  // one.
  if (!owner_.empty() && m.owner != owner_) {
    m.owner = owner_;
    listChanged = true;
  }
  // The manifest is rewritten only when an entry changed.
  if (listChanged) save(m);
  return changed ? Put::Written : Put::Unchanged;
}

bool OwnedFiles::remove(const std::string& path) {
  Manifest m = load();
  bool removed = false;
  if (isOurs(path)) removed = ::unlink(path.c_str()) == 0;
  // The entry leaves the manifest whether or not the file itself was deleted.
  if (m.written.erase(path) || m.removed.erase(path)) save(m);
  return removed;
}

void OwnedFiles::setOwner(const std::string& program) { owner_ = program; }

void OwnedFiles::forgetRemovals() {
  Manifest m = load();
  m.removed.clear();
  m.noted.clear();
  for (auto it = m.written.begin(); it != m.written.end();) {
    // Listed files that are gone are dropped, so the next put writes them again instead of
    // treating them as removed by the user.
    it = exists(*it) ? std::next(it) : m.written.erase(it);
  }
  // Saved every time; an empty result deletes the manifest.
  save(m);
}

std::set<std::string> OwnedFiles::unregisterAll() {
  const Manifest m = load();
  std::set<std::string> done;
  for (const auto& path : m.written) {
    // A listed file that has lost the marker is left in place, yet the manifest is deleted
    // regardless, and only files actually unlinked are returned.
    if (isOurs(path) && ::unlink(path.c_str()) == 0) done.insert(path);
  }
  ::unlink(manifestPath_.c_str());
  return done;
}

}  // namespace vaultine::desktop
