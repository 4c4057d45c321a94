// A TFindFile walk against `find DIR > /dev/null` (run as a process) on the
// same tree: 100,000 files in 1,000 folders (10 folders of 100 subfolders,
// each with 100 files), every file reported. Goal: the walk at most 2 times
// find. For reference, a second walk whose handler reads every file's
// size and times (which the walk otherwise reads only when asked) is
// printed beside it, with `find DIR -printf '%s %T@ %A@'`, which reads them too.
// Usage: bench_find_file [FOLDER] [FOLDERS] [FILES_PER_FOLDER]
// FOLDER defaults to /dev/shm when it has room, else the temporary folder.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host.h"
#include "shell/find_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool hasRoom(const std::string& folder, unsigned long long files) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return false;
  const unsigned long long bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
  return st.f_favail > files + 10000 && bytes > files * 4096ULL + (256ULL << 20);
}

}  // namespace

int main(int argc, char** argv) {
  const long folders = argc > 2 ? std::max(1L, std::atol(argv[2])) : 1000;
  const long perFolder = argc > 3 ? std::atol(argv[3]) : 100;
  const auto total = static_cast<unsigned long long>(folders * perFolder);
  std::string base = argc > 1 ? argv[1] : "/dev/shm";
  if (argc <= 1 && !hasRoom(base, total)) base = std::filesystem::temp_directory_path().string();
  const std::string root = base + "/vaultine-bench-find-" + std::to_string(::getpid());

  // Two levels, so that the walk goes in and out of folders as a real tree.
  for (long d = 0; d < folders; ++d) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/group%02ld/folder%04ld", d / 100, d);
    const std::string path = root + folder;
    std::filesystem::create_directories(path);
    for (long f = 0; f < perFolder; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "/file%05ld.dat", f);
      const int fd = ::open((path + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, name, 8) != 8) {
        std::perror("create");
        return 2;
      }
      ::close(fd);
    }
  }

  vaultine::platform::QueueHost host;
  vaultine::shell::TFindFile search(host);
  search.setLocation(root);
  search.setFilename("*.*");
  unsigned long long found = 0;
  bool readDetails = false;
  long long checksum = 0;  // keeps the details read
  search.OnFound = [&](vaultine::shell::TFindFile&, const std::string&,
                       const vaultine::shell::TSearchRec& info) {
    ++found;
    if (readDetails) {
      checksum += info.size() + info.findData().lastWriteTime.tv_sec +
                  info.findData().lastAccessTime.tv_sec;
    }
  };

  const std::string command = "find '" + root + "' > /dev/null";
  const std::string detailCommand = "find '" + root + "' -printf '%s %T@ %A@\\n' > /dev/null";
  double bestFind = 1e30, bestWalk = 1e30, bestDetailFind = 1e30, bestDetailWalk = 1e30;
  if (std::system(command.c_str()) != 0) return 2;  // warm the folder cache for both
  for (int trial = 0; trial < 5; ++trial) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 2;
    bestFind = std::min(bestFind, secondsSince(start));

    found = 0;
    readDetails = false;
    start = Clock::now();
    search.Execute();
    bestWalk = std::min(bestWalk, secondsSince(start));
    if (found != total) break;

    start = Clock::now();
    if (std::system(detailCommand.c_str()) != 0) return 2;
    bestDetailFind = std::min(bestDetailFind, secondsSince(start));

    found = 0;
    readDetails = true;
    start = Clock::now();
    search.Execute();
    bestDetailWalk = std::min(bestDetailWalk, secondsSince(start));
    if (found != total) break;
  }
  std::filesystem::remove_all(root);

  if (found != total) {
    std::fprintf(stderr, "the walk found %llu files of %llu\n", found, total);
    return 1;
  }
  std::printf("walking %llu files in %ld folders (%s)\n", total, folders, base.c_str());
  std::printf("  find DIR > /dev/null  %8.1f ms\n", bestFind * 1000);
  std::printf("  TFindFile::Execute    %8.1f ms\n", bestWalk * 1000);
  std::printf("  ratio                 %8.2f   (goal: at most 2)\n", bestWalk / bestFind);
  std::printf("with every file's size and times read (reference only):\n");
  std::printf("  find DIR -printf ...  %8.1f ms\n", bestDetailFind * 1000);
  std::printf("  TFindFile::Execute    %8.1f ms\n", bestDetailWalk * 1000);
  std::printf("  ratio                 %8.2f\n", bestDetailWalk / bestDetailFind);
  return checksum == -1 ? 3 : 0;
}
