// Many small files on the disk: 20,000 files of 1 KB in 20 folders,
// encrypted and decrypted by vaultine-cli in the strong and in the
// compatibility format, each beside a durable copy of the same files
// (`cp -r SRC DST && sync`). Goals: at most 1.5 times the copy where the
// originals stay (the strong format's one Argon2id derivation taken off),
// at most 2 times with --delete-originals / --delete-encrypted.
// Usage: bench_batch_disk [FOLDER] [--drop-caches] [--only compat|strong]
// FOLDER defaults to $TMPDIR, else /var/tmp; it must be on a disk (a RAM
// disk is refused: nothing would be written). --drop-caches empties the
// page cache before each timed run (root only; slows everyone else down).
#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 1000;
constexpr std::size_t kFileSize = 1024;
constexpr double kKeepGoal = 1.5;
constexpr double kDeleteGoal = 2.0;

bool dropCaches = false;
std::string only;

const char* fileSystemName(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0xEF53:
      return "ext2/3/4";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0xF2F52010:
      return "f2fs";
    case 0x2FC12FC1:
      return "zfs";
    case 0x01021994:
      return "tmpfs";
    case 0x858458F6:
      return "ramfs";
    case 0x794C7630:
      return "overlayfs";
    case 0x6969:
      return "nfs";
    case 0x65735546:
      return "fuse";
    default:
      return "other";
  }
}

// Runs a program (found on PATH) and waits; true on exit status 0.
bool run(std::vector<std::string> args, bool quiet = false) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void settle() {
  ::sync();
  if (dropCaches) {
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
  }
}

// Seconds the command takes, after the disk has settled; negative when it
// failed.
double timed(const std::vector<std::string>& args, bool quiet = false) {
  settle();
  const auto start = Clock::now();
  const bool ok = run(args, quiet);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return ok ? seconds : -1;
}

// Removing tens of thousands of files one after another is slow on some
// disks; one remover per folder.
void removeTree(const std::string& path) {
  std::vector<std::thread> removers;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path, ec)) {
    removers.emplace_back([p = entry.path()] {
      std::error_code ignored;
      fs::remove_all(p, ignored);
    });
  }
  for (auto& t : removers) t.join();
  fs::remove_all(path, ec);
}

void makeFiles(const std::string& root) {
  std::string content(kFileSize, '\0');
  uint32_t x = 12345;
  for (int d = 0; d < kFolders; ++d) {
    const std::string folder = root + "/d" + std::to_string(d);
    fs::create_directories(folder);
    for (int f = 0; f < kFilesPerFolder; ++f) {
      for (char& c : content) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
      }
      std::ofstream(folder + "/file" + std::to_string(f) + ".dat", std::ios::binary) << content;
    }
  }
}

bool sameTree(const std::string& a, const std::string& b) {
  for (int d = 0; d < kFolders; d += 7) {
    for (int f = 0; f < kFilesPerFolder; f += 333) {
      const std::string name = "/d" + std::to_string(d) + "/file" + std::to_string(f) + ".dat";
      std::ifstream x(a + name, std::ios::binary);
      std::ifstream y(b + name, std::ios::binary);
      const std::string one{std::istreambuf_iterator<char>(x), {}};
      const std::string two{std::istreambuf_iterator<char>(y), {}};
      if (one.empty() || one != two) return false;
    }
  }
  return true;
}

// One Argon2id derivation at the strong format's default cost.
double derivationSeconds() {
  if (::sodium_init() < 0) return 0;
  unsigned char key[32];
  unsigned char salt[crypto_pwhash_SALTBYTES] = {};
  const auto start = Clock::now();
  const int failed = ::crypto_pwhash(
      key, sizeof key, "password", 8, salt, crypto_pwhash_argon2id_OPSLIMIT_MODERATE,
      crypto_pwhash_argon2id_MEMLIMIT_MODERATE, crypto_pwhash_ALG_ARGON2ID13);
  return failed != 0 ? 0 : std::chrono::duration<double>(Clock::now() - start).count();
}

