// skin_pack: packs one skin's text source folder (its "skin.ini" and the
// images its [Images] section names) into a skin package.
//   skin_pack <skin folder> <package file>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ui/skin_package.h"

namespace {

// This reads the whole file as bytes. Failure to open throws runtime_error, which main reports as
// exit code 1.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

}  // namespace

// Exit codes are 2 for wrong arguments, 1 for any read, pack or write error, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: skin_pack <skin folder> <package file>\n";
    return 2;
  }
  try {
    const std::string folder = std::string(argv[1]) + "/";
    std::vector<vaultine::ui::SkinFile> files;
    // skin.ini goes first so that front() can be parsed for the image list. It is read from the
    // folder even if the package never names it.
    files.push_back({vaultine::ui::kSkinIni, readFile(folder + vaultine::ui::kSkinIni)});
    const auto ini = vaultine::ui::parseIni(files.front().data);
    // Each value under [images] is a file name relative to the folder and is packed under that
    // same name, in key order. Without the section, only skin.ini is packed.
    if (const auto images = ini.find("images"); images != ini.end()) {
      for (const auto& [element, name] : images->second)
        files.push_back({name, readFile(folder + name)});
    }
    const std::string package = vaultine::ui::packSkin(files);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(package.data(), static_cast<std::streamsize>(package.size()));
    // The stream state is checked after writing, so both a failed open and a failed write end up
    // here.
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "skin_pack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
