// The page kind's writer: base64 parts of the archive between the template's
// two halves, each part a <script> element of a type the browser never runs.
#include "exebuilder/web_page.h"

#include <zlib.h>

#include <cstdio>

namespace vaultine::exebuilder {
namespace {

constexpr std::string_view kPartOpen = "<script type=\"application/x-vaultine-archive\">";
constexpr std::string_view kPartClose = "</script>\n";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kTextFlush = 64 * 1024;

// Only the characters of `text` are lowered, so `end` must be given in lower case. For example,
// "Report.HTML" matches ".html".
bool endsWithIgnoringCase(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

}  // namespace

bool isPageTarget(const std::string& target) { return endsWithIgnoringCase(target, ".html"); }

std::string withHtmlExtension(const std::string& target) {
  return isPageTarget(target) ? target : target + ".html";
}

PageWriter::PageWriter(TStream& out, std::string_view pageTemplate)
    : out_(out), template_(pageTemplate), marker_(pageTemplate.find(kPageArchiveMarker)) {
  // A second marker counts as no marker, so begin() fails instead of choosing one of the two.
  if (marker_ != std::string_view::npos &&
      template_.find(kPageArchiveMarker, marker_ + 1) != std::string_view::npos) {
    marker_ = std::string_view::npos;
  }
}

bool PageWriter::begin() {
  if (marker_ == std::string_view::npos) return false;
  return out_.writeAll(template_.substr(0, marker_));
}

bool PageWriter::flushGroup(bool last) {
  if (grouped_ == 0) return true;
  if (inPart_ == 0) text_ += kPartOpen;
  // The bytes waiting are packed into 24 bits and missing bytes are padded with "=". A single byte
  // 0x4D gives the indexes 19 and 16, which is "TQ==".
  const unsigned v = (unsigned{group_[0]} << 16) | (grouped_ > 1 ? unsigned{group_[1]} << 8 : 0u) |
                     (grouped_ > 2 ? unsigned{group_[2]} : 0u);
  text_ += kBase64[(v >> 18) & 63];
  text_ += kBase64[(v >> 12) & 63];
  text_ += grouped_ > 1 ? kBase64[(v >> 6) & 63] : '=';
  text_ += grouped_ > 2 ? kBase64[v & 63] : '=';
  inPart_ += grouped_;
  grouped_ = 0;
  // Parts end only after a full 3-byte group, and kPagePartBytes is a multiple of 3, so inPart_
  // meets it exactly. Every part except the last holds whole groups with no padding.
  if (inPart_ == kPagePartBytes || last) {
    text_ += kPartClose;
    inPart_ = 0;
  }
  // Text is held until at least 64 KiB waits, except for the last group, so small writes do not
  // each reach `out_`.
  if (text_.size() < kTextFlush && !last) return true;
  const bool ok = out_.writeAll(text_);
  text_.clear();
  return ok;
}

int64_t PageWriter::write(const void* buffer, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  // The CRC-32 covers the raw archive bytes, not the base64 text.
  crc_ = ::crc32_z(crc_, bytes, size);
  for (std::size_t i = 0; i < size; ++i) {
    group_[grouped_++] = bytes[i];
    // A failed flush returns fewer than `size` bytes, so writeAll fails. In that case written_
    // does not count this call.
    if (grouped_ == 3 && !flushGroup(false)) return static_cast<int64_t>(i);
  }
  written_ += static_cast<int64_t>(size);
  return static_cast<int64_t>(size);
}

// This needs a successful begin(), because marker_ must hold the marker's position. flushGroup
// closes the part when it writes the last group. If no group was waiting, the open part is closed
// here. The check text is the byte count and the CRC as eight hex digits, separated by a space.
bool PageWriter::finish() {
  if (!flushGroup(true)) return false;
  if (inPart_ != 0) text_ += kPartClose;
  char check[64];
  std::snprintf(check, sizeof check, "%lld %08lx", static_cast<long long>(written_),
                crc_ & 0xFFFFFFFFul);
  text_ += "<script type=\"application/x-vaultine-check\">";
  text_ += check;
  text_ += "</script>";
  text_ += template_.substr(marker_ + kPageArchiveMarker.size());
  const bool ok = out_.writeAll(text_);
  text_.clear();
  return ok;
}

}  // namespace vaultine::exebuilder
