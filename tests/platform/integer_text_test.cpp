// Number reading of stored length fields.
#include "platform/integer_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace vaultine::platform {
namespace {

struct Case {
  const char* text;
  std::optional<int32_t> value;
};

class StrToInt : public ::testing::TestWithParam<Case> {};

TEST_P(StrToInt, ReadsAsStored) { EXPECT_EQ(strToInt(GetParam().text), GetParam().value); }

// strToInt allows leading spaces, a sign, and a $, x, X, 0x or 0X hex prefix. Hex is read as a
// 32-bit pattern, so "$FFFFFFFF" is -1. Refused are a decimal above INT32_MAX, trailing spaces or
// letters, a sign before $, and more than eight hex digits. The profile reader, by contrast,
// refuses "x10".
INSTANTIATE_TEST_SUITE_P(
    Table, StrToInt,
    ::testing::Values(Case{"007", 7}, Case{"00023", 23}, Case{"  12", 12}, Case{"+5", 5},
                      Case{"-01", -1}, Case{"$1f", 31}, Case{"x10", 16}, Case{"X10", 16},
                      Case{"0x1F", 31}, Case{"0X1f", 31}, Case{"2147483647", 2147483647},
                      Case{"-2147483648", INT32_MIN}, Case{"$FFFFFFFF", -1},
                      Case{"2147483648", std::nullopt}, Case{"", std::nullopt},
                      Case{"  ", std::nullopt}, Case{"+", std::nullopt}, Case{"$", std::nullopt},
                      Case{"0x", std::nullopt}, Case{"12 ", std::nullopt}, Case{"1a", std::nullopt},
                      Case{"-$1", std::nullopt}, Case{"$1FFFFFFFF", std::nullopt},
                      Case{"\x01\x02\x03", std::nullopt}));

}  // namespace
}  // namespace vaultine::platform
