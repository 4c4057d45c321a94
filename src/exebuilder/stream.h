// Byte streams for the archive and stored-items components: a caller's open
// file or a memory buffer, read and written at a current position that the
// stream keeps itself (the archive writer appends at the caller's position,
// the reader starts at it). Streams are owned by their creator; a component
// never closes a caller's stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/output_file.h"

namespace vaultine::exebuilder {

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to `size` bytes; the count read (less at the end), or -1.
  [[nodiscard]] virtual int64_t read(void* buffer, std::size_t size) = 0;
  // Writes all bytes; the count written, less on failure.
  [[nodiscard]] virtual int64_t write(const void* buffer, std::size_t size) = 0;
  [[nodiscard]] virtual bool seek(int64_t position) = 0;
  virtual int64_t position() const = 0;
  // Size in bytes, or -1.
  virtual int64_t size() = 0;
  // Text of the last failure.
  virtual std::string errorText() const { return {}; }

  // Reads exactly `size` bytes; false at the end or on failure.
  [[nodiscard]] bool readExact(void* buffer, std::size_t size);
  [[nodiscard]] bool writeAll(const void* buffer, std::size_t size);
  [[nodiscard]] bool writeAll(std::string_view bytes) {
    return writeAll(bytes.data(), bytes.size());
  }
};

// A file opened by one of the factory calls, with its position tracked here.
class TFileStream : public TStream {
 public:
  TFileStream() = default;

  // Opens an existing file for reading at its start.
  [[nodiscard]] bool openRead(const std::string& path);
  // Creates the file, to replace an existing one (but never a read-only
  // file or a folder; a symbolic link is replaced, never written through).
  // The new content is written to a private output in the same folder and
  // takes the name at close(), so the old file stays whole until then;
  // discard() or dropping the stream unclosed leaves it as it was.
  [[nodiscard]] bool create(const std::string& path);
  // Opens an existing file for writing, positioned at its end.
  [[nodiscard]] bool openAppend(const std::string& path);
  // Works on a descriptor that the caller keeps and closes (a restored file
  // still being written), named `path` in reports; close() lets it go.
  void attach(int fd, const std::string& path);
  // Lets the file go; a created file is flushed and named now (false, with
  // the old file kept, when that fails or the name no longer holds the file
  // that was there at create()).
  bool close();
  // Drops a created file that is not to be kept.
  void discard();
  bool isOpen() const { return active().isOpen() || attached_ >= 0; }
  const std::string& path() const { return path_; }

  int64_t read(void* buffer, std::size_t size) override;
  int64_t write(const void* buffer, std::size_t size) override;
  bool seek(int64_t position) override;
  int64_t position() const override { return position_; }
  int64_t size() override;
  std::string errorText() const override { return error_.empty() ? active().errorText() : error_; }

 private:
  platform::File& active() { return created_.isOpen() ? created_.file() : file_; }
  const platform::File& active() const { return created_.isOpen() ? created_.file() : file_; }
  void reset(const std::string& path);

  platform::File file_;
  // A file made by create(), with the name it takes and what it replaces.
  platform::OutputFile created_;
  std::string createdName_;
  std::optional<platform::FileIdentity> replaces_;
  int attached_ = -1;
  std::string path_;
  std::string error_;
  int64_t position_ = 0;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  int64_t read(void* buffer, std::size_t size) override;
  int64_t write(const void* buffer, std::size_t size) override;
  bool seek(int64_t position) override;
  int64_t position() const override { return static_cast<int64_t>(position_); }
  int64_t size() override { return static_cast<int64_t>(data_.size()); }

  const std::string& bytes() const { return data_; }
  void clear() {
    data_.clear();
    position_ = 0;
  }

 private:
  std::string data_;
  std::size_t position_ = 0;
};

}  // namespace vaultine::exebuilder
