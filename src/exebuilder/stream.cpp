// File and memory streams.
#include "exebuilder/stream.h"

#include <cerrno>
#include <cstring>

#include "platform/fs.h"

namespace vaultine::exebuilder {

bool TStream::readExact(void* buffer, std::size_t size) {
  return read(buffer, size) == static_cast<int64_t>(size);
}

bool TStream::writeAll(const void* buffer, std::size_t size) {
  return write(buffer, size) == static_cast<int64_t>(size);
}

bool TFileStream::openRead(const std::string& path) {
  error_.clear();
  position_ = 0;
  path_ = path;
  return file_.openRead(path);
}

bool TFileStream::create(const std::string& path) {
  error_.clear();
  position_ = 0;
  path_ = path;
  file_.close();
  if (platform::pathExists(path) && !platform::isDirectory(path)) {
    std::string why;
    if (!platform::deleteFile(path, &why)) {
      error_ = why;
      return false;
    }
  }
  return file_.createNew(path);
}

bool TFileStream::openAppend(const std::string& path) {
  error_.clear();
  path_ = path;
  if (!file_.openWrite(path)) return false;
  const int64_t end = file_.size();
  if (end < 0 || !file_.seek(end)) {
    file_.close();
    return false;
  }
  position_ = end;
  return true;
}

bool TFileStream::close() { return file_.close(); }

int64_t TFileStream::read(void* buffer, std::size_t size) {
  const int64_t n = file_.read(buffer, size);
  if (n > 0) position_ += n;
  return n;
}

int64_t TFileStream::write(const void* buffer, std::size_t size) {
  const int64_t n = file_.write(buffer, size);
  if (n > 0) position_ += n;
  return n;
}

bool TFileStream::seek(int64_t position) {
  if (position < 0 || !file_.seek(position)) return false;
  position_ = position;
  return true;
}

int64_t TMemoryStream::read(void* buffer, std::size_t size) {
  const std::size_t n = position_ < data_.size() ? std::min(size, data_.size() - position_) : 0;
  if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return static_cast<int64_t>(n);
}

int64_t TMemoryStream::write(const void* buffer, std::size_t size) {
  if (position_ > data_.size()) data_.resize(position_);
  const std::size_t overlap = std::min(size, data_.size() - position_);
  std::memcpy(data_.data() + position_, buffer, overlap);
  data_.append(static_cast<const char*>(buffer) + overlap, size - overlap);
  position_ += size;
  return static_cast<int64_t>(size);
}

bool TMemoryStream::seek(int64_t position) {
  if (position < 0) return false;
  position_ = static_cast<std::size_t>(position);
  return true;
}

}  // namespace vaultine::exebuilder
