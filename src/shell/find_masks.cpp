// Name-mask matching for the file search.
#include "shell/find_masks.h"

#include <string>
#include <vector>

namespace vaultine::shell {
namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

bool onlyStars(std::string_view text) { return text.find_first_not_of('*') == text.npos; }

}  // namespace

bool matchesListingMask(std::string_view name, std::string_view mask) {
  if (mask.empty()) return false;
  if (mask == "*" || mask == "*.*") return true;
  const std::size_t n = name.size();
  const std::size_t m = mask.size();
  // next[i] tells whether name[i..] matches mask[j + 1..]; cur is the same for
  // mask[j..]. Filled from the end of the mask backwards.
  std::vector<char> next(n + 1, 0);
  std::vector<char> cur(n + 1, 0);
  next[n] = 1;  // the empty mask takes the empty rest of a name
  for (std::size_t j = m; j-- > 0;) {
    const char p = mask[j];
    for (std::size_t i = n + 1; i-- > 0;) {
      bool ok = false;
      if (p == '*') {
        ok = next[i] || (i < n && cur[i + 1]);
      } else if (i == n) {
        // A period followed only by stars may stand for the end of the name.
        ok = p == '.' && onlyStars(mask.substr(j + 1));
      } else if (p == '?' || upperAscii(p) == upperAscii(name[i])) {
        ok = next[i + 1];
      }
      cur[i] = ok ? 1 : 0;
    }
    std::swap(cur, next);
  }
  return next[0] != 0;
}

bool matchesExclusionMask(std::string_view path, std::string_view pattern) {
  const std::string fullPath = upperAscii(path);
  const std::string mask = upperAscii(pattern);
  const auto pathSlash = fullPath.rfind('/');
  const auto maskSlash = mask.rfind('/');
  const std::string_view pathFolder = pathSlash == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(fullPath).substr(0, pathSlash + 1);
  const std::string_view name = pathSlash == std::string::npos
                                    ? std::string_view(fullPath)
                                    : std::string_view(fullPath).substr(pathSlash + 1);
  const std::string_view maskFolder = maskSlash == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(mask).substr(0, maskSlash + 1);
  const std::string_view maskName = maskSlash == std::string::npos
                                        ? std::string_view(mask)
                                        : std::string_view(mask).substr(maskSlash + 1);

  // Paths carry no drive here, so a folder part is a plain suffix of the
  // entry's folder: "/TEMP/*.tmp" takes /home/x/TEMP/a.tmp.
  if (!maskFolder.empty() && !pathFolder.ends_with(maskFolder)) return false;
  if (maskName.empty()) return true;

  std::size_t i = 0;
  std::size_t j = 0;
  while (i < name.size() && j < maskName.size()) {
    const char c = name[i];
    const char p = maskName[j];
    if (c == p || (c != '.' && p == '?')) {
      ++i;
      ++j;
    } else if (c == '.') {
      if (p == '?') {
        ++j;  // "?" stands for nothing in front of a period
      } else if (p == '*') {
        while (j < maskName.size() && maskName[j] != '.') ++j;
      } else {
        return false;
      }
    } else if (p == '*') {
      ++i;  // "*" swallows the name up to its next period
    } else {
      return false;
    }
  }
  while (j < maskName.size() && (maskName[j] == '*' || maskName[j] == '?')) ++j;
  return i == name.size() && j == maskName.size();
}

}  // namespace vaultine::shell
