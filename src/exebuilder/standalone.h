// The stand-alone executable's layout, shared by the builder and by the
// self-decrypting program it carries: the password title kept as the
// archive's title, the 4-byte trailer that says where the archive starts,
// and the names the build uses. Layout: docs/formats/standalone.md.
#pragma once

#include <cstdint>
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

}  // namespace vaultine::exebuilder
