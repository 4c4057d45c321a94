// TResStorage: whole files carried inside the program, each compressed with
// zlib, written back to disk on request. The main program carries the
// self-decrypting program ("Vlt.exe") as the single item of such a
// container and extracts it when it builds a stand-alone executable.
// Format of the stored data and of a container definition:
// docs/formats/stored-items.md.
//
// A container is filled by reading its definition (readDefinition), which is
// the only time FileName and FileSize can be set; items can also be loaded
// from any stream at run time. Naming an item with a name that another item
// has throws ResStorageError("Duplicated stored item name").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "exebuilder/stream.h"

namespace vaultine::exebuilder {

class ResStorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace res {
// The container's own compression levels, in this order (zlib 0, 1, 6, 9);
// clNone keeps the data uncompressed.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };
}  // namespace res

// Size ÷ original × 100 with two decimals and the given decimal separator,
// then "%"; "100%" when the original size is 0.
std::string formatRatio(int64_t size, int64_t original, char decimalSeparator);
// The decimal separator of the current numeric locale.
char localeDecimalSeparator();

class TResStorage;
class TResStoredItems;

class TResStoredItem {
 public:
  using TNotifyEvent = std::function<void(TResStoredItem& Sender)>;
  using TResStreamEvent = std::function<void(TResStoredItem& Sender, TStream& Stream)>;

  ~TResStoredItem();
  TResStoredItem(const TResStoredItem&) = delete;
  TResStoredItem& operator=(const TResStoredItem&) = delete;

  int32_t Tag() const { return tag_; }
  void setTag(int32_t value) { tag_ = value; }
  const std::string& Name() const { return name_; }
  void setName(const std::string& value);
  const std::string& FileName() const { return fileName_; }
  // Only while the container is being loaded; ignored at run time.
  void setFileName(const std::string& value);
  int32_t FileSize() const { return fileSize_; }
  // Only while the container is being loaded; ignored at run time.
  void setFileSize(int32_t value);
  // Bytes of stored data.
  int32_t Size() const { return static_cast<int32_t>(data_.size()); }
  std::string Ratio() const;
  res::TCompressionLevel Compression() const { return compression_; }
  // At run time a change recompresses the stored data.
  void setCompression(res::TCompressionLevel value);

  // Replaces the stored data with the whole content of `stream` (from its
  // start). False when the content is above 2 GiB or cannot be read.
  [[nodiscard]] bool LoadFromStream(TStream& stream);
  // Writes the uncompressed bytes at the stream's position; nothing happens
  // without a stream. False when writing fails or the stored data is damaged.
  [[nodiscard]] bool SaveToStream(TStream* stream);
  // Creates the file (replacing an existing one) with the uncompressed bytes;
  // a file that could not be completed is removed.
  [[nodiscard]] bool SaveToFile(const std::string& fileName);
  // Gives this item the source's Tag and a copy of its stored data.
  void Assign(const TResStoredItem& source);

  // The stored data as the definition's "StoredItem" value carries it.
  const std::string& StoredData() const { return data_; }
  // Only while the container is being loaded.
  void setStoredData(std::string value);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TResStreamEvent OnBeforeLoad;
  TResStreamEvent OnBeforeSave;
  TNotifyEvent OnAfterLoad;
  TNotifyEvent OnAfterSave;

 private:
  friend class TResStoredItems;
  friend class TResStorage;
  explicit TResStoredItem(TResStoredItems& owner) : owner_(&owner) {}
  bool loading() const;

  TResStoredItems* owner_;
  int32_t tag_ = 0;
  std::string name_;
  std::string fileName_;
  int32_t fileSize_ = 0;
  std::string data_;
  res::TCompressionLevel compression_ = res::TCompressionLevel::clDefault;
};

class TResStoredItems {
 public:
  TResStoredItems(const TResStoredItems&) = delete;
  TResStoredItems& operator=(const TResStoredItems&) = delete;

  // A new item named "ResStoredItem%d" with the smallest free number.
  // `setup` runs before the item's OnCreate, so it can attach the events.
  TResStoredItem& Add(const std::function<void(TResStoredItem&)>& setup = {});
  std::size_t Count() const { return items_.size(); }
  TResStoredItem& operator[](std::size_t index) { return *items_.at(index); }
  const TResStoredItem& operator[](std::size_t index) const { return *items_.at(index); }
  void Delete(std::size_t index);
  void Clear();
  // Replaces the items by copies of the source's items.
  void Assign(const TResStoredItems& source);
  // What a design tool shows: one attribute, "Name".
  static std::string AttributeName() { return "Name"; }
  std::string AttributeValue(std::size_t index) const { return items_.at(index)->Name(); }

  // Whether another item than `except` uses `name` (ASCII case ignored).
  bool nameTaken(const std::string& name, const TResStoredItem* except) const;

 private:
  friend class TResStorage;
  friend class TResStoredItem;
  explicit TResStoredItems(TResStorage& storage) : storage_(&storage) {}

  TResStorage* storage_;
  std::vector<std::unique_ptr<TResStoredItem>> items_;
};

class TResStorage {
 public:
  using TResExtractError = std::function<void(TResStorage& Sender, const std::string& Path,
                                              const std::string& FileName)>;
  using TResBeforeExtract = std::function<void(TResStorage& Sender, std::string& Path,
                                               std::string& FileName, bool& CanExtract)>;
  using TResAfterExtract = TResExtractError;

  TResStorage() : items_(*this) {}
  TResStorage(const TResStorage&) = delete;
  TResStorage& operator=(const TResStorage&) = delete;

  static std::string Version() { return "1.0"; }
  // Sums over the items of FileSize and of Size.
  int64_t OriginalSize() const;
  int64_t Size() const;
  std::string Ratio() const;
  TResStoredItems& StoredItems() { return items_; }
  const TResStoredItems& StoredItems() const { return items_; }
  void setStoredItems(const TResStoredItems& source) { items_.Assign(source); }

  // Writes every item into `Path` (created when missing); true when no item
  // failed. Failures go to OnExtractError and never escape.
  bool ExtractAll(const std::string& Path);

  // The container's definition: items with their properties and data.
  void writeDefinition(TStream& stream) const;
  // Replaces the items by those of a definition; false when it is damaged
  // (the container is then empty).
  [[nodiscard]] bool readDefinition(TStream& stream);
  bool Loading() const { return loading_; }

  TResExtractError OnExtractError;
  TResBeforeExtract OnBeforeExtract;
  TResAfterExtract OnAfterExtract;

 private:
  TResStoredItems items_;
  bool loading_ = false;
};

}  // namespace vaultine::exebuilder
