// vlt-stub-pack: compresses the built self-decrypting program for the
// loader (packed_loader.cpp) that carries it. Checks first that the program
// is one the loader can place: a static, position-dependent x86-64
// executable whose segments all lie below the loader's address. Then writes
// the header of packed_layout.h followed by one xz stream (x86 branch
// filter, LZMA2 at its strongest preset, CRC32 check), and checks that the
// stream decodes back to the program byte for byte.
//
// Usage: vlt-stub-pack PROGRAM PAYLOAD
#include <elf.h>
#include <lzma.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "stub/packed_layout.h"

namespace {

namespace packed = vaultine::stub::packed;

bool readAll(const char* path, std::string& bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool writeAll(const char* path, const std::string& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// Why the loader could not place `program`, or empty.
std::string unplaceable(const std::string& program) {
  Elf64_Ehdr elf{};
  if (program.size() < sizeof elf) return "too short for an executable";
  std::memcpy(&elf, program.data(), sizeof elf);
  if (std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 || elf.e_ident[EI_CLASS] != ELFCLASS64 ||
      elf.e_machine != EM_X86_64) {
    return "not an x86-64 executable";
  }
  if (elf.e_type != ET_EXEC) return "position-independent (link it with -no-pie)";
  for (int k = 0; k < elf.e_phnum; ++k) {
    Elf64_Phdr s{};
    const std::size_t at = elf.e_phoff + static_cast<std::size_t>(k) * sizeof s;
    if (at + sizeof s > program.size()) return "program headers outside the file";
    std::memcpy(&s, program.data() + at, sizeof s);
    if (s.p_type == PT_INTERP || s.p_type == PT_DYNAMIC) return "not static";
    if (s.p_type == PT_LOAD && s.p_vaddr + s.p_memsz > packed::kLoaderBase) {
      return "a segment reaches the loader's address";
    }
  }
  return {};
}

std::string littleEndian(uint64_t value) {
  std::string bytes(8, '\0');
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vlt-stub-pack PROGRAM PAYLOAD\n");
    return 2;
  }
  std::string program;
  if (!readAll(argv[1], program)) {
    std::fprintf(stderr, "vlt-stub-pack: cannot read %s\n", argv[1]);
    return 1;
  }
  if (const std::string why = unplaceable(program); !why.empty()) {
    std::fprintf(stderr, "vlt-stub-pack: %s: %s\n", argv[1], why.c_str());
    return 1;
  }

  lzma_options_lzma lzma{};
  if (lzma_lzma_preset(&lzma, 9 | LZMA_PRESET_EXTREME)) return 1;
  lzma.dict_size = 8u << 20;
  lzma_filter filters[] = {
      {LZMA_FILTER_X86, nullptr}, {LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::vector<uint8_t> stream(lzma_stream_buffer_bound(program.size()));
  std::size_t streamSize = 0;
  if (lzma_stream_buffer_encode(filters, LZMA_CHECK_CRC32, nullptr,
                                reinterpret_cast<const uint8_t*>(program.data()), program.size(),
                                stream.data(), &streamSize, stream.size()) != LZMA_OK) {
    std::fprintf(stderr, "vlt-stub-pack: cannot compress %s\n", argv[1]);
    return 1;
  }

  std::string check(program.size(), '\0');
  uint64_t memoryLimit = packed::kDecoderMemoryLimit;
  std::size_t in = 0, out = 0;
  if (lzma_stream_buffer_decode(&memoryLimit, 0, nullptr, stream.data(), &in, streamSize,
                                reinterpret_cast<uint8_t*>(check.data()), &out,
                                check.size()) != LZMA_OK ||
      check != program) {
    std::fprintf(stderr, "vlt-stub-pack: the stream does not give the program back\n");
    return 1;
  }

  std::string payload(reinterpret_cast<const char*>(packed::kMagic), sizeof packed::kMagic);
  payload += littleEndian(program.size());
  payload += littleEndian(streamSize);
  payload.append(reinterpret_cast<const char*>(stream.data()), streamSize);
  if (!writeAll(argv[2], payload)) {
    std::fprintf(stderr, "vlt-stub-pack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
