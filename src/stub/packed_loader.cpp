// The loader at the front of the packed self-decrypting program (vlt-stub).
//
// vlt-stub-compress compresses the static, position-dependent program
// vlt-stub-unpacked in parts, one brotli stream each (after the call/jump
// transform of x86_calls.h), and puts those streams after this loader
// (linked at kLoaderBase, far above where the program runs) in the file,
// outside every segment the kernel maps, with the seal record of
// exebuilder/seal_layout.h in front of them. At start it:
//   0. opens its own file (/proc/self/exe, or the path it was started by
//      where /proc is missing), checks the file's length against the
//      record (a cut file says how many of its bytes are there), reads the
//      loader's part and the streams into anonymous memory and checks the
//      loader's part against the record's hash;
//   1. decodes the parts into anonymous memory with brotli's decoder, at
//      the same time in helper threads (or one after the other when no
//      thread can be started), undoes the transform and checks each part's
//      hash;
//   2. checks the result is a static x86-64 executable that lies wholly
//      below the loader, reserves its link addresses (refusing addresses
//      already in use), moves the decoded pages there (copying only the
//      bytes on each segment's first and last page), leaves the rest of
//      each segment zeroed and gives each page its protection;
//   3. frees every decode buffer, the helpers' stacks and the file's bytes
//      it read;
//   4. points the auxiliary vector at the program's own headers and entry
//      point and jumps there with the stack the kernel gave the loader.
// Nothing is written to disk and nothing is executed again, so the program
// sees the same process, arguments, environment and /proc/self/exe (the
// stand-alone file, with its archive appended) as it would unpacked; it
// runs on a noexec /tmp and on kernels from 3.2 on.
//
// Built with no C library: system calls are made directly, and the few
// functions the decoder needs (memory, byte copies) are defined below.
// When the file is cut, a stream is damaged, or decodes to bytes other than
// the packer's, the loader says "File corrupted" on standard error (after
// the file's name as it was started) and exits with 2, as the program does
// for a damaged archive; a file it cannot read (run by another user who may
// only execute it) says so, with the reason.
#include <brotli/decode.h>
#include <elf.h>
#include <stddef.h>
#include <stdint.h>

#include "exebuilder/seal_layout.h"
#include "stub/packed_layout.h"
#include "stub/x86_calls.h"

// The hash is compiled in here; unaligned reads through packed structures
// rather than memcpy calls, which a build without the C library's built-in
// functions would not inline.
#define XXH_INLINE_ALL
#define XXH_FORCE_MEMORY_ACCESS 1
#include <xxhash.h>

namespace {

namespace packed = vaultine::stub::packed;
namespace seal = vaultine::exebuilder::seal;

constexpr long kWrite = 1, kClose = 3, kFstat = 5, kPread = 17, kOpen = 2, kMmap = 9,
               kMprotect = 10, kMunmap = 11, kMremap = 25, kFutex = 202, kPrctl = 157,
               kArchPrctl = 158, kSetrlimit = 160, kExitGroup = 231;
constexpr long kPrSetDumpable = 4, kRlimitCore = 4;
constexpr long kProtRead = 1, kProtWrite = 2, kProtExec = 4;
// Mappings the loader fills whole are populated when made: one call instead
// of a page fault per page, which costs far more in a virtual machine.
constexpr long kMapPrivate = 0x02, kMapAnonymous = 0x20, kMapPopulate = 0x8000,
               kMapFixedNoReplace = 0x100000;
constexpr long kArchSetFs = 0x1002;
constexpr long kOpenReadOnly = 0, kOpenCloseOnExec = 0x80000;
constexpr long kEnoent = 2, kEintr = 4;
constexpr long kMremapMayMove = 1, kMremapFixed = 2;
constexpr uintptr_t kPage = 4096;

long syscall6(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0) {
  long result;
  register long r10 __asm__("r10") = d;
  register long r8 __asm__("r8") = e;
  register long r9 __asm__("r9") = f;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                   : "rcx", "r11", "memory");
  return result;
}

bool failed(long result) { return result < 0 && result > -4096; }

