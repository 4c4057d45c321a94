// Wiping a 1 GiB file on the disk's file system: `shred -n 3` against the
// batch model's WipeFile (three passes, each flushed, then rename and
// delete), each on a fresh copy of the same content. Goal: WipeFile at most
// 0.7 times shred's time.
// Usage: bench_wipe [FOLDER] [MiB] [TRIALS]
// FOLDER defaults to the temporary folder; it should not be a RAM disk.
#include <fcntl.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_form.h"

// Declared for posix_spawnp, so shred runs with this process's environment, PATH included.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Compared with statfs's f_type; a match only prints the RAM-disk warning and the run goes on.
constexpr long kTmpfsMagic = 0x01021994;

// Wall time on the steady clock, so changes to the system clock do not skew a trial.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The two overrides do nothing and give an empty selection, so the form can be built and called
// without a window.
class WipeForm : public vaultine::batch::TBatchForm {
 public:
  using TBatchForm::TBatchForm;
  void ShowFileListPage() override {}

 protected:
  std::vector<std::string> selectedNames() override { return {}; }
};

// The file, written and flushed so that its own write-back is not timed.
bool writeSample(const std::string& path, long mib) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  // One 1 MiB chunk, written `mib` times, gives a file of exactly `mib` MiB.
  std::vector<char> chunk(1 << 20);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + 7);
  bool ok = true;
  for (long i = 0; i < mib && ok; ++i) {
    ok = ::write(fd, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size());
  }
  // Flushed here so that neither timed tool pays for this file's write-back; close still runs when
  // fsync or a write failed.
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

bool runShred(const std::string& path) {
  std::vector<std::string> args{"shred", "-n", "3", path};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Looks up shred on PATH; a nonzero return means it could not be started at all.
  if (::posix_spawnp(&pid, "shred", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Succeeds only on a normal exit with status 0; a shred killed by a signal counts as failed.
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
  const long mib = argc > 2 ? std::atol(argv[2]) : 1024;
  const int trials = argc > 3 ? std::atoi(argv[3]) : 1;

  struct statfs fsInfo {};
  if (::statfs(folder.c_str(), &fsInfo) == 0 && fsInfo.f_type == kTmpfsMagic) {
    std::fprintf(stderr, "warning: %s is a RAM disk; give a folder on the disk\n", folder.c_str());
  }
  struct statvfs space {};
  // Needs the sample plus 256 MiB of headroom: the default 1024 MiB needs 1280 MiB free to an
  // unprivileged user.
  if (::statvfs(folder.c_str(), &space) != 0 ||
      static_cast<unsigned long long>(space.f_bavail) * space.f_frsize <
          (static_cast<unsigned long long>(mib) << 20) + (256ULL << 20)) {
    std::fprintf(stderr, "not enough room in %s for %ld MiB\n", folder.c_str(), mib);
    return 2;
  }

  // The process id in the name keeps runs that share a folder apart.
  const std::string path = folder + "/vaultine-bench-wipe-" + std::to_string(::getpid()) + ".bin";
  vaultine::platform::QueueHost host;
  vaultine::batch::ProgramState program;
  WipeForm form(host, program, "/nonexistent/vaultine");

  // The fastest of the trials is kept for each tool.
  double bestShred = 1e30, bestWipe = 1e30;
  for (int trial = 0; trial < trials; ++trial) {
    if (!writeSample(path, mib)) return 2;
    auto start = Clock::now();
    if (!runShred(path)) {
      std::fprintf(stderr, "shred failed\n");
      return 2;
    }
    bestShred = std::min(bestShred, secondsSince(start));
    // `shred -n 3` without -u leaves the file, so it is removed before the next sample.
    std::filesystem::remove(path);

    if (!writeSample(path, mib)) return 2;
    // Cleared every trial so that a failure reported below comes from this WipeFile call.
    program.WipeFailed = false;
    start = Clock::now();
    form.WipeFile(path);
    bestWipe = std::min(bestWipe, secondsSince(start));
    if (program.WipeFailed || std::filesystem::exists(path)) {
      std::fprintf(stderr, "WipeFile failed\n");
      return 1;
    }
  }

  std::printf("wiping %ld MiB, three passes each flushed (%s)\n", mib, folder.c_str());
  std::printf("  shred -n 3       %8.2f s\n", bestShred);
  std::printf("  WipeFile         %8.2f s\n", bestWipe);
  // For example, shred 10 s and WipeFile 6 s give 0.60, which meets the goal.
  std::printf("  ratio            %8.2f   (goal: at most 0.7)\n", bestWipe / bestShred);
  return 0;
}
