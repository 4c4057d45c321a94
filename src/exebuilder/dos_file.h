// File facts in the form the archive keeps them: last-write times as DOS
// date-times in local time, the archive attribute (kept in the
// "user.DOSATTRIB" extended attribute as Samba and Wine do), and the path
// rules of the archive's file specifications and volume names.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vaultine::exebuilder {

// Local time as a DOS date-time: high 16 bits (year - 1980) × 512 + month ×
// 32 + day, low 16 bits hour × 2048 + minute × 32 + seconds ÷ 2. Times
// before 1980 or after 2107 are clamped to the first or last value.
int32_t toDosDateTime(std::time_t utc);
// The UTC time of a DOS date-time; empty when its fields are not a date.
std::optional<std::time_t> fromDosDateTime(int32_t dos);

// Last-write time of a file as a DOS date-time; empty when it is missing.
std::optional<int32_t> fileDosDateTime(const std::string& path);
// The same for an open file.
std::optional<int32_t> fileDosDateTime(int fd);
bool setFileDosDateTime(const std::string& path, int32_t dos);

// The archive attribute (0x20): set for a regular file unless its
// "user.DOSATTRIB" value says otherwise.
bool hasArchiveAttribute(const std::string& path);
// Clears the archive attribute, keeping the other stored attribute bits.
bool clearArchiveAttribute(const std::string& path);
// The attribute bits of a "user.DOSATTRIB" value, in its text form ("0x20")
// or its binary form; empty when unreadable.
std::optional<int> parseDosAttrib(std::string_view value);

// An absolute path with "." and ".." folders resolved by their text (links
// are not followed), so that stored paths never carry them.
std::string expandFileName(std::string_view path);
// Replaces the extension of the name part (from its last ".") by `ext`,
// which starts with "."; appends it when the name has none.
std::string changeFileExt(std::string_view path, std::string_view ext);
// Whether `name` is listed for `mask` by the folder-listing rule: "*" is any
// run of characters, "?" one character, a "." followed only by "*" also
// matches the end of a name ("*.*" lists every name), ASCII letters without
// regard to case.
bool matchesMask(std::string_view name, std::string_view mask);

}  // namespace vaultine::exebuilder
