// Text order and the sorted accumulator.
#include "batch/found_files.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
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

// Folded code points, three bytes each, most significant first: keys
// compare as the texts do letter by letter without regard to case.
std::string codePointKey(const std::string& text) {
  std::string key;
  key.reserve(text.size() * 3);
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = fold(nextCodePoint(text, pos));
    key.push_back(static_cast<char>((cp >> 16) & 0xFF));
    key.push_back(static_cast<char>((cp >> 8) & 0xFF));
    key.push_back(static_cast<char>(cp & 0xFF));
  }
  return key;
}

}  // namespace

std::string collationKey(const std::string& text) {
  UCollator* c = collator();
  if (c == nullptr || text.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    return codePointKey(text);
  }
  // UTF-16 never takes more units than UTF-8 takes bytes; bytes that are no
  // UTF-8 collate as the replacement character (and differ in the tie break).
  thread_local std::vector<UChar> wide;
  wide.resize(text.size() + 1);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return codePointKey(text);
  std::string key(text.size() * 2 + 16, '\0');
  for (;;) {
    const int32_t needed =
        ucol_getSortKey(c, wide.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                        static_cast<int32_t>(key.size()));
    if (needed <= 0) return codePointKey(text);
    if (static_cast<std::size_t>(needed) <= key.size()) {
      key.resize(static_cast<std::size_t>(needed) - 1);  // without the final 0
      return key;
    }
    key.resize(static_cast<std::size_t>(needed));
  }
}

int compareText(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  const int order = collationKey(a).compare(collationKey(b));
  if (order != 0) return order < 0 ? -1 : 1;
  // Texts that collate equal ("a.txt" and "A.txt") are still two files.
  return a.compare(b) < 0 ? -1 : 1;
}

void TFoundFiles::Add(const std::string& path, const platform::FileIdentity& identity) {
  const auto [at, inserted] = items_.insert(Item{collationKey(path), path, identity});
  if (!inserted) {
    at->identity = identity;
    return;
  }
  if (added_++ == 0 || items_.key_comp()(*at, *firstAdded_)) firstAdded_ = at;
}

platform::FileIdentity TFoundFiles::IdentityOf(const std::string& path) {
  auto at = nextAskedValid_ && nextAsked_->path == path
                ? nextAsked_
                : items_.find(Item{collationKey(path), path, {}});
  if (at == items_.end()) return {};
  const platform::FileIdentity identity = at->identity;
  nextAsked_ = ++at;
  nextAskedValid_ = at != items_.end();
  return identity;
}

std::vector<std::string> TFoundFiles::Strings() const {
  std::vector<std::string> strings;
  strings.reserve(items_.size());
  for (const Item& item : items_) strings.push_back(item.path);
  return strings;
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
    const auto before = [order = items_.key_comp()](const std::string& line, const Item& item) {
      return order(Item{collationKey(line), line, {}}, item);
    };
    kept = static_cast<std::size_t>(
        std::lower_bound(lines.begin(), lines.end(), *firstAdded_, before) - lines.begin());
    from = firstAdded_;
  }
  std::vector<std::string> rest;
  rest.reserve(items_.size() - kept);
  std::size_t old = kept;
  for (auto it = from; it != items_.end(); ++it) {
    if (old < lines.size() && lines[old] == it->path) {
      rest.push_back(std::move(lines[old++]));
    } else {
      rest.push_back(it->path);
    }
  }
  lines.resize(kept);
  lines.insert(lines.end(), std::make_move_iterator(rest.begin()),
               std::make_move_iterator(rest.end()));
  added_ = 0;
}

}  // namespace vaultine::batch
