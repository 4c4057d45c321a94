// Batched statx through a raw io_uring ring (no library needed: three
// system calls and two shared memory areas).
#include "shell/stat_batch.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace vaultine::shell {
namespace {

// The ring size asked for; the kernel may grant a different one, so run batches by entries_ (the
// granted size), e.g. 600 names with 256 entries go as 256, 256 and 88.
constexpr unsigned kRingEntries = 256;
// The same mask goes to the ring (sqe.len) and to statOne, so both paths return the same fields.
constexpr unsigned kStatMask = STATX_BASIC_STATS | STATX_BTIME;

// Reads an index the kernel advances; acquire ordering makes the completions it wrote before
// moving the tail visible before they are read.
unsigned loadAcquire(unsigned* value) {
  return std::atomic_ref<unsigned>(*value).load(std::memory_order_acquire);
}

// Publishes an index to the kernel; release ordering makes the entries filled or consumed before
// it visible first.
void storeRelease(unsigned* value, unsigned newValue) {
  std::atomic_ref<unsigned>(*value).store(newValue, std::memory_order_release);
}

// Returns 0 or the negative error number, the convention of cqe.res, so results reads alike on
// either path.
int statOne(int dirFd, const std::string& name, struct statx& st) {
  return ::statx(dirFd, name.c_str(), AT_NO_AUTOMOUNT, kStatMask, &st) == 0 ? 0 : -errno;
}

}  // namespace

StatBatch::StatBatch() = default;

StatBatch::~StatBatch() { tearDown(); }

// On any failure it returns false and leaves what it had mapped for tearDown, which run then
// calls.
bool StatBatch::setUp() {
  io_uring_params params{};
  // Completions are gathered when we wait for them rather than pushed to us
  // one by one; kernels before 6.1 refuse the flags and get a plain ring.
  params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
  // EINVAL here is taken as the flags being refused, and the ring is asked for again with no
  // flags.
  long fd = ::syscall(__NR_io_uring_setup, kRingEntries, &params);
  if (fd < 0 && errno == EINVAL) {
    params = io_uring_params{};
    fd = ::syscall(__NR_io_uring_setup, kRingEntries, &params);
  }
  if (fd < 0) return false;
  ringFd_ = static_cast<int>(fd);
  entries_ = params.sq_entries;
  // The submission ring ends with its index array and the completion ring with its entries, so
  // each size is the offset of that tail plus its length.
  sqRingSize_ = params.sq_off.array + params.sq_entries * sizeof(unsigned);
  cqRingSize_ = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
  const bool single = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
  // With one shared mapping both rings live in an area the size of the larger one; cqRing_ then
  // aliases sqRing_.
  if (single) sqRingSize_ = cqRingSize_ = std::max(sqRingSize_, cqRingSize_);
  sqRing_ = ::mmap(nullptr, sqRingSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ringFd_,
                   IORING_OFF_SQ_RING);
  if (sqRing_ == MAP_FAILED) {
    sqRing_ = nullptr;
    return false;
  }
  if (single) {
    cqRing_ = sqRing_;
  } else {
    cqRing_ = ::mmap(nullptr, cqRingSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                     ringFd_, IORING_OFF_CQ_RING);
    if (cqRing_ == MAP_FAILED) {
      cqRing_ = nullptr;
      return false;
    }
  }
  sqesSize_ = params.sq_entries * sizeof(io_uring_sqe);
  sqes_ = ::mmap(nullptr, sqesSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ringFd_,
                 IORING_OFF_SQES);
  if (sqes_ == MAP_FAILED) {
    sqes_ = nullptr;
    return false;
  }
  auto* sq = static_cast<char*>(sqRing_);
  auto* cq = static_cast<char*>(cqRing_);
  sqHead_ = reinterpret_cast<unsigned*>(sq + params.sq_off.head);
  sqTail_ = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
  // The masks are fixed for the ring's life and are copied once; heads and tails move and stay
  // pointers.
  sqMask_ = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
  sqArray_ = reinterpret_cast<unsigned*>(sq + params.sq_off.array);
  cqHead_ = reinterpret_cast<unsigned*>(cq + params.cq_off.head);
  cqTail_ = reinterpret_cast<unsigned*>(cq + params.cq_off.tail);
  cqMask_ = *reinterpret_cast<unsigned*>(cq + params.cq_off.ring_mask);
  cqes_ = cq + params.cq_off.cqes;
  return true;
}

