// The stand-alone layout helpers: password title, temporary copy names,
// target names and the trailer.
#include "exebuilder/standalone.h"

#include <cstdio>

#include "crypto/text_encoder.h"

namespace vaultine::exebuilder {

std::string passwordTitle(const std::string& passwordBytes) {
  const std::string key =
      std::string(kTitleKeyStart) + std::string(passwordBytes.rbegin(), passwordBytes.rend());
  crypto::Tencode encoder;
  encoder.setKey(key);
  encoder.setMoveNumber(10);
  encoder.setSequence("123");
  encoder.setTurning(true);
  encoder.setDecimalOut(false);
  encoder.setTextInOut(passwordBytes);
  return encoder.TextInOut();
}

std::string temporaryCopyName(const std::string& folder, int counter) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", counter);
  return folder + kTemporaryCopyPrefix + digits + kTemporaryCopyExtension;
}

std::string withExeExtension(const std::string& target) {
  const auto slash = target.rfind('/');
  const auto dot = target.rfind('.');
  std::string extension;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = target.substr(dot);
  }
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return extension == ".EXE" ? target : target + ".exe";
}

Trailer readTrailer(TStream& file) {
  constexpr int64_t kHeaderSize = 12;  // title length, TotalSize, FileCount
  const int64_t size = file.size();
  if (size < 4 || !file.seek(size - 4)) return {};
  unsigned char bytes[4];
  if (!file.readExact(bytes, 4)) return {};
  const auto value = static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  if (value == 0) return {Trailer::Kind::NothingAppended, 0};
  if (value < 0 || value > size - 4 - kHeaderSize) return {};
  return {Trailer::Kind::Archive, value};
}

}  // namespace vaultine::exebuilder
