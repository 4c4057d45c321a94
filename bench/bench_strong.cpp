// Strong encryption (TKVCryptS) of a 1 GiB file against
// `openssl enc -aes-256-cbc -pbkdf2 -iter 1` on the same file, side by side
// in RAM (/dev/shm). The one-time Argon2id key derivation is left out of the
// engine's time (the engine keeps its key for the files that follow) and
// printed on its own. Goal: the engine at least twice as fast as openssl.
// Usage: bench_strong [FOLDER] [MiB]
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "crypto/kvcrypt_s.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs openssl on the file; false when it cannot run or fails.
bool runOpenssl(const std::string& in, const std::string& out) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::execlp("openssl", "openssl", "enc", "-aes-256-cbc", "-pbkdf2", "-iter", "1", "-pass",
             "pass:x", "-in", in.c_str(), "-out", out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/dev/shm";
  const long mib = argc > 2 ? std::atol(argv[2]) : 1024;
  const std::string base = folder + "/vaultine-bench-strong-" + std::to_string(::getpid());
  const std::string plain = base + ".bin", reference = base + ".enc", enc = base + ".vlt";
  const std::string small = base + ".small";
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
    fd = ::open(small.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::close(fd);
  }

  vaultine::crypto::TKVCryptS engine;
  engine.setPassword("benchmark password");
  engine.setRenameOnCrypt(false);
  engine.setOverwrite(true);
  bool ok = true;
  engine.OnError = [&](vaultine::crypto::KVFileEngine&) { ok = false; };
  engine.OnBadPassword = [&](vaultine::crypto::KVFileEngine&) { ok = false; };

  // The derivation alone, at the engine's cost for new files.
  if (::sodium_init() < 0) return 2;
  double derivation = 1e30;
  {
    unsigned char key[32], salt[crypto_pwhash_SALTBYTES] = {};
    const std::string password = "benchmark password";
    for (int trial = 0; trial < 3; ++trial) {
      const auto start = Clock::now();
      if (::crypto_pwhash(key, sizeof key, password.data(), password.size(), salt,
                          engine.OpsLimit(), engine.MemLimit(),
                          crypto_pwhash_ALG_ARGON2ID13) != 0) {
        ok = false;
      }
      derivation = std::min(derivation, secondsSince(start));
    }
    ::sodium_memzero(key, sizeof key);
  }
  // A first, empty file makes the engine derive and keep its key.
  engine.setInFile(small);
  engine.setOutFile(enc);
  const auto warmStart = Clock::now();
  engine.Crypt();
  const double firstFile = secondsSince(warmStart);

  double bestOpenssl = 1e30, bestCrypt = 1e30, bestDecrypt = 1e30;
  for (int trial = 0; trial < 3 && ok; ++trial) {
    ::unlink(reference.c_str());
    auto start = Clock::now();
    ok = runOpenssl(plain, reference) && ok;
    bestOpenssl = std::min(bestOpenssl, secondsSince(start));
    ::unlink(reference.c_str());

    engine.setInFile(plain);
    engine.setOutFile(enc);
    start = Clock::now();
    engine.Crypt();
    bestCrypt = std::min(bestCrypt, secondsSince(start));

    engine.setInFile(enc);
    engine.setOutFile(outDir + "x");
    start = Clock::now();
    engine.Decrypt();
    bestDecrypt = std::min(bestDecrypt, secondsSince(start));
    ::unlink((outDir + plain.substr(plain.rfind('/') + 1)).c_str());
  }
  for (const std::string& path : {plain, reference, enc, small}) ::unlink(path.c_str());
  ::rmdir(outDir.c_str());
  if (!ok) {
    std::fprintf(stderr, "bench_strong: an operation failed (is openssl installed?)\n");
    return 1;
  }
  const double mb = static_cast<double>(mib) * 1.048576;
  std::printf("%ld MiB in %s, best of 3; Argon2id opslimit %llu, memlimit %zu MiB\n", mib,
              folder.c_str(), static_cast<unsigned long long>(engine.OpsLimit()),
              engine.MemLimit() >> 20);
  std::printf("%-30s %9s %10s %8s %6s\n", "operation", "seconds", "MB/s", "ratio", "goal");
  std::printf("%-30s %9.3f %10.0f %8s %6s\n", "openssl enc -aes-256-cbc", bestOpenssl,
              mb / bestOpenssl, "1.00", "");
  std::printf("%-30s %9.3f %10.0f %8.2f %6s\n", "strong Crypt (key kept)", bestCrypt,
              mb / bestCrypt, bestOpenssl / bestCrypt, ">=2.00");
  std::printf("%-30s %9.3f %10.0f %8.2f %6s\n", "strong Decrypt (key kept)", bestDecrypt,
              mb / bestDecrypt, bestOpenssl / bestDecrypt, "");
  std::printf("%-30s %9.3f\n", "key derivation (Argon2id)", derivation);
  std::printf("%-30s %9.3f\n", "first (empty) file with key", firstFile);
  return 0;
}
