// Random bytes from the kernel: the getrandom system call, or /dev/urandom
// where the kernel is older than 3.17 or a sandbox refuses the call. Made
// by system call rather than through a C library function, so that the
// programs need no recent C library (vlt-stub must start on any x86-64
// Linux).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vaultine::platform {

// Fills `size` bytes of `buffer`; false when no source could give them all.
[[nodiscard]] bool randomBytes(void* buffer, std::size_t size);

// A random 64-bit number, for names that must not be guessed or collide.
// Falls back on the clock and the process id when randomBytes fails.
uint64_t randomNumber();

// The fallback source on its own: `size` bytes read from the device (or
// file) `path`. Separate so that it can be checked where getrandom works.
[[nodiscard]] bool randomBytesFromDevice(void* buffer, std::size_t size, const std::string& path);

}  // namespace vaultine::platform
