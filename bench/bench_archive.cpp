// Archive creation and restore of 1 GiB against gzip -1 and gunzip on the
// same file, side by side in RAM (/dev/shm), for compressible data (half
// zeros, half text) and for random data. Goals: Backup at clFastest at least
// 1.5 times as fast as gzip -1 on compressible data and 4 times on random
// data; Restore at least as fast as gunzip.
// A second table times the piece compressor alone on 64 MiB of each kind in
// memory: zlib with a new stream per piece, zlib with one stream reset per
// piece, and libdeflate's one-shot zlib function (the one the archive uses).
// Usage: bench_archive [FOLDER] [MiB]
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "exebuilder/backup_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using vaultine::exebuilder::TBackupFile;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int64_t fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Each MiB: 512 KiB of zeros, then 512 KiB of text lines from a small
// vocabulary; or random bytes throughout.
bool writeSample(const std::string& path, long mib, bool random) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::mt19937_64 gen(2005);
  static const char* words[] = {"vault", "file",  "password",  "archive", "piece", "window",
                                "disk",  "title", "restore",   "backup",  "the",   "of",
                                "and",   "to",    "encrypted", "folder"};
  std::vector<char> block(1 << 20);
  for (long m = 0; m < mib; ++m) {
    if (random) {
      for (std::size_t i = 0; i < block.size(); i += 8) {
        const uint64_t v = gen();
        for (int k = 0; k < 8; ++k) block[i + k] = static_cast<char>(v >> (8 * k));
      }
    } else {
      std::fill(block.begin(), block.begin() + block.size() / 2, '\0');
      std::string text;
      while (text.size() < block.size() / 2) {
        text += "line " + std::to_string(gen() % 100000) + ":";
        for (int w = 0; w < 9; ++w) {
          text += ' ';
          text += words[gen() % 16];
        }
        text += '\n';
      }
      std::copy(text.begin(), text.begin() + static_cast<long>(block.size() / 2),
                block.begin() + static_cast<long>(block.size() / 2));
    }
    if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
      std::fclose(f);
      return false;
    }
  }
  return std::fclose(f) == 0;
}

// MB/s of compressing `data` piece by piece with one of the three ways.
double piecesPerSecond(const std::string& data, int way) {
  constexpr std::size_t kPiece = TBackupFile::kPieceSize;
  std::vector<unsigned char> out(kPiece);
  z_stream reused{};
  deflateInit(&reused, 1);
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
  const auto start = Clock::now();
  for (std::size_t at = 0; at + kPiece <= data.size(); at += kPiece) {
    auto* in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
    if (way == 2) {
      libdeflate_zlib_compress(compressor, in, kPiece, out.data(), out.size());
      continue;
    }
    z_stream fresh{};
    z_stream& z = way == 0 ? fresh : reused;
    if (way == 0) {
      deflateInit(&z, 1);
    } else {
      deflateReset(&z);
    }
    z.next_in = in;
    z.avail_in = kPiece;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    if (way == 0) deflateEnd(&z);
  }
  const double seconds = secondsSince(start);
  deflateEnd(&reused);
  libdeflate_free_compressor(compressor);
  return static_cast<double>(data.size()) / 1e6 / seconds;
}

struct Row {
  std::string data, operation;
  double seconds;
  int64_t outputBytes;
  double reference;  // seconds of the reference, 0 for a reference row
  double goal;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/dev/shm";
  const long mib = argc > 2 ? std::atol(argv[2]) : 1024;
  const std::string base = folder + "/vaultine-bench-archive-" + std::to_string(::getpid());
  const std::string sample = base + ".bin", archive = base + ".arc", gz = base + ".bin.gz";
  const std::string gunzipped = base + ".gunzipped", outDir = base + "-out/";
  const double mb = static_cast<double>(mib) * 1.048576;
  std::vector<Row> rows;
  std::vector<std::array<double, 3>> pieceRates;
  bool ok = true;

