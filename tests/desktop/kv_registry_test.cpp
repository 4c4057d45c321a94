// TKVRegistry: what each Fonction does on a missing and on an existing key,
// which event follows, the stored form of each Prop, and the read failures.
#include "desktop/kv_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/desktop_env.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vaultine::desktop {
namespace {

constexpr auto HKCU = TMRegistryRoot::HKEYCURRENTUSER;

class KVRegistryTest : public test::DesktopEnvTest {
 protected:
  KVRegistryTest() {
    // The events show which case Perform met: new for a missing key, old for an existing one.
    reg.OnNew = [this](TKVRegistry&) { events.push_back("new"); };
    reg.OnOld = [this](TKVRegistry&) { events.push_back("old"); };
  }

  // Only the fonction and the key change here; root, prop, value name and values keep whatever was
  // last set.
  void perform(TMRegistryFonction fonction, const std::string& key) {
    reg.setFonction(fonction);
    reg.setKey(key);
    reg.Perform();
  }

  RegistryStore store;
  TKVRegistry reg{store};
  std::vector<std::string> events;
};

TEST_F(KVRegistryTest, StartsAtZeroValues) {
  EXPECT_EQ(reg.Root(), HKCU);
  EXPECT_EQ(reg.Fonction(), TMRegistryFonction::ReadOrWrite);
  EXPECT_EQ(reg.Prop(), TMRegistryProp::pString);
  EXPECT_EQ(reg.Key(), "");
  EXPECT_EQ(reg.ValueName(), "");
  EXPECT_EQ(reg.vString(), "");
  EXPECT_EQ(reg.vInteger(), 0);
  EXPECT_EQ(reg.vDouble(), 0.0);
  EXPECT_FALSE(reg.vBoolean());
}

TEST_F(KVRegistryTest, ReadOnAMissingKeyReadsNothingAndRaisesOnNew) {
  // For every prop, Read on a missing key leaves all four values untouched, raises new, and does
  // not create the hive file.
  for (auto prop : {TMRegistryProp::pString, TMRegistryProp::pInteger, TMRegistryProp::pDouble,
                    TMRegistryProp::pBoolean}) {
    reg.setProp(prop);
    reg.setVString("kept");
    reg.setVInteger(7);
    reg.setVDouble(2.5);
    reg.setVBoolean(true);
    perform(TMRegistryFonction::Read, "Software\\Missing");
    EXPECT_EQ(reg.vString(), "kept");
    EXPECT_EQ(reg.vInteger(), 7);
    EXPECT_EQ(reg.vDouble(), 2.5);
    EXPECT_TRUE(reg.vBoolean());
  }
  EXPECT_EQ(events, std::vector<std::string>(4, "new"));
  EXPECT_FALSE(platform::pathExists(registryFile(HKCU)));
}

TEST_F(KVRegistryTest, ReadOrWriteCreatesThenReads) {
  reg.setValueName("Name");
  reg.setVString("first");
  perform(TMRegistryFonction::ReadOrWrite, "Software\\Vaultine\\Deep");
  reg.setVString("second");
  // Key names match regardless of case, so the second call finds the first one's key, reads
  // "first" back instead of writing "second", and raises old.
  perform(TMRegistryFonction::ReadOrWrite, "SOFTWARE\\vaultine\\deep");
  EXPECT_EQ(reg.vString(), "first");
  EXPECT_EQ(events, (std::vector<std::string>{"new", "old"}));
  // The parents were created with it.
  EXPECT_TRUE(store.load(HKCU).find("Software\\Vaultine"));
}

TEST_F(KVRegistryTest, EachPropIsStoredInItsOwnForm) {
  reg.setFonction(TMRegistryFonction::Write);
  reg.setKey("Software\\Vaultine");
  reg.setValueName("S");
  reg.setVString("text");
  reg.Perform();
  reg.setProp(TMRegistryProp::pInteger);
  reg.setValueName("I");
  // Integers are stored as 32-bit unsigned values, so -2 becomes 0xfffffffe; booleans are stored
  // as integer 1.
  reg.setVInteger(-2);
  reg.Perform();
  reg.setProp(TMRegistryProp::pBoolean);
  reg.setValueName("B");
  reg.setVBoolean(true);
  reg.Perform();
  reg.setProp(TMRegistryProp::pDouble);
  reg.setValueName("D");
  // Doubles are stored as eight binary bytes holding the value times 10000, here 12346.
  reg.setVDouble(1.23456);
  reg.Perform();

  const RegHive hive = store.load(HKCU);
  const RegKey* key = hive.find("Software\\Vaultine");
  ASSERT_TRUE(key);
  EXPECT_EQ(*key->value("S"), RegValue::string("S", "text"));
  EXPECT_EQ(*key->value("I"), RegValue::integer("I", 0xfffffffeu));
  EXPECT_EQ(*key->value("B"), RegValue::integer("B", 1));
  EXPECT_EQ(*key->value("D"), RegValue::binary("D", std::string("\x3a\x30\0\0\0\0\0\0", 8)));

  // D reads back as 1.2346 because only four decimals were kept, and I's 0xfffffffe reads back as
  // -2.
  reg.setFonction(TMRegistryFonction::Read);
  reg.setVDouble(0);
  reg.Perform();
  EXPECT_DOUBLE_EQ(reg.vDouble(), 1.2346);
  reg.setProp(TMRegistryProp::pInteger);
  reg.setValueName("I");
  reg.Perform();
  EXPECT_EQ(reg.vInteger(), -2);
}

TEST(RegistryDouble, FourDecimalsRoundedHalfToEven) {
  struct Case {
    double value;
    int64_t stored;
  };
  // 0.00025, 0.00035, 0.00045 and 2.00005 become exact ties once scaled.
  for (const Case& c :
       {Case{1.23456, 12346}, Case{-1.5, -15000}, Case{0.0, 0}, Case{0.00025, 2}, Case{0.00035, 4},
        Case{0.00045, 4}, Case{-0.00025, -2}, Case{2.00005, 20000}}) {
    const std::string bytes = encodeRegistryDouble(c.value);
    int64_t n = 0;
    // The bytes are read as a little-endian signed 64-bit integer, last byte first.
    for (int i = 7; i >= 0; --i)
      n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    EXPECT_EQ(n, c.stored) << c.value;
  }
  // A value whose scaled form cannot fit the stored integer throws, and so does NaN.
  EXPECT_THROW(encodeRegistryDouble(1e300), ERegistryException);
  EXPECT_THROW(encodeRegistryDouble(std::nan("")), ERegistryException);
}

TEST_F(KVRegistryTest, ReadingAMissingOrMistypedNumberFails) {
  store.modify(HKCU, [](RegHive& h) {
    RegKey& k = h.create("Software\\Vaultine");
    k.setValue(RegValue::string("Text", "12"));
    k.setValue(RegValue::integer("Number", 12));
    k.setValue(RegValue::binary("Short", "abc"));
  });
  struct Case {
    TMRegistryProp prop;
    const char* name;
  };
  // A missing number throws, and so does a stored value of the wrong type: an integer or boolean
  // from text, a double from a short binary or from an integer, a string from an integer. No
  // failed read raises an event.
  for (const Case& c :
       {Case{TMRegistryProp::pInteger, "Absent"}, Case{TMRegistryProp::pInteger, "Text"},
        Case{TMRegistryProp::pBoolean, "Text"}, Case{TMRegistryProp::pDouble, "Short"},
        Case{TMRegistryProp::pDouble, "Number"}, Case{TMRegistryProp::pString, "Number"}}) {
    reg.setProp(c.prop);
    reg.setValueName(c.name);
    EXPECT_THROW(perform(TMRegistryFonction::Read, "Software\\Vaultine"), ERegistryException)
        << c.name;
  }
  EXPECT_TRUE(events.empty());
  // A missing text reads as empty.
  reg.setProp(TMRegistryProp::pString);
  reg.setValueName("Absent");
  reg.setVString("before");
  // The key exists, so this missing text also raises old.
  perform(TMRegistryFonction::Read, "Software\\Vaultine");
  EXPECT_EQ(reg.vString(), "");
  EXPECT_EQ(events, std::vector<std::string>{"old"});
}

TEST_F(KVRegistryTest, DeletionsWorkOnExistingKeysOnly) {
  store.modify(HKCU, [](RegHive& h) {
    h.create("Software\\Vaultine\\Sub").setValue(RegValue::string("A", "1"));
    h.create("Software\\Vaultine").setValue(RegValue::string("B", "2"));
  });
  // Value names also match regardless of case, so "b" removes B. DeleteKey takes subkeys with it
  // but keeps the parent; once the key is gone, further deletions do nothing and raise new.
  reg.setValueName("b");
  perform(TMRegistryFonction::DeleteValue, "software\\vaultine");
  EXPECT_FALSE(store.load(HKCU).find("Software\\Vaultine")->value("B"));
  perform(TMRegistryFonction::DeleteKey, "Software\\Vaultine");
  EXPECT_FALSE(store.load(HKCU).find("Software\\Vaultine\\Sub"));
  EXPECT_TRUE(store.load(HKCU).find("Software"));
  perform(TMRegistryFonction::DeleteKey, "Software\\Vaultine");
  perform(TMRegistryFonction::DeleteValue, "Software\\Vaultine");
  EXPECT_FALSE(store.load(HKCU).find("Software\\Vaultine"));
  EXPECT_EQ(events, (std::vector<std::string>{"old", "old", "new", "new"}));
}

TEST_F(KVRegistryTest, WritingToARootWithoutAccessFailsWithoutAnEvent) {
  store.modify(TMRegistryRoot::HKEYLOCALMACHINE, [](RegHive& h) { h.create("Software"); });
  // With the hive file read-only, writes and deletions throw before any event is raised, while a
  // read still succeeds and raises old.
  ASSERT_TRUE(platform::setReadOnly(registryFile(TMRegistryRoot::HKEYLOCALMACHINE), true));
  reg.setRoot(TMRegistryRoot::HKEYLOCALMACHINE);
  reg.setVString("x");
  EXPECT_THROW(perform(TMRegistryFonction::Write, "Software\\Run"), ERegistryException);
  EXPECT_THROW(perform(TMRegistryFonction::DeleteKey, "Software"), ERegistryException);
  EXPECT_TRUE(events.empty());
  // Reading it is fine.
  perform(TMRegistryFonction::Read, "Software");
  EXPECT_EQ(events, std::vector<std::string>{"old"});
}

}  // namespace
}  // namespace vaultine::desktop
