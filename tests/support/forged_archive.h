// Archives written byte by byte, as someone who sends a hostile file would
// write them: any header figures, any names, a file-ID list that says one
// thing and entries that hold another. Layout: docs/formats/archive.md.
#pragma once

#include <cstdint>
#include <string>

namespace vaultine::test {

class ForgedArchive {
 public:
  // Title, TotalSize and FileCount as given.
  ForgedArchive(const std::string& title, int32_t totalSize, int32_t fileCount);

  // An entry's name and date; its segment follows.
  ForgedArchive& entry(const std::string& name, int32_t date = 0);
  // A segment holding `data`, cut into 16384-byte pieces, each a zlib stream.
  ForgedArchive& segment(const std::string& data);
  // A segment of `times` copies of `piece` (at most 16384 bytes), compressed
  // once: a few bytes of archive for each 16384 restored.
  ForgedArchive& repeatedSegment(const std::string& piece, int64_t times);
  // The end marker; the archive's bytes.
  std::string finish();

 private:
  std::string bytes_;
};

// The bytes of a little-endian 32-bit integer.
std::string int32Le(int32_t value);

}  // namespace vaultine::test
