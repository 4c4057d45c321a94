// The strong engine (TKVCryptS) measured where users meet it:
// - 1,000 files of 1 KB written in one strong batch and decrypted by a new
//   engine (another batch, as a recipient's): how many Argon2id key
//   derivations it ran and how long it took, beside the same 1,000 files in
//   the compatibility format plus one derivation (goal: one derivation, at
//   most 1.5 times);
// - a 1 GiB file sealed and opened with the chunks of version 2 on every
//   core, beside version 1 with the process held to one core (the previous
//   release's speed), version 1 as it runs now (the cipher on a side thread,
//   reading and writing on the other) and `openssl enc -aes-256-cbc -pbkdf2
//   -iter 1` (goal: at least 1.8 times version 1 on one core, on 2 cores;
//   at least 3.8 times openssl), and the machine's ceiling for version 2:
//   the seal loop alone (read, seal, write) on every core, with no engine.
// Everything in RAM (/dev/shm) by default, best of 3; the one-time key
// derivation is left out of the 1 GiB figures and printed on its own.
// Usage: bench_strong [FOLDER] [MiB]
#include <fcntl.h>
#include <sched.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_s.h"
#include "crypto/work_queue.h"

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

// Writes `count` files of `size` bytes into `folder`; their names in `names`.
bool writeSmallFiles(const std::string& folder, int count, std::size_t size,
                     std::vector<std::string>& names) {
  std::string content(size, 'x');
  for (int i = 0; i < count; ++i) {
    const std::string name = folder + "/f" + std::to_string(i) + ".txt";
    for (std::size_t k = 0; k < size; ++k) content[k] = static_cast<char>('a' + (i + k) % 26);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, content.data(), size) != static_cast<ssize_t>(size)) return false;
    ::close(fd);
    names.push_back(name);
  }
  return true;
}

// Encrypts every file of `plain` with `writer` into `folder` (e1.vlt ...)
// and returns the encrypted names; then decrypts them with `reader` into
// `outFolder` and returns the seconds that took.
double batchRoundTrip(vaultine::crypto::KVFileEngine& writer,
                      vaultine::crypto::KVFileEngine& reader, const std::vector<std::string>& plain,
                      const std::string& folder, const std::string& outFolder, bool& ok) {
  std::vector<std::string> encrypted;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    encrypted.push_back(folder + "/e" + std::to_string(i) + ".vlt");
    writer.setInFile(plain[i]);
    writer.setOutFile(encrypted.back());
    writer.Crypt();
    ok = ok && writer.lastError() == vaultine::crypto::EngineError::None;
  }
  ::mkdir(outFolder.c_str(), 0700);
  const auto start = Clock::now();
  for (const std::string& file : encrypted) {
    reader.setInFile(file);
    reader.setOutFile(outFolder + "/x");
    reader.Decrypt();
    ok = ok && reader.lastError() == vaultine::crypto::EngineError::None;
  }
  const double seconds = secondsSince(start);
  for (std::size_t i = 0; i < encrypted.size(); ++i) {
    ::unlink(encrypted[i].c_str());
    ::unlink((outFolder + "/f" + std::to_string(i) + ".txt").c_str());
  }
  ::rmdir(outFolder.c_str());
  return seconds;
}

// The ceiling of this machine for the version 2 format: each of `threads`
// threads reads a 1 MiB chunk at its offset, seals it with the library's
// XChaCha20-Poly1305 and writes it at its offset, with no engine, no
// header and no naming of the output. Seconds for the whole file.
double bareSealLoop(const std::string& in, const std::string& out, std::size_t threads) {
  const int input = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
  ::unlink(out.c_str());
  const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  struct stat st {};
  if (input < 0 || output < 0 || ::fstat(input, &st) != 0) return 1e30;
  constexpr std::size_t kChunk = 1 << 20;
  const auto chunks = static_cast<std::size_t>(st.st_size) / kChunk;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> good{true};
  unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
  ::randombytes_buf(key, sizeof key);
  const auto start = Clock::now();
  {
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        std::vector<unsigned char> buffer(kChunk + crypto_aead_xchacha20poly1305_ietf_ABYTES);
        unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES] = {};
        for (std::size_t i = next++; i < chunks; i = next++) {
          std::memcpy(nonce, &i, sizeof i);
          const auto at = static_cast<off_t>(i * kChunk);
          if (::pread(input, buffer.data(), kChunk, at) != static_cast<ssize_t>(kChunk)) {
            good = false;
          }
          ::crypto_aead_xchacha20poly1305_ietf_encrypt(buffer.data(), nullptr, buffer.data(),
                                                       kChunk, nullptr, 0, nullptr, nonce, key);
          const auto outAt = static_cast<off_t>(i * buffer.size());
          if (::pwrite(output, buffer.data(), buffer.size(), outAt) !=
              static_cast<ssize_t>(buffer.size())) {
            good = false;
          }
        }
      });
    }
  }
  const double seconds = secondsSince(start);
  ::close(input);
  ::close(output);
  ::unlink(out.c_str());
  return good ? seconds : 1e30;
}

