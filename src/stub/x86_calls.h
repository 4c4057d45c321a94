// The reversible x86 call/jump transform the packer applies to the program
// before compressing it and the loader undoes after decoding it. A call or
// jump (opcode E8 or E9) names its target relative to where it stands, so
// calls to one function look different everywhere; rewritten as the
// target's offset in the program they become repeated strings the
// compressor finds. Byte rules: docs/formats/packed-stub.md. Usable
// without the C or C++ library: the loader is built without one.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace vaultine::stub::packed {

namespace x86_calls_detail {

// Only operands whose top byte is 00 or FF (a 25-bit signed number, which
// covers every call within 16 MiB) are rewritten, and the result is again
// such an operand: adding the position modulo 2^25 maps that set
// onto itself one to one, so any operand, code or not, comes back whole.
// `forward` turns relative into absolute; otherwise absolute into relative.
inline void transform(unsigned char* bytes, size_t size, uint64_t position, bool forward) {
  if (size < 5) return;
  for (size_t k = 0; k + 5 <= size;) {
    if ((bytes[k] & 0xFE) != 0xE8) {
      ++k;
      continue;
    }
    unsigned char* operand = bytes + k + 1;
    if (operand[3] == 0x00 || operand[3] == 0xFF) {
      const uint32_t value = uint32_t{operand[0]} | uint32_t{operand[1]} << 8 |
                             uint32_t{operand[2]} << 16 | uint32_t{operand[3]} << 24;
      const auto next = static_cast<uint32_t>(position + k + 5);
      uint32_t result = (forward ? value + next : value - next) & 0x1FFFFFF;
      if ((result >> 24 & 1) != 0) result |= 0xFE000000u;
      operand[0] = static_cast<unsigned char>(result);
      operand[1] = static_cast<unsigned char>(result >> 8);
      operand[2] = static_cast<unsigned char>(result >> 16);
      operand[3] = static_cast<unsigned char>(result >> 24);
    }
    k += 5;  // the operand is never read as an opcode, rewritten or not
  }
}

}  // namespace x86_calls_detail

// `bytes` are the program's bytes from offset `position` on; operands that
// would reach past `size` are left alone, so a part is transformed on its
// own.
inline void encodeX86Calls(unsigned char* bytes, size_t size, uint64_t position) {
  x86_calls_detail::transform(bytes, size, position, true);
}

inline void decodeX86Calls(unsigned char* bytes, size_t size, uint64_t position) {
  x86_calls_detail::transform(bytes, size, position, false);
}

}  // namespace vaultine::stub::packed
