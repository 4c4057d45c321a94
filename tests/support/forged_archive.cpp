// Writing forged archives for the tests of hostile input.
#include "support/forged_archive.h"

#include <zlib.h>

#include <stdexcept>

namespace vaultine::test {
namespace {

// Uncompressed bytes per compressed piece in segment: 40000 bytes become pieces of 16384, 16384
// and 7232.
constexpr std::size_t kPiece = 16384;

// Deflates one piece at level 9 into a buffer of compressBound's size, then shrinks it to what
// compress2 wrote. Throws when zlib fails.
std::string compressed(const std::string& piece) {
  uLongf size = compressBound(static_cast<uLong>(piece.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(piece.data()), static_cast<uLong>(piece.size()),
                9) != Z_OK) {
    throw std::runtime_error("zlib failed");
  }
  out.resize(size);
  return out;
}

}  // namespace

// Writes four bytes, least significant first, from the value's two's-complement bits: -1 gives
// four 0xFF bytes.
std::string int32Le(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  std::string out(4, '\0');
  for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
  return out;
}

// The archive opens with the title's length and bytes, then totalSize and fileCount exactly as
// given, so a test can state counts that disagree with the entries it adds.
ForgedArchive::ForgedArchive(const std::string& title, int32_t totalSize, int32_t fileCount) {
  bytes_ =
      int32Le(static_cast<int32_t>(title.size())) + title + int32Le(totalSize) + int32Le(fileCount);
}

ForgedArchive& ForgedArchive::entry(const std::string& name, int32_t date) {
  bytes_ += int32Le(static_cast<int32_t>(name.size())) + name + int32Le(date);
  return *this;
}

// Each segment starts with the four-byte "EC2\0" mark, then holds length-prefixed compressed
// pieces, and ends with a zero length. Empty data gives only the mark and the zero.
ForgedArchive& ForgedArchive::segment(const std::string& data) {
  bytes_ += std::string("EC2\0", 4);
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    const std::string chunk = compressed(data.substr(at, kPiece));
    bytes_ += int32Le(static_cast<int32_t>(chunk.size())) + chunk;
  }
  bytes_ += int32Le(0);
  return *this;
}

// Appends the same length-prefixed compressed chunk `times` times, reserving the space first.
ForgedArchive& ForgedArchive::repeatedSegment(const std::string& piece, int64_t times) {
  const std::string chunk =
      int32Le(static_cast<int32_t>(compressed(piece).size())) + compressed(piece);
  bytes_ += std::string("EC2\0", 4);
  bytes_.reserve(bytes_.size() + chunk.size() * static_cast<std::size_t>(times) + 4);
  for (int64_t k = 0; k < times; ++k) bytes_ += chunk;
  bytes_ += int32Le(0);
  return *this;
}

// The final zero after the last segment ends the archive. finish leaves bytes_ unchanged, so it
// can be called again.
std::string ForgedArchive::finish() { return bytes_ + int32Le(0); }

}  // namespace vaultine::test
