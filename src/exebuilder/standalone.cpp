// The stand-alone layout helpers: password title, temporary copy names,
// target names, the trailer and the seal record.
#include "exebuilder/standalone.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "crypto/digest.h"
#include "crypto/text_encoder.h"
#include "exebuilder/seal_layout.h"

namespace vaultine::exebuilder {

// The key is kTitleKeyStart followed by the password's bytes in reverse order: for the bytes "ab"
// it is "qe47k20513ba". The self-decrypting program rebuilds this text to check a typed password,
// so any change to the key or to the settings below changes every title and must be made in both
// places.
std::string passwordTitle(const std::string& passwordBytes) {
  const std::string key =
      std::string(kTitleKeyStart) + std::string(passwordBytes.rbegin(), passwordBytes.rend());
  crypto::Tencode encoder;
  encoder.setKey(key);
  encoder.setMoveNumber(10);
  encoder.setSequence("123");
  encoder.setTurning(true);
  encoder.setDecimalOut(false);
  encoder.setTextInOut(passwordBytes);
  return encoder.TextInOut();
}

// No separator is added, so `folder` must already end in "/". For counter 42 the name ends
// "Vlt~000042.tmp". Counters above 999999 just get more digits, and the 16-byte buffer holds any
// int.
std::string temporaryCopyName(const std::string& folder, int counter) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", counter);
  return folder + kTemporaryCopyPrefix + digits + kTemporaryCopyExtension;
}

// A dot counts only when it comes after the last slash. So "dir.v1/file" has no extension and
// becomes "dir.v1/file.exe". "setup.Exe" is kept as it is, and "a.exe.bak" gets ".exe" added. Only
// the copy of the extension is upper-cased; the returned name keeps its own case.
std::string withExeExtension(const std::string& target) {
  const auto slash = target.rfind('/');
  const auto dot = target.rfind('.');
  std::string extension;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = target.substr(dot);
  }
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return extension == ".EXE" ? target : target + ".exe";
}

// The trailer is a little-endian int32. The default Trailer{} is Damaged, and it is returned for a
// file under 4 bytes, a failed seek or read, a negative offset, or an offset too near the end. For
// a 1000-byte file the offset may be at most 984, which leaves the 12-byte header before the
// trailer.
Trailer readTrailer(TStream& file) {
  constexpr int64_t kHeaderSize = 12;  // title length, TotalSize, FileCount
  const int64_t size = file.size();
  if (size < 4 || !file.seek(size - 4)) return {};
  unsigned char bytes[4];
  if (!file.readExact(bytes, 4)) return {};
  const auto value = static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  if (value == 0) return {Trailer::Kind::NothingAppended, 0};
  if (value < 0 || value > size - 4 - kHeaderSize) return {};
  return {Trailer::Kind::Archive, value};
}

namespace {

// The first 64 bytes of `file`, an ELF header (of a 64-bit program, whose
// fields the callers read at their offsets); false when it is none.
bool readElfHeader(TStream& file, unsigned char (&header)[64]) {
  // Only the four magic bytes are compared. The class and byte order are not checked, and callers
  // read the fields as 64-bit little-endian.
  return file.seek(0) && file.readExact(header, sizeof header) &&
         std::memcmp(header,
                     "\x7f"
                     "ELF",
                     4) == 0;
}

}  // namespace

