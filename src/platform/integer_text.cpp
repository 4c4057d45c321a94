// Number reading for stored length fields and settings.
#include "platform/integer_text.h"

namespace vaultine::platform {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> strToInt(std::string_view text) {
  // Only spaces and tabs are skipped.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string_view rest = text.substr(i);

  std::size_t prefix = 0;
  // "0x" is tested first so its "0" is not read as a decimal digit; a lone "x" or "X" also counts
  // as a prefix.
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    prefix = 2;
  } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    prefix = 1;
  }
  if (prefix != 0) {
    std::string_view digits = rest.substr(prefix);
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
      int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<uint64_t>(d);
      // Checked after each digit, so a long input stops before uint64 overflows. "$FFFFFFFF" gives
      // 0xFFFFFFFF, which is returned as -1.
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }

  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : rest) {
    // Any non-digit, a trailing blank included, rejects the whole text.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // 2147483648 is let through so that "-2147483648" becomes INT32_MIN; the same digits without
    // the minus fail the range test below.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace vaultine::platform
