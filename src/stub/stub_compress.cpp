// vlt-stub-compress: compresses the built self-decrypting program for the
// loader (packed_loader.cpp) that carries it. Checks first that the program
// is one the loader can place: a static, position-dependent x86-64
// executable whose segments all lie below the loader's address. Then cuts
// it in parts and writes the header and part table of packed_layout.h
// followed by one brotli stream per part (after the call/jump transform of
// x86_calls.h, at brotli's strongest quality and largest window), each
// checked to decode back to its part byte for byte.
//
// With --seal it then joins the loader and that payload into the packed
// program: the loader's file as linked, the seal record
// (exebuilder/seal_layout.h), a copy of the loader's program header table
// that its ELF header then points to, and the payload. The kernel reads
// that table before it maps anything, so a file cut anywhere before the
// payload is refused by execve rather than mapped with pages missing, and
// whatever it maps (the loader alone) is whole.
//
// Usage: vlt-stub-compress PROGRAM PAYLOAD
//        vlt-stub-compress --seal LOADER PAYLOAD PACKED
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <elf.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "exebuilder/seal_layout.h"
#include "stub/packed_layout.h"
#include "stub/x86_calls.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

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

// One brotli stream for the part of `program` at `at`, transformed first;
// checked to decode and transform back to the part.
bool compress(const std::string& program, std::size_t at, std::size_t size, std::string& stream) {
  std::string bytes = program.substr(at, size);
  packed::encodeX86Calls(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), at);
  std::size_t streamSize = BrotliEncoderMaxCompressedSize(bytes.size());
  stream.assign(streamSize, '\0');
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                            bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()),
                            &streamSize,
                            reinterpret_cast<uint8_t*>(stream.data())) != BROTLI_TRUE) {
    return false;
  }
  stream.resize(streamSize);

  std::string check(size, '\0');
  std::size_t checkSize = check.size();
  if (BrotliDecoderDecompress(stream.size(), reinterpret_cast<const uint8_t*>(stream.data()),
                              &checkSize, reinterpret_cast<uint8_t*>(check.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      checkSize != size) {
    return false;
  }
  packed::decodeX86Calls(reinterpret_cast<unsigned char*>(check.data()), check.size(), at);
  return check.compare(0, size, program, at, size) == 0;
}

// The packed program: `loader` + seal record + program header table +
// `payload`; empty with `why` set when the loader is not one to seal.
std::string sealed(const std::string& loader, const std::string& payload, std::string& why) {
  namespace seal = vaultine::exebuilder::seal;
  Elf64_Ehdr elf{};
  if (loader.size() < sizeof elf) return why = "too short for an executable", std::string();
  std::memcpy(&elf, loader.data(), sizeof elf);
  const std::size_t table = std::size_t{elf.e_phnum} * sizeof(Elf64_Phdr);
  if (std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 || elf.e_phentsize != sizeof(Elf64_Phdr) ||
      elf.e_phnum == 0 || elf.e_phoff > loader.size() || loader.size() - elf.e_phoff < table) {
    return why = "not an executable with program headers", std::string();
  }
  std::string out = loader;
  out.resize((out.size() + 7) / 8 * 8, '\0');
  const std::size_t recordAt = out.size();
  out.append(seal::kSize, '\0');
  const std::size_t tableAt = out.size();
  out.append(loader, elf.e_phoff, table);
  const std::size_t payloadAt = out.size();
  out += payload;
  elf.e_phoff = tableAt;
  std::memcpy(out.data(), &elf, sizeof elf);

  auto* record = reinterpret_cast<unsigned char*>(out.data() + recordAt);
  std::memcpy(record, seal::kMagic, sizeof seal::kMagic);
  seal::writeU64(record + seal::kPayloadAtField, payloadAt);
  seal::writeU64(record + seal::kProgramSizeField, out.size());
  // The unhashed bytes are still zero here.
  seal::writeU64(record + seal::kLoaderHashField, XXH3_64bits(out.data(), payloadAt));
  return out;
}

int sealMain(const char* loaderPath, const char* payloadPath, const char* outPath) {
  std::string loader, payload;
  if (!readAll(loaderPath, loader) || !readAll(payloadPath, payload)) {
    std::fprintf(stderr, "vlt-stub-compress: cannot read %s or %s\n", loaderPath, payloadPath);
    return 1;
  }
  std::string why;
  const std::string out = sealed(loader, payload, why);
  if (out.empty()) {
    std::fprintf(stderr, "vlt-stub-compress: %s: %s\n", loaderPath, why.c_str());
    return 1;
  }
  // Written beside the target and renamed over it: the target is also the
  // loader as linked, and never left half written.
  const std::string temporary = std::string(outPath) + ".sealing";
  struct stat linked {};
  if (::stat(loaderPath, &linked) != 0) linked.st_mode = 0755;
  if (!writeAll(temporary.c_str(), out) ||
      ::chmod(temporary.c_str(), linked.st_mode & 07777) != 0 ||
      std::rename(temporary.c_str(), outPath) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "vlt-stub-compress: cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--seal") == 0) return sealMain(argv[2], argv[3], argv[4]);
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: vlt-stub-compress PROGRAM PAYLOAD\n"
                 "       vlt-stub-compress --seal LOADER PAYLOAD PACKED\n");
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
  // decodes them at the same time, one per thread, so a second processor,
  // which nearly every machine has, halves the wait. A part loses the
  // matches it would find in the others, about 0.4 % of the size per cut;
  // two more parts would leave too little room under the 2 MB ceiling.
  constexpr std::size_t kParts = 2;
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
    if (!compress(program, at, size, stream)) {
      std::fprintf(stderr, "vlt-stub-compress: cannot compress %s\n", argv[1]);
      return 1;
    }
    payload += littleEndian(at);
    payload += littleEndian(size);
    payload += littleEndian(stream.size());
    payload += littleEndian(XXH3_64bits(program.data() + at, size));
    streams += stream;
  }
  payload += streams;
  if (!writeAll(argv[2], payload)) {
    std::fprintf(stderr, "vlt-stub-compress: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