void* mapAnonymous(uintptr_t address, size_t size, long protection, long extraFlags) {
  const long result = syscall6(kMmap, static_cast<long>(address), static_cast<long>(size),
                               protection, kMapPrivate | kMapAnonymous | extraFlags, -1, 0);
  return failed(result) ? nullptr : reinterpret_cast<void*>(result);
}

void unmap(const void* address, size_t size) {
  syscall6(kMunmap, reinterpret_cast<long>(address), static_cast<long>(size));
}

uintptr_t pageDown(uintptr_t value) { return value & ~(kPage - 1); }
uintptr_t pageUp(uintptr_t value) { return (value + kPage - 1) & ~(kPage - 1); }

size_t length(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// The file's name as the recipient started it, which every message starts
// with: the last part of argv[0] (or of the path given to execve).
const char* programName = "this program";

void setProgramName(const char* path) {
  if (path == nullptr || *path == '\0') return;
  programName = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' && c[1] != '\0') programName = c + 1;
  }
}

// Writes "NAME: " and the parts on standard error and exits with 2.
[[noreturn]] void say(const char* const* parts, int count) {
  const char* name[] = {programName, ": "};
  for (const char* part : name)
    syscall6(kWrite, 2, reinterpret_cast<long>(part), static_cast<long>(length(part)));
  for (int k = 0; k < count; ++k)
    syscall6(kWrite, 2, reinterpret_cast<long>(parts[k]), static_cast<long>(length(parts[k])));
  for (;;) syscall6(kExitGroup, 2);
}

[[noreturn]] void fail(const char* why) {
  const char* parts[] = {"File corrupted: its program cannot be unpacked (", why, ").\n"};
  say(parts, 3);
}

// `value` in decimal, in `text` (at least 21 bytes).
const char* decimal(uint64_t value, char* text) {
  char* end = text + 20;
  *end = '\0';
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

[[noreturn]] void incomplete(uint64_t present, uint64_t expected) {
  char have[21], want[21];
  const char* parts[] = {"File corrupted: the file is incomplete (", decimal(present, have), " of ",
                         decimal(expected, want), " bytes).\n"};
  say(parts, 5);
}

[[noreturn]] void tooLong(uint64_t present, uint64_t expected) {
  char have[21], want[21];
  const char* parts[] = {"File corrupted: the file has bytes after its end (",
                         decimal(present, have), " bytes, ", decimal(expected, want),
                         " expected).\n"};
  say(parts, 5);
}

// The C library's words for the errors opening or reading a file can give.
const char* errorText(long error) {
  switch (error) {
    case 1:
      return "Operation not permitted";
    case 2:
      return "No such file or directory";
    case 5:
      return "Input/output error";
    case 12:
      return "Cannot allocate memory";
    case 13:
      return "Permission denied";
    case 23:
      return "Too many open files in system";
    case 24:
      return "Too many open files";
    case 40:
      return "Too many levels of symbolic links";
    case 116:
      return "Stale file handle";
    default:
      return "error while reading";
  }
}

[[noreturn]] void unreadable(long error) {
  const char* parts[] = {"cannot read its own file (", errorText(error), ").\n"};
  say(parts, 3);
}

// The decoder's code is built with stack protection, which reads its guard
// through the thread pointer: give the loader a thread block of its own
// until the program sets up its real one.
struct ThreadBlock {
  ThreadBlock* self;
  uint64_t unused[4];
  uint64_t guard;  // at offset 0x28
  uint64_t spare[10];
};
ThreadBlock threadBlock;

// Functions a library resolves at start (choosing an implementation for
// the processor) and its constructors, should a newer decoder bring any:
// normally the C library's start-up runs them.
using Resolver = uintptr_t (*)();
using Constructor = void (*)();

}  // namespace

