// TKVRegistry: reads or writes one value of one key of the registry store
// per call. Set Root, Key, ValueName, Fonction and Prop (and the value
// property Prop selects when writing), then call Perform. OnOld follows an
// operation on a key that existed, OnNew one on a key that did not.
//
// Perform does not catch failures: reading an integer, Boolean or double
// that is missing or of another type, or changing a root without write
// access, throws ERegistryException. A missing string value reads as "".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/registry_store.h"

namespace vaultine::desktop {

enum class TMRegistryFonction { ReadOrWrite, Read, Write, DeleteKey, DeleteValue };

// Which value property is read or written, and so the stored type:
// pString REG_SZ, pInteger REG_DWORD, pDouble REG_BINARY (8 bytes: the
// value times 10000 rounded half to even, signed 64-bit little-endian),
// pBoolean REG_DWORD 1 or 0.
enum class TMRegistryProp { pString, pInteger, pDouble, pBoolean };

class TKVRegistry {
 public:
  using TNotifyEvent = std::function<void(TKVRegistry& Sender)>;

  explicit TKVRegistry(RegistryStore& store = RegistryStore::standard()) : store_(&store) {}

  void Perform();

  TMRegistryRoot Root() const { return root_; }
  void setRoot(TMRegistryRoot value) { root_ = value; }
  const std::string& Key() const { return key_; }
  void setKey(std::string value) { key_ = std::move(value); }
  const std::string& ValueName() const { return valueName_; }
  void setValueName(std::string value) { valueName_ = std::move(value); }
  TMRegistryFonction Fonction() const { return fonction_; }
  void setFonction(TMRegistryFonction value) { fonction_ = value; }
  TMRegistryProp Prop() const { return prop_; }
  void setProp(TMRegistryProp value) { prop_ = value; }
  const std::string& vString() const { return vString_; }
  void setVString(std::string value) { vString_ = std::move(value); }
  int32_t vInteger() const { return vInteger_; }
  void setVInteger(int32_t value) { vInteger_ = value; }
  double vDouble() const { return vDouble_; }
  void setVDouble(double value) { vDouble_ = value; }
  bool vBoolean() const { return vBoolean_; }
  void setVBoolean(bool value) { vBoolean_ = value; }

  RegistryStore& store() { return *store_; }

  TNotifyEvent OnNew;
  TNotifyEvent OnOld;

 private:
  // The selected value property as it is stored.
  RegValue storedValue() const;
  // Reads the selected value property from an existing key.
  void readInto(const RegKey& key);

  RegistryStore* store_;
  TMRegistryRoot root_ = TMRegistryRoot::HKEYCURRENTUSER;
  std::string key_;
  std::string valueName_;
  TMRegistryFonction fonction_ = TMRegistryFonction::ReadOrWrite;
  TMRegistryProp prop_ = TMRegistryProp::pString;
  std::string vString_;
  int32_t vInteger_ = 0;
  double vDouble_ = 0;
  bool vBoolean_ = false;
};

// The pDouble stored form: value × 10000 rounded half to even, as 8 bytes
// little-endian. Throws ERegistryException when the value does not fit.
std::string encodeRegistryDouble(double value);
double decodeRegistryDouble(const std::string& bytes);

}  // namespace vaultine::desktop
