// Registry store: the REGEDIT4 text of every value type, names without
// regard to case, damaged texts, a read-only root, and a damaged file that
// is reported once and kept as ".bad" before it is rewritten.
#include "desktop/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/desktop_env.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vaultine::desktop {
namespace {

using test::readFile;
using test::writeFile;
// Shorthands for the two roots these tests use; HKCR is the root whose text heading is
// HKEY_CLASSES_ROOT in the expected lines below.
constexpr auto HKCR = TMRegistryRoot::HKEYCLASSESROOT;
constexpr auto HKLM = TMRegistryRoot::HKEYLOCALMACHINE;

// Builds a value of type Other, which formatHive writes as hex(kind): followed by its bytes. For
// example, kind 7 with the five bytes "a\0b\0\0" is expected below as hex(7):61,00,62,00,00.
RegValue otherValue(std::string name, int kind, std::string bytes) {
  RegValue v;
  v.name = std::move(name);
  v.type = RegType::Other;
  v.hexKind = kind;
  v.data = std::move(bytes);
  return v;
}

TEST(RegistryText, EveryValueTypeSurvivesTheFileText) {
  RegHive hive;
  // Only the command key is created, yet the expected text has a heading for vltfile alone, so
  // create also makes every parent of a deep path.
  RegKey& key = hive.create("vltfile\\shell\\open\\command");
  // The empty name is the default value, written as @. Quotes and backslashes inside the text are
  // escaped with a backslash, as the expected @= line shows.
  key.setValue(RegValue::string("", "/opt/my \"apps\"\\vaultine \"%1\""));
  // A string with line breaks cannot stay on one quoted line. It is expected as hex(1) bytes with
  // a 00 appended: "one\ntwo\r\n" has nine bytes and its hex(1) form has ten.
  key.setValue(RegValue::string("Lines", "one\ntwo\r\n"));
  key.setValue(RegValue::integer("Count", 42));
  // The largest unsigned 32-bit number must still fit the eight hex digits of a dword line.
  key.setValue(RegValue::integer("Max", 0xffffffffu));
  // The length 8 is passed because the literal holds NUL bytes, where a plain C-string constructor
  // would stop.
  key.setValue(RegValue::binary("Money", std::string("\x3a\x30\0\0\0\0\0\0", 8)));
  key.setValue(RegValue::binary("Empty", ""));
  key.setValue(otherValue("Multi", 7, std::string("a\0b\0\0", 5)));
  // The expanding string type is set by hand on a plain string value.
  RegValue expand = RegValue::string("Path", "%HOME%/x");
  expand.type = RegType::ExpandString;
  key.setValue(expand);

  const std::string text = formatHive(HKCR, hive);
  // An rfind starting at position 0 can only match at the start, so this checks that the text
  // begins with the header line.
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  for (const char* line :
       {"[HKEY_CLASSES_ROOT\\vltfile]", "[HKEY_CLASSES_ROOT\\vltfile\\shell\\open\\command]",
        "@=\"/opt/my \\\"apps\\\"\\\\vaultine \\\"%1\\\"\"", "\"Count\"=dword:0000002a",
        "\"Max\"=dword:ffffffff", "\"Money\"=hex:3a,30,00,00,00,00,00,00", "\"Empty\"=hex:",
        "\"Multi\"=hex(7):61,00,62,00,00", "\"Lines\"=hex(1):6f,6e,65,0a,74,77,6f,0d,0a,00"}) {
    // Each line is searched together with its newline, so a longer line that merely starts the
    // same way does not count as a match.
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
  }
  std::string reason;
  // Reading the written text back must give a hive equal to the original, so every value type
  // survives the text form.
  auto back = parseHive(HKCR, text, &reason);
  ASSERT_TRUE(back) << reason;
  EXPECT_EQ(*back, hive);
}

TEST(RegistryText, ReadsWhatOtherWritersProduce) {
  // CRLF, a byte-order mark, comments, spaces around "=", upper-case hex,
  // wrapped hex data, a hex(4) DWORD, a key whose parents are not listed.
  const std::string text =
      "\xEF\xBB\xBFREGEDIT4\r\n\r\n; made by hand\r\n"
      "[hkey_classes_root\\.HTM\\shell\\open\\command]\r\n"
      "@ = \"browser\"\r\n"
      "\"Data\"=hex:01,02,\\\r\n  03,FF\r\n"
      "\"Word\"=hex(4):01,00,00,00\r\n";
  std::string reason;
  auto hive = parseHive(HKCR, text, &reason);
  ASSERT_TRUE(hive) << reason;
  // The text spells the key .HTM, but lookups with .htm and SHELL still find it. The parent keys
  // exist even though only the command key was listed.
  EXPECT_TRUE(hive->find(".htm"));
  EXPECT_TRUE(hive->find(".htm\\SHELL"));
  const RegKey* key = hive->find(".htm\\shell\\open\\command");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->value("")->data, "browser");
  // Value names match without regard to case. The hex run broken by a trailing backslash and an
  // indented second line is read as one run of four bytes.
  EXPECT_EQ(key->value("data")->data, std::string("\x01\x02\x03\xff", 4));
  EXPECT_EQ(key->value("WORD")->type, RegType::DWord);
  // hex(4) bytes are read as a DWORD with the first byte lowest, so 01,00,00,00 gives 1.
  EXPECT_EQ(key->value("WORD")->dword, 1u);
}

