// Breaking a text into lines that fit a width, for the windows of the
// self-decrypting program: a long path is shown whole on several lines
// instead of running past the edge of its box. A line breaks after a space
// or a "/" in its second half where one fits, and between any two
// characters where none does (a UTF-8 sequence is never split).
//
// Usage: wrapLines(text, width, [](std::string_view s) { return pixels(s); })
// with the font of the box already chosen.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vaultine::stub {

using TextMeasure = std::function<int(std::string_view)>;

// The lines of `text` (its own line ends kept as breaks), none wider than
// `width` by `measure` unless it holds one character only.
inline std::vector<std::string> wrapLines(const std::string& text, int width,
                                          const TextMeasure& measure) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string_view rest(text.data() + start,
                          (end == std::string::npos ? text.size() : end) - start);
    bool broken = false;
    while (!rest.empty() && measure(rest) > width) {
      broken = true;
      std::size_t fits = 0;       // bytes of `rest` that fit
      std::size_t lastBreak = 0;  // after the last space or "/" that fits
      for (std::size_t at = 0; at < rest.size();) {
        std::size_t next = at + 1;
        while (next < rest.size() && (static_cast<unsigned char>(rest[next]) & 0xC0) == 0x80) {
          ++next;
        }
        if (fits > 0 && measure(rest.substr(0, next)) > width) break;
        fits = next;
        if (rest[at] == ' ' || rest[at] == '/') lastBreak = next;
        at = next;
      }
      // A break point in the first half would leave a short line: cut there
      // only when it keeps at least half of what fits.
      const std::size_t cut = lastBreak * 2 >= fits ? lastBreak : fits;
      lines.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut);
    }
    if (!rest.empty() || !broken) lines.emplace_back(rest);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace vaultine::stub
