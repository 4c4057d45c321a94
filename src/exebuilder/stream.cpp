// File and memory streams.
#include "exebuilder/stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exebuilder/dest_folder.h"

namespace vaultine::exebuilder {

// This is true only when read returns the full count, so a short read at the end and a -1 both
// give false.
bool TStream::readExact(void* buffer, std::size_t size) {
  return read(buffer, size) == static_cast<int64_t>(size);
}

bool TStream::writeAll(const void* buffer, std::size_t size) {
  return write(buffer, size) == static_cast<int64_t>(size);
}

// Every open call runs this first, so one stream can be reused. A created file that was never
// closed is discarded here, and its old file stays.
void TFileStream::reset(const std::string& path) {
  file_.close();
  created_.discard();
  createdName_.clear();
  replaces_.reset();
  attached_ = -1;
  error_.clear();
  position_ = 0;
  path_ = path;
}

bool TFileStream::openRead(const std::string& path) {
  reset(path);
  return file_.openRead(path);
}

bool TFileStream::create(const std::string& path) {
  reset(path);
  const std::string name = platform::namePart(path);
  platform::Folder folder;
  // An empty name, ".", or ".." would name a folder, not a file, so it is refused as EISDIR before
  // the folder is opened.
  if (name.empty() || name == "." || name == "..") {
    error_ = std::strerror(EISDIR);
    return false;
  }
  if (!folder.open(platform::folderPart(path))) {
    error_ = folder.errorText();
    return false;
  }
  struct stat st {};
  if (folder.statEntry(name, st)) {
    // A folder is refused. So is an existing non-link entry that its owner cannot write. A
    // symbolic link skips the permission test because it is replaced, not written through.
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0)) {
      error_ = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
      return false;
    }
    // This is the identity of the entry being replaced, kept so that close() can refuse to publish
    // if the name no longer holds that entry.
    replaces_ = platform::identityOf(st);
  }
  if (!created_.create(folder)) {
    error_ = created_.errorText();
    return false;
  }
  createdName_ = name;
  return true;
}

bool TFileStream::openAppend(const std::string& path) {
  reset(path);
  // openWrite must succeed on an existing file; the stream then starts at that file's current
  // size.
  if (!file_.openWrite(path)) return false;
  const int64_t end = file_.size();
  if (end < 0 || !file_.seek(end)) {
    file_.close();
    return false;
  }
  position_ = end;
  return true;
}

void TFileStream::attach(int fd, const std::string& path) {
  reset(path);
  attached_ = fd;
}

bool TFileStream::close() {
  // The caller owns the descriptor, so it is only forgotten here, never closed.
  if (attached_ >= 0) {
    attached_ = -1;
    return true;
  }
  if (!created_.isOpen()) return file_.close();
  const platform::FileIdentity* expected = replaces_ ? &*replaces_ : nullptr;
  // Publishing passes the expected identity only when create() found an existing entry. On failure
  // the private output is discarded, which leaves the old file as it was, and the error text is
  // kept.
  if (!created_.publish(createdName_, defaultFileMode(), expected != nullptr, expected)) {
    error_ = created_.errorText();
    created_.discard();
    return false;
  }
  createdName_.clear();
  replaces_.reset();
  return true;
}

void TFileStream::discard() { reset({}); }

int64_t TFileStream::read(void* buffer, std::size_t size) {
  int64_t n = 0;
  if (attached_ < 0) {
    n = active().read(buffer, size);
  } else {
    auto* out = static_cast<char*>(buffer);
    while (static_cast<std::size_t>(n) < size) {
      // The loop retries on EINTR and keeps reading until `size` bytes or end of file, so a short
      // count means the end was reached.
      const ssize_t got = ::read(attached_, out + n, size - static_cast<std::size_t>(n));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error_ = std::strerror(errno);
        return -1;
      }
      if (got == 0) break;
      n += got;
    }
  }
  // The position moves only by bytes actually transferred, so a -1 or 0 leaves it unchanged.
  if (n > 0) position_ += n;
  return n;
}

int64_t TFileStream::write(const void* buffer, std::size_t size) {
  int64_t n = 0;
  if (attached_ < 0) {
    n = active().write(buffer, size);
  } else {
    const auto* in = static_cast<const char*>(buffer);
    while (static_cast<std::size_t>(n) < size) {
      const ssize_t put = ::write(attached_, in + n, size - static_cast<std::size_t>(n));
      if (put < 0 && errno == EINTR) continue;
      // A write that returns 0 would loop forever, so it ends the loop like an error. The short
      // count then makes writeAll fail.
      if (put <= 0) {
        error_ = put < 0 ? std::strerror(errno) : "nothing was written";
        break;
      }
      n += put;
    }
  }
  if (n > 0) position_ += n;
  return n;
}

bool TFileStream::seek(int64_t position) {
  if (position < 0) return false;
  if (attached_ >= 0 ? ::lseek(attached_, position, SEEK_SET) < 0 : !active().seek(position)) {
    return false;
  }
  position_ = position;
  return true;
}

int64_t TFileStream::size() {
  if (attached_ < 0) return active().size();
  struct stat st {};
  return ::fstat(attached_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int64_t TMemoryStream::read(void* buffer, std::size_t size) {
  // Reading at or past the end copies nothing and returns 0.
  const std::size_t n = position_ < data_.size() ? std::min(size, data_.size() - position_) : 0;
  if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return static_cast<int64_t>(n);
}

int64_t TMemoryStream::write(const void* buffer, std::size_t size) {
  // Writing past the end first fills the gap with zero bytes. For example, with 4 bytes held and
  // the position at 6, bytes 4 and 5 become 0 before the new bytes follow.
  if (position_ > data_.size()) data_.resize(position_);
  // Any bytes that overlap the existing data are overwritten in place; the rest are appended.
  const std::size_t overlap = std::min(size, data_.size() - position_);
  std::memcpy(data_.data() + position_, buffer, overlap);
  data_.append(static_cast<const char*>(buffer) + overlap, size - overlap);
  position_ += size;
  return static_cast<int64_t>(size);
}

// Any position that is not negative is accepted, even one past the end; read and write handle that
// case.
bool TMemoryStream::seek(int64_t position) {
  if (position < 0) return false;
  position_ = static_cast<std::size_t>(position);
  return true;
}

}  // namespace vaultine::exebuilder