// Resets every pointer and the descriptor, so a second call does nothing and batched() reports
// false.
void StatBatch::tearDown() {
  if (sqes_ != nullptr) ::munmap(sqes_, sqesSize_);
  // When cqRing_ is sqRing_ the one mapping is unmapped once, below.
  if (cqRing_ != nullptr && cqRing_ != sqRing_) ::munmap(cqRing_, cqRingSize_);
  if (sqRing_ != nullptr) ::munmap(sqRing_, sqRingSize_);
  if (ringFd_ >= 0) ::close(ringFd_);
  sqes_ = cqRing_ = sqRing_ = nullptr;
  ringFd_ = -1;
}

void StatBatch::run(int dirFd, const std::vector<std::string>& names,
                    std::vector<struct statx>& stats, std::vector<int>& results) {
  stats.assign(names.size(), {});
  results.assign(names.size(), 0);
  // A ring costs more to set up and take down than a small folder's
  // look-ups, and most walks never look anything up: it is made on the
  // first batch, once.
  if (!triedRing_) {
    triedRing_ = true;
    if (!setUp()) tearDown();
  }
  std::size_t done = 0;
  // Batches are never larger than the ring; whatever the ring did not handle, from done on, gets
  // statOne one entry at a time.
  while (ringFd_ >= 0 && done < names.size()) {
    const std::size_t count = std::min<std::size_t>(entries_, names.size() - done);
    if (!runOnRing(dirFd, names, done, count, stats, results)) {
      tearDown();
      break;
    }
    done += count;
  }
  for (; done < names.size(); ++done) results[done] = statOne(dirFd, names[done], stats[done]);
}

bool StatBatch::runOnRing(int dirFd, const std::vector<std::string>& names, std::size_t first,
                          std::size_t count, std::vector<struct statx>& stats,
                          std::vector<int>& results) {
  auto* sqes = static_cast<io_uring_sqe*>(sqes_);
  // Only this side writes the submission tail, so a plain read gives its current value.
  unsigned tail = *sqTail_;
  for (std::size_t k = 0; k < count; ++k) {
    // A batch returns only when all of it is reaped and count never exceeds entries_, so its slots
    // never meet pending ones.
    const unsigned slot = tail & sqMask_;
    io_uring_sqe& sqe = sqes[slot];
    std::memset(&sqe, 0, sizeof sqe);
    sqe.opcode = IORING_OP_STATX;
    sqe.fd = dirFd;
    // The name and the statx buffer are used by the kernel until completion, which is why the
    // function never returns while requests are in flight.
    sqe.addr = reinterpret_cast<uint64_t>(names[first + k].c_str());
    sqe.len = kStatMask;
    sqe.statx_flags = AT_NO_AUTOMOUNT;
    sqe.off = reinterpret_cast<uint64_t>(&stats[first + k]);
    // Completions can come in any order; user_data carries the index that puts each result in its
    // place.
    sqe.user_data = first + k;
    // The index array maps each ring position to its own entry.
    sqArray_[slot] = slot;
    ++tail;
  }
  // Makes the filled entries visible before the kernel sees the new tail.
  storeRelease(sqTail_, tail);

  std::size_t submitted = 0;
  std::size_t reaped = 0;
  auto* cqes = static_cast<io_uring_cqe*>(cqes_);
  while (reaped < count) {
    // The call consumes up to toSubmit new entries and, with IORING_ENTER_GETEVENTS, waits for the
    // completions still due.
    const unsigned toSubmit = static_cast<unsigned>(count - submitted);
    const long r =
        ::syscall(__NR_io_uring_enter, ringFd_, toSubmit, static_cast<unsigned>(count - reaped),
                  IORING_ENTER_GETEVENTS, nullptr, 0);
    if (r < 0) {
      // Interrupted or momentarily busy calls are retried as they are.
      if (errno == EINTR || errno == EAGAIN || errno == EBUSY) continue;
      // Nothing of ours may still be in flight when the buffers go away:
      // give up only while nothing is submitted.
      if (submitted == 0) {
        *sqTail_ = tail - static_cast<unsigned>(count);
        // With the tail wound back the kernel sees none of the batch, and run falls back to
        // statOne for it.
        return false;
      }
      // Once part of the batch is in flight the loop keeps waiting, so the buffers outlive every
      // request.
      continue;
    }
    // r counts the entries the kernel took from the submission ring.
    submitted += static_cast<std::size_t>(r);
    unsigned head = *cqHead_;
    const unsigned cqTail = loadAcquire(cqTail_);
    for (; head != cqTail; ++head) {
      const io_uring_cqe& cqe = cqes[head & cqMask_];
      // res is the statx result: 0 or the negative error number.
      results[cqe.user_data] = cqe.res;
      ++reaped;
    }
    // Hands the read completion slots back to the kernel.
    storeRelease(cqHead_, head);
  }
  return true;
}

}  // namespace vaultine::shell
