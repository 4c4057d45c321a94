// Skin package format: "VSK1", the bundle's size (32 bits, little-endian),
// then the bundle as one zlib stream. The bundle is a file count followed
// by, for each file, its name and its data, each after its length.
#include "ui/skin_package.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace vaultine::ui {
namespace {

// The four marker bytes have no terminating null, so sizeof kMagic is 4; unpackSkin compares them
// with memcmp, not as a string.
constexpr char kMagic[4] = {'V', 'S', 'K', '1'};
// This caps the bundle size a header may declare at 64 MiB. It is checked before unpackSkin
// allocates its output buffer of that size.
constexpr uint32_t kMaxBundle = 64u << 20;

// This writes the value low byte first. For example, 0x01020304 is appended as the bytes 04 03 02
// 01, which is the order Reader::u32 reads back.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reader reads forward over a view it does not own, so the viewed buffer must outlive it. Each
// read first checks how many bytes remain and throws SkinPackageError when there are too few, so
// damaged input never reads past the end.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  uint32_t u32() {
    need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= uint32_t(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::string bytes(uint32_t n) {
    need(n);
    std::string s(data_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  bool atEnd() const { return pos_ == data_.size(); }

 private:
  // pos_ only advances after a successful check, so it never exceeds the size and the subtraction
  // cannot wrap.
  void need(std::size_t n) const {
    if (data_.size() - pos_ < n) throw SkinPackageError("skin package: bundle is cut short");
  }
  std::string_view data_;
  std::size_t pos_ = 0;
};

std::string trim(std::string_view s) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  auto b = std::find_if(s.begin(), s.end(), notSpace);
  auto e = std::find_if(s.rbegin(), s.rend(), notSpace).base();
  // When the text is all whitespace, b does not come before e, and the result is empty.
  return b < e ? std::string(b, e) : std::string();
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// This builds the bundle as count, then name length and name, then data length and data for each
// file, with every length in 32 bits. It then compresses the bundle at the highest level.
// compressBound gives the worst-case output size, and the buffer is cut back to the real size
// afterwards.
std::string packSkin(const std::vector<SkinFile>& files) {
  std::string bundle;
  put32(bundle, static_cast<uint32_t>(files.size()));
  for (const auto& f : files) {
    put32(bundle, static_cast<uint32_t>(f.name.size()));
    bundle += f.name;
    put32(bundle, static_cast<uint32_t>(f.data.size()));
    bundle += f.data;
  }
  uLongf packedSize = compressBound(static_cast<uLong>(bundle.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(bundle.data()), static_cast<uLong>(bundle.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw SkinPackageError("skin package: compression failed");
  }
  packed.resize(packedSize);
  std::string out(kMagic, sizeof kMagic);
  // The header stores the uncompressed bundle size, because unpackSkin needs it to size its buffer
  // before it inflates.
  put32(out, static_cast<uint32_t>(bundle.size()));
  return out + packed;
}

std::vector<SkinFile> unpackSkin(std::string_view package) {
  if (package.size() < 8 || std::memcmp(package.data(), kMagic, sizeof kMagic) != 0)
    throw SkinPackageError("skin package: not a skin package");
  Reader header(package.substr(4, 4));
  const uint32_t size = header.u32();
  if (size > kMaxBundle) throw SkinPackageError("skin package: bundle too large");
  std::string bundle(size, '\0');
  uLongf got = size;
  const std::string_view packed = package.substr(8);
  // uncompress fails when the data would inflate to more than size. The got != size test catches
  // data that inflates to less, so the output must match the header exactly.
  if (uncompress(reinterpret_cast<Bytef*>(bundle.data()), &got,
                 reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      got != size) {
    throw SkinPackageError("skin package: damaged data");
  }
  std::vector<SkinFile> files;
  Reader counted(bundle);
  const uint32_t count = counted.u32();
  // The count comes from the data itself. A count that is too large ends in "bundle is cut short",
  // because each entry needs at least eight length bytes.
  for (uint32_t i = 0; i < count; ++i) {
    SkinFile f;
    f.name = counted.bytes(counted.u32());
    f.data = counted.bytes(counted.u32());
    files.push_back(std::move(f));
  }
  if (!counted.atEnd()) throw SkinPackageError("skin package: trailing data");
  return files;
}

// This parses the text line by line. Keys before any header go into the section named "". A later
// duplicate key overwrites the earlier one. A line's first '=' splits key from value, so values
// may contain '='. Lines without '=' are ignored. Carriage returns are removed by trim.
IniSections parseIni(std::string_view text) {
  IniSections sections;
  std::string current;
  std::size_t pos = 0;
  // The <= also reads a last line that has no newline. Text ending in '\n' yields one extra empty
  // line, which is skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = lower(trim(std::string_view(line).substr(1, line.size() - 2)));
      // Indexing creates the section even if no keys follow, so an empty header still appears in
      // the result.
      sections[current];
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    sections[current][lower(trim(std::string_view(line).substr(0, eq)))] =
        trim(std::string_view(line).substr(eq + 1));
  }
  return sections;
}

}  // namespace vaultine::ui
