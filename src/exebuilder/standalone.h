// The stand-alone executable's layout, shared by the builder and by the
// self-decrypting program it carries: the password title kept as the
// archive's title, the 4-byte trailer that says where the archive starts,
// the seal record that says how long the archive is and what it hashes to,
// and the names the build uses. Layout: docs/formats/standalone.md.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "exebuilder/stream.h"

namespace vaultine::exebuilder {

// The file name of the self-decrypting program as the stored item carries it.
constexpr const char* kStubFileName = "Vlt.exe";
constexpr const char* kTemporaryCopyPrefix = "Vlt~";
constexpr const char* kTemporaryCopyExtension = ".tmp";
// The text the password title's key starts with.
constexpr const char* kTitleKeyStart = "qe47k20513";

// The archive title for a password, given as the bytes the engines use
// (platform::toCodePageBytes): the text encoder with the key
// "qe47k20513" + the password reversed, shift 10, steps "123", no decimal
// rendering. As many bytes as the password. The self-decrypting program
// checks a typed password by building this text again and comparing it
// byte for byte with the stored title.
std::string passwordTitle(const std::string& passwordBytes);

// The name of the counter-th temporary copy in `folder` (ending in "/"):
// "Vlt~" + the counter left-padded with zeros to six digits + ".tmp".
std::string temporaryCopyName(const std::string& folder, int counter);

// A target name as the build takes it: ".exe" appended unless the name
// already ends with ".exe" in any case.
std::string withExeExtension(const std::string& target);

// What the last four bytes of a program file say.
struct Trailer {
  enum class Kind {
    NothingAppended,  // the program alone: the trailer is 0
    Archive,          // an archive starts at `offset`
    Damaged,          // too short, or an offset outside the program's bytes
  };
  Kind kind = Kind::Damaged;
  int64_t offset = 0;
};
// Reads the trailer of `file` (its position is left undefined). An archive
// needs at least its 12-byte header between the offset and the trailer.
Trailer readTrailer(TStream& file);

// The seal record of the program at the start of a file (seal_layout.h).
struct Seal {
  int64_t recordOffset = 0;
  int64_t payloadOffset = 0;  // where the packed program starts
  int64_t programSize = 0;    // where the archive starts
  int64_t archiveSize = 0;    // 0: nothing sealed (the program alone, or an unsealed archive)
  std::array<uint8_t, 32> archiveHash{};
};
// The record of the program `file` starts with; empty when it has none (an
// unpacked program, a program of an earlier release) or the record does
// not fit the file's start. The position is left undefined.
std::optional<Seal> readSeal(TStream& file);

// Whether `file` is an ELF executable with nothing after it: the file
// ends where its section header table ends (a program without a seal
// record, alone). The position is left undefined.
bool isProgramAlone(TStream& file);

// BLAKE2b-256 of `size` bytes of `file` from `offset`; `progress` is told
// the bytes done after each block and stops the hashing by returning false.
// Empty when stopped or when the bytes cannot be read.
std::optional<std::array<uint8_t, 32>> hashArchive(
    TStream& file, int64_t offset, int64_t size,
    const std::function<bool(int64_t done)>& progress = {});

// Seals the stand-alone file `file`: writes the archive's size and hash
// into the record `seal` was read from. False when the write fails.
bool writeSeal(TStream& file, const Seal& seal, int64_t archiveSize,
               const std::array<uint8_t, 32>& archiveHash);

}  // namespace vaultine::exebuilder
