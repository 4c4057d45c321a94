// The record that seals a stand-alone file: where its self-decrypting
// program ends, how long the archive after it is and the archive's
// BLAKE2b-256 hash, so that a cut or changed file is told apart from a sound
// one before anything is read from the archive. vlt-stub-compress writes it
// in front of the loader's program header table (which it moves to the end
// of the loader's part), the stand-alone build fills in the archive's size
// and hash, and both the loader (packed_loader.cpp) and the program
// (stub_form.cpp) check it. Byte table: docs/formats/standalone.md.
// Usable without the C++ library: the loader is built without one.
#pragma once

#include <stdint.h>

namespace vaultine::exebuilder::seal {

// "VLTSEAL1": the record's first eight bytes.
constexpr unsigned char kMagic[8] = {'V', 'L', 'T', 'S', 'E', 'A', 'L', '1'};
// The record lies just before the program header table the ELF header
// points to: at e_phoff - kSize.
constexpr uint64_t kSize = 72;
// Where the packed program starts: the end of the loader's part (the end
// of the program header table).
constexpr uint64_t kPayloadAtField = 8;
// The program's size S: the packed program ends there, and the archive
// starts there.
constexpr uint64_t kProgramSizeField = 16;
// The archive's size A; 0 in the program alone (nothing sealed).
constexpr uint64_t kArchiveSizeField = 24;
// BLAKE2b-256 of the archive's A bytes; zero while A is 0.
constexpr uint64_t kArchiveHashField = 32;
constexpr uint64_t kArchiveHashSize = 32;
// XXH3-64 of the loader's part (offset 0 to the packed program) with the
// record's bytes from kArchiveSizeField on taken as zero.
constexpr uint64_t kLoaderHashField = 64;
// The bytes of the record the loader's hash leaves out: those the
// stand-alone build fills in, and the hash itself.
constexpr uint64_t kUnhashedFrom = kArchiveSizeField;
inline uint64_t readU64(const unsigned char* p) {
  uint64_t value = 0;
  for (int k = 7; k >= 0; --k) value = value << 8 | p[k];
  return value;
}

inline void writeU64(unsigned char* p, uint64_t value) {
  for (int k = 0; k < 8; ++k) p[k] = static_cast<unsigned char>(value >> (8 * k));
}

}  // namespace vaultine::exebuilder::seal
