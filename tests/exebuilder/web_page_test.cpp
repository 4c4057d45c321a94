// The page writer: the archive comes out as base64 parts of at most
// kPagePartBytes each, between the template's halves, followed by a check
// line with its size and CRC-32; a template without its marker is refused.
#include "exebuilder/web_page.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>

namespace vaultine::exebuilder {
namespace {

// Decodes by shifting six bits per character into value and emitting a byte once eight or more
// bits are held; it stops at the first '=' and drops leftover bits. For "QQ==", value becomes 16
// then 1040, bits reach 12, and (1040 >> 4) & 0xFF yields 65, 'A'. High bits that overflow the
// unsigned value are never read.
std::string decodeBase64(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    value = (value << 6) | static_cast<unsigned>(alphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(PageWriter, WritesTheArchiveAsPartsWithItsCheckLine) {
  constexpr std::string_view kTemplate = "<head>A</head><!--vaultine:archive--><p>B</p>";
  std::mt19937 random(7);
  // Sizes 1, 2 and 3 give base64 endings with two, one and no '=' characters. kPagePartBytes fills
  // exactly one part, and one byte more spills into a second part.
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{100},
                                 kPagePartBytes, kPagePartBytes + 1}) {
    std::string archive(size, '\0');
    for (char& c : archive) c = static_cast<char>(random());
    TMemoryStream out;
    PageWriter page(out, kTemplate);
    ASSERT_TRUE(page.begin());
    // Written in uneven pieces, as the archive writer does.
    for (std::size_t at = 0; at < size; at += 16389) {
      // The last piece takes whatever remains, so a size of 100 is written in a single call of 100
      // bytes.
      const std::size_t n = std::min<std::size_t>(16389, size - at);
      ASSERT_EQ(page.write(archive.data() + at, n), static_cast<int64_t>(n));
    }
    EXPECT_EQ(page.position(), static_cast<int64_t>(size));
    ASSERT_TRUE(page.finish());

    const std::string text = out.bytes();
    ASSERT_TRUE(text.starts_with("<head>A</head>")) << size;
    ASSERT_TRUE(text.ends_with("</script><p>B</p>")) << size;
    const std::string open = "<script type=\"application/x-vaultine-archive\">";
    std::string decoded;
    std::size_t parts = 0;
    // Each pass jumps past the opening tag and reads up to the next closing tag. The next search
    // starts from inside that part, so each part is counted once.
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
      at += open.size();
      const std::size_t end = text.find("</script>", at);
      const std::string base64 = text.substr(at, end - at);
      EXPECT_EQ(base64.find_first_not_of(
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                std::string::npos);
      const std::string bytes = decodeBase64(base64);
      EXPECT_LE(bytes.size(), kPagePartBytes);
      decoded += bytes;
      ++parts;
    }
    // This is ceiling division. A size of kPagePartBytes + 1 expects 2 parts, and a size of 1
    // expects 1.
    EXPECT_EQ(parts, (size + kPagePartBytes - 1) / kPagePartBytes) << size;
    EXPECT_TRUE(decoded == archive) << size;
    char check[64];
    // The expected check line is the decimal size, a space, then the CRC-32 of the whole archive
    // as eight zero-padded lowercase hex digits.
    std::snprintf(check, sizeof check, "%zu %08lx", size,
                  ::crc32(0, reinterpret_cast<const Bytef*>(archive.data()),
                          static_cast<uInt>(archive.size())));
    EXPECT_NE(text.find(std::string("<script type=\"application/x-vaultine-check\">") + check +
                        "</script>"),
              std::string::npos)
        << size;
  }
}

TEST(PageWriter, RefusesATemplateWithoutOneMarker) {
  for (const std::string_view bad :
       {"<p>no marker</p>", "<!--vaultine:archive--><!--vaultine:archive-->"}) {
    TMemoryStream out;
    PageWriter page(out, bad);
    EXPECT_FALSE(page.begin()) << bad;
  }
}

TEST(PageWriter, TargetNames) {
  // A name counts as a page only when ".html", in any case, is its final extension.
  EXPECT_TRUE(isPageTarget("/a/gift.html"));
  EXPECT_TRUE(isPageTarget("/a/GIFT.HTML"));
  EXPECT_FALSE(isPageTarget("/a/gift.html.exe"));
  EXPECT_FALSE(isPageTarget("/a/gifthtml"));
  EXPECT_EQ(withHtmlExtension("/a/gift"), "/a/gift.html");
  EXPECT_EQ(withHtmlExtension("/a/gift.HTML"), "/a/gift.HTML");
  // An existing .html ending in any case is kept, and any other name gets ".html" appended, even
  // after another extension.
  EXPECT_EQ(withHtmlExtension("/a/gift.exe"), "/a/gift.exe.html");
}

}  // namespace
}  // namespace vaultine::exebuilder
