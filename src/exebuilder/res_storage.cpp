// Stored items: zlib streaming of their data, naming, extraction and the
// container definition.
#include "exebuilder/res_storage.h"

#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::exebuilder {
namespace {

// Size of the scratch buffer used both to read input streams and to take zlib output in 64 KiB
// steps.
constexpr std::size_t kBufferSize = 65536;
// Every definition starts with these four bytes; readDefinition rejects a stream that does not.
constexpr char kDefinitionMagic[4] = {'V', 'R', 'S', '1'};
// No definition item is larger than the 2 GiB a size field can say.
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// Maps the container's levels to zlib levels; the return after the switch covers an integer cast
// to the enum outside its four values.
int zlibLevel(res::TCompressionLevel level) {
  switch (level) {
    case res::TCompressionLevel::clNone:
      return 0;
    case res::TCompressionLevel::clFastest:
      return 1;
    case res::TCompressionLevel::clDefault:
      return Z_DEFAULT_COMPRESSION;
    case res::TCompressionLevel::clMax:
      return 9;
  }
  return Z_DEFAULT_COMPRESSION;
}

// Little-endian two's complement: 0x12345678 becomes the bytes 78 56 34 12, and -1 becomes FF FF
// FF FF.
void putInt32(char* out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

int32_t getInt32(const char* in) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the higher
    // bits.
    v |= static_cast<uint32_t>(static_cast<unsigned char>(in[k])) << (8 * k);
  }
  return static_cast<int32_t>(v);
}

// Only a to z are changed, so bytes outside ASCII, such as UTF-8 sequences, must match exactly.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// For example "Vlt.EXE" and "vlt.exe" count as the same name, while names of different lengths
// never do.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

// A zlib compressor that appends to a byte string, ended by its destructor.
class Deflater {
 public:
  // When deflateInit fails, ok_ stays false: every feed then returns false and the destructor
  // skips deflateEnd.
  explicit Deflater(int level) { ok_ = deflateInit(&z_, level) == Z_OK; }
  ~Deflater() {
    if (ok_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Appends whatever deflate produces to `out`, emptying the buffer as often as it fills. Pass
  // finish only on the last call; it drains zlib until Z_STREAM_END.
  bool feed(const char* data, std::size_t size, std::string& out, bool finish) {
    if (!ok_) return false;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z_.avail_in = static_cast<uInt>(size);
    for (;;) {
      z_.next_out = reinterpret_cast<Bytef*>(buffer_.data());
      z_.avail_out = static_cast<uInt>(buffer_.size());
      const int rc = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) return false;
      out.append(buffer_.data(), buffer_.size() - z_.avail_out);
      // Without finish, input that is all consumed while the buffer still has room means zlib
      // holds nothing more to emit for now.
      if (finish ? rc == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) return true;
    }
  }

 private:
  z_stream z_{};
  bool ok_ = false;
  std::array<char, kBufferSize> buffer_{};
};

// Reads a definition field by field; every length is checked against what
// is left before anything is allocated.
class DefinitionReader {
 public:
  explicit DefinitionReader(TStream& stream) : s_(stream) {}

  bool int32(int32_t& value) {
    char bytes[4];
    if (!s_.readExact(bytes, 4)) return false;
    value = getInt32(bytes);
    return true;
  }
  // A length-prefixed field. A negative length, or one beyond the bytes left, fails before the
  // string is sized, so a damaged length such as 0x7FFFFFFF allocates nothing.
  bool bytes(std::string& value) {
    int32_t length = 0;
    if (!int32(length) || length < 0) return false;
    const int64_t left = s_.size() - s_.position();
    if (length > left) return false;
    value.assign(static_cast<std::size_t>(length), '\0');
    return s_.readExact(value.data(), value.size());
  }
  bool byte(uint8_t& value) { return s_.readExact(&value, 1); }

 private:
  TStream& s_;
};

// Makes each prefix that ends before a "/" and then the whole path, so "/a/b/" tries "/a", "/a/b"
// and "/a/b/". Starting at 1 skips the bare root. mkdir's result is ignored because the caller
// checks the folder afterwards.
void forceDirectories(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') {
      const std::string part = folder.substr(0, at);
      if (!platform::isDirectory(part)) ::mkdir(part.c_str(), 0777);
    }
  }
}

}  // namespace

