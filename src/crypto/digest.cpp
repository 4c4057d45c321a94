// BLAKE2b-256 through libsodium, whose state stays out of the header.
#include "crypto/digest.h"

#include <sodium.h>

namespace vaultine::crypto {

struct Blake2b256::State {
  crypto_generichash_state state;
};

Blake2b256::Blake2b256() : state_(std::make_unique<State>()) {
  // Picks the processor's fastest implementation (once per process); should
  // it fail, the portable one hashes the same.
  [[maybe_unused]] const int ready = ::sodium_init();
  crypto_generichash_init(&state_->state, nullptr, 0, kSize);
}

Blake2b256::~Blake2b256() = default;

void Blake2b256::update(const void* data, std::size_t size) {
  crypto_generichash_update(&state_->state, static_cast<const unsigned char*>(data), size);
}

Blake2b256::Digest Blake2b256::finish() {
  Digest digest{};
  crypto_generichash_final(&state_->state, digest.data(), digest.size());
  return digest;
}

}  // namespace vaultine::crypto