// Both engines of a format set up alike.
template <typename Engine>
void setUp(Engine& engine, bool& ok) {
  engine.setPassword("benchmark password");
  engine.setRenameOnCrypt(false);
  engine.setOverwrite(true);
  engine.OnError = [&ok](vaultine::crypto::KVFileEngine& e) {
    std::fprintf(stderr, "%s\n", e.lastErrorText().c_str());
    ok = false;
  };
  engine.OnBadPassword = engine.OnError;
}

}  // namespace

int main(int argc, char** argv) {
  using vaultine::crypto::TKVCrypt;
  using vaultine::crypto::TKVCryptS;
  const std::string folder = argc > 1 ? argv[1] : "/dev/shm";
  const long mib = argc > 2 ? std::atol(argv[2]) : 1024;
  const std::string base = folder + "/vaultine-bench-strong-" + std::to_string(::getpid());
  const std::string plain = base + ".bin", reference = base + ".enc", enc = base + ".vlt";
  const std::string small = base + ".small";
  const std::string outDir = base + "-out/";
  const std::string smallDir = base + "-small";
  ::mkdir(outDir.c_str(), 0700);
  ::mkdir(smallDir.c_str(), 0700);
  if (::sodium_init() < 0) return 2;
  bool ok = true;

  // 1,000 small files of one batch, read back by another engine.
  std::vector<std::string> smallFiles;
  ok = writeSmallFiles(smallDir, 1000, 1024, smallFiles);
  TKVCryptS strongWriter, strongReader;
  setUp(strongWriter, ok);
  setUp(strongReader, ok);
  const double strongBatch =
      batchRoundTrip(strongWriter, strongReader, smallFiles, smallDir, smallDir + "/out", ok);
  const uint64_t derivations = strongReader.KeyDerivations();
  TKVCrypt compatWriter, compatReader;
  setUp(compatWriter, ok);
  setUp(compatReader, ok);
  const double compatBatch =
      batchRoundTrip(compatWriter, compatReader, smallFiles, smallDir, smallDir + "/out", ok);
  for (const std::string& file : smallFiles) ::unlink(file.c_str());
  ::rmdir(smallDir.c_str());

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

  TKVCryptS engine;
  setUp(engine, ok);

  // The derivation alone, at the engine's cost for new files.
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
  engine.Crypt();

  double bestOpenssl = 1e30, bestBare = 1e30;
  const std::size_t threads = vaultine::crypto::detail::WorkQueue().threads();
  double bestCrypt[3] = {1e30, 1e30, 1e30}, bestDecrypt[3] = {1e30, 1e30, 1e30};
  for (int trial = 0; trial < 3 && ok; ++trial) {
    ::unlink(reference.c_str());
    auto start = Clock::now();
    ok = runOpenssl(plain, reference) && ok;
    bestOpenssl = std::min(bestOpenssl, secondsSince(start));
    ::unlink(reference.c_str());
    bestBare = std::min(bestBare, bareSealLoop(plain, reference, threads));

    // Row 0: version 1 with the whole process on one core, the previous
    // release's speed; rows 1 and 2: versions 1 and 2 on every core.
    for (int row : {0, 1, 2}) {
      const uint8_t version = row == 2 ? 2 : 1;
      vaultine::crypto::testing::setStrongWriteVersion(version);
      cpu_set_t all, one;
      CPU_ZERO(&all);
      ::sched_getaffinity(0, sizeof all, &all);
      CPU_ZERO(&one);
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &one);
          break;
        }
      }
      if (row == 0) ::sched_setaffinity(0, sizeof one, &one);
      // Threads started from here on inherit the affinity.
      TKVCryptS runner;
      setUp(runner, ok);
      runner.shareKeysOf(engine);
      runner.setInFile(plain);
      runner.setOutFile(enc);
      // Every run writes a new file, as openssl does above: freeing the
      // previous run's gigabyte is not part of encrypting.
      ::unlink(enc.c_str());
      start = Clock::now();
      runner.Crypt();
      bestCrypt[row] = std::min(bestCrypt[row], secondsSince(start));

      runner.setInFile(enc);
      runner.setOutFile(outDir + "x");
      start = Clock::now();
      runner.Decrypt();
      bestDecrypt[row] = std::min(bestDecrypt[row], secondsSince(start));
      ::unlink((outDir + plain.substr(plain.rfind('/') + 1)).c_str());
      ::sched_setaffinity(0, sizeof all, &all);
    }
  }
  vaultine::crypto::testing::setStrongWriteVersion(2);
  for (const std::string& path : {plain, reference, enc, small}) ::unlink(path.c_str());
  ::rmdir(outDir.c_str());
  if (!ok) {
    std::fprintf(stderr, "bench_strong: an operation failed (is openssl installed?)\n");
    return 1;
  }

  std::printf("1,000 files of 1 KB written in one batch, decrypted by another engine (%s)\n",
              folder.c_str());
  std::printf("%-36s %9s %8s %8s\n", "operation", "seconds", "ratio", "goal");
  const double compatPlusKey = compatBatch + derivation;
  std::printf("%-36s %9.3f %8s %8s\n", "compatibility + one derivation", compatPlusKey, "1.00", "");
  std::printf("%-36s %9.3f %8.2f %8s\n", "strong", strongBatch, strongBatch / compatPlusKey,
              "<=1.50");
  std::printf("%-36s %9llu %8s %8s\n", "strong: key derivations",
              static_cast<unsigned long long>(derivations), "", "1");
  std::printf("\n");

  const double mb = static_cast<double>(mib) * 1.048576;
  std::printf("%ld MiB in %s, best of 3; Argon2id opslimit %llu, memlimit %zu MiB; %zu threads\n",
              mib, folder.c_str(), static_cast<unsigned long long>(engine.OpsLimit()),
              engine.MemLimit() >> 20, threads);
  std::printf("%-40s %8s %8s %8s %8s %9s %6s\n", "operation", "seconds", "MB/s", "x openssl",
              "goal", "x 1 core", "goal");
  std::printf("%-40s %8.3f %8.0f %8s\n", "openssl enc -aes-256-cbc", bestOpenssl, mb / bestOpenssl,
              "1.00");
  const char* names[3] = {"v1 on one core (previous release)", "v1 (cipher on a side thread)",
                          "v2 (chunks on every core)"};
  for (int op = 0; op < 2; ++op) {
    const double* best = op == 0 ? bestCrypt : bestDecrypt;
    for (int row = 0; row < 3; ++row) {
      const std::string name = std::string(op == 0 ? "Crypt " : "Decrypt ") + names[row];
      std::printf("%-40s %8.3f %8.0f %8.2f %8s %9.2f %6s\n", name.c_str(), best[row],
                  mb / best[row], bestOpenssl / best[row], row == 2 ? ">=3.80" : "",
                  best[0] / best[row], row == 2 ? ">=1.80" : "");
    }
  }
  std::printf("%-40s %8.3f %8.0f %8.2f %8s %9.2f\n", "ceiling: seal loop alone, every core",
              bestBare, mb / bestBare, bestOpenssl / bestBare, "", bestCrypt[0] / bestBare);
  std::printf(
      "  (read, seal, write 1 MiB chunks on %zu threads with no engine: what this machine\n"
      "   allows the version 2 format at most)\n",
      threads);
  std::printf("%-36s %9.3f\n", "key derivation (Argon2id)", derivation);
  return 0;
}
