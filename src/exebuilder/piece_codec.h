// One archive piece (at most 16384 bytes) as one complete zlib stream
// (RFC 1950, with its Adler-32 trailer), compressed and inflated in one call.
// Each piece gets a fresh stream, so pieces decode independently; the
// codecs only keep their tables between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct libdeflate_compressor;
struct libdeflate_decompressor;

namespace vaultine::exebuilder {

class PieceCompressor {
 public:
  // A zlib level, 0 (stored blocks) to 9.
  explicit PieceCompressor(int level);
  ~PieceCompressor();
  PieceCompressor(const PieceCompressor&) = delete;
  PieceCompressor& operator=(const PieceCompressor&) = delete;

  bool valid() const { return compressor_ != nullptr; }
  // The stream's length, or 0 when it does not fit in `capacity` bytes.
  std::size_t compress(const void* in, std::size_t size, void* out, std::size_t capacity);

 private:
  libdeflate_compressor* compressor_;
};

class PieceDecompressor {
 public:
  PieceDecompressor();
  ~PieceDecompressor();
  PieceDecompressor(const PieceDecompressor&) = delete;
  PieceDecompressor& operator=(const PieceDecompressor&) = delete;

  bool valid() const { return decompressor_ != nullptr; }
  // Inflates one complete stream into at most `capacity` bytes; empty when
  // the stream is damaged, fails its checksum or inflates to more.
  std::optional<std::size_t> inflate(const void* in, std::size_t size, void* out,
                                     std::size_t capacity);

 private:
  libdeflate_decompressor* decompressor_;
};

}  // namespace vaultine::exebuilder
