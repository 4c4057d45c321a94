// Keystream throughput in memory, per kernel path, against the goal of
// 5 GB/s. Each path enciphers the same 4 MiB buffer repeatedly.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "crypto/keystream.h"

int main() {
  using namespace vaultine::crypto;
  using Clock = std::chrono::steady_clock;
  constexpr double kGoal = 5.0;  // GB/s
  std::vector<uint8_t> buffer(4 << 20, 0x5A);
  const std::string password = "benchmark password";

  std::printf("%-10s %12s %12s\n", "path", "GB/s", "goal GB/s");
  for (KernelPath path : availableKernelPaths()) {
    Keystream ks(password, 582417);
    ks.setKernelPath(path);
    // Enough rounds for about half a second on the fast paths.
    const int rounds = path == KernelPath::Plain ? 20 : 200;
    double best = 1e30;
    for (int trial = 0; trial < 3; ++trial) {
      const auto start = Clock::now();
      for (int r = 0; r < rounds; ++r) ks.encipher(buffer.data(), buffer.size());
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      best = std::min(best, seconds);
    }
    const double gbps = static_cast<double>(buffer.size()) * rounds / best / 1e9;
    std::printf("%-10s %12.2f %12.2f%s\n", kernelPathName(path), gbps, kGoal,
                path == bestKernelPath() ? "   (used)" : "");
  }
  return buffer[0] == 0x42 ? 1 : 0;  // keeps the work observable
}
