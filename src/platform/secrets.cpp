// Process hardening and wiped, locked text for passwords.
#include "platform/secrets.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstring>

namespace vaultine::platform {
namespace {

// Beyond the small-string buffer, so the text always lives on the heap
// where it can be locked.
constexpr std::size_t kInitialCapacity = 256;

}  // namespace

void hardenProcess() {
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

void wipeBytes(void* data, std::size_t size) {
  if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

SecretText::SecretText() {
  text_.reserve(kInitialCapacity);
  lock();
}

SecretText::~SecretText() { unlockAndWipe(); }

void SecretText::assign(std::string_view text) {
  if (text.size() > text_.capacity()) {
    // A larger buffer: the old one is wiped before it is given back.
    std::string larger;
    larger.reserve(text.size());
    unlockAndWipe();
    text_.swap(larger);
    lock();
  }
  wipe();
  text_.append(text);
}

void SecretText::wipe() {
  wipeBytes(text_.data(), text_.capacity());
  text_.clear();
}

void SecretText::lock() {
  // Best effort: a low RLIMIT_MEMLOCK leaves the text unlocked but still wiped.
  locked_ = ::mlock(text_.data(), text_.capacity() + 1) == 0;
}

void SecretText::unlockAndWipe() {
  wipeBytes(text_.data(), text_.capacity());
  text_.clear();
  if (locked_) ::munlock(text_.data(), text_.capacity() + 1);
  locked_ = false;
}

}  // namespace vaultine::platform
