// Looks the command-line tool's texts up in its tables.
#include "platform/translation.h"

#include <vector>

namespace vaultine::platform {
namespace {

const MessageTables& tables() {
  static const MessageTables both{frenchTexts(), englishTexts()};
  return both;
}

// Whether `text` fits `pattern`, its %N taking the shortest values that
// let the rest fit; the values in the pattern's order.
bool fits(std::string_view pattern, std::string_view text, std::vector<std::string>& values) {
  if (pattern.empty()) return text.empty();
  if (pattern.size() >= 2 && pattern[0] == '%' && pattern[1] >= '1' && pattern[1] <= '9') {
    if (pattern.size() == 2) {  // the last value is the rest
      if (text.empty()) return false;
      values.emplace_back(text);
      return true;
    }
    for (std::size_t n = 1; n <= text.size(); ++n) {
      values.emplace_back(text.substr(0, n));
      if (fits(pattern.substr(2), text.substr(n), values)) return true;
      values.pop_back();
    }
    return false;
  }
  return !text.empty() && pattern[0] == text[0] && fits(pattern.substr(1), text.substr(1), values);
}

bool isPlaceholder(std::string_view text, std::size_t at) {
  return text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
}

const MessageTables& reportTables() {
  static const MessageTables reports{frenchReportTexts(), {}};
  return reports;
}

}  // namespace

std::string trReport(std::string_view text) {
  const std::string_view report = translated(reportTables(), text);
  if (report != text) return std::string(report);
  const std::string whole = tr(text);
  if (whole != text) return whole;
  for (const TranslatedText& entry : tableInUse(reportTables())) {
    std::vector<std::string> values;
    if (entry.source.find('%') == std::string_view::npos || !fits(entry.source, text, values)) {
      continue;
    }
    // Each value goes in by the number its placeholder has in the source.
    std::string numbered[9];
    std::size_t next = 0;
    for (std::size_t i = 0; i < entry.source.size(); ++i) {
      if (isPlaceholder(entry.source, i) && next < values.size()) {
        numbered[entry.source[i + 1] - '1'] = trReport(values[next++]);
      }
    }
    return withArguments(
        entry.text, {numbered[0], numbered[1], numbered[2], numbered[3], numbered[4], numbered[5],
                     numbered[6], numbered[7], numbered[8]});
  }
  return whole;
}

std::string tr(std::string_view source) { return std::string(translated(tables(), source)); }

std::string tr(std::string_view source, std::initializer_list<std::string_view> args) {
  return withArguments(translated(tables(), source), args);
}

}  // namespace vaultine::platform
