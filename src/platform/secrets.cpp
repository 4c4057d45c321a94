// Process hardening and guarded, locked, wiped memory for passwords.
#include "platform/secrets.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <utility>

namespace vaultine::platform {
namespace {

// A typical password fits without growing, and growing is rare after that.
constexpr std::size_t kInitialCapacity = 256;

std::size_t pageSize() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

void hardenProcess() {
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

void wipeBytes(void* data, std::size_t size) {
  if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

namespace {

#if defined(__x86_64__)
[[gnu::target("avx")]] void zeroAvxRegisters() {
  __asm__ __volatile__("vzeroall" ::
                           : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                             "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

[[gnu::target("avx512f")]] void zeroUpperAvx512Registers() {
#define VAULTINE_ZERO(n) "vpxord %%zmm" #n ", %%zmm" #n ", %%zmm" #n "\n\t"
  __asm__ __volatile__(
      VAULTINE_ZERO(16) VAULTINE_ZERO(17) VAULTINE_ZERO(18) VAULTINE_ZERO(19) VAULTINE_ZERO(20)
          VAULTINE_ZERO(21) VAULTINE_ZERO(22) VAULTINE_ZERO(23) VAULTINE_ZERO(24) VAULTINE_ZERO(25)
              VAULTINE_ZERO(26) VAULTINE_ZERO(27) VAULTINE_ZERO(28) VAULTINE_ZERO(29)
                  VAULTINE_ZERO(30) VAULTINE_ZERO(31)::
                      : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23",
                        "xmm24", "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
#undef VAULTINE_ZERO
}
#endif

// Vector registers keep what the ciphers last held in them, and the dynamic
// linker's lazy binding, like a signal, saves all of them on the stack.
void zeroVectorRegisters() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f")) zeroUpperAvx512Registers();
  if (__builtin_cpu_supports("avx")) {
    zeroAvxRegisters();
  } else {
    __asm__ __volatile__(
        "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
        "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
        "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
        "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
        "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
        "pxor %%xmm15, %%xmm15" ::
            : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
              "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
  }
#endif
}

}  // namespace

__attribute__((noinline)) void wipeStackBelow(std::size_t size) {
  // A frame of `size` bytes laid over what the callees used; alloca keeps
  // it on the stack whatever the size.
  auto* area = static_cast<unsigned char*>(__builtin_alloca(size));
  wipeBytes(area, size);
  zeroVectorRegisters();
  // Keeps the call from becoming a tail call that would reuse this frame.
  __asm__ __volatile__("" : : "r"(area) : "memory");
}

SecretBytes::SecretBytes(std::size_t size) {
  if (size == 0) return;
  const std::size_t page = pageSize();
  const std::size_t inner = (size + page - 1) / page * page;
  const std::size_t total = inner + 2 * page;
  void* mapping = ::mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  mapping_ = static_cast<uint8_t*>(mapping);
  mapped_ = total;
  uint8_t* inside = mapping_ + page;
  if (::mprotect(inside, inner, PROT_READ | PROT_WRITE) != 0) {
    ::munmap(mapping_, mapped_);
    mapping_ = nullptr;
    throw std::bad_alloc();
  }
  ::madvise(inside, inner, MADV_DONTDUMP);
  // Best effort: a low RLIMIT_MEMLOCK leaves the bytes unlocked but still
  // guarded and wiped.
  locked_ = ::mlock(inside, inner) == 0;
  // The bytes end against the upper guard page, so running past them faults.
  data_ = inside + (inner - size);
  size_ = size;
}

SecretBytes::~SecretBytes() { release(); }

SecretBytes::SecretBytes(const SecretBytes& other) : SecretBytes(other.size_) {
  if (size_ != 0) std::memcpy(data_, other.data_, size_);
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
  if (this != &other) {
    SecretBytes copy(other);
    *this = std::move(copy);
  }
  return *this;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      locked_(std::exchange(other.locked_, false)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    release();
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    locked_ = std::exchange(other.locked_, false);
  }
  return *this;
}

void SecretBytes::release() noexcept {
  if (mapping_ == nullptr) return;
  const std::size_t page = pageSize();
  const std::size_t inner = mapped_ - 2 * page;
  wipeBytes(mapping_ + page, inner);
  if (locked_) ::munlock(mapping_ + page, inner);
  ::munmap(mapping_, mapped_);
  mapping_ = nullptr;
  mapped_ = 0;
  data_ = nullptr;
  size_ = 0;
  locked_ = false;
}

SecretText::SecretText() : bytes_(kInitialCapacity) {}

void SecretText::assign(std::string_view text) {
  if (text.size() > bytes_.size()) {
    // The old region is wiped as it goes.
    SecretBytes larger(text.size());
    std::memcpy(larger.data(), text.data(), text.size());
    bytes_ = std::move(larger);
  } else {
    wipe();
    if (!text.empty()) std::memmove(bytes_.data(), text.data(), text.size());
  }
  size_ = text.size();
}

void SecretText::wipe() {
  wipeBytes(bytes_.data(), bytes_.size());
  size_ = 0;
}

}  // namespace vaultine::platform
