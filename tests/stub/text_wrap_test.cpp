// Breaking texts for the self-decrypting program's windows, measured here
// one unit per character (a UTF-8 sequence counts once).
#include <gtest/gtest.h>

#include "stub/text_wrap.h"

namespace vaultine::test {
namespace {

// Counts characters by skipping UTF-8 continuation bytes (those of the form 10xxxxxx), so
// "\xC3\xA9" counts once. The test hands it to stub::wrapLines as the measure and checks three
// things for each case: the exact lines expected, that no line is wider than the width unless it
// holds a single character, and that joining the lines gives back the text with its newlines
// removed, so wrapping adds and drops nothing else.
int characters(std::string_view s) {
  int n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(WrapLines, KeepsEveryCharacterAndFitsTheWidth) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  // The "empty" case expects one empty line, not none. Width 0 forces one character per line.
  const Case cases[] = {
      {"short lines stay", "a b\nc", 10, {"a b", "c"}},
      {"after a space", "kept \"/x\": already there", 12, {"kept \"/x\": ", "already ", "there"}},
      {"after a slash in the second half",
       "/home/someone/a-long-folder/file.txt",
       16,
       {"/home/someone/", "a-long-folder/", "file.txt"}},
      {"anywhere when no break fits", "abcdefghijKLMNO", 10, {"abcdefghij", "KLMNO"}},
      {"a break too early is passed over", "/abcdefghijklmnop", 10, {"/abcdefghi", "jklmnop"}},
      {"UTF-8 never split",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       3,
       {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
      {"one character wider than the width", "ab", 0, {"a", "b"}},
      {"empty", "", 5, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lines = stub::wrapLines(c.text, c.width, characters);
    EXPECT_EQ(lines, c.lines);
    std::string joined;
    for (const auto& line : lines) {
      // A lone character may exceed the width, as in the width-0 case, because it cannot be split
      // any further.
      EXPECT_TRUE(characters(line) <= c.width || characters(line) == 1) << line;
      joined += line;
    }
    std::string withoutBreaks = c.text;
    std::erase(withoutBreaks, '\n');
    EXPECT_EQ(joined, withoutBreaks);
  }
}

}  // namespace
}  // namespace vaultine::test
