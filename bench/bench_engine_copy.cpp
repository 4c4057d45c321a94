// Crypt and Decrypt of a 1 GiB file against a plain copy loop of the same
// file with 100000-byte reads and writes, measured side by side in RAM
// (/dev/shm). Every engine output is flushed and renamed into place once
// complete, so the copy loop is timed both bare and with the same flush
// and rename. Goal: each engine operation at most 1.3 times the copy with
// flush and rename.
// Usage: bench_engine_copy [FOLDER] [MiB]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "crypto/kvcrypt.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// `durable`: written under a temporary name, flushed, then renamed, as the
// engines do.
bool copyLoop(const std::string& from, const std::string& to, bool durable) {
  const std::string written = durable ? to + ".tmp" : to;
  int in = ::open(from.c_str(), O_RDONLY);
  int out = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0) return false;
  std::vector<char> buffer(100000);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  if (durable) ok = ::fsync(out) == 0 && ok;
  ::close(in);
  ::close(out);
  if (durable) ok = ::rename(written.c_str(), to.c_str()) == 0 && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/dev/shm";
  const long mib = argc > 2 ? std::atol(argv[2]) : 1024;
  const std::string base = folder + "/vaultine-bench-" + std::to_string(::getpid());
  const std::string plain = base + ".bin", copy = base + ".copy", enc = base + ".vlt";
  const std::string outDir = base + "-out/";
  ::mkdir(outDir.c_str(), 0700);

  {
    int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + 7);
    for (long i = 0; i < mib; ++i) {
      if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) return 2;
    }
    ::close(fd);
  }

  vaultine::crypto::TKVCrypt engine;
  engine.setPassword("benchmark password");
  engine.setTir(582417);
  engine.setVerif("c2gqgvpgoblpbcmjpdujsmc");
  engine.setRenameOnCrypt(false);
  bool ok = true;
  engine.OnError = [&](vaultine::crypto::KVFileEngine&) { ok = false; };
  engine.OnBadPassword = [&](vaultine::crypto::KVFileEngine&) { ok = false; };

  double bestCopy = 1e30, bestDurable = 1e30, bestCrypt = 1e30, bestDecrypt = 1e30;
  for (int trial = 0; trial < 3 && ok; ++trial) {
    ::unlink(copy.c_str());
    ::unlink(enc.c_str());
    ::unlink((outDir + "vaultine-bench.bin").c_str());
    auto start = Clock::now();
    ok = copyLoop(plain, copy, false) && ok;
    bestCopy = std::min(bestCopy, secondsSince(start));
    ::unlink(copy.c_str());
    start = Clock::now();
    ok = copyLoop(plain, copy, true) && ok;
    bestDurable = std::min(bestDurable, secondsSince(start));

    engine.setInFile(plain);
    engine.setOutFile(enc);
    start = Clock::now();
    engine.Crypt();
    bestCrypt = std::min(bestCrypt, secondsSince(start));

    ::unlink(plain.c_str() + 0);  // decrypting restores it under its stored name
    engine.setInFile(enc);
    engine.setOutFile(folder + "/x");
    start = Clock::now();
    engine.Decrypt();
    bestDecrypt = std::min(bestDecrypt, secondsSince(start));
  }
  ::unlink(plain.c_str());
  ::unlink(copy.c_str());
  ::unlink(enc.c_str());
  ::rmdir(outDir.c_str());
  if (!ok) {
    std::fprintf(stderr, "bench_engine_copy: an operation failed\n");
    return 1;
  }
  const double mb = static_cast<double>(mib) * 1.048576;
  std::printf("%ld MiB in %s, best of 3\n", mib, folder.c_str());
  std::printf("%-24s %9s %10s %10s %12s %6s\n", "operation", "seconds", "MB/s", "vs copy",
              "vs copy+sync", "goal");
  const auto row = [&](const char* name, double seconds, const char* goal) {
    std::printf("%-24s %9.3f %10.0f %10.2f %12.2f %6s\n", name, seconds, mb / seconds,
                seconds / bestCopy, seconds / bestDurable, goal);
  };
  row("copy loop (100000 B)", bestCopy, "");
  row("copy + flush + rename", bestDurable, "");
  row("Crypt", bestCrypt, "1.30");
  row("Decrypt", bestDecrypt, "1.30");
  return 0;
}
