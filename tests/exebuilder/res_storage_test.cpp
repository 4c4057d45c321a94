// The stored-items container: naming, stored data as zlib streams, ratios,
// recompression, definitions and extraction.
#include <gtest/gtest.h>
#include <zlib.h>

#include "archive_fixture.h"
#include "exebuilder/res_storage.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

using exebuilder::ResStorageError;
using exebuilder::TMemoryStream;
using exebuilder::TResStorage;
using exebuilder::TResStoredItem;
using exebuilder::res::TCompressionLevel;

// Inflates stored data with zlib itself: the int32 size, then the bytes.
std::string inflateStored(const std::string& stored, std::size_t expectedSize) {
  // The buffer has room for the 4-byte size prefix plus the expected bytes. If the data inflates
  // to more than that, uncompress fails and the function returns the failure text.
  std::string out(expectedSize + 4, '\0');
  uLongf length = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                 reinterpret_cast<const Bytef*>(stored.data()),
                 static_cast<uLong>(stored.size())) != Z_OK) {
    return "inflate failed";
  }
  // The result is cut to the length uncompress actually produced.
  out.resize(length);
  return out;
}

// The lowest byte comes first, so 0x01020304 becomes 04 03 02 01.
std::string littleEndian(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

TEST(ResStorage, EmptyContainer) {
  TResStorage s;
  EXPECT_EQ(s.Version(), "1.0");
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.OriginalSize(), 0);
  EXPECT_EQ(s.Ratio(), "100%");
  // With no items, nothing is written, so the missing folder is never touched and the result is
  // true.
  EXPECT_TRUE(s.ExtractAll("/nonexistent/never-used"));
}

TEST(ResStorage, ItemsGetFreeNamesAndNamesStayUnique) {
  TResStorage s;
  auto& first = s.StoredItems().Add();
  auto& second = s.StoredItems().Add();
  EXPECT_EQ(first.Name(), "ResStoredItem1");
  EXPECT_EQ(second.Name(), "ResStoredItem2");
  try {
    // Names are compared without regard to case. "RESSTOREDITEM2" clashes with the second item,
    // and the throw leaves the first name unchanged.
    first.setName("RESSTOREDITEM2");
    ADD_FAILURE();
  } catch (const ResStorageError& e) {
    EXPECT_STREQ(e.what(), "Duplicated stored item name");
  }
  EXPECT_EQ(first.Name(), "ResStoredItem1");
  first.setName("resstoreditem1");  // its own name in other letters is fine
  s.StoredItems().Delete(0);
  // After the delete, the remaining item keeps ResStoredItem2 at index 0, and Add takes the lowest
  // free number, 1.
  EXPECT_EQ(s.StoredItems().Add().Name(), "ResStoredItem1");
  EXPECT_EQ(s.StoredItems().AttributeName(), "Name");
  EXPECT_EQ(s.StoredItems().AttributeValue(0), "ResStoredItem2");
}

TEST(ResStorage, StoredDataIsOneZlibStreamOfSizeAndBytes) {
  // The 5000 'v' bytes compress well and the 3000 random bytes do not, 8000 bytes in all.
  const std::string content = std::string(5000, 'v') + randomBytes(3000, 1);
  for (auto level : {TCompressionLevel::clFastest, TCompressionLevel::clDefault,
                     TCompressionLevel::clMax, TCompressionLevel::clNone}) {
    TResStorage s;
    auto& item = s.StoredItems().Add();
    item.setCompression(level);
    std::vector<std::string> events;
    item.OnBeforeLoad = [&](TResStoredItem&, exebuilder::TStream& st) {
      events.push_back("before load @" + std::to_string(st.position()));
    };
    item.OnAfterLoad = [&](TResStoredItem&) { events.push_back("after load"); };
    item.OnBeforeSave = [&](TResStoredItem&, exebuilder::TStream&) {
      events.push_back("before save");
    };
    item.OnAfterSave = [&](TResStoredItem&) { events.push_back("after save"); };
    TMemoryStream source(content);
    // The source is left at position 100, yet OnBeforeLoad sees position 0 and all 8000 bytes are
    // stored, so loading reads from the start.
    ASSERT_TRUE(source.seek(100));
    ASSERT_TRUE(item.LoadFromStream(source));
    if (level == TCompressionLevel::clNone) {
      // With clNone the bytes are kept as they are, and FileSize stays 0.
      EXPECT_EQ(item.StoredData(), content);
      EXPECT_EQ(item.FileSize(), 0);  // kept as it was
    } else {
      // The other levels store one zlib stream holding the 4-byte little-endian size followed by
      // the content.
      EXPECT_EQ(inflateStored(item.StoredData(), content.size()),
                littleEndian(static_cast<uint32_t>(content.size())) + content);
      EXPECT_EQ(item.FileSize(), static_cast<int32_t>(content.size()));
      EXPECT_LT(item.Size(), item.FileSize());
    }
    TMemoryStream out("prefix");
    // Saving writes at the stream's position, here after the 6-byte "prefix".
    ASSERT_TRUE(out.seek(6));
    ASSERT_TRUE(item.SaveToStream(&out));
    EXPECT_EQ(out.bytes(), "prefix" + content);
    // Saving to nullptr returns true and fires no events: the list holds a single before/after
    // save pair.
    EXPECT_TRUE(item.SaveToStream(nullptr));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "before load @0",
                          "after load",
                          "before save",
                          "after save",
                      }));
  }
}