extern "C" {

extern const Elf64_Rela __rela_iplt_start[] __attribute__((weak));
extern const Elf64_Rela __rela_iplt_end[] __attribute__((weak));
extern const Constructor __init_array_start[] __attribute__((weak));
extern const Constructor __init_array_end[] __attribute__((weak));
extern const unsigned char __executable_start[];

// What the decoder needs from a C library. Each allocation is its own mapping,
// so that every byte the decoder used is returned before the jump.
// The decoder copies many short matches: 8 bytes at a time for those, the
// processor's string copy (fast for long runs, slow to start) for the rest.
void* memcpy(void* to, const void* from, size_t n) noexcept {
  void* start = to;
  if (n <= 64) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    for (; n >= 8; n -= 8, d += 8, s += 8) {
      uint64_t word;
      __builtin_memcpy(&word, s, 8);
      __builtin_memcpy(d, &word, 8);
    }
    for (; n > 0; --n) *d++ = *s++;
    return start;
  }
  __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  return start;
}

void* memmove(void* to, const void* from, size_t n) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d <= s || d >= s + n) return memcpy(to, from, n);
  d += n - 1;
  s += n - 1;
  __asm__ volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return to;
}

void* memset(void* to, int value, size_t n) noexcept {
  void* start = to;
  __asm__ volatile("rep stosb" : "+D"(to), "+c"(n) : "a"(value) : "memory");
  return start;
}

int memcmp(const void* a, const void* b, size_t n) noexcept {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t k = 0; k < n; ++k) {
    if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
  }
  return 0;
}

void* malloc(size_t size) noexcept {
  if (size > (size_t{1} << 40)) return nullptr;
  auto* block = static_cast<size_t*>(mapAnonymous(0, size + 16, kProtRead | kProtWrite, 0));
  if (block == nullptr) return nullptr;
  block[0] = size + 16;
  return block + 2;
}

void* calloc(size_t count, size_t size) noexcept {
  if (size != 0 && count > (size_t{1} << 40) / size) return nullptr;
  return malloc(count * size);  // fresh mappings are zeroed
}

void free(void* pointer) noexcept {
  if (pointer == nullptr) return;
  size_t* block = static_cast<size_t*>(pointer) - 2;
  unmap(block, block[0]);
}

[[noreturn]] void __stack_chk_fail() { fail("stack guard"); }

[[noreturn]] void loaderMain(uintptr_t* stack);

// Runs fn(argument) in a new thread of this process on the stack ending at
// `stackTop`; the kernel clears *thread and wakes its waiters when the
// thread ends. The new thread's id, or a negative error.
long vlt_spawn(void (*fn)(void*), void* argument, void* stackTop, int* thread);

}  // extern "C"

// CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD |
// CLONE_SYSVSEM | CLONE_CHILD_CLEARTID. The function and its argument wait
// on the new stack; the thread calls the function, then exits alone.
__asm__(
    ".text\n"
    ".globl vlt_spawn\n"
    "vlt_spawn:\n"
    "  and $-16, %rdx\n"
    "  sub $16, %rdx\n"
    "  mov %rdi, (%rdx)\n"
    "  mov %rsi, 8(%rdx)\n"
    "  mov %rcx, %r10\n"
    "  mov %rdx, %rsi\n"
    "  mov $0x250f00, %edi\n"
    "  xor %edx, %edx\n"
    "  xor %r8d, %r8d\n"
    "  mov $56, %eax\n"
    "  syscall\n"
    "  test %rax, %rax\n"
    "  jnz 1f\n"
    "  xor %ebp, %ebp\n"
    "  pop %rax\n"
    "  pop %rdi\n"
    "  call *%rax\n"
    "  mov $60, %eax\n"
    "  xor %edi, %edi\n"
    "  syscall\n"
    "  hlt\n"
    "1:\n"
    "  ret\n");

// The kernel starts here with the argument count on top of the stack.
__asm__(
    ".text\n"
    ".globl _start\n"
    "_start:\n"
    "  xor %ebp, %ebp\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call loaderMain\n"
    "  hlt\n");

