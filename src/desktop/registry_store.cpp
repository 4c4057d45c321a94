// The registry store: REGEDIT4 text of a root, and the locked, atomic
// read-modify-write of its file.
#include "desktop/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <utility>

#include "desktop/file_write.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace vaultine::desktop {
namespace {

// The header that formatHive writes first; parseHive refuses any text whose first non-blank line
// is not exactly this, in this case.
constexpr std::string_view kHeader = "REGEDIT4";

// Casting through unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
// Only ASCII letters fold, so UTF-8 names compare byte for byte.
char lowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Strips only blanks and tabs; a text made only of them gives "".
std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// A text shorter than the prefix never matches. Example: startsWithNoCase("DWORD:1", "dword:") is
// true.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameRegistryName(text.substr(0, prefix.size()), prefix);
}

// Whether `path` is `parent` itself or lies below it.
bool isWithin(std::string_view path, std::string_view parent) {
  // An empty parent is the root, which holds every key.
  if (parent.empty()) return true;
  if (path.size() == parent.size()) return sameRegistryName(path, parent);
  // A backslash must follow the parent, so "Software\X" lies within "Software" but "SoftwareX"
  // does not.
  return path.size() > parent.size() && path[parent.size()] == '\\' &&
         sameRegistryName(path.substr(0, parent.size()), parent);
}

// ---- writing ----

std::string regQuoted(std::string_view text) {
  // Escapes only backslash and double quote, the two characters readQuoted undoes; C:\x becomes
  // "C:\\x".
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Two lowercase digits per byte, commas between, none trailing: bytes 01 and ff give "01,ff", and
// no bytes give "".
std::string hexBytes(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i) out += ',';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Every byte below 0x20 counts, tab and NUL included, so a text holding a tab is stored as hex(1).
bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string formatValue(const RegValue& v) {
  // An empty name is the default value and is written as "@", which parseHive reads back as an
  // empty name.
  std::string line = v.name.empty() ? "@" : regQuoted(v.name);
  line += '=';
  // Room for the eight hex digits of a 32-bit value plus the terminator.
  char buffer[16];
  switch (v.type) {
    case RegType::String:
      // REGEDIT4 strings have no escape for line breaks and other control
      // characters; such a text is stored as hex(1) bytes instead.
      if (hasControlCharacter(v.data) || v.data.find('\0') != std::string::npos) {
        // The stored bytes end with a NUL, which untilNul cuts off on reading; "a\nb" is written
        // as hex(1):61,0a,62,00.
        line += "hex(1):" + hexBytes(v.data + '\0');
      } else {
        line += regQuoted(v.data);
      }
      break;
    case RegType::ExpandString:
      // Always written as hex(2), even for plain text, so the type survives a reload instead of
      // turning into a String.
      line += "hex(2):" + hexBytes(v.data + '\0');
      break;
    case RegType::DWord:
      // Zero-padded to eight digits: 255 becomes dword:000000ff.
      std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(v.dword));
      line += "dword:";
      line += buffer;
      break;
    case RegType::Binary:
      line += "hex:" + hexBytes(v.data);
      break;
    case RegType::Other:
      // N is lowercase hex without padding, matching parseValueData: hexKind 11 is written as
      // hex(b).
      std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(v.hexKind));
      line += "hex(";
      line += buffer;
      line += "):" + hexBytes(v.data);
      break;
  }
  return line;
}

// ---- reading ----

// Reads a quoted text starting at text[pos] == '"'; moves pos past it.
std::optional<std::string> readQuoted(std::string_view text, std::size_t& pos) {
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\' && pos + 1 < text.size()) ++pos;
    out += text[pos];
  }
  // Text that runs out before a closing quote is unreadable.
  return std::nullopt;
}

