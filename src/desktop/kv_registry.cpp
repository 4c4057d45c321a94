// TKVRegistry on the registry store.
#include "desktop/kv_registry.h"

#include <cfenv>
#include <cmath>

namespace vaultine::desktop {
namespace {

std::string quotedName(const std::string& name) { return "'" + name + "'"; }

[[noreturn]] void readError(const std::string& name) {
  // Raised for a value whose stored type does not match Prop, with the value name in quotes.
  throw ERegistryException("Invalid data type for " + quotedName(name));
}

}  // namespace

std::string encodeRegistryDouble(double value) {
  const double scaled = value * 10000.0;
  // The integer range of a 64-bit value, kept clear of its very ends where
  // a double cannot say exactly where it lies.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) {
    throw ERegistryException("Invalid floating point value for a registry double");
  }
  // nearbyint follows the current rounding mode. It is forced to nearest-even here and restored
  // afterwards, so the caller's floating-point mode is left as it was.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const auto n = static_cast<int64_t>(std::nearbyint(scaled));
  std::fesetround(previous);
  std::string bytes(8, '\0');
  // Converting to unsigned keeps the two's-complement bits, so a negative value such as -1 (from
  // -0.0001) becomes eight 0xff bytes.
  auto u = static_cast<uint64_t>(n);
  for (auto& b : bytes) {
    b = static_cast<char>(u & 0xff);
    u >>= 8;
  }
  return bytes;
}

// Expects exactly 8 bytes, which readInto checks before calling. It reads from byte 7 down to byte
// 0, so byte 0 ends up lowest, mirroring encodeRegistryDouble.
double decodeRegistryDouble(const std::string& bytes) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i)
    u = (u << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return static_cast<double>(static_cast<int64_t>(u)) / 10000.0;
}

RegValue TKVRegistry::storedValue() const {
  switch (prop_) {
    case TMRegistryProp::pString:
      return RegValue::string(valueName_, vString_);
    case TMRegistryProp::pInteger:
      // The cast keeps the bit pattern, so -1 is stored as the DWORD 0xFFFFFFFF and reads back as
      // -1.
      return RegValue::integer(valueName_, static_cast<uint32_t>(vInteger_));
    case TMRegistryProp::pDouble:
      return RegValue::binary(valueName_, encodeRegistryDouble(vDouble_));
    case TMRegistryProp::pBoolean:
      return RegValue::integer(valueName_, vBoolean_ ? 1 : 0);
  }
  // Reached only for a prop_ value outside the enumerators; such a value is stored as a string.
  return RegValue::string(valueName_, vString_);
}

void TKVRegistry::readInto(const RegKey& key) {
  const RegValue* v = key.value(valueName_);
  // Strings are the one type where a missing value is not an error: it reads as empty text.
  if (prop_ == TMRegistryProp::pString) {
    if (!v) {
      vString_.clear();
      return;
    }
    // Both plain and expandable strings are accepted, and their data is taken as stored.
    if (v->type != RegType::String && v->type != RegType::ExpandString) readError(valueName_);
    vString_ = v->data;
    return;
  }
  if (!v) throw ERegistryException("Failed to get data for " + quotedName(valueName_));
  switch (prop_) {
    case TMRegistryProp::pInteger:
      if (v->type != RegType::DWord) readError(valueName_);
      vInteger_ = static_cast<int32_t>(v->dword);
      break;
    case TMRegistryProp::pBoolean:
      if (v->type != RegType::DWord) readError(valueName_);
      // Any non-zero DWORD reads as true, not only 1.
      vBoolean_ = v->dword != 0;
      break;
    case TMRegistryProp::pDouble:
      // A binary value of any length other than 8 is a type error, which keeps
      // decodeRegistryDouble within its 8 bytes.
      if (v->type != RegType::Binary || v->data.size() != 8) readError(valueName_);
      vDouble_ = decodeRegistryDouble(v->data);
      break;
    case TMRegistryProp::pString:
      break;
  }
}

void TKVRegistry::Perform() {
  // The hive is loaded afresh on every call. Whether the key exists at that moment decides between
  // the OnOld and OnNew paths.
  const RegHive hive = store_->load(root_);
  // The root key itself always exists, listed in the file or not.
  static const RegKey emptyRoot;
  const RegKey* key = hive.find(key_);
  // An empty key path names the root, which counts as existing with no values. Reading a
  // non-string value from it therefore throws "Failed to get data".
  if (!key && normalizeKeyPath(key_).empty()) key = &emptyRoot;
  const bool existed = key != nullptr;
  if (existed) {
    switch (fonction_) {
      // On an existing key, ReadOrWrite only reads and never writes.
      case TMRegistryFonction::ReadOrWrite:
      case TMRegistryFonction::Read:
        readInto(*key);
        break;
      case TMRegistryFonction::Write: {
        // The stored form is built before modify is called, so a double that does not fit throws
        // before the store is touched.
        const RegValue value = storedValue();
        store_->modify(root_, [&](RegHive& h) { h.create(key_).setValue(value); });
        break;
      }
      case TMRegistryFonction::DeleteKey:
        store_->modify(root_, [&](RegHive& h) { h.erase(key_); });
        break;
      case TMRegistryFonction::DeleteValue:
        store_->modify(root_, [&](RegHive& h) {
          if (RegKey* k = h.find(key_)) k->removeValue(valueName_);
        });
        break;
    }
    if (OnOld) OnOld(*this);
    return;
  }
  // On a missing key, ReadOrWrite and Write create the key with the value. Read, DeleteKey and
  // DeleteValue change nothing, yet OnNew still fires.
  if (fonction_ == TMRegistryFonction::ReadOrWrite || fonction_ == TMRegistryFonction::Write) {
    const RegValue value = storedValue();
    store_->modify(root_, [&](RegHive& h) { h.create(key_).setValue(value); });
  }
  if (OnNew) OnNew(*this);
}

}  // namespace vaultine::desktop