namespace {

void prepareRuntime(const Elf64_auxv_t* aux) {
  for (; aux->a_type != AT_NULL; ++aux) {
    if (aux->a_type == AT_RANDOM) {
      threadBlock.guard = *reinterpret_cast<const uint64_t*>(aux->a_un.a_val) & ~uint64_t{0xFF};
    }
  }
  threadBlock.self = &threadBlock;
  if (failed(syscall6(kArchPrctl, kArchSetFs, reinterpret_cast<long>(&threadBlock)))) {
    fail("thread pointer");
  }
  for (const Elf64_Rela* r = __rela_iplt_start; r < __rela_iplt_end; ++r) {
    if (ELF64_R_TYPE(r->r_info) != R_X86_64_IRELATIVE) fail("relocation");
    const auto resolver = reinterpret_cast<Resolver>(r->r_addend);
    *reinterpret_cast<uintptr_t*>(r->r_offset) = resolver();
  }
  for (const Constructor* c = __init_array_start; c < __init_array_end; ++c) (*c)();
}

// The decoded program: an anonymous mapping, unmapped by the destructor.
class Image {
 public:
  explicit Image(size_t size)
      : size_(size),
        bytes_(static_cast<unsigned char*>(
            mapAnonymous(0, size, kProtRead | kProtWrite, kMapPopulate))) {
    if (bytes_ == nullptr) fail("not enough memory");
  }
  ~Image() { unmap(bytes_, size_); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  unsigned char* bytes() const { return bytes_; }
  size_t size() const { return size_; }

 private:
  size_t size_;
  unsigned char* bytes_;
};

// One part of the program: its stream, where it is decoded to and the hash
// of its bytes once the transform is undone.
struct Part {
  const unsigned char* stream = nullptr;
  uint64_t streamSize = 0;
  unsigned char* out = nullptr;
  uint64_t position = 0;  // in the program
  uint64_t outSize = 0;
  uint64_t hash = 0;
  bool decoded = false;
  volatile int thread = 0;  // non-zero while a helper thread decodes it
};

void* decoderAlloc(void*, size_t size) { return malloc(size); }
void decoderFree(void*, void* pointer) { free(pointer); }

// The decoder's state, destroyed (and all its memory returned) on return.
class Decoder {
 public:
  Decoder() : state_(BrotliDecoderCreateInstance(decoderAlloc, decoderFree, nullptr)) {}
  ~Decoder() {
    if (state_ != nullptr) BrotliDecoderDestroyInstance(state_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  BrotliDecoderState* state() const { return state_; }

 private:
  BrotliDecoderState* state_;
};

void decodePart(void* argument) {
  Part& part = *static_cast<Part*>(argument);
  {
    Decoder decoder;
    if (decoder.state() == nullptr) return;
    size_t inLeft = part.streamSize, outLeft = part.outSize;
    const uint8_t* in = part.stream;
    uint8_t* out = part.out;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.state(), &inLeft, &in, &outLeft, &out, nullptr);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || inLeft != 0 || outLeft != 0) return;
  }
  packed::decodeX86Calls(part.out, part.outSize, part.position);
  part.decoded = XXH3_64bits(part.out, part.outSize) == part.hash;
}

// A helper thread for one part, with a stack of its own. The kernel clears
// `thread` and wakes the waiter when the thread has ended, so its stack can
// be returned then.
constexpr size_t kHelperStack = 256 * 1024;
constexpr long kFutexWait = 0;

bool startHelper(Part& part, void*& stack) {
  stack = mapAnonymous(0, kHelperStack, kProtRead | kProtWrite, 0);
  if (stack == nullptr) return false;
  part.thread = 1;
  if (vlt_spawn(decodePart, &part, static_cast<unsigned char*>(stack) + kHelperStack,
                const_cast<int*>(&part.thread)) <= 0) {
    part.thread = 0;
    unmap(stack, kHelperStack);
    stack = nullptr;
    return false;
  }
  return true;
}

void joinHelper(Part& part, void* stack) {
  for (int value = part.thread; value != 0; value = part.thread) {
    syscall6(kFutex, reinterpret_cast<long>(&part.thread), kFutexWait, value);
  }
  unmap(stack, kHelperStack);
}

// Reads the part table of the packed program at `header` (`available`
// bytes) and decodes every part, the first in this thread and the others in
// helper threads (or here, when none can be started).
void decode(Image& image, const unsigned char* header, uint64_t available) {
  const uint64_t count = packed::readU64(header + 16);
  if (count == 0 || count > packed::kMaxParts) fail("part count");
  const uint64_t tableEnd = packed::kHeaderSize + count * packed::kPartEntrySize;
  if (tableEnd > available) fail("part table");
  Part parts[packed::kMaxParts];
  uint64_t nextOut = 0, nextStream = tableEnd;
  for (uint64_t k = 0; k < count; ++k) {
    const unsigned char* entry = header + packed::kHeaderSize + k * packed::kPartEntrySize;
    const uint64_t outAt = packed::readU64(entry), outSize = packed::readU64(entry + 8);
    const uint64_t streamSize = packed::readU64(entry + 16);
    parts[k].hash = packed::readU64(entry + 24);
    if (outAt != nextOut || outSize > image.size() - outAt || outSize == 0) fail("part table");
    if (streamSize > available - nextStream) fail("stream size");
    parts[k].stream = header + nextStream;
    parts[k].streamSize = streamSize;
    parts[k].out = image.bytes() + outAt;
    parts[k].position = outAt;
    parts[k].outSize = outSize;
    nextOut += outSize;
    nextStream += streamSize;
  }
  if (nextOut != image.size()) fail("part table");

  void* stacks[packed::kMaxParts] = {};
  for (uint64_t k = 1; k < count; ++k) {
    if (!startHelper(parts[k], stacks[k])) decodePart(&parts[k]);
  }
  decodePart(&parts[0]);
  bool decoded = true;
  for (uint64_t k = 0; k < count; ++k) {
    if (stacks[k] != nullptr) joinHelper(parts[k], stacks[k]);
    decoded = decoded && parts[k].decoded;
  }
  if (!decoded) fail("stream");
}

// The loader's own file, open for reading: /proc/self/exe, or where /proc
// is missing (an empty chroot) the path the kernel was given, as it was
// given (the working folder has not changed since). Ends the process with
// the reason when neither opens.
class OwnFile {
 public:
  explicit OwnFile(const char* startedAs) {
    fd_ =
        syscall6(kOpen, reinterpret_cast<long>("/proc/self/exe"), kOpenReadOnly | kOpenCloseOnExec);
    if (fd_ == -kEnoent && startedAs != nullptr) {
      fd_ = syscall6(kOpen, reinterpret_cast<long>(startedAs), kOpenReadOnly | kOpenCloseOnExec);
    }
    if (failed(fd_)) unreadable(-fd_);
    struct {
      uint64_t unused[6];
      int64_t size;  // st_size, at offset 48 of x86-64's struct stat
      uint64_t rest[11];
    } status{};
    const long result = syscall6(kFstat, fd_, reinterpret_cast<long>(&status));
    if (failed(result)) unreadable(-result);
    size_ = status.size < 0 ? 0 : static_cast<uint64_t>(status.size);
  }
  ~OwnFile() { syscall6(kClose, fd_); }
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;
  uint64_t size() const { return size_; }