void line(const char* what, double seconds, double reference, double goal, double taken = 0) {
  if (seconds < 0) {
    std::printf("  %-44s FAILED\n", what);
    return;
  }
  const double ratio = (seconds - taken) / reference;
  std::printf("  %-44s %7.2f s", what, seconds);
  if (taken > 0) std::printf(" - %.2f s key = %6.2f s", taken, seconds - taken);
  std::printf("   %5.2f x the copy (goal <= %.1f) %s\n", ratio, goal,
              ratio <= goal ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  std::string base;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--drop-caches") == 0) {
      dropCaches = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      base = argv[i];
    }
  }
  if (base.empty()) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/var/tmp";
  struct statfs fsInfo {};
  if (::statfs(base.c_str(), &fsInfo) != 0) {
    std::fprintf(stderr, "cannot look at %s: %s\n", base.c_str(), std::strerror(errno));
    return 2;
  }
  const char* type = fileSystemName(fsInfo.f_type);
  std::printf("bench_batch_disk: %d files of %zu bytes in %d folders, in %s (%s, type 0x%lx)\n",
              kFolders * kFilesPerFolder, kFileSize, kFolders, base.c_str(), type,
              static_cast<unsigned long>(fsInfo.f_type));
  if (std::strcmp(type, "tmpfs") == 0 || std::strcmp(type, "ramfs") == 0) {
    std::fprintf(stderr, "%s is a RAM disk: give a folder on a disk (or set TMPDIR)\n",
                 base.c_str());
    return 2;
  }
  const std::string cli = VAULTINE_CLI;
  std::string pattern = base + "/bench-batch-disk-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a folder in %s\n", base.c_str());
    return 2;
  }
  const std::string work = pattern;
  const std::string src = work + "/src";
  const std::string password = work + "/password";
  {
    const int fd = ::open(password.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::write(fd, "bench password\n", 15) != 15) return 2;
    ::close(fd);
  }
  makeFiles(src);
  std::printf("  page cache %s before each run\n", dropCaches ? "dropped" : "kept");

  // The reference, before and after the runs; the faster one counts.
  const std::string copy = work + "/copy";
  const auto reference = [&] {
    const double s = timed({"sh", "-c", "cp -r \"$0\" \"$1\" && sync", src, copy});
    removeTree(copy);
    return s;
  };
  double ref = reference();
  // Removing the same files with `rm -r` and syncing: the part of the
  // delete runs' goal that the disk, not the program, decides.
  const auto removal = [&] {
    const std::string doomed = work + "/doomed";
    run({"cp", "-r", src, doomed});
    return timed({"sh", "-c", "rm -r \"$0\" && sync", doomed});
  };
  double removalRef = removal();
  const double key = derivationSeconds();
  std::printf("  one Argon2id derivation (default cost)         %7.2f s\n", key);

  // Where a format flag is not known yet, the compatibility format is the
  // default.
  const bool compatFlag = [&] {
    const std::string help = work + "/help";
    run({"sh", "-c", "\"$0\" encrypt --help > \"$1\" 2>&1", cli, help});
    std::ifstream in(help);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return text.find("--compat") != std::string::npos;
  }();

  struct Figures {
    double encrypt = -1, encryptDelete = -1, decrypt = -1, decryptDelete = -1;
    bool decryptSkipped = false;
    double projected = 0;
  } figures[2];
  const char* names[2] = {"compat", "strong"};
  for (int f = 0; f < 2; ++f) {
    if (!only.empty() && only != names[f]) continue;
    const bool strong = f == 1;
    std::vector<std::string> format;
    if (strong) {
      format = {"--strong"};
    } else if (compatFlag) {
      format = {"--compat"};
    }
    const auto encrypt = [&](const std::string& folder, bool deleting) {
      std::vector<std::string> args{cli, "encrypt", "--password-file", password};
      args.insert(args.end(), format.begin(), format.end());
      if (deleting) args.push_back("--delete-originals");
      args.push_back(folder);
      return timed(args, true);
    };
    const auto decrypt = [&](const std::string& folder, bool deleting) {
      std::vector<std::string> args{cli, "decrypt", "--password-file", password};
      if (deleting) args.push_back("--delete-encrypted");
      args.push_back(folder);
      return timed(args, true);
    };
    Figures& out = figures[f];
    const std::string kept = work + "/kept";
    const std::string moved = work + "/moved";
    const std::string both = work + "/both";
    run({"cp", "-r", src, kept});
    out.encrypt = encrypt(kept, false);
    removeTree(kept);
    run({"cp", "-r", src, moved});
    out.encryptDelete = encrypt(moved, true);

    if (strong) {
      // A reader that derives a key for each file would take hours here:
      // ten files first, and the whole set only when they take one key.
      const std::string sample = work + "/sample";
      fs::create_directories(sample);
      int taken = 0;
      for (const auto& e : fs::directory_iterator(moved + "/d0")) {
        if (taken == 10) break;
        fs::copy_file(e.path(), sample + "/s" + std::to_string(taken++) + ".vlt");
      }
      const double tenFiles = decrypt(sample, false);
      removeTree(sample);
      if (tenFiles > 3 * key) {
        out.decryptSkipped = true;
        out.projected = tenFiles / 10 * kFolders * kFilesPerFolder;
      }
    }
    if (!out.decryptSkipped) {
      run({"cp", "-r", moved, both});
      out.decrypt = decrypt(both, false);
      removeTree(both);
      out.decryptDelete = decrypt(moved, true);
      if (!sameTree(src, moved))
        std::printf("  %s: decrypted files DIFFER from the originals\n", names[f]);
    }
    removeTree(moved);
  }
  ref = std::min(ref, reference());
  removalRef = std::min(removalRef, removal());
  removeTree(work);

  std::printf("\n  reference: cp -r SRC DST && sync              %7.2f s\n", ref);
  std::printf("  removal alone: rm -r DST && sync              %7.2f s   %5.2f x the copy%s\n",
              removalRef, removalRef / ref,
              removalRef / ref > kDeleteGoal - 1
                  ? " (more than the delete goal leaves beside the copy itself)"
                  : "");
  for (int f = 0; f < 2; ++f) {
    const double taken = f == 1 ? key : 0;
    const Figures& fig = figures[f];
    if (!only.empty() && only != names[f]) continue;
    std::printf("  %s format%s:\n", names[f],
                f == 0 && !compatFlag ? " (the default; no --compat)" : "");
    line("encrypt", fig.encrypt, ref, kKeepGoal, taken);
    line("encrypt --delete-originals", fig.encryptDelete, ref, kDeleteGoal, taken);
    if (fig.decryptSkipped) {
      std::printf(
          "  %-44s not run: the reader derives a key for each file "
          "(projected %.0f s)\n",
          "decrypt, decrypt --delete-encrypted", fig.projected);
      continue;
    }
    line("decrypt", fig.decrypt, ref, kKeepGoal, taken);
    line("decrypt --delete-encrypted", fig.decryptDelete, ref, kDeleteGoal, taken);
  }
  return 0;
}
