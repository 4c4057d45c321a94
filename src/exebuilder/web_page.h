// The second kind of stand-alone file: one HTML page that carries the same
// archive as the executable kind, as base64 text, and decrypts it in the
// recipient's browser (its scripts come from web/, assembled at build time
// into the page template, see embedded_page.h). PageWriter is the archive
// writer's stream: what the archive writer writes becomes the page's
// archive parts, and finish() adds the size and CRC-32 the page checks
// before it reads anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exebuilder/stream.h"

namespace vaultine::exebuilder {

// The most bytes of files a page is built for: the page holds its archive
// and the decrypted files in the browser's memory (README, "Honest
// limits", says how it was measured).
inline constexpr int64_t kPageLimitBytes = int64_t{VAULTINE_PAGE_LIMIT_MIB} * 1024 * 1024;
// A ZIP without its 64-bit extension lists at most this many files.
inline constexpr std::size_t kPageMaxFiles = 65535;
// Where the template takes the archive.
inline constexpr std::string_view kPageArchiveMarker = "<!--vaultine:archive-->";
// Archive bytes per base64 part of the page (a multiple of 3, so that only
// the last part is padded): each part is decoded on its own.
inline constexpr std::size_t kPagePartBytes = 12 * 1024 * 1024;

// True when the target names a page (".html" in any case).
bool isPageTarget(const std::string& target);
// ".html" appended unless the name already ends with it in any case.
std::string withHtmlExtension(const std::string& target);

class PageWriter : public TStream {
 public:
  // Writes to `out` (kept by the caller); `pageTemplate` must hold the
  // archive marker once.
  PageWriter(TStream& out, std::string_view pageTemplate);

  // Writes the template up to the marker; false when the template has no
  // marker or the write fails.
  [[nodiscard]] bool begin();
  // Ends the last part, writes the check line and the rest of the template.
  [[nodiscard]] bool finish();

  // Archive bytes: written as base64, counted by position().
  int64_t write(const void* buffer, std::size_t size) override;
  int64_t read(void*, std::size_t) override { return -1; }
  bool seek(int64_t) override { return false; }
  int64_t position() const override { return written_; }
  int64_t size() override { return written_; }
  std::string errorText() const override { return out_.errorText(); }

 private:
  bool flushGroup(bool last);

  TStream& out_;
  std::string_view template_;
  std::size_t marker_ = std::string_view::npos;
  int64_t written_ = 0;
  unsigned long crc_ = 0;
  std::size_t inPart_ = 0;    // archive bytes in the open part
  unsigned char group_[3]{};  // bytes waiting for a full base64 group
  std::size_t grouped_ = 0;
  std::string text_;  // base64 waiting to be written
};

}  // namespace vaultine::exebuilder