  // Reads `count` bytes at `offset`; a read error ends the process, and
  // so does a file shorter than `expected` bytes (the file changed under
  // the loader).
  void read(unsigned char* to, uint64_t count, uint64_t offset, uint64_t expected) const {
    while (count > 0) {
      const long n = syscall6(kPread, fd_, reinterpret_cast<long>(to), static_cast<long>(count),
                              static_cast<long>(offset));
      if (n == -kEintr) continue;
      if (failed(n)) unreadable(-n);
      if (n == 0) incomplete(offset, expected);
      to += n;
      count -= static_cast<uint64_t>(n);
      offset += static_cast<uint64_t>(n);
    }
  }

 private:
  long fd_ = -1;
  uint64_t size_ = 0;
};

// The program's part of the file (the loader's part and the packed program
// after it), read into anonymous memory once the seal record says the file
// is whole; unmapped by the destructor.
class PackedProgram {
 public:
  explicit PackedProgram(const OwnFile& file) {
    // The record lies just before the program header table the kernel has
    // read; the ELF header the kernel mapped says where that is.
    const auto* elf = reinterpret_cast<const Elf64_Ehdr*>(__executable_start);
    const uint64_t tableEnd = elf->e_phoff + uint64_t{elf->e_phnum} * sizeof(Elf64_Phdr);
    if (elf->e_phoff < seal::kSize) fail("record");
    unsigned char record[seal::kSize];
    file.read(record, seal::kSize, elf->e_phoff - seal::kSize, tableEnd);
    if (memcmp(record, seal::kMagic, sizeof seal::kMagic) != 0) fail("record");
    payloadAt_ = seal::readU64(record + seal::kPayloadAtField);
    size_ = seal::readU64(record + seal::kProgramSizeField);
    const uint64_t archiveSize = seal::readU64(record + seal::kArchiveSizeField);
    if (payloadAt_ != tableEnd || size_ < payloadAt_ + packed::kHeaderSize ||
        size_ > (uint64_t{1} << 31) || archiveSize > (uint64_t{1} << 62)) {
      fail("record");
    }
    // A sealed file ends with its archive and the 4-byte trailer; the
    // program alone, or one an earlier build appended an archive to
    // without sealing it, needs only its own bytes.
    const uint64_t expected = archiveSize != 0 ? size_ + archiveSize + 4 : size_;
    if (file.size() < expected) incomplete(file.size(), expected);
    if (archiveSize != 0 && file.size() > expected) tooLong(file.size(), expected);

    bytes_ =
        static_cast<unsigned char*>(mapAnonymous(0, size_, kProtRead | kProtWrite, kMapPopulate));
    if (bytes_ == nullptr) fail("not enough memory");
    file.read(bytes_, size_, 0, expected);
    // The loader's part is checked as the packer hashed it: with the
    // fields the stand-alone build fills in, and the hash, as zero.
    unsigned char* loaderRecord = bytes_ + (elf->e_phoff - seal::kSize);
    const uint64_t hash = seal::readU64(loaderRecord + seal::kLoaderHashField);
    memset(loaderRecord + seal::kUnhashedFrom, 0, seal::kSize - seal::kUnhashedFrom);
    if (XXH3_64bits(bytes_, payloadAt_) != hash) fail("loader");
    if (memcmp(payload(), packed::kMagic, sizeof packed::kMagic) != 0) fail("header");
  }
  ~PackedProgram() { unmap(bytes_, size_); }
  PackedProgram(const PackedProgram&) = delete;
  PackedProgram& operator=(const PackedProgram&) = delete;

