// statx for all the entries of a folder listing at once. Each system call
// costs more than the look-up it carries on some machines (virtual ones
// above all), so the calls go to the kernel in batches through an io_uring
// ring; where the kernel offers none (too old, switched off, filtered), each
// entry gets its own statx call.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vaultine::shell {

class StatBatch {
 public:
  StatBatch();
  ~StatBatch();
  StatBatch(const StatBatch&) = delete;
  StatBatch& operator=(const StatBatch&) = delete;

  // statx(dirFd, names[i], AT_NO_AUTOMOUNT, basic stats + birth time) for
  // every name, following symbolic links. results[i] is 0 on success, else
  // the negative error number.
  void run(int dirFd, const std::vector<std::string>& names, std::vector<struct statx>& stats,
           std::vector<int>& results);

  // Whether the batches go through a ring (known after the first run).
  bool batched() const { return ringFd_ >= 0; }

 private:
  bool setUp();
  void tearDown();
  // Submits and reaps names[first, first + count); false when the ring broke
  // before anything was submitted.
  bool runOnRing(int dirFd, const std::vector<std::string>& names, std::size_t first,
                 std::size_t count, std::vector<struct statx>& stats, std::vector<int>& results);

  bool triedRing_ = false;
  int ringFd_ = -1;
  unsigned entries_ = 0;
  void* sqRing_ = nullptr;
  std::size_t sqRingSize_ = 0;
  void* cqRing_ = nullptr;
  std::size_t cqRingSize_ = 0;
  void* sqes_ = nullptr;
  std::size_t sqesSize_ = 0;
  unsigned* sqHead_ = nullptr;
  unsigned* sqTail_ = nullptr;
  unsigned sqMask_ = 0;
  unsigned* sqArray_ = nullptr;
  unsigned* cqHead_ = nullptr;
  unsigned* cqTail_ = nullptr;
  unsigned cqMask_ = 0;
  void* cqes_ = nullptr;
};

}  // namespace vaultine::shell
