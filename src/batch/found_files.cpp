// Text order and the sorted accumulator.
#include "batch/found_files.h"

#include <algorithm>
#include <cwctype>

namespace vaultine::batch {
namespace {

// Next code point of valid UTF-8 (bytes of invalid text count one each).
char32_t nextCodePoint(const std::string& s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
  if (pos + static_cast<std::size_t>(len) > s.size()) len = 1;
  char32_t cp = len == 1 ? b0 : (b0 & (0x7F >> len));
  for (int i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  pos += static_cast<std::size_t>(len);
  return cp;
}

char32_t fold(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(cp)));
}

}  // namespace

int compareText(const std::string& a, const std::string& b) {
  // Equal bytes fold equal: skip the common prefix (paths share long folder
  // parts), backing up to the start of a character.
  std::size_t p = static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<long>(std::min(a.size(), b.size())),
                    b.begin())
          .first -
      a.begin());
  const auto continuation = [&](std::size_t k) {
    return k < a.size() && (static_cast<unsigned char>(a[k]) & 0xC0) == 0x80;
  };
  while (p > 0 && (continuation(p) || continuation(p - 1))) --p;
  std::size_t i = p, j = p;
  // Plain ASCII needs no decoding.
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    if ((x | y) >= 0x80) break;
    if (x != y) {
      const char32_t fx = fold(x), fy = fold(y);
      if (fx != fy) return fx < fy ? -1 : 1;
    }
    ++i, ++j;
  }
  while (i < a.size() && j < b.size()) {
    const char32_t x = fold(nextCodePoint(a, i));
    const char32_t y = fold(nextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace vaultine::batch
