// Skin packages: the files of one skin ("skin.ini" and optional images)
// bundled and compressed with zlib. The build packs the text sources under
// resources/skins/ into such packages; the skin engine unpacks them.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vaultine::ui {

struct SkinFile {
  std::string name;
  std::string data;
};

class SkinPackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The main file every package holds.
constexpr const char* kSkinIni = "skin.ini";

std::string packSkin(const std::vector<SkinFile>& files);
// Throws SkinPackageError on anything that is not a complete package.
std::vector<SkinFile> unpackSkin(std::string_view package);

// An INI text as sections of keys; section and key names are kept in lower
// case, values trimmed. Lines starting with ';' or '#' are comments.
using IniSections = std::map<std::string, std::map<std::string, std::string>>;
IniSections parseIni(std::string_view text);

}  // namespace vaultine::ui
