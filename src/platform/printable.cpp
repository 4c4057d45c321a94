// Escaping of names for terminal output.
#include "platform/printable.h"

#include <cstdint>
#include <cstdio>

namespace vaultine::platform {
namespace {

// Length of the valid UTF-8 sequence at `at` and its code point, or 0.
std::size_t utf8Sequence(std::string_view text, std::size_t at, uint32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // Lead bytes C0, C1 and F5 or above never start a valid sequence here.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogates: E0 80 AF decodes to 0x2F, which
  // is below the minimum 0x800, so 0 is returned and each byte is escaped.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool isControl(uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

void appendHex(std::string& out, unsigned char byte) {
  char text[8];
  // "\xHH" plus its NUL needs 5 of the 8 chars.
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  out += text;
}

}  // namespace

std::string printableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t at = 0;
  while (at < name.size()) {
    uint32_t code = 0;
    const std::size_t length = utf8Sequence(name, at, code);
    // An invalid byte is escaped on its own, and decoding restarts at the next byte.
    if (length == 0) {
      appendHex(out, static_cast<unsigned char>(name[at]));
      ++at;
      continue;
    }
    // Escaping the backslash itself keeps the escapes unambiguous: a name that literally holds a
    // backslash followed by x41 prints with its backslash doubled.
    if (code == '\\') {
      out += "\\\\";
    } else if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (isControl(code)) {
      for (std::size_t k = 0; k < length; ++k) {
        appendHex(out, static_cast<unsigned char>(name[at + k]));
      }
    } else {
      out.append(name.substr(at, length));
    }
    at += length;
  }
  return out;
}

bool hasControlCharacter(std::string_view name) {
  std::size_t at = 0;
  while (at < name.size()) {
    uint32_t code = 0;
    const std::size_t length = utf8Sequence(name, at, code);
    if (length == 0) {
      // Not UTF-8: a Windows-1252 byte, where only the C0 range and DEL
      // are control characters.
      const auto byte = static_cast<unsigned char>(name[at]);
      if (byte < 0x20 || byte == 0x7F) return true;
      ++at;
      continue;
    }
    // A decoded C1 code point counts here, unlike a lone invalid byte 0x85, which the Windows-1252
    // reading above lets through.
    if (isControl(code)) return true;
    at += length;
  }
  return false;
}

}  // namespace vaultine::platform