TEST(RegistryText, DamagedTextsAreRecognised) {
  // Each of these texts must be refused with a reason: a nine-digit dword is too long for 32 bits,
  // two hex(4) bytes are too few for a DWORD, a name needs "=" and a value, and "-" is refused as
  // a value.
  const std::vector<std::string> damaged = {
      "[HKEY_CLASSES_ROOT\\.vlt]\n@=\"vltfile\"\n",        // no header
      "REGEDIT4\n@=\"vltfile\"\n",                         // value outside a key
      "REGEDIT4\n[HKEY_CURRENT_USER\\x]\n",                // another root
      "REGEDIT4\n[HKEY_CLASSES_ROOTX\\x]\n",               // not a root at all
      "REGEDIT4\n[HKEY_CLASSES_ROOT\\x\n",                 // unterminated key
      "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=\"open\n",      // unterminated text
      "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n\"a\"=hex:1g\n",  // bad hex
      "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n\"a\"=dword:123456789\n",
      "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n\"a\"=hex(4):01,00\n",
      "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n\"a\"\n",
      "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n\"a\"=-\n",
      "\x7f"
      "ELF\x02\x01garbage",
  };
  for (const auto& text : damaged) {
    std::string reason;
    EXPECT_FALSE(parseHive(HKCR, text, &reason)) << text;
    EXPECT_FALSE(reason.empty()) << text;
  }
  // An empty file, or one of blank lines, is an empty root.
  for (const char* text : {"", "\n\n", "REGEDIT4\n"}) {
    // The reason argument is left out here; only the result is checked.
    auto hive = parseHive(HKCR, text);
    ASSERT_TRUE(hive) << text;
    EXPECT_TRUE(hive->keys().empty());
  }
}

TEST(RegistryKeys, NamesCompareWithoutCaseAndKeepTheirSpelling) {
  RegHive hive;
  // The leading and trailing backslashes are dropped, so this makes Software and
  // Software\Vaultine.
  hive.create("\\Software\\Vaultine\\").setValue(RegValue::string("Skin", "1"));
  // A path that differs only in case reaches the same key. Setting SKIN replaces the value Skin
  // but keeps its first spelling, as checked below.
  hive.create("SOFTWARE\\vaultine").setValue(RegValue::string("SKIN", "2"));
  hive.create("Software\\VaultineBeta\\Sub");
  ASSERT_EQ(hive.keys().size(), 4u);  // Software, ...\Vaultine, ...\VaultineBeta, ...\Sub
  const RegKey* key = hive.find("software\\VAULTINE");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->path, "Software\\Vaultine");
  ASSERT_EQ(key->values.size(), 1u);
  EXPECT_EQ(key->values[0].name, "Skin");
  EXPECT_EQ(key->values[0].data, "2");

  // Deleting a key takes its subkeys and nothing that merely shares its
  // first letters.
  hive.create("Software\\Vaultine\\Deep\\Deeper");
  // erase works on whole path segments: it removes the key and everything under it, so Deep goes
  // while VaultineBeta stays. A second erase finds nothing and returns false.
  EXPECT_TRUE(hive.erase("software\\vaultine"));
  EXPECT_FALSE(hive.find("Software\\Vaultine\\Deep"));
  EXPECT_TRUE(hive.find("Software\\VaultineBeta\\Sub"));
  EXPECT_FALSE(hive.erase("Software\\Vaultine"));
}

