// Pieces of the archive layout that the writer and the reader share:
// little-endian 32-bit integers and the segment mark. Internal to the
// archive component (backup_file.cpp, backup_writer.cpp, backup_reader.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exebuilder/stream.h"

namespace vaultine::exebuilder::archive_layout {

inline constexpr char kSegmentMagic[4] = {'E', 'C', '2', '\0'};

inline void putInt32(char* out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

inline int32_t getInt32(const char* in) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(in[k])) << (8 * k);
  return static_cast<int32_t>(v);
}

inline bool writeInt32(TStream& stream, int32_t value) {
  char bytes[4];
  putInt32(bytes, value);
  return stream.writeAll(bytes, 4);
}

inline std::optional<int32_t> readInt32(TStream& stream) {
  char bytes[4];
  if (!stream.readExact(bytes, 4)) return std::nullopt;
  return getInt32(bytes);
}

}  // namespace vaultine::exebuilder::archive_layout
