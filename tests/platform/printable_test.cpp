// Names printed by the command-line programs: control characters and
// broken byte sequences never reach the terminal as they are.
#include "platform/printable.h"

#include <gtest/gtest.h>

namespace vaultine::platform {
namespace {

struct EscapeCase {
  const char* what;
  std::string name;
  std::string printed;
  // True when the name holds a control character, whether a C0 byte, DEL, or a C1 character
  // encoded in UTF-8.
  bool control;
};

TEST(PrintableName, EscapesWhatWouldActOnTheTerminal) {
  // \n, \r and \t get their letter forms, and other control bytes and every byte of a broken
  // sequence become lowercase \xNN. A backslash is doubled, so "\x41" in a name cannot be mistaken
  // for an escape. Broken sequences are escaped without counting as control characters.
  const EscapeCase cases[] = {
      {"plain", "trip/notes.txt", "trip/notes.txt", false},
      {"accented UTF-8", "caf\xC3\xA9.txt", "caf\xC3\xA9.txt", false},
      {"forged line", "a\nvaultine-cli: encrypted 99 files", "a\\nvaultine-cli: encrypted 99 files",
       true},
      {"retitle", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07", true},
      {"clear screen", "\x1b[2J", "\\x1b[2J", true},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc", true},
      {"delete", "a\x7f", "a\\x7f", true},
      {"C1 control in UTF-8",
       "a\xC2\x9B"
       "2J",
       "a\\xc2\\x9b2J", true},
      {"backslash stays readable", "a\\x41", "a\\\\x41", false},
      {"Windows-1252 byte", "caf\xE9", "caf\\xe9", false},
      {"cut UTF-8", "a\xE2\x82", "a\\xe2\\x82", false},
      {"overlong slash", "\xC0\xAF", "\\xc0\\xaf", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printableName(c.name), c.printed) << c.what;
    EXPECT_EQ(hasControlCharacter(c.name), c.control) << c.what;
    const std::string printed = printableName(c.name);
    // Whatever the input, the printed form holds no byte below 0x20 and no 0x7F.
    for (const char ch : printed) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << c.what;
    }
  }
}

}  // namespace
}  // namespace vaultine::platform