  for (const bool random : {false, true}) {
    const std::string kind = random ? "random" : "compressible";
    if (!writeSample(sample, mib, random)) {
      std::fprintf(stderr, "bench_archive: cannot write %s\n", sample.c_str());
      return 2;
    }
    {
      std::string head(64 << 20, '\0');
      FILE* f = std::fopen(sample.c_str(), "rb");
      const std::size_t got = f ? std::fread(head.data(), 1, head.size(), f) : 0;
      if (f) std::fclose(f);
      head.resize(got);
      pieceRates.push_back(
          {piecesPerSecond(head, 0), piecesPerSecond(head, 1), piecesPerSecond(head, 2)});
    }
    // gzip -1 and gunzip, each on the same file, through the shell.
    auto start = Clock::now();
    ok = std::system(("gzip -1 -c '" + sample + "' > '" + gz + "'").c_str()) == 0 && ok;
    const double gzipSeconds = secondsSince(start);
    start = Clock::now();
    ok = std::system(("gunzip -c '" + gz + "' > '" + gunzipped + "'").c_str()) == 0 && ok;
    const double gunzipSeconds = secondsSince(start);
    const int64_t gzBytes = fileSize(gz);
    ::unlink(gunzipped.c_str());
    ::unlink(gz.c_str());

    TBackupFile backup;
    backup.setCompressionLevel(vaultine::exebuilder::TCompressionLevel::clFastest);
    start = Clock::now();
    ok = backup.Backup({sample}, archive) && ok;
    const double backupSeconds = secondsSince(start);
    const int64_t archiveBytes = fileSize(archive);
    ::mkdir(outDir.c_str(), 0700);
    start = Clock::now();
    ok = backup.Restore(archive, outDir) && ok;
    const double restoreSeconds = secondsSince(start);
    ::unlink((outDir + sample.substr(sample.rfind('/') + 1)).c_str());
    ::rmdir(outDir.c_str());
    ::unlink(archive.c_str());
    ::unlink(sample.c_str());

    rows.push_back({kind, "gzip -1", gzipSeconds, gzBytes, 0, 0});
    rows.push_back(
        {kind, "Backup clFastest", backupSeconds, archiveBytes, gzipSeconds, random ? 4.0 : 1.5});
    rows.push_back({kind, "gunzip", gunzipSeconds, mib << 20, 0, 0});
    rows.push_back({kind, "Restore", restoreSeconds, mib << 20, gunzipSeconds, 1.0});
  }
  if (!ok) {
    std::fprintf(stderr, "bench_archive: an operation failed\n");
    return 1;
  }
  std::printf("%ld MiB in %s, one run each\n", mib, folder.c_str());
  std::printf("%-13s %-17s %8s %8s %14s %8s %6s\n", "data", "operation", "seconds", "MB/s",
              "output bytes", "speedup", "goal");
  for (const auto& r : rows) {
    std::printf("%-13s %-17s %8.2f %8.0f %14lld", r.data.c_str(), r.operation.c_str(), r.seconds,
                mb / r.seconds, static_cast<long long>(r.outputBytes));
    if (r.reference > 0) {
      std::printf(" %8.2f %6.1f%s\n", r.reference / r.seconds, r.goal,
                  r.reference / r.seconds >= r.goal ? "" : "  MISSED");
    } else {
      std::printf(" %8s %6s\n", "1.00", "");
    }
  }
  std::printf("\npiece compressor alone, level 1, MB/s\n");
  std::printf("%-13s %16s %16s %16s\n", "data", "zlib new stream", "zlib reset", "libdeflate");
  for (std::size_t i = 0; i < pieceRates.size(); ++i) {
    std::printf("%-13s %16.0f %16.0f %16.0f\n", i == 0 ? "compressible" : "random",
                pieceRates[i][0], pieceRates[i][1], pieceRates[i][2]);
  }
  return 0;
}
