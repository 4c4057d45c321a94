// Windows-1252 conversion and UTF-8 helpers.
#include "platform/codepage.h"

#include <array>
#include <cstdint>

namespace vaultine::platform {
namespace {

// Code points of bytes 0x80..0x9F. The five bytes Windows-1252 leaves
// undefined map to the C1 control of the same value, so every byte has a
// character and every such character its byte.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only bytes 0x80..0x9F go through kHigh; every other byte is the code point of the same value,
// e.g. 0xE9 gives U+00E9 and 0x80 gives U+20AC.
char32_t cp1252ToCodePoint(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kHigh[byte - 0x80] : char32_t{byte};
}

// Byte of a code point in Windows-1252, or -1.
int codePointToCp1252(char32_t cp) {
  // ASCII and U+00A0..U+00FF keep their value as the byte; the C1 range and the 32 special
  // characters are found by a linear search of kHigh, so U+20AC gives 0x80 and U+0081 gives 0x81.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Decodes one UTF-8 sequence at `pos`; returns its length, 0 when invalid.
std::size_t decodeUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
  // `pos` must be below s.size(). `min` rejects overlong forms: C0 80 decodes to 0, below 0x80, so
  // it counts as invalid.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of `s` is invalid before any continuation byte is read.
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  char32_t cp = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t len = decodeUtf8(text, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

// All or nothing: one character without a Windows-1252 byte keeps the whole text as UTF-8, so "é"
// becomes E9 but "é✓" stays C3 A9 E2 9C 93.
std::string toCodePageBytes(std::string_view text) {
  if (isAscii(text) || !isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  char32_t cp = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // Cannot add 0 here, since the text was checked as valid UTF-8 above.
    pos += decodeUtf8(text, pos, cp);
    int byte = codePointToCp1252(cp);
    if (byte < 0) return std::string(text);
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

std::string fromCodePageBytes(std::string_view bytes) {
  // The reserve is only a hint: each byte becomes one to three UTF-8 bytes (0x80 becomes E2 82
  // AC).
  if (isAscii(bytes) || isValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) appendUtf8(out, cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> toStoredName(std::string_view name) {
  if (!isValidUtf8(name)) return std::nullopt;
  std::string bytes = toCodePageBytes(name);
  // The round trip is needed because fromCodePageBytes keeps any valid UTF-8 as it is, so
  // code-page bytes that happen to form UTF-8 would be read as other characters.
  if (fromCodePageBytes(bytes) == name) return bytes;
  // Valid UTF-8 with a non-ASCII byte reads back as itself.
  return std::string(name);
}

// Counts every byte that is not a continuation byte (10xxxxxx), so "é" (C3 A9) counts as 1.
std::size_t characterCount(std::string_view text) {
  if (!isValidUtf8(text)) return text.size();
  std::size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string truncateCharacters(std::string_view text, std::size_t maxChars) {
  // Each character takes at least one byte, so a text of no more bytes than maxChars also has no
  // more characters.
  if (text.size() <= maxChars) return std::string(text);
  if (!isValidUtf8(text)) return std::string(text.substr(0, maxChars));
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
      // Cuts just before the lead byte of character maxChars+1, so no sequence is split: "aéb"
      // with maxChars 2 gives "aé", three bytes.
      if (count == maxChars) return std::string(text.substr(0, pos));
      ++count;
    }
  }
  // Reached when the text has more bytes than maxChars but no more characters.
  return std::string(text);
}

}  // namespace vaultine::platform
