// Text order and the sorted accumulator.
#include "batch/found_files.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <iterator>
#include <memory>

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

// The locale whose collation orders texts, as an ICU locale name: the
// user's (LC_ALL, LC_COLLATE, LANG, in POSIX's order of precedence)
// without its code set or modifier. The POSIX locale collates by bytes,
// which puts "Á" after "Z"; there the language-neutral order is used ("").
std::string collationLocale() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  std::string locale = name ? name : "";
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") locale.clear();
  return locale;
}

struct CloseCollator {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// One collator per thread (a collator is not shared between threads), at
// secondary strength: accents count, case does not. Null when ICU cannot
// open one; the code-point order is used then.
UCollator* collator() {
  thread_local const std::unique_ptr<UCollator, CloseCollator> c = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* opened = ucol_open(collationLocale().c_str(), &status);
    if (U_FAILURE(status)) {
      if (opened) ucol_close(opened);
      return std::unique_ptr<UCollator, CloseCollator>();
    }
    ucol_setStrength(opened, UCOL_SECONDARY);
    return std::unique_ptr<UCollator, CloseCollator>(opened);
  }();
  return c.get();
}

int codePointOrder(const std::string& a, const std::string& b) {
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

}  // namespace

int compareText(const std::string& a, const std::string& b) {
  UCollator* c = collator();
  if (c == nullptr) return codePointOrder(a, b);
  // Paths share long folder parts: skip the common prefix up to its last
  // '/', which no collation element spans.
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<long>(std::min(a.size(), b.size())),
                    b.begin())
          .first -
      a.begin());
  const std::size_t slash = common == 0 ? std::string::npos : a.rfind('/', common - 1);
  const std::size_t p = slash == std::string::npos ? 0 : slash + 1;
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order =
      ucol_strcollUTF8(c, a.data() + p, static_cast<int32_t>(a.size() - p), b.data() + p,
                       static_cast<int32_t>(b.size() - p), &status);
  if (U_FAILURE(status)) return codePointOrder(a, b);
  if (order != UCOL_EQUAL) return order == UCOL_LESS ? -1 : 1;
  // Texts that collate equal ("a.txt" and "A.txt") are still two files.
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// The set is walked in order from the first path added since the last
// call, and each line held before is moved into place when it is the next
// path: apart from finding where that first path goes, no text is collated
// here (a comparison costs far more than a move, and a listing calls this
// every 100 ms).
void TFoundFiles::CopyTo(std::vector<std::string>& lines) {
  auto from = items_.begin();
  std::size_t kept = 0;
  if (lines.size() + added_ == items_.size()) {
    if (added_ == 0) return;
    kept = static_cast<std::size_t>(
        std::lower_bound(lines.begin(), lines.end(), *firstAdded_, TextOrder()) - lines.begin());
    from = firstAdded_;
  }
  std::vector<std::string> rest;
  rest.reserve(items_.size() - kept);
  std::size_t old = kept;
  for (auto it = from; it != items_.end(); ++it) {
    if (old < lines.size() && lines[old] == *it) {
      rest.push_back(std::move(lines[old++]));
    } else {
      rest.push_back(*it);
    }
  }
  lines.resize(kept);
  lines.insert(lines.end(), std::make_move_iterator(rest.begin()),
               std::make_move_iterator(rest.end()));
  added_ = 0;
}

}  // namespace vaultine::batch
