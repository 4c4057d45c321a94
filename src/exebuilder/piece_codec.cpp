// Pieces through libdeflate's whole-buffer zlib functions: several times
// faster than setting up a zlib stream per 16384-byte piece, with the same
// RFC 1950 output format (bench/bench_archive.cpp).
#include "exebuilder/piece_codec.h"

#include <libdeflate.h>

namespace vaultine::exebuilder {

PieceCompressor::PieceCompressor(int level) : compressor_(libdeflate_alloc_compressor(level)) {}

PieceCompressor::~PieceCompressor() { libdeflate_free_compressor(compressor_); }

std::size_t PieceCompressor::compress(const void* in, std::size_t size, void* out,
                                      std::size_t capacity) {
  return libdeflate_zlib_compress(compressor_, in, size, out, capacity);
}

PieceDecompressor::PieceDecompressor() : decompressor_(libdeflate_alloc_decompressor()) {}

PieceDecompressor::~PieceDecompressor() { libdeflate_free_decompressor(decompressor_); }

std::optional<std::size_t> PieceDecompressor::inflate(const void* in, std::size_t size, void* out,
                                                      std::size_t capacity) {
  std::size_t produced = 0;
  if (libdeflate_zlib_decompress(decompressor_, in, size, out, capacity, &produced) !=
      LIBDEFLATE_SUCCESS) {
    return std::nullopt;
  }
  return produced;
}

}  // namespace vaultine::exebuilder