TEST(ResStorage, RecompressesWhenTheLevelChanges) {
  const std::string content(100000, 'r');
  TResStorage s;
  auto& item = s.StoredItems().Add();
  TMemoryStream source(content);
  ASSERT_TRUE(item.LoadFromStream(source));
  // The item starts at the default level, which compresses.
  const int32_t compressed = item.Size();
  // Changing the level recompresses at once, so the raw bytes come back as StoredData.
  item.setCompression(TCompressionLevel::clNone);
  EXPECT_EQ(item.StoredData(), content);
  item.setCompression(TCompressionLevel::clMax);
  // Returning to clMax compresses again, to no more than the default size. FileSize stays 100000.
  EXPECT_LE(item.Size(), compressed);
  EXPECT_EQ(item.FileSize(), 100000);
  TMemoryStream out;
  ASSERT_TRUE(item.SaveToStream(&out));
  EXPECT_EQ(out.bytes(), content);
}

TEST(ResStorage, RatiosUseTheDecimalSeparator) {
  // 863336 / 1707008 = 0.50577, which rounds to 50.58%. Only the separator changes between the two
  // calls.
  EXPECT_EQ(exebuilder::formatRatio(863336, 1707008, ','), "50,58%");
  EXPECT_EQ(exebuilder::formatRatio(863336, 1707008, '.'), "50.58%");
  // An original size of 0 gives "100%" rather than a division.
  EXPECT_EQ(exebuilder::formatRatio(5, 0, ','), "100%");
  // Stored data larger than the original is not capped: 3 / 2 gives 150.00%.
  EXPECT_EQ(exebuilder::formatRatio(3, 2, '.'), "150.00%");
  // The container of the main window, as its definition carries it.
  TResStorage s;
  TMemoryStream definition;
  {
    TResStorage maker;
    auto& item = maker.StoredItems().Add();
    item.setTag(7);
    maker.writeDefinition(definition);
  }
  // Patch in FileName "Vlt.exe", FileSize 1707008 and 863336 stored bytes.
  std::string bytes = "VRS1" + littleEndian(1) + littleEndian(14) + "ResStoredItem1" +
                      littleEndian(7) + "Vlt.exe" + littleEndian(1707008) + littleEndian(0) +
                      std::string(1, '\x02') + littleEndian(863336) + std::string(863336, 'z');
  TMemoryStream stream(bytes);
  ASSERT_TRUE(s.readDefinition(stream));
  EXPECT_EQ(s.StoredItems()[0].FileName(), "Vlt.exe");
  // Size is the stored byte count and OriginalSize the recorded file size, the same 50.58% pair as
  // the formatRatio example.
  EXPECT_EQ(s.Size(), 863336);
  EXPECT_EQ(s.OriginalSize(), 1707008);
  EXPECT_EQ(s.Ratio(), "50.58%");  // the C locale of the tests
  EXPECT_EQ(s.StoredItems()[0].Ratio(), "50.58%");
}

TEST(ResStorage, DefinitionsCarryItemsAndRefuseDamage) {
  TResStorage s;
  auto& item = s.StoredItems().Add();
  TMemoryStream program(std::string(20000, 'p'));
  ASSERT_TRUE(item.LoadFromStream(program));
  s.StoredItems().Add();  // loaded from nothing: no stored data
  // At run time FileName and FileSize cannot be set.
  item.setFileName("Vlt.exe");
  item.setFileSize(1);
  EXPECT_EQ(item.FileName(), "");
  EXPECT_EQ(item.FileSize(), 20000);

  TMemoryStream definition;
  s.writeDefinition(definition);
  const std::string bytes = definition.bytes();
  TResStorage copy;
  ASSERT_TRUE(definition.seek(0));
  // The stream is rewound after writing so that reading starts from the beginning.
  ASSERT_TRUE(copy.readDefinition(definition));
  ASSERT_EQ(copy.StoredItems().Count(), 2u);
  EXPECT_EQ(copy.StoredItems()[0].StoredData(), item.StoredData());
  // The item loaded from nothing comes back with size 0.
  EXPECT_EQ(copy.StoredItems()[1].Size(), 0);
  EXPECT_EQ(copy.Size(), s.Size());

  // Cut short, or a length larger than what follows: nothing is kept.
  for (const std::string& damaged :
       {bytes.substr(0, bytes.size() - 1), bytes.substr(0, 30),
        std::string("VRS1") + littleEndian(1) + littleEndian(0x7FFFFFFF)}) {
    TMemoryStream in(damaged);
    // Each damaged definition is refused. The last one claims a length of 0x7FFFFFFF with nothing
    // after it.
    EXPECT_FALSE(copy.readDefinition(in));
    // The copy held two items before; a failed read leaves it with none.
    EXPECT_EQ(copy.StoredItems().Count(), 0u);
  }
}

