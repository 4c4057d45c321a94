// The registry store: this program's own registry on Linux. Each root key
// (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, ...) is one text file in REGEDIT4
// syntax under $XDG_CONFIG_HOME/vaultine/registry/, named after the root
// ("HKEY_CLASSES_ROOT.reg"). Key paths and value names are compared without
// regard to case, as the Windows registry does, and keep the spelling they
// were created with. docs/formats/registry-store.md describes the files.
//
// Rules that callers rely on:
// - A root whose file is read-only (no owner write bit) stands for a root
//   without write access: every change to it fails, reading works.
// - A damaged file is reported once (OnDamaged) and read as empty. It is
//   never overwritten blindly: the first change to that root keeps the
//   damaged bytes as "<file>.bad" before writing the new file.
// - Every change is a locked read-modify-write that replaces the file
//   atomically, so two running copies of the program never lose each
//   other's changes and a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vaultine::desktop {

enum class TMRegistryRoot {
  HKEYCURRENTUSER,
  HKEYCLASSESROOT,
  HKEYLOCALMACHINE,
  HKEYUSERS,
  HKEYCURRENTCONFIG,
  HKEYDYNDATA,
};

// "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", ...
const char* rootName(TMRegistryRoot root);

// A registry operation that failed: a value of the wrong type or missing,
// a root without write access, a file that cannot be written.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RegType {
  String,        // REG_SZ
  ExpandString,  // REG_EXPAND_SZ, kept as it was read
  DWord,         // REG_DWORD
  Binary,        // REG_BINARY
  Other,         // any other hex(N) type, kept as bytes
};

struct RegValue {
  std::string name;  // empty: the key's default value
  RegType type = RegType::String;
  std::string data;  // text of a string; bytes of binary and other data
  uint32_t dword = 0;
  int hexKind = 0;  // the N of hex(N) for RegType::Other

  static RegValue string(std::string name, std::string text);
  static RegValue integer(std::string name, uint32_t value);
  static RegValue binary(std::string name, std::string bytes);
  bool operator==(const RegValue&) const = default;
};

struct RegKey {
  std::string path;  // below the root, parts separated by "\"; "" is the root itself
  std::vector<RegValue> values;

  const RegValue* value(std::string_view name) const;
  // Replaces a value of the same name (keeping its spelling) or adds it.
  void setValue(RegValue value);
  // False when there was no such value.
  bool removeValue(std::string_view name);
  bool operator==(const RegKey&) const = default;
};

// The keys of one root, in the order they were created.
class RegHive {
 public:
  const RegKey* find(std::string_view path) const;
  RegKey* find(std::string_view path);
  // Opens a key, creating it and any missing parent keys.
  RegKey& create(std::string_view path);
  // Deletes a key with all its subkeys; false when it did not exist.
  bool erase(std::string_view path);
  const std::vector<RegKey>& keys() const { return keys_; }
  bool operator==(const RegHive&) const = default;

 private:
  std::vector<RegKey> keys_;
};

// Key paths compare without regard to ASCII case; "\" at either end is
// not part of the path.
std::string normalizeKeyPath(std::string_view path);
bool sameRegistryName(std::string_view a, std::string_view b);

// The file text of a root, and back. parseHive gives nothing for a damaged
// text and says why in `reason`.
std::string formatHive(TMRegistryRoot root, const RegHive& hive);
std::optional<RegHive> parseHive(TMRegistryRoot root, std::string_view text,
                                 std::string* reason = nullptr);

class RegistryStore {
 public:
  // `folder` empty: $XDG_CONFIG_HOME/vaultine/registry/, looked up at each
  // use so that the environment of the moment counts.
  explicit RegistryStore(std::string folder = {});

  // The store every component uses unless it is given another one.
  static RegistryStore& standard();

  std::string folder() const;
  std::string fileOf(TMRegistryRoot root) const;

  // The keys of a root. A missing file is an empty root; a damaged one is
  // reported and read as empty.
  RegHive load(TMRegistryRoot root);
  // Applies `change` to the root and saves it. Throws ERegistryException
  // when the root has no write access or cannot be saved; the file is then
  // unchanged. Exceptions of `change` pass through and save nothing.
  void modify(TMRegistryRoot root, const std::function<void(RegHive&)>& change);
  // False for a read-only root.
  bool writable(TMRegistryRoot root) const;

  // Told about a damaged file once per damaged state of that file. Left
  // empty, the report goes to standard error.
  std::function<void(const std::string& message)> OnDamaged;

 private:
  std::optional<RegHive> read(TMRegistryRoot root, std::string* damagedBytes);
  void reportDamage(const std::string& file, const std::string& reason);

  std::string folder_;
  std::set<std::tuple<std::string, int64_t, int64_t>> reported_;  // file, size, mtime
};

}  // namespace vaultine::desktop
