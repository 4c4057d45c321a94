// vlt-stub-compress: compresses the built self-decrypting program for the
// loader (packed_loader.cpp) that carries it. Checks first that the program
// is one the loader can place: a static, position-dependent x86-64
// executable whose segments all lie below the loader's address. Then cuts
// it in four parts and writes the header and part table of packed_layout.h
// followed by one xz stream per part (x86 branch filter, LZMA2 at its
// strongest preset, CRC32 check), each checked to decode back to its part
// byte for byte.
//
// Usage: vlt-stub-compress PROGRAM PAYLOAD
#include <elf.h>
#include <lzma.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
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

// One xz stream for `bytes`, checked to decode back to them.
bool compress(const std::string& bytes, std::string& stream) {
  lzma_options_lzma lzma{};
  if (lzma_lzma_preset(&lzma, 9 | LZMA_PRESET_EXTREME)) return false;
  // A dictionary as large as the part, not larger: the decoder allocates it.
  lzma.dict_size = static_cast<uint32_t>(
      std::min<std::size_t>(std::max<std::size_t>(bytes.size(), LZMA_DICT_SIZE_MIN), 8u << 20));
  lzma_filter filters[] = {
      {LZMA_FILTER_X86, nullptr}, {LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  stream.assign(lzma_stream_buffer_bound(bytes.size()), '\0');
  std::size_t size = 0;
  if (lzma_stream_buffer_encode(filters, LZMA_CHECK_CRC32, nullptr,
                                reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                reinterpret_cast<uint8_t*>(stream.data()), &size,
                                stream.size()) != LZMA_OK) {
    return false;
  }
  stream.resize(size);

  std::string check(bytes.size(), '\0');
  uint64_t memoryLimit = packed::kDecoderMemoryLimit;
  std::size_t in = 0, out = 0;
  return lzma_stream_buffer_decode(&memoryLimit, 0, nullptr,
                                   reinterpret_cast<const uint8_t*>(stream.data()), &in,
                                   stream.size(), reinterpret_cast<uint8_t*>(check.data()), &out,
                                   check.size()) == LZMA_OK &&
         check == bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vlt-stub-compress PROGRAM PAYLOAD\n");
    return 2;
  }
  std::string program;
  if (!readAll(argv[1], program)) {
    std::fprintf(stderr, "vlt-stub-compress: cannot read %s\n", argv[1]);
    return 1;
  }
  if (const std::string why = unplaceable(program); !why.empty()) {
    std::fprintf(stderr, "vlt-stub-compress: %s: %s\n", argv[1], why.c_str());
    return 1;
  }

  // Parts of about the same size, cut at page boundaries: the loader
  // decodes them at the same time, one per thread. A part loses the
  // matches it would find in the others, which costs about 0.5 % of the
  // size per cut.
  constexpr std::size_t kParts = 4;
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  for (std::size_t k = 0, at = 0; k < kParts; ++k) {
    const std::size_t end =
        k + 1 == kParts ? program.size() : program.size() * (k + 1) / kParts / 4096 * 4096;
    if (end > at) parts.emplace_back(at, end - at);
    at = end > at ? end : at;
  }

  std::string payload(reinterpret_cast<const char*>(packed::kMagic), sizeof packed::kMagic);
  payload += littleEndian(program.size());
  payload += littleEndian(parts.size());
  std::string streams;
  for (const auto& [at, size] : parts) {
    std::string stream;
    if (!compress(program.substr(at, size), stream)) {
      std::fprintf(stderr, "vlt-stub-compress: cannot compress %s\n", argv[1]);
      return 1;
    }
    payload += littleEndian(at);
    payload += littleEndian(size);
    payload += littleEndian(stream.size());
    streams += stream;
  }
  payload += streams;
  if (!writeAll(argv[2], payload)) {
    std::fprintf(stderr, "vlt-stub-compress: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