// The DesktopEnvTest base provides registryFolder and registryFile; each test gets a fresh store.
class RegistryStoreTest : public test::DesktopEnvTest {
 protected:
  RegistryStore store;  // in $XDG_CONFIG_HOME/vaultine/registry/
};

TEST_F(RegistryStoreTest, ChangesLandInOneFilePerRoot) {
  EXPECT_EQ(store.fileOf(HKCR), registryFile(HKCR));
  // modify loads the root's hive, runs the change on it and writes that root's file.
  store.modify(HKCR,
               [](RegHive& h) { h.create(".vlt").setValue(RegValue::string("", "vltfile")); });
  store.modify(HKLM, [](RegHive& h) { h.create("Software"); });
  // The exact file: a header, a blank line, then each key's heading and values, followed by a
  // blank line.
  EXPECT_EQ(readFile(registryFile(HKCR)),
            "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.vlt]\n@=\"vltfile\"\n\n");
  EXPECT_TRUE(platform::fileExists(registryFile(HKLM)));
  EXPECT_EQ(store.load(HKCR).find(".VLT")->value("")->data, "vltfile");
  // No temporary files are left beside them.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(registryFolder)) {
    // Names that begin with a dot are not counted. Two roots were changed, so exactly two files
    // must remain.
    if (e.path().filename().string()[0] != '.') ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(RegistryStoreTest, AReadOnlyRootRefusesChangesButReads) {
  store.modify(HKLM, [](RegHive& h) { h.create("Software\\Run"); });
  const std::string before = readFile(registryFile(HKLM));
  ASSERT_TRUE(platform::setReadOnly(registryFile(HKLM), true));
  EXPECT_FALSE(store.writable(HKLM));
  // A change to a read-only root throws, and the file stays byte for byte as it was.
  EXPECT_THROW(store.modify(HKLM, [](RegHive& h) { h.create("Software\\Other"); }),
               ERegistryException);
  EXPECT_EQ(readFile(registryFile(HKLM)), before);
  EXPECT_TRUE(store.load(HKLM).find("Software\\Run"));
  // Read-only applies to one root's file only; the other roots stay writable.
  EXPECT_TRUE(store.writable(HKCR));
}

TEST_F(RegistryStoreTest, ADamagedFileIsReportedOnceAndKeptBeforeItIsRewritten) {
  std::vector<std::string> reports;
  // OnDamaged gets a message that names the damaged file.
  store.OnDamaged = [&](const std::string& m) { reports.push_back(m); };
  std::filesystem::create_directories(registryFolder);
  // The text is cut off inside a quoted value, so it cannot be parsed.
  const std::string garbage = "REGEDIT4\n[HKEY_CLASSES_ROOT\\.vlt]\n@=\"vltf";
  writeFile(registryFile(HKCR), garbage);

  // A damaged file loads as an empty hive. Loading it a second time must not report it again.
  EXPECT_TRUE(store.load(HKCR).keys().empty());
  EXPECT_TRUE(store.load(HKCR).keys().empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(registryFile(HKCR)), std::string::npos);

  // The first write after the damage keeps the damaged text as ".bad" beside the file, then writes
  // the new hive without a further report.
  store.modify(HKCR, [](RegHive& h) { h.create("vltfile"); });
  EXPECT_EQ(readFile(registryFile(HKCR) + ".bad"), garbage);
  EXPECT_TRUE(store.load(HKCR).find("vltfile"));
  EXPECT_EQ(reports.size(), 1u);

  // A new damage is a new report; a failed change saves nothing.
  writeFile(registryFile(HKCR), "not a registry file at all");
  // The change is made to throw after the load has found and reported the new damage. The
  // exception reaches the caller and the damaged file is not touched.
  EXPECT_THROW(store.modify(HKCR, [](RegHive&) { throw ERegistryException("change failed"); }),
               ERegistryException);
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(readFile(registryFile(HKCR)), "not a registry file at all");
}

}  // namespace
}  // namespace vaultine::desktop
