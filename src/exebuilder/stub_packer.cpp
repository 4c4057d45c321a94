// vlt-stub-packer: turns the built self-decrypting program into the
// container definition the main programs carry (one item, "ResStoredItem1",
// FileName "Vlt.exe", zlib at the default level), and checks that the
// definition gives the program back byte for byte.
//
// Usage: vlt-stub-packer STUB DEFINITION
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "exebuilder/res_storage.h"
#include "exebuilder/standalone.h"

namespace {

void putInt32(std::string& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void putText(std::string& out, const std::string& text) {
  putInt32(out, static_cast<int32_t>(text.size()));
  out += text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vaultine::exebuilder;
  if (argc != 3) {
    std::cerr << "usage: vlt-stub-packer STUB DEFINITION\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::cerr << "vlt-stub-packer: cannot read " << argv[1] << "\n";
    return 1;
  }

  // Compress through the container itself, so the stored data is exactly
  // what an item loaded at run time would hold.
  TResStorage packer;
  TResStoredItem& item = packer.StoredItems().Add();
  TMemoryStream source(program);
  if (program.empty() || !item.LoadFromStream(source)) {
    std::cerr << "vlt-stub-packer: cannot pack " << argv[1] << "\n";
    return 1;
  }

  std::string definition = "VRS1";
  putInt32(definition, 1);
  putText(definition, item.Name());
  putText(definition, kStubFileName);
  putInt32(definition, item.FileSize());
  putInt32(definition, 0);  // Tag
  definition.push_back(static_cast<char>(res::TCompressionLevel::clDefault));
  putText(definition, item.StoredData());

  TResStorage check;
  TMemoryStream written(definition);
  TMemoryStream back;
  if (!check.readDefinition(written) || check.StoredItems().Count() != 1 ||
      check.StoredItems()[0].FileName() != kStubFileName ||
      !check.StoredItems()[0].SaveToStream(&back) || back.bytes() != program) {
    std::cerr << "vlt-stub-packer: the definition does not give the program back\n";
    return 1;
  }

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(definition.data(), static_cast<std::streamsize>(definition.size()));
  out.close();
  if (!out) {
    std::cerr << "vlt-stub-packer: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