  const unsigned char* payload() const { return bytes_ + payloadAt_; }
  uint64_t payloadSize() const { return size_ - payloadAt_; }
  uint64_t programSize() const {
    const uint64_t size = packed::readU64(payload() + 8);
    if (size < sizeof(Elf64_Ehdr) || size > (uint64_t{1} << 30)) fail("program size");
    return size;
  }

 private:
  uint64_t payloadAt_ = 0;
  uint64_t size_ = 0;
  unsigned char* bytes_ = nullptr;
};

struct Program {
  uintptr_t entry = 0;
  uintptr_t headers = 0;  // where the program headers are once mapped
  uint64_t headerCount = 0;
};

// Checks the decoded executable and maps its loadable segments.
Program place(const Image& image) {
  const unsigned char* bytes = image.bytes();
  const auto* elf = reinterpret_cast<const Elf64_Ehdr*>(bytes);
  if (image.size() < sizeof(Elf64_Ehdr) || memcmp(elf->e_ident, ELFMAG, SELFMAG) != 0 ||
      elf->e_ident[EI_CLASS] != ELFCLASS64 || elf->e_ident[EI_DATA] != ELFDATA2LSB ||
      elf->e_type != ET_EXEC || elf->e_machine != EM_X86_64 ||
      elf->e_phentsize != sizeof(Elf64_Phdr) || elf->e_phnum == 0 || elf->e_phnum > 64 ||
      elf->e_phoff > image.size() ||
      image.size() - elf->e_phoff < uint64_t{elf->e_phnum} * sizeof(Elf64_Phdr)) {
    fail("not a static x86-64 program");
  }
  // A copy of the headers: the image's pages move into place below.
  const int phnum = elf->e_phnum;
  Elf64_Phdr segments[64];
  memcpy(segments, bytes + elf->e_phoff, phnum * sizeof(Elf64_Phdr));
  const auto ceiling = reinterpret_cast<uintptr_t>(__executable_start);
  Program program{elf->e_entry, 0, elf->e_phnum};
  uintptr_t low = UINTPTR_MAX, high = 0;
  for (int k = 0; k < phnum; ++k) {
    const Elf64_Phdr& s = segments[k];
    if (s.p_type == PT_INTERP || s.p_type == PT_DYNAMIC) fail("not a static program");
    if (s.p_type == PT_PHDR) program.headers = s.p_vaddr;
    if (s.p_type != PT_LOAD) continue;
    if (s.p_offset > image.size() || image.size() - s.p_offset < s.p_filesz ||
        s.p_filesz > s.p_memsz || s.p_vaddr < 0x10000 || s.p_memsz > ceiling ||
        s.p_vaddr > ceiling - s.p_memsz || (s.p_vaddr - s.p_offset) % kPage != 0) {
      fail("segment outside its place");
    }
    if (program.headers == 0 && s.p_offset <= elf->e_phoff &&
        elf->e_phoff - s.p_offset < s.p_filesz) {
      program.headers = s.p_vaddr + (elf->e_phoff - s.p_offset);
    }
    low = pageDown(s.p_vaddr) < low ? pageDown(s.p_vaddr) : low;
    high = pageUp(s.p_vaddr + s.p_memsz) > high ? pageUp(s.p_vaddr + s.p_memsz) : high;
  }
  if (high == 0 || program.headers == 0 || program.entry < low || program.entry >= high) {
    fail("no entry point");
  }

  // One reservation for the whole span; a kernel older than 4.17 takes
  // MAP_FIXED_NOREPLACE as a hint only, so the address is checked too.
  void* span = mapAnonymous(low, high - low, kProtRead | kProtWrite, kMapFixedNoReplace);
  if (span != reinterpret_cast<void*>(low)) {
    if (span != nullptr) unmap(span, high - low);
    fail("its addresses are in use");
  }
  // A segment's file offset and address agree modulo the page size, so the
  // whole pages of its bytes are moved from the image to their place rather
  // than copied (the image's pages are new to the process and its place's
  // would be too; touching each only once halves what unpacking costs the
  // memory system). The bytes on a segment's first and last page, which it
  // may share with another, are copied first, while every page is still in
  // the image; the rest of those pages stays zero.
  for (int k = 0; k < phnum; ++k) {
    const Elf64_Phdr& s = segments[k];
    if (s.p_type != PT_LOAD) continue;
    const uintptr_t end = s.p_vaddr + s.p_filesz;
    const uintptr_t wholeFrom = pageUp(s.p_vaddr), wholeTo = pageDown(end);
    if (wholeFrom >= wholeTo) {
      memcpy(reinterpret_cast<void*>(s.p_vaddr), bytes + s.p_offset, s.p_filesz);
      continue;
    }
    memcpy(reinterpret_cast<void*>(s.p_vaddr), bytes + s.p_offset, wholeFrom - s.p_vaddr);
    memcpy(reinterpret_cast<void*>(wholeTo), bytes + s.p_offset + (wholeTo - s.p_vaddr),
           end - wholeTo);
  }
  for (int k = 0; k < phnum; ++k) {
    const Elf64_Phdr& s = segments[k];
    if (s.p_type != PT_LOAD) continue;
    const uintptr_t wholeFrom = pageUp(s.p_vaddr), wholeTo = pageDown(s.p_vaddr + s.p_filesz);
    if (wholeFrom >= wholeTo) continue;
    const long from = reinterpret_cast<long>(bytes + s.p_offset + (wholeFrom - s.p_vaddr));
    const long result = syscall6(kMremap, from, static_cast<long>(wholeTo - wholeFrom),
                                 static_cast<long>(wholeTo - wholeFrom),
                                 kMremapMayMove | kMremapFixed, static_cast<long>(wholeFrom));
    if (result != static_cast<long>(wholeFrom)) fail("overlapping segments");
  }
  // Each segment's pages get its protection (a page two segments share gets
  // both); pages between segments are returned.
  uintptr_t done = low;
  long previous = 0;
  for (int k = 0; k < phnum; ++k) {
    const Elf64_Phdr& s = segments[k];
    if (s.p_type != PT_LOAD) continue;
    const long protection = ((s.p_flags & PF_R) != 0 ? kProtRead : 0) |
                            ((s.p_flags & PF_W) != 0 ? kProtWrite : 0) |
                            ((s.p_flags & PF_X) != 0 ? kProtExec : 0);
    uintptr_t from = pageDown(s.p_vaddr);
    const uintptr_t to = pageUp(s.p_vaddr + s.p_memsz);
    if (from < done) {  // shares its first page with the segment before
      syscall6(kMprotect, static_cast<long>(from), kPage, protection | previous);
      from += kPage;
    } else if (from > done) {
      unmap(reinterpret_cast<void*>(done), from - done);
    }
    if (to > from)
      syscall6(kMprotect, static_cast<long>(from), static_cast<long>(to - from), protection);
    done = to > done ? to : done;
    previous = protection;
  }
  return program;
}

// Points the auxiliary vector at the program rather than at the loader.
void retarget(Elf64_auxv_t* aux, const Program& program) {
  for (; aux->a_type != AT_NULL; ++aux) {
    switch (aux->a_type) {
      case AT_PHDR:
        aux->a_un.a_val = program.headers;
        break;
      case AT_PHNUM:
        aux->a_un.a_val = program.headerCount;
        break;
      case AT_PHENT:
        aux->a_un.a_val = sizeof(Elf64_Phdr);
        break;
      case AT_ENTRY:
        aux->a_un.a_val = program.entry;
        break;
      case AT_BASE:
        aux->a_un.a_val = 0;
        break;
      default:
        break;
    }
  }
}

}  // namespace

extern "C" [[noreturn]] void loaderMain(uintptr_t* stack) {
  const uintptr_t argc = stack[0];
  uintptr_t* cursor = stack + 1 + argc + 1;  // past the arguments and their null
  while (*cursor != 0) ++cursor;             // past the environment
  auto* aux = reinterpret_cast<Elf64_auxv_t*>(cursor + 1);
  // The program hardens itself the same way when it starts; doing it here
  // already keeps a process stopped while it unpacks from leaving a core
  // file behind.
  syscall6(kPrctl, kPrSetDumpable, 0);
  const uint64_t noCore[2] = {0, 0};
  syscall6(kSetrlimit, kRlimitCore, reinterpret_cast<long>(noCore));
  const char* startedAs = nullptr;
  for (const Elf64_auxv_t* a = aux; a->a_type != AT_NULL; ++a) {
    if (a->a_type == AT_EXECFN) startedAs = reinterpret_cast<const char*>(a->a_un.a_val);
  }
  setProgramName(startedAs);
  if (argc > 0) setProgramName(reinterpret_cast<const char*>(stack[1]));
  prepareRuntime(aux);

  Program program;
  {
    const OwnFile file(startedAs);
    const PackedProgram packedProgram(file);
    Image image(packedProgram.programSize());
    decode(image, packedProgram.payload(), packedProgram.payloadSize());
    program = place(image);
  }
  retarget(aux, program);

  // The program's own start-up sets the thread pointer again, and takes a
  // zero in rdx as "no finaliser of a dynamic loader to register".
  __asm__ volatile(
      "mov %%rax, %%rsp\n\t"
      "xor %%edx, %%edx\n\t"
      "xor %%ebp, %%ebp\n\t"
      "jmp *%%rcx"
      :
      : "a"(stack), "c"(program.entry)
      : "memory");
  __builtin_unreachable();
}