TEST(ResStorage, ExtractAllWritesEveryItemAndReportsFailures) {
  TempDir dir;
  TResStorage s;
  // Each item's stored data is the first 4 bytes of its name, which is why "a.bi" and "c.bi" are
  // extracted.
  std::string definition = "VRS1" + littleEndian(3);
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
    definition += littleEndian(1) + std::string(1, name[0]) + littleEndian(5) + name +
                  littleEndian(0) + littleEndian(0) + std::string(1, '\0') + littleEndian(4) +
                  std::string(name, 4);
  }
  TMemoryStream in(definition);
  ASSERT_TRUE(s.readDefinition(in));
  makeFile(dir / "blocked", "a file where a folder should be");
  std::vector<std::string> log;
  // The handler may change both the folder and the file name. b.bin is sent under a plain file,
  // where no folder can be made, and c.bin is renamed.
  s.OnBeforeExtract = [&](TResStorage&, std::string& path, std::string& file, bool&) {
    log.push_back("before " + file);
    if (file == "b.bin") path = dir / "blocked/sub";  // cannot be made
    if (file == "c.bin") file = "renamed.bin";
  };
  s.OnAfterExtract = [&](TResStorage&, const std::string& path, const std::string& file) {
    log.push_back("after " + path + file);
  };
  s.OnExtractError = [&](TResStorage&, const std::string& path, const std::string& file) {
    log.push_back("error " + path + " " + file);
  };
  // One failure makes the result false, but extraction still goes on to c.bin.
  EXPECT_FALSE(s.ExtractAll(dir / "out"));
  // OnAfterExtract's path ends with a slash. OnExtractError receives the target folder, not the
  // path the handler set.
  EXPECT_EQ(log, (std::vector<std::string>{"before a.bin", "after " + dir / "out/a.bin",
                                           "before b.bin", "error " + dir / "out b.bin",
                                           "before c.bin", "after " + dir / "out/renamed.bin"}));
  EXPECT_EQ(readFile(dir / "out/a.bin"), "a.bi");
  EXPECT_EQ(readFile(dir / "out/renamed.bin"), "c.bi");

  // Skipping is silent; an empty item extracts as an empty file.
  TResStorage one;
  one.StoredItems().Add();
  one.OnBeforeExtract = [](TResStorage&, std::string&, std::string& file, bool&) {
    file = "empty.bin";
  };
  // An item with no stored data still extracts, as an empty file.
  EXPECT_TRUE(one.ExtractAll(dir / "second"));
  EXPECT_EQ(readFile(dir / "second/empty.bin"), "");
  // Setting can to false skips the item with no error, and the third folder is never created.
  one.OnBeforeExtract = [](TResStorage&, std::string&, std::string&, bool& can) { can = false; };
  EXPECT_TRUE(one.ExtractAll(dir / "third"));
  EXPECT_FALSE(platform::pathExists(dir / "third"));
}

TEST(ResStorage, AssignCopiesTagAndDataOnly) {
  TResStorage a;
  auto& item = a.StoredItems().Add();
  item.setTag(42);
  TMemoryStream data(std::string(1000, 'd'));
  ASSERT_TRUE(item.LoadFromStream(data));
  item.setName("Program");
  TResStorage b;
  b.StoredItems().Add();
  b.StoredItems().Add();
  // b's two items are replaced by a copy of a's one item. The name "Program" and the FileSize are
  // not carried over.
  b.setStoredItems(a.StoredItems());
  ASSERT_EQ(b.StoredItems().Count(), 1u);
  EXPECT_EQ(b.StoredItems()[0].Tag(), 42);
  EXPECT_EQ(b.StoredItems()[0].Name(), "ResStoredItem1");
  EXPECT_EQ(b.StoredItems()[0].StoredData(), item.StoredData());
  EXPECT_EQ(b.StoredItems()[0].FileSize(), 0);
}

TEST(ResStorage, DamagedStoredDataDoesNotExtract) {
  TempDir dir;
  TResStorage s;
  std::string definition = "VRS1" + littleEndian(1) + littleEndian(1) + "x" + littleEndian(5) +
                           "x.bin" + littleEndian(10) + littleEndian(0) + std::string(1, '\x02') +
                           littleEndian(6) + "\x78\x9C\x01\x02\x03\x04";
  TMemoryStream in(definition);
  ASSERT_TRUE(s.readDefinition(in));
  bool reported = false;
  s.OnExtractError = [&](TResStorage&, const std::string&, const std::string&) { reported = true; };
  // The item cannot be extracted: ExtractAll returns false, OnExtractError fires, and no x.bin is
  // created.
  EXPECT_FALSE(s.ExtractAll(dir.path()));
  EXPECT_TRUE(reported);
  EXPECT_FALSE(platform::pathExists(dir / "x.bin"));
}

}  // namespace
}  // namespace vaultine::test
