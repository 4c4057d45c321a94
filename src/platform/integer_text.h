// Reading a number from text with the rule of the stored formats: leading
// blanks, then a decimal number with an optional "+" or "-", or an unsigned
// hexadecimal number introduced by "$", "x", "X", "0x" or "0X"; at least one
// digit and nothing after the digits. Decimal values must fit in 32 signed
// bits; hexadecimal values in 32 bits, taken as their signed bit pattern.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vaultine::platform {

std::optional<int32_t> strToInt(std::string_view text);

}  // namespace vaultine::platform