// Falls back to "." when the locale gives no decimal point.
char localeDecimalSeparator() {
  const std::lconv* conv = std::localeconv();
  return conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0'
             ? conv->decimal_point[0]
             : '.';
}

// Works in hundredths of a percent: size 1234 of 5000 gives 2468, which prints as "24.68%". The
// sign is printed apart, so the whole and fractional parts both come from the absolute value.
std::string formatRatio(int64_t size, int64_t original, char decimalSeparator) {
  if (original == 0) return "100%";
  const auto hundredths = static_cast<long long>(
      std::llround(static_cast<double>(size) / static_cast<double>(original) * 10000.0));
  const long long whole = std::llabs(hundredths) / 100;
  const long long fraction = std::llabs(hundredths) % 100;
  char text[64];
  std::snprintf(text, sizeof text, "%s%lld%c%02lld%%", hundredths < 0 ? "-" : "", whole,
                decimalSeparator, fraction);
  return text;
}

// ---------------------------------------------------------------------------
// TResStoredItem

TResStoredItem::~TResStoredItem() {
  // Runs while the item is still whole, when Delete or Clear destroys it.
  if (OnDestroy) OnDestroy(*this);
}

bool TResStoredItem::loading() const { return owner_->storage_->Loading(); }

// Excluding this item lets it take its own name in another case. The throw happens before the name
// changes.
void TResStoredItem::setName(const std::string& value) {
  if (owner_->nameTaken(value, this)) throw ResStorageError("Duplicated stored item name");
  name_ = value;
}

// Outside loading the call is silently ignored, and the same holds for the two setters below.
void TResStoredItem::setFileName(const std::string& value) {
  if (loading()) fileName_ = value;
}

void TResStoredItem::setFileSize(int32_t value) {
  if (loading()) fileSize_ = value;
}

void TResStoredItem::setStoredData(std::string value) {
  if (loading()) data_ = std::move(value);
}

std::string TResStoredItem::Ratio() const {
  return formatRatio(Size(), fileSize_, localeDecimalSeparator());
}

// During loading only the level is recorded, since the data that follows is already compressed at
// that level. At run time the data is inflated into memory, the level switched, and the plain
// bytes compressed again.
void TResStoredItem::setCompression(res::TCompressionLevel value) {
  if (loading() || value == compression_) {
    compression_ = value;
    return;
  }
  TMemoryStream plain;
  if (!SaveToStream(&plain)) return;  // damaged data stays as it is
  compression_ = value;
  (void)LoadFromStream(plain);
}

// Compressed data is one zlib stream of a 4-byte little-endian size followed by the content. An
// empty stream gives empty data and success. OnBeforeLoad sees the stream after the seek to its
// start.
bool TResStoredItem::LoadFromStream(TStream& stream) {
  data_.clear();
  const int64_t size = stream.size();
  if (size <= 0) return size == 0;
  if (size > kMaxInt32 || !stream.seek(0)) return false;
  if (OnBeforeLoad) OnBeforeLoad(*this, stream);
  std::array<char, kBufferSize> buffer{};
  if (compression_ == res::TCompressionLevel::clNone) {
    for (;;) {
      const int64_t n = stream.read(buffer.data(), buffer.size());
      if (n < 0) return false;
      if (n == 0) break;
      data_.append(buffer.data(), static_cast<std::size_t>(n));
    }
  } else {
    Deflater deflater(zlibLevel(compression_));
    char header[4];
    // The size prefix goes inside the compressed stream, so SaveToStream knows how many bytes to
    // expect.
    putInt32(header, static_cast<int32_t>(size));
    if (!deflater.feed(header, 4, data_, false)) return false;
    int64_t left = size;
    while (left > 0) {
      const int64_t n = stream.read(buffer.data(), buffer.size());
      // The stream ended before the number of bytes its size reported.
      if (n <= 0) {
        data_.clear();
        return false;
      }
      left -= n;
      if (!deflater.feed(buffer.data(), static_cast<std::size_t>(n), data_, false)) return false;
    }
    // Finishes the stream without further input.
    if (!deflater.feed(nullptr, 0, data_, true)) return false;
    fileSize_ = static_cast<int32_t>(size);
  }
  if (OnAfterLoad) OnAfterLoad(*this);
  return true;
}

