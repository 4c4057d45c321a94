// The single-byte code page of the file formats. Texts inside the program
// are UTF-8; a password, a verification text or a stored file name becomes
// bytes by this rule:
//   - Windows-1252 bytes when every character has a Windows-1252 byte,
//   - the UTF-8 bytes otherwise (ASCII is the same either way).
// Reading a stored name back: valid UTF-8 with a non-ASCII byte stays UTF-8,
// anything else is taken as Windows-1252.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vaultine::platform {

// Text (UTF-8) to format bytes. Text that is not valid UTF-8 (a raw file name)
// is kept byte for byte.
std::string toCodePageBytes(std::string_view text);
// Stored bytes to text (UTF-8).
std::string fromCodePageBytes(std::string_view bytes);

// The bytes a file name or stored path is written as, chosen so that
// fromCodePageBytes gives `name` back byte for byte: the code-page bytes
// where they read back as `name`, its UTF-8 bytes where they would not (a
// name like "Ã©" whose Windows-1252 bytes are the UTF-8 of "é"). Nothing
// for a name that is not valid UTF-8 (a Latin-1 "caf\xE9"): every reader
// takes such bytes as Windows-1252, so no bytes bring it back; the caller
// refuses the file (kNameNotStorable) before writing anything.
std::optional<std::string> toStoredName(std::string_view name);
inline constexpr const char* kNameNotStorable =
    "its name is not UTF-8 text and cannot be stored exactly (it would come back under another "
    "name); rename it to encrypt or store it";

bool isValidUtf8(std::string_view text);
// Number of characters: code points of valid UTF-8, bytes otherwise.
std::size_t characterCount(std::string_view text);
// The first `maxChars` characters of `text` (same counting as above).
std::string truncateCharacters(std::string_view text, std::size_t maxChars);

}  // namespace vaultine::platform
