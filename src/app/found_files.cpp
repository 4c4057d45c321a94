// Text order and the sorted accumulator.
#include "app/found_files.h"

#include <algorithm>
#include <cwctype>

namespace vaultine::app {
namespace {

// Next code point of valid UTF-8 (bytes of invalid text count one each).
char32_t nextCodePoint(const std::string& s, std::size_t& pos) {
  // Decodes one UTF-8 sequence. For "é" (0xC3 0xA9), 0xC3>>5 is 6, so len is 2; cp starts as 0xC3
  // & (0x7F>>2) = 0x03, then (0x03<<6)|(0xA9&0x3F) gives 0xE9.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
  // A sequence cut short by the end of the string is read as one byte.
  if (pos + static_cast<std::size_t>(len) > s.size()) len = 1;
  char32_t cp = len == 1 ? b0 : (b0 & (0x7F >> len));
  for (int i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  pos += static_cast<std::size_t>(len);
  return cp;
}

char32_t fold(char32_t cp) {
  // ASCII letters fold here; other code points go through std::towlower, which follows the current
  // C locale.
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(cp)));
}

}  // namespace

int compareText(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = fold(nextCodePoint(a, i));
    const char32_t y = fold(nextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter one sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Texts that fold equal are ordered by their bytes, so "A.txt" comes before "a.txt", and 0 is
  // returned only for identical strings.
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

void TFoundFiles::Add(const std::string& path) {
  auto it = std::lower_bound(items_.begin(), items_.end(), path,
                             [](const auto& x, const auto& y) { return compareText(x, y) < 0; });
  // compareText is 0 only for byte-equal paths, so an exact duplicate can only sit at the lower
  // bound.
  if (it != items_.end() && *it == path) return;
  items_.insert(it, path);
}

}  // namespace vaultine::app