// Empty data is written as is at any level, which matches the empty load in LoadFromStream.
bool TResStoredItem::SaveToStream(TStream* stream) {
  if (stream == nullptr) return true;
  if (OnBeforeSave) OnBeforeSave(*this, *stream);
  bool ok = true;
  if (compression_ == res::TCompressionLevel::clNone || data_.empty()) {
    ok = stream->writeAll(data_);
  } else {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(data_.data());
    z.avail_in = static_cast<uInt>(data_.size());
    std::array<char, kBufferSize> buffer{};
    char header[4];
    std::size_t headerGot = 0;
    // Stays -1 until all four prefix bytes have been inflated.
    int64_t left = -1;  // bytes still to copy once the size is known
    int rc = Z_OK;
    while (ok && rc != Z_STREAM_END) {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = static_cast<uInt>(buffer.size());
      rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        ok = false;
        break;
      }
      std::size_t produced = buffer.size() - z.avail_out;
      const char* out = buffer.data();
      // The first four inflated bytes are the size prefix; they may arrive split across buffers.
      while (headerGot < 4 && produced > 0) {
        header[headerGot++] = *out++;
        --produced;
        if (headerGot == 4) left = getInt32(header);
      }
      if (produced > 0) {
        // With the prefix complete, `left` is set, so a negative prefix or surplus output fails
        // here.
        if (left < static_cast<int64_t>(produced)) {
          ok = false;  // more data than the stored size says
        } else {
          ok = stream->writeAll(out, produced);
          left -= static_cast<int64_t>(produced);
        }
      }
      // inflate made no progress with input exhausted and room left, so the stream lacks its end;
      // without this check the loop would spin forever.
      if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) ok = false;  // cut short
    }
    inflateEnd(&z);
    // Fewer bytes than the prefix promised is a failure too. Bytes already written stay in the
    // stream.
    ok = ok && left == 0;
  }
  if (ok && OnAfterSave) OnAfterSave(*this);
  return ok;
}

bool TResStoredItem::SaveToFile(const std::string& fileName) {
  TFileStream file;
  if (!file.create(fileName)) return false;
  // An unfinished file never takes the name: a file already there stays.
  if (!SaveToStream(&file)) {
    file.discard();
    return false;
  }
  return file.close();
}

// Only these two fields are copied; the item keeps its own name, FileName, FileSize and
// Compression.
void TResStoredItem::Assign(const TResStoredItem& source) {
  tag_ = source.tag_;
  data_ = source.data_;
}

// ---------------------------------------------------------------------------
// TResStoredItems

bool TResStoredItems::nameTaken(const std::string& name, const TResStoredItem* except) const {
  for (const auto& item : items_) {
    if (item.get() != except && sameNameIgnoringCase(item->name_, name)) return true;
  }
  return false;
}

// With "ResStoredItem1" and "ResStoredItem3" present, the new item gets "ResStoredItem2". The loop
// guarantees a free name, so it is set without going through setName.
TResStoredItem& TResStoredItems::Add(const std::function<void(TResStoredItem&)>& setup) {
  std::unique_ptr<TResStoredItem> item(new TResStoredItem(*this));
  for (int number = 1;; ++number) {
    const std::string name = "ResStoredItem" + std::to_string(number);
    if (!nameTaken(name, nullptr)) {
      item->name_ = name;
      break;
    }
  }
  items_.push_back(std::move(item));
  // The item lives behind a unique_ptr, so this reference stays valid when the vector grows.
  TResStoredItem& added = *items_.back();
  if (setup) setup(added);
  if (added.OnCreate) added.OnCreate(added);
  return added;
}

