// Key files and Exec quoting.
#include "desktop/desktop_entry.h"

namespace vaultine::desktop {
namespace {

// Strips spaces, tabs and carriage returns from both ends. A view that is all blank gives an empty
// string.
std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

std::optional<std::string> headerName(const std::string& line) {
  const std::string t = trim(line);
  // A trimmed "[Desktop Entry]" gives "Desktop Entry", and "[]" gives an empty name. A single "["
  // is not a header, because at least two characters are required.
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return t.substr(1, t.size() - 2);
  return std::nullopt;
}

std::optional<std::string> keyName(const std::string& line) {
  const std::string t = trim(line);
  // Blank lines, '#' comments and lines without '=' are not keys. The key part is trimmed, so
  // "Name =x" matches the key "Name".
  if (t.empty() || t[0] == '#') return std::nullopt;
  const auto eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return trim(t.substr(0, eq));
}

}  // namespace

// Splits on '\n' and drops one trailing '\r' per line. A final newline adds no empty line: "a\n\n"
// gives "a" and "", and text() writes that back as "a\n\n".
KeyFile::KeyFile(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = end + 1;
  }
}

long KeyFile::groupLine(std::string_view group) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // The first header with the name wins, and later groups with the same name are never looked
    // at.
    if (auto name = headerName(lines_[i]); name && *name == group) return static_cast<long>(i);
  }
  return -1;
}

std::size_t KeyFile::groupEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && !headerName(lines_[i])) ++i;
  return i;
}

long KeyFile::keyLine(std::string_view group, std::string_view key) const {
  const long header = groupLine(group);
  if (header < 0) return -1;
  const std::size_t end = groupEnd(static_cast<std::size_t>(header));
  // Only lines inside the group's range are searched, and the first matching key wins.
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
    if (auto name = keyName(lines_[i]); name && *name == key) return static_cast<long>(i);
  }
  return -1;
}

std::optional<std::string> KeyFile::get(std::string_view group, std::string_view key) const {
  const long i = keyLine(group, key);
  if (i < 0) return std::nullopt;
  const std::string& line = lines_[static_cast<std::size_t>(i)];
  // The value is everything after the first '=', trimmed, so "Exec = a=b" gives "a=b".
  return trim(std::string_view(line).substr(line.find('=') + 1));
}

void KeyFile::set(std::string_view group, std::string_view key, std::string_view value) {
  std::string entry(key);
  entry += '=';
  entry += value;
  // An existing key is replaced in place and keeps its position, but the line is rewritten as
  // key=value without its former spacing.
  if (const long i = keyLine(group, key); i >= 0) {
    lines_[static_cast<std::size_t>(i)] = entry;
    return;
  }
  long header = groupLine(group);
  // Trailing blank lines are dropped, then one blank separator is added (unless the file is
  // empty), followed by the header and the entry. For example, "[A]\nx=1\n\n\n" with B.y=2 becomes
  // "[A]\nx=1\n\n[B]\ny=2\n".
  if (header < 0) {
    while (!lines_.empty() && trim(lines_.back()).empty()) lines_.pop_back();
    if (!lines_.empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(group) + "]");
    lines_.push_back(entry);
    return;
  }
  // After the group's last non-blank line, so the blank line before the
  // next group stays where it was.
  std::size_t at = groupEnd(static_cast<std::size_t>(header));
  while (at > static_cast<std::size_t>(header) + 1 && trim(lines_[at - 1]).empty()) --at;
  lines_.insert(lines_.begin() + static_cast<long>(at), entry);
}

void KeyFile::remove(std::string_view group, std::string_view key) {
  // Only the first matching line goes; a later duplicate of the same key in that group stays.
  if (const long i = keyLine(group, key); i >= 0) lines_.erase(lines_.begin() + i);
}

// Every line gets its own '\n', so a non-empty result always ends in a newline, and an empty
// KeyFile gives "".
std::string KeyFile::text() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line;
    out += '\n';
  }
  return out;
}

std::string escapeDesktopValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescapeDesktopValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash that is the last character is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      // An unknown escape keeps both characters, the backslash and the letter after it.
      default:
        out += '\\';
        out += value[i];
    }
  }
  return out;
}

std::string quoteExecArgument(std::string_view argument) {
  std::string out = "\"";
  for (char c : argument) {
    // A program "/opt/a$b" becomes "/opt/a\$b" inside double quotes, and every '%' becomes "%%".
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
}

std::vector<std::string> splitExec(std::string_view exec) {
  std::vector<std::string> args;
  std::string current;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Inside quotes a backslash takes the next character literally. Outside quotes a backslash is
    // an ordinary character.
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        current += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inWord) args.push_back(std::move(current));
      current.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    // A quote opens quoting even in the middle of a word and marks a word as started, so a lone ""
    // yields an empty argument. For example, a "b c"d splits into a and "b cd".
    if (c == '"') {
      quoted = true;
    } else {
      current += c;
    }
  }
  if (inWord) args.push_back(std::move(current));
  return args;
}

std::string shellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quote, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

}  // namespace vaultine::desktop