std::optional<std::string> parseHexBytes(std::string_view text) {
  std::string out;
  std::string t = trim(text);
  // Blank data is an empty byte string, not an error, so "hex:" alone reads as an empty binary
  // value.
  if (t.empty()) return out;
  std::size_t pos = 0;
  while (true) {
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
    std::size_t start = pos;
    while (pos < t.size() && std::isxdigit(static_cast<unsigned char>(t[pos]))) ++pos;
    // Each item must have one or two hex digits. "1,ab" gives bytes 01 ab, while "abc", ",," and a
    // trailing comma fail the whole value.
    if (pos - start == 0 || pos - start > 2) return std::nullopt;
    out += static_cast<char>(std::stoi(std::string(t.substr(start, pos - start)), nullptr, 16));
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
    if (pos == t.size()) return out;
    if (t[pos] != ',') return std::nullopt;
    ++pos;
  }
}

// Text up to the first NUL of a hex(1)/hex(2) string.
std::string untilNul(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// The data after "=" picks the type: a leading quote, "dword:" or "hex", in any case. Anything
// else is unreadable.
std::optional<RegValue> parseValueData(std::string name, std::string_view data) {
  RegValue v;
  v.name = std::move(name);
  const std::string d = trim(data);
  if (!d.empty() && d[0] == '"') {
    std::size_t pos = 0;
    auto text = readQuoted(d, pos);
    // Text after the closing quote, as in "a"x, makes the value unreadable.
    if (!text || !trim(d.substr(pos)).empty()) return std::nullopt;
    v.type = RegType::String;
    v.data = std::move(*text);
    return v;
  }
  if (startsWithNoCase(d, "dword:")) {
    const std::string digits = trim(d.substr(6));
    // At most eight hex digits, so the value always fits 32 bits; "dword:1" reads as 1.
    if (digits.empty() || digits.size() > 8 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      return std::nullopt;
    }
    v.type = RegType::DWord;
    v.dword = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    return v;
  }
  if (startsWithNoCase(d, "hex")) {
    std::size_t colon = d.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // Whatever lies between "hex" and the colon: "(2)" for "hex(2):", and "" for "hex:".
    const std::string kind = trim(d.substr(3, colon - 3));
    int n = 3;  // plain "hex:" is REG_BINARY
    if (!kind.empty()) {
      // Needs at least one character between the parentheses, so "hex():" fails.
      if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')') return std::nullopt;
      const std::string number = kind.substr(1, kind.size() - 2);
      if (number.empty() || number.size() > 8 ||
          !std::all_of(number.begin(), number.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
      }
      // N is read as hex, the same way formatValue writes it: hex(b) is kind 11.
      n = static_cast<int>(std::stoul(number, nullptr, 16));
    }
    auto bytes = parseHexBytes(d.substr(colon + 1));
    if (!bytes) return std::nullopt;
    switch (n) {
      // hex(1) and hex(2) become text cut at the first NUL; hex(3) is the same as plain hex.
      case 1:
        v.type = RegType::String;
        v.data = untilNul(*bytes);
        break;
      case 2:
        v.type = RegType::ExpandString;
        v.data = untilNul(*bytes);
        break;
      case 3:
        v.type = RegType::Binary;
        v.data = std::move(*bytes);
        break;
      case 4:
        if (bytes->size() != 4) return std::nullopt;
        v.type = RegType::DWord;
        // Little-endian: starts from the last byte, so bytes 78,56,34,12 give 0x12345678.
        for (int i = 3; i >= 0; --i) {
          v.dword =
              (v.dword << 8) | static_cast<unsigned char>((*bytes)[static_cast<std::size_t>(i)]);
        }
        break;
      default:
        // Any other N keeps its raw bytes, so formatValue writes back the same hex(N) line.
        v.type = RegType::Other;
        v.hexKind = n;
        v.data = std::move(*bytes);
        break;
    }
    return v;
  }
  return std::nullopt;
}

// Splits on LF and drops a CR before it. An empty text gives one empty line, and "a\n" gives "a"
// and "".
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

int64_t mtimeOf(const struct stat& st) {
  // Nanoseconds, so a rewrite within the same second still counts as a new damaged state in
  // reported_.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// An exclusive lock on the store folder for one read-modify-write.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    // The folder name ends in "/", so the lock is a hidden ".lock" file inside it; modify creates
    // the folder first.
    fd_ = ::open((folder + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      // Blocks while another process holds the lock; a wait cut short by a signal (EINTR) is
      // started again.
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    // Closing the descriptor releases the flock, so the lock lasts as long as the object.
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

const char* rootName(TMRegistryRoot root) {
  switch (root) {
    case TMRegistryRoot::HKEYCURRENTUSER:
      return "HKEY_CURRENT_USER";
    case TMRegistryRoot::HKEYCLASSESROOT:
      return "HKEY_CLASSES_ROOT";
    case TMRegistryRoot::HKEYLOCALMACHINE:
      return "HKEY_LOCAL_MACHINE";
    case TMRegistryRoot::HKEYUSERS:
      return "HKEY_USERS";
    case TMRegistryRoot::HKEYCURRENTCONFIG:
      return "HKEY_CURRENT_CONFIG";
    case TMRegistryRoot::HKEYDYNDATA:
      return "HKEY_DYN_DATA";
  }
  // Reached only for a value outside the listed enumerators.
  return "HKEY_CURRENT_USER";
}

bool sameRegistryName(std::string_view a, std::string_view b) {
  // Sizes first, then each byte with ASCII case folded.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

std::string normalizeKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

RegValue RegValue::string(std::string name, std::string text) {
  RegValue v;
  v.name = std::move(name);
  v.type = RegType::String;
  v.data = std::move(text);
  return v;
}

RegValue RegValue::integer(std::string name, uint32_t value) {
  RegValue v;
  v.name = std::move(name);
  v.type = RegType::DWord;
  v.dword = value;
  return v;
}

RegValue RegValue::binary(std::string name, std::string bytes) {
  RegValue v;
  v.name = std::move(name);
  v.type = RegType::Binary;
  v.data = std::move(bytes);
  return v;
}

const RegValue* RegKey::value(std::string_view name) const {
  for (const auto& v : values) {
    if (sameRegistryName(v.name, name)) return &v;
  }
  return nullptr;
}

void RegKey::setValue(RegValue value) {
  // Each value is one line of the file, so a name holding CR or LF could not be read back.
  if (value.name.find_first_of("\r\n") != std::string::npos) {
    throw ERegistryException("Invalid value name '" + value.name + "'");
  }
  for (auto& v : values) {
    if (sameRegistryName(v.name, value.name)) {
      // The stored spelling wins: setting "Path" over "PATH" keeps the name "PATH" with the new
      // data.
      value.name = v.name;
      v = std::move(value);
      return;
    }
  }
  // New names go last, so formatHive writes values in the order they were first set.
  values.push_back(std::move(value));
}

bool RegKey::removeValue(std::string_view name) {
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const RegValue& v) { return sameRegistryName(v.name, name); });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

const RegKey* RegHive::find(std::string_view path) const {
  const std::string p = normalizeKeyPath(path);
  for (const auto& k : keys_) {
    if (sameRegistryName(k.path, p)) return &k;
  }
  return nullptr;
}

RegKey* RegHive::find(std::string_view path) {
  // Reuses the const lookup; the cast is sound because *this is not const here.
  return const_cast<RegKey*>(std::as_const(*this).find(path));
}

RegKey& RegHive::create(std::string_view path) {
  const std::string p = normalizeKeyPath(path);
  if (p.find_first_of("\r\n") != std::string::npos) {
    throw ERegistryException("Invalid key name '" + p + "'");
  }
  // An existing key comes back unchanged, so create can be called any number of times.
  if (RegKey* existing = find(p)) return *existing;
  // The root itself is always there; it is listed only when it holds values.
  if (const auto slash = p.rfind('\\'); slash != std::string::npos) {
    // Parents are created first, so "A\B\C" adds A, A\B and A\B\C in that order, and a parent
    // always comes before its children.
    create(std::string_view(p).substr(0, slash));
  }
  // push_back may move the keys, so a pointer or reference returned by an earlier find or create
  // is invalid after a later create.
  keys_.push_back(RegKey{p, {}});
  return keys_.back();
}

bool RegHive::erase(std::string_view path) {
  const std::string p = normalizeKeyPath(path);
  // The root is refused: with an empty parent, isWithin would match every key.
  if (p.empty() || !find(p)) return false;
  std::erase_if(keys_, [&](const RegKey& k) { return isWithin(k.path, p); });
  return true;
}

// Keys come out in keys_ order, each as a bracketed header, then its values, then a blank line;
// the root key is just "[HKEY_CURRENT_USER]".
std::string formatHive(TMRegistryRoot root, const RegHive& hive) {
  std::string out(kHeader);
  out += "\n\n";
  for (const auto& key : hive.keys()) {
    out += '[';
    out += rootName(root);
    if (!key.path.empty()) {
      out += '\\';
      out += key.path;
    }
    out += "]\n";
    for (const auto& v : key.values) {
      out += formatValue(v);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

std::optional<RegHive> parseHive(TMRegistryRoot root, std::string_view text, std::string* reason) {
  auto damaged = [&](std::string why, std::size_t lineNo) -> std::optional<RegHive> {
    if (reason) *reason = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  // A UTF-8 byte order mark is skipped before looking for the header.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::vector<std::string> lines = splitLines(text);
  RegHive hive;
  RegKey* current = nullptr;
  bool sawHeader = false;
  const std::string_view root_name = rootName(root);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t lineNo = i + 1;
    std::string line = trim(lines[i]);
    // Blank lines are skipped anywhere, so an empty or all-blank text reads as an empty hive
    // rather than as damage.
    if (line.empty()) continue;
    if (!sawHeader) {
      if (line != kHeader) return damaged("the file does not start with REGEDIT4", lineNo);
      sawHeader = true;
      continue;
    }
    // Only lines after the header can be comments; before it, a ";" line fails the header check.
    if (line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return damaged("unterminated key name", lineNo);
      const std::string name = line.substr(1, line.size() - 2);
      // The root name matches in any case and must be followed by the end or a backslash, so
      // "[HKEY_CURRENT_USERX]" is outside the root.
      if (!startsWithNoCase(name, root_name) ||
          (name.size() > root_name.size() && name[root_name.size()] != '\\')) {
        return damaged("key outside " + std::string(root_name), lineNo);
      }
      // A lone carriage return inside the brackets: create() refuses such a
      // name with an exception, but here it is only a damaged line.
      if (name.find_first_of("\r\n") != std::string::npos) {
        return damaged("line break in a key name", lineNo);
      }
      // The leading backslash left after the root name is stripped by normalizeKeyPath:
      // "[HKEY_CLASSES_ROOT\.vlt]" opens ".vlt".
      current = &hive.create(std::string_view(name).substr(root_name.size()));
      continue;
    }
    if (!current) return damaged("value outside a key", lineNo);
    // Long hex data continues on the next lines after a trailing "\".
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
           i + 1 < lines.size()) {
      // The backslash is dropped and the next trimmed line appended: "hex:01,\" then "02" becomes
      // "hex:01,02". Errors still report the first line.
      line.pop_back();
      line += trim(lines[++i]);
    }
    std::string name;
    std::size_t pos = 0;
    if (line[0] == '@') {
      // "@" is the default value, so the name stays empty.
      pos = 1;
    } else if (line[0] == '"') {
      auto n = readQuoted(line, pos);
      if (!n) return damaged("unterminated value name", lineNo);
      // setValue() refuses such a name with an exception, as create() does.
      if (n->find_first_of("\r\n") != std::string::npos) {
        return damaged("line break in a value name", lineNo);
      }
      name = std::move(*n);
    } else {
      return damaged("unreadable line", lineNo);
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=') return damaged("missing '='", lineNo);
    auto value = parseValueData(std::move(name), std::string_view(line).substr(pos + 1));
    if (!value) return damaged("unreadable value", lineNo);
    // A name repeated in the text keeps the last data under the first spelling.
    current->setValue(std::move(*value));
  }
  return hive;
}

RegistryStore::RegistryStore(std::string folder) : folder_(std::move(folder)) {}

RegistryStore& RegistryStore::standard() {
  // Created on first use with an empty folder, so it follows $XDG_CONFIG_HOME.
  static RegistryStore store;
  return store;
}

std::string RegistryStore::folder() const {
  // The folder always ends with "/", which fileOf and FolderLock rely on.
  if (!folder_.empty()) return platform::includeTrailingSlash(folder_);
  return platform::settingsFolder() + "registry/";
}

std::string RegistryStore::fileOf(TMRegistryRoot root) const {
  return folder() + rootName(root) + ".reg";
}

bool RegistryStore::writable(TMRegistryRoot root) const {
  const std::string file = fileOf(root);
  // A missing file counts as writable; only an existing read-only file blocks changes.
  return !(platform::pathExists(file) && platform::isReadOnly(file));
}

void RegistryStore::reportDamage(const std::string& file, const std::string& reason) {
  struct stat st {};
  // A file that cannot be stat'ed is not reported.
  if (::stat(file.c_str(), &st) != 0) return;
  auto id = std::make_tuple(file, static_cast<int64_t>(st.st_size), mtimeOf(st));
  // The key is file, size and mtime, so one damaged state is reported once; rewriting or replacing
  // the file makes it reportable again.
  if (!reported_.insert(id).second) return;
  const std::string message = "The registry file " + file + " is damaged (" + reason +
                              "); it is read as empty and kept as " + file +
                              ".bad when it is next written.";
  if (OnDamaged) {
    OnDamaged(message);
  } else {
    std::cerr << "vaultine: " << message << '\n';
  }
}

std::optional<RegHive> RegistryStore::read(TMRegistryRoot root, std::string* damagedBytes) {
  const std::string file = fileOf(root);
  auto text = readWholeFile(file);
  // A missing or unreadable file is an empty root, not damage.
  if (!text) return RegHive{};
  std::string reason;
  auto hive = parseHive(root, *text, &reason);
  if (!hive) {
    reportDamage(file, reason);
    if (damagedBytes) *damagedBytes = std::move(*text);
  }
  return hive;
}

// Damage is already reported inside read; here it simply becomes an empty hive.
RegHive RegistryStore::load(TMRegistryRoot root) { return read(root, nullptr).value_or(RegHive{}); }

void RegistryStore::modify(TMRegistryRoot root, const std::function<void(RegHive&)>& change) {
  const std::string file = fileOf(root);
  // Checked before the folder or the lock is touched.
  if (!writable(root)) {
    throw ERegistryException(std::string("No write access to ") + rootName(root));
  }
  const std::string dir = folder();
  std::error_code ec;
  // Failures are kept in ec rather than thrown.
  std::filesystem::create_directories(dir, ec);
  // Held from the read to the last write, so other processes using this folder cannot slip a
  // change in between.
  FolderLock lock(dir);
  std::string damagedBytes;
  std::optional<RegHive> loaded = read(root, &damagedBytes);
  const bool damaged = !loaded;
  RegHive hive = loaded.value_or(RegHive{});
  const RegHive before = hive;
  // If change throws, the lock is released and nothing is written.
  change(hive);
  // Nothing is written when nothing changed and the file exists. A missing file is written even
  // for an empty hive, and a damaged one is always replaced.
  if (!damaged && hive == before && platform::fileExists(file)) return;
  // The damaged bytes are saved first; if that fails, the damaged file is left in place.
  if (damaged && !writeFileAtomically(file + ".bad", damagedBytes, 0600)) {
    throw ERegistryException("Cannot keep the damaged registry file as " + file + ".bad");
  }
  if (!writeFileAtomically(file, formatHive(root, hive), 0600)) {
    throw ERegistryException("Cannot write the registry file " + file);
  }
}

}  // namespace vaultine::desktop