void TResStoredItems::Delete(std::size_t index) {
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TResStoredItems::Clear() { items_.clear(); }

// Without the self check, Clear would destroy the source's items before they are copied. The
// copies get fresh numbered names, not the source's.
void TResStoredItems::Assign(const TResStoredItems& source) {
  if (&source == this) return;
  Clear();
  for (const auto& item : source.items_) Add().Assign(*item);
}

// ---------------------------------------------------------------------------
// TResStorage

int64_t TResStorage::OriginalSize() const {
  // Summed in 64 bits, so several items near the 2 GiB limit cannot overflow.
  int64_t sum = 0;
  for (const auto& item : items_.items_) sum += item->FileSize();
  return sum;
}

int64_t TResStorage::Size() const {
  int64_t sum = 0;
  for (const auto& item : items_.items_) sum += item->Size();
  return sum;
}

std::string TResStorage::Ratio() const {
  return formatRatio(Size(), OriginalSize(), localeDecimalSeparator());
}

bool TResStorage::ExtractAll(const std::string& Path) {
  bool ok = true;
  for (const auto& item : items_.items_) {
    // Fresh copies for each item, so a change OnBeforeExtract makes to the folder or name applies
    // only to that item.
    std::string folder = platform::includeTrailingSlash(Path);
    std::string fileName = item->FileName();
    bool canExtract = true;
    if (OnBeforeExtract) OnBeforeExtract(*this, folder, fileName, canExtract);
    if (!canExtract) continue;
    if (!folder.empty()) forceDirectories(folder);
    // A folder that cannot be made is a failure like any other: a caller
    // that counts on the file must not be told it is there.
    if ((!folder.empty() && !platform::isDirectory(folder)) ||
        !item->SaveToFile(folder + fileName)) {
      ok = false;
      // Reports the caller's Path and the item's own FileName, not the values the handler may have
      // changed.
      if (OnExtractError) OnExtractError(*this, Path, item->FileName());
      continue;
    }
    if (OnAfterExtract) OnAfterExtract(*this, folder, fileName);
  }
  return ok;
}

// Layout: magic, item count, then per item name, FileName, FileSize, Tag, a compression byte and
// the data. Each text is a 4-byte length and its bytes. The whole definition is built in memory
// and written in one call.
void TResStorage::writeDefinition(TStream& stream) const {
  std::string out(kDefinitionMagic, 4);
  auto int32 = [&](int32_t value) {
    char bytes[4];
    putInt32(bytes, value);
    out.append(bytes, 4);
  };
  auto text = [&](const std::string& value) {
    int32(static_cast<int32_t>(value.size()));
    out += value;
  };
  int32(static_cast<int32_t>(items_.Count()));
  for (const auto& item : items_.items_) {
    text(item->Name());
    text(item->FileName());
    int32(item->FileSize());
    int32(item->Tag());
    out.push_back(static_cast<char>(item->Compression()));
    text(item->StoredData());  // the "StoredItem" value; count 0 when absent
  }
  (void)stream.writeAll(out);
}

bool TResStorage::readDefinition(TStream& stream) {
  items_.Clear();
  // Loading makes the item setters accept FileName, FileSize and data.
  loading_ = true;
  DefinitionReader in(stream);
  char magic[4];
  int32_t count = 0;
  bool ok = stream.readExact(magic, 4) && std::equal(magic, magic + 4, kDefinitionMagic) &&
            in.int32(count) && count >= 0;
  for (int32_t i = 0; ok && i < count; ++i) {
    std::string name, fileName, data;
    int32_t fileSize = 0, tag = 0;
    uint8_t compression = 0;
    ok = in.bytes(name) && in.bytes(fileName) && in.int32(fileSize) && in.int32(tag) &&
         in.byte(compression) && compression <= 3 && in.bytes(data) &&
         !items_.nameTaken(name, nullptr);
    if (!ok) break;
    TResStoredItem& item = items_.Add();
    // Overwrites the numbered name Add just assigned.
    item.name_ = name;
    item.setFileName(fileName);
    item.setFileSize(fileSize);
    item.setTag(tag);
    item.setCompression(static_cast<res::TCompressionLevel>(compression));
    item.setStoredData(std::move(data));
  }
  // Cleared before Clear runs, so a failed read leaves the container empty and out of loading
  // mode.
  loading_ = false;
  if (!ok) items_.Clear();
  return ok;
}

}  // namespace vaultine::exebuilder