std::optional<Seal> readSeal(TStream& file) {
  // The ELF header's e_phoff (at 32) and e_phnum (at 56): the record lies
  // just before the program header table.
  unsigned char header[64];
  if (!readElfHeader(file, header)) return std::nullopt;
  // The table ends e_phnum entries of 56 bytes later. With e_phoff 64 and 3 entries, the table
  // ends at 232.
  const uint64_t tableAt = seal::readU64(header + 32);
  const uint64_t tableEnd =
      tableAt + 56 * uint64_t{static_cast<uint16_t>(header[56] | header[57] << 8)};
  const int64_t size = file.size();
  // The table must leave room for the 72-byte record before it, lie within 2^31, and not start
  // past the file's end.
  if (tableAt < seal::kSize || tableAt > (uint64_t{1} << 31) ||
      static_cast<int64_t>(tableAt) > size) {
    return std::nullopt;
  }
  unsigned char record[seal::kSize];
  if (!file.seek(static_cast<int64_t>(tableAt - seal::kSize)) ||
      !file.readExact(record, sizeof record) ||
      std::memcmp(record, seal::kMagic, sizeof seal::kMagic) != 0) {
    return std::nullopt;
  }
  const uint64_t payloadAt = seal::readU64(record + seal::kPayloadAtField);
  const uint64_t programSize = seal::readU64(record + seal::kProgramSizeField);
  const uint64_t archiveSize = seal::readU64(record + seal::kArchiveSizeField);
  // The packed program must start exactly where the table ends. The program's size must be at
  // least that offset and at most 2^31, and the 2^62 cap keeps the archive size within int64. The
  // hash is copied as it is, even when it is all zero.
  if (payloadAt != tableEnd || programSize < payloadAt || programSize > (uint64_t{1} << 31) ||
      archiveSize > (uint64_t{1} << 62)) {
    return std::nullopt;
  }
  Seal result;
  result.recordOffset = static_cast<int64_t>(tableAt - seal::kSize);
  result.payloadOffset = static_cast<int64_t>(payloadAt);
  result.programSize = static_cast<int64_t>(programSize);
  result.archiveSize = static_cast<int64_t>(archiveSize);
  std::memcpy(result.archiveHash.data(), record + seal::kArchiveHashField, seal::kArchiveHashSize);
  return result;
}

// An e_shoff of 0 means there is no section table, so the result is false. The 2^40 cap keeps the
// sum from overflowing. With e_shoff 10000, 64-byte entries and 30 entries, the file must be
// exactly 11920 bytes, so any byte appended makes it false.
bool isProgramAlone(TStream& file) {
  unsigned char header[64];
  if (!readElfHeader(file, header)) return false;
  // e_shoff at 40, e_shentsize at 58, e_shnum at 60.
  const uint64_t tableAt = seal::readU64(header + 40);
  const uint64_t entrySize = header[58] | header[59] << 8;
  const uint64_t count = header[60] | header[61] << 8;
  return tableAt != 0 && tableAt < (uint64_t{1} << 40) &&
         static_cast<int64_t>(tableAt + entrySize * count) == file.size();
}

std::optional<std::array<uint8_t, 32>> hashArchive(
    TStream& file, int64_t offset, int64_t size,
    const std::function<bool(int64_t done)>& progress) {
  // The bytes are read in 1 MiB blocks. A size of 0 reads nothing, never calls `progress`, and
  // returns the hash of empty input. A file that ends before `size` bytes gives nullopt.
  if (offset < 0 || size < 0 || !file.seek(offset)) return std::nullopt;
  crypto::Blake2b256 hash;
  std::vector<unsigned char> block(std::size_t{1} << 20);
  for (int64_t done = 0; done < size;) {
    const auto n = static_cast<std::size_t>(std::min<int64_t>(size - done, block.size()));
    if (!file.readExact(block.data(), n)) return std::nullopt;
    hash.update(block.data(), n);
    done += static_cast<int64_t>(n);
    if (progress && !progress(done)) return std::nullopt;
  }
  return hash.finish();
}

// Only the 40 bytes from kArchiveSizeField are rewritten, which end exactly at kLoaderHashField.
// The payload and program fields and the loader hash stay as they were. The position is restored
// so the caller can go on writing where it was. A failed seek back returns false even though the
// record was already written.
bool writeSeal(TStream& file, const Seal& seal, int64_t archiveSize,
               const std::array<uint8_t, 32>& archiveHash) {
  unsigned char fields[8 + seal::kArchiveHashSize];
  seal::writeU64(fields, static_cast<uint64_t>(archiveSize));
  std::memcpy(fields + 8, archiveHash.data(), archiveHash.size());
  const int64_t end = file.position();
  return file.seek(seal.recordOffset + static_cast<int64_t>(seal::kArchiveSizeField)) &&
         file.writeAll(fields, sizeof fields) && file.seek(end);
}

}  // namespace vaultine::exebuilder
