// A batch's files on several threads, their outcomes in listing order.
#include "batch/parallel_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "platform/host.h"
#include "platform/paths.h"

namespace vaultine::batch {
namespace {

// A descriptor closed with the object.
struct Descriptor {
  // A negative value, as from a failed openat, is kept but never closed; the descriptor is const,
  // so it cannot be handed on or reset.
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  const int fd;
};

}  // namespace

// Any failure to decide gives false: a folder that cannot be opened, or an openat that fails
// (O_NOFOLLOW refuses a final link, and O_NONBLOCK keeps a pipe from holding the open).
bool startsWithStrongMagic(platform::FolderCache& folders, const std::string& file) {
  std::string error;
  const platform::Folder* folder = folders.open(platform::folderPart(file), error);
  if (folder == nullptr) return false;
  const Descriptor opened{::openat(folder->fd(), platform::namePart(file).c_str(),
                                   O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY)};
  if (opened.fd < 0) return false;
  struct stat st {};
  // At most kMagicSize + 1 bytes are read; a shorter file hands hasStrongMagic only the `done`
  // bytes it had, and a file that is not regular is not read at all, leaving `done` at 0.
  std::array<uint8_t, crypto::strong::kMagicSize + 1> head{};
  std::size_t done = 0;
  if (::fstat(opened.fd, &st) == 0 && S_ISREG(st.st_mode)) {
    while (done < head.size()) {
      const ssize_t n = ::read(opened.fd, head.data() + done, head.size() - done);
      // A read cut short by a signal is retried; end of file (0) or any other error stops with
      // what was read so far.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  return crypto::hasStrongMagic(head.data(), done);
}

// Because of the short circuit, the file is opened and read only for a decryption whose task asks
// for strongByMagic.
EngineKind engineKindFor(const FileTask& task, platform::FolderCache& folders) {
  return task.decrypt && task.strongByMagic && startsWithStrongMagic(folders, task.inFile)
             ? EngineKind::Strong
             : task.kind;
}

void runTask(crypto::KVFileEngine& engine, const FileTask& task) {
  engine.setInFile(task.inFile);
  engine.setOutFile(task.outFile);
  // An unknown identity is not passed on, so the engine is not asked to match the input against
  // any particular file.
  if (task.identity.known()) engine.setInFileIdentity(task.identity);
  if (task.decrypt) {
    engine.Decrypt();
  } else {
    engine.Crypt();
  }
}

// Strong, and any value outside the four named ones, falls through to the strong engine.
crypto::KVFileEngine& BatchEngines::of(EngineKind kind) const {
  switch (kind) {
    case EngineKind::Verifying:
      return verifying;
    case EngineKind::Plain:
      return plain;
    case EngineKind::Legacy:
      return legacy;
    case EngineKind::Strong:
      break;
  }
  return strong;
}

// One thread's engines, folders, flush group and host (no messages come).
// Made on the batch's thread, before any file runs, so that the settings
// are copied while nothing else touches the batch's engines.
class ParallelFiles::Worker {
 public:
  // own_ refers to this worker's four engines, and every callback captures `this`, so the
  // callbacks act for whichever file run() last set in index_.
  explicit Worker(ParallelFiles& run) : run_(run), own_{verifying_, plain_, strong_, legacy_} {
    for (EngineKind kind :
         {EngineKind::Verifying, EngineKind::Plain, EngineKind::Strong, EngineKind::Legacy}) {
      crypto::KVFileEngine& engine = own_.of(kind);
      engine.copySettingsFrom(run.engines_.of(kind));
      engine.setHost(host_);
      engine.setFlushGroup(&group_);
      engine.setFolderCache(&folders_);
      // The engine polls the atomic flag directly, without taking mutex_, so it can stop in the
      // middle of a file.
      engine.setStopCheck([&run] { return run.stopping_.load(); });
      engine.OnNaming = [this](crypto::KVFileEngine& e, const std::string& output) {
        return run_.nameInTurn(index_, e, output, folders_);
      };
      engine.OnOverWrite = [this](crypto::KVFileEngine&) { run_.slots_[index_].overwrote = true; };
      engine.OnProgress = [this](crypto::KVFileEngine& e, int32_t, int32_t) {
        const int64_t total = e.ProgressTotal64();
        // The fraction is capped at 1, and a total of 0 gives 0; for example, position 50 of a
        // total of 200 gives 0.25.
        run_.slots_[index_].progress =
            total > 0 ? std::min(1.0, static_cast<double>(e.ProgressPosition64()) / total) : 0.0;
      };
    }
    // Settings were copied above, but the strong engine's keys are shared with the batch's engine
    // rather than copied.
    strong_.shareKeysOf(run.engines_.strong);
    group_.setLimits(run.groupLimits_);
    group_.setClock([this] { return host_.tickCount(); });
    // All workers' groups push into one vector, so each push takes mutex_; takeReports() empties
    // it.
    group_.setReport([&run](const std::string& path, const std::string& text, bool failed) {
      const std::lock_guard lock(run.mutex_);
      run.reports_.push_back({path, text, failed});
    });
  }
  // Each of the four engines forgets its secrets, whether or not it ran a file.
  ~Worker() {
    for (EngineKind kind :
         {EngineKind::Verifying, EngineKind::Plain, EngineKind::Strong, EngineKind::Legacy}) {
      own_.of(kind).forgetSecrets();
    }
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // On the worker's thread, after its last file.
  void closeGroup() { group_.close(); }

  // Runs file `index`; returns the engine that ran it.
  crypto::KVFileEngine& run(std::size_t index, EngineKind& kind) {
    // index_ must be set before runTask, because the naming, overwrite and progress callbacks fire
    // during it.
    index_ = index;
    const FileTask& task = run_.tasks_[index];
    kind = engineKindFor(task, folders_);
    crypto::KVFileEngine& engine = own_.of(kind);
    runTask(engine, task);
    return engine;
  }

 private:
  ParallelFiles& run_;
  platform::QueueHost host_;
  crypto::TKVCrypt verifying_;
  crypto::TKVCryptE plain_;
  crypto::TKVCryptS strong_;
  crypto::TKVCrypt legacy_;
  BatchEngines own_;
  platform::FolderCache folders_;
  platform::FlushGroup group_;
  std::size_t index_ = 0;
};

// inputs_ holds every task's input path; nameInTurn defers any file whose output would land on one
// of them. All Workers are built here, before the first thread starts.
ParallelFiles::ParallelFiles(BatchEngines engines, std::vector<FileTask> tasks, std::size_t threads,
                             const platform::FlushGroup::Limits& groupLimits)
    : engines_(engines),
      tasks_(std::move(tasks)),
      slots_(std::make_unique<Slot[]>(tasks_.size())),
      groupLimits_(groupLimits) {
  for (const FileTask& task : tasks_) inputs_.insert(task.inFile);
  // The count is kept between 1 and the number of tasks: 8 threads asked for 3 tasks gives 3, and
  // 0 tasks still gives 1.
  threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(tasks_.size(), 1));
  for (std::size_t t = 0; t < threads; ++t) workers_.push_back(std::make_unique<Worker>(*this));
  for (const auto& worker : workers_) {
    try {
      threads_.emplace_back([this, &worker = *worker] { work(worker); });
    } catch (const std::system_error&) {
      // If even the first thread cannot start, the error propagates; a later failure leaves the
      // started threads to share all the tasks, since work() takes indexes from one counter.
      if (threads_.empty()) throw;
      break;  // fewer threads: the files are done all the same
    }
  }
}

ParallelFiles::~ParallelFiles() { stop(); }

// Each pass takes the next index under the lock, then runs the file outside it. The thread stops
// once stopping_ is set or no task is left.
void ParallelFiles::work(Worker& worker) {
  for (;;) {
    std::size_t index = 0;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_ || nextTask_ >= tasks_.size()) break;
      index = nextTask_++;
    }
    EngineKind kind = EngineKind::Strong;
    crypto::KVFileEngine& engine = worker.run(index, kind);
    // The file passes its naming point even if its engine never reached it, so later files waiting
    // on turn_ are not held forever.
    finishTurn(index);
    const std::lock_guard lock(mutex_);
    Slot& slot = slots_[index];
    slot.kind = kind;
    // A deferred file's outcome is not taken; the batch's thread runs the file again itself.
    if (slot.deferring) {
      slot.state = State::Deferred;
    } else {
      slot.outcome = engine.outcome();
      slot.state =
          slot.outcome.error == crypto::EngineError::Stopped ? State::Stopped : State::Done;
    }
    changed_.notify_all();
  }
  worker.closeGroup();
}

// The wait makes files pass in index order. For example, if files 0 and 1 both decrypt to "x",
// file 0 reserves "x", and file 1 then finds it in reserved_ and is deferred.
bool ParallelFiles::nameInTurn(std::size_t index, crypto::KVFileEngine& engine,
                               const std::string& output, platform::FolderCache& folders) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return turn_ == index || stopping_; });
  if (stopping_) return false;
  Slot& slot = slots_[index];
  if (output != engine.InFile()) {
    // What needs a question, or depends on another file of this batch,
    // is left to the batch's thread, which meets it as before.
    const bool ours = reserved_.count(output) != 0 || inputs_.count(output) != 0;
    // An existing output that may not be overwritten needs the user's answer, which only the
    // batch's thread can ask for.
    if (ours || (!engine.Overwrite() && folders.exists(output))) {
      // Published once the engine has let go of the input.
      slot.deferring = true;
      return false;
    }
    reserved_.insert(output);
  }
  slot.named = true;
  ++turn_;
  changed_.notify_all();
  return true;
}

// A file that ended before its naming point passes it now, in its turn; a
// deferred one keeps the turn until the batch's thread has run it.
void ParallelFiles::finishTurn(std::size_t index) {
  std::unique_lock lock(mutex_);
  Slot& slot = slots_[index];
  if (slot.named || slot.deferring) return;
  changed_.wait(lock, [&] { return turn_ == index || stopping_; });
  if (stopping_) return;
  slot.named = true;
  ++turn_;
  changed_.notify_all();
}

// The outcome goes to the batch's engine and is freed here: a work list of
// a hundred thousand files keeps only what is still to be taken.
void ParallelFiles::adopt(std::size_t index) {
  Slot& slot = slots_[index];
  engines_.of(slot.kind).adoptOutcome(slot.outcome);
  slot.outcome = {};
}

// The wait ends early on any notify, but returns only for a state other than Waiting; the lock is
// released before `turn` runs, so handling window messages never blocks the workers.
ParallelFiles::Outcome ParallelFiles::next(std::size_t index, const std::function<bool()>& turn) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::milliseconds(20),
                        [&] { return slots_[index].state != State::Waiting; });
      switch (slots_[index].state) {
        case State::Done:
          adopt(index);
          return Outcome::Done;
        case State::Deferred:
          return Outcome::Deferred;
        case State::Stopped:
          return Outcome::Stopped;
        case State::Waiting:
          break;
      }
    }
    if (turn()) return Outcome::Stopped;
  }
}

crypto::KVFileEngine& ParallelFiles::engineFor(std::size_t index) const {
  return engines_.of(slots_[index].kind);
}

bool ParallelFiles::overwrote(std::size_t index) const { return slots_[index].overwrote; }

double ParallelFiles::progress(std::size_t index) const { return slots_[index].progress; }

// turn_ is set to index + 1 directly, releasing the file waiting behind the deferred one; an empty
// output reserves nothing.
void ParallelFiles::ranHere(std::size_t index, const std::string& output) {
  const std::lock_guard lock(mutex_);
  if (!output.empty()) reserved_.insert(output);
  slots_[index].named = true;
  turn_ = index + 1;
  changed_.notify_all();
}

void ParallelFiles::stop() {
  {
    const std::lock_guard lock(mutex_);
    // stopping_ is set under mutex_, so a thread about to wait in nameInTurn or finishTurn cannot
    // miss it before the notify.
    stopping_ = true;
  }
  changed_.notify_all();
  join();
}

// Threads already joined are skipped, so the destructor's stop() after an explicit stop() or
// join() waits for nothing more.
void ParallelFiles::join() {
  for (std::jthread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

// Only a Done slot is adopted; an index past the end, or a file still Waiting, Deferred or
// Stopped, gives false.
bool ParallelFiles::finished(std::size_t index) {
  const std::lock_guard lock(mutex_);
  if (index >= tasks_.size() || slots_[index].state != State::Done) return false;
  adopt(index);
  return true;
}

// The reports gathered so far are returned, and the shared vector is left empty for the next call.
std::vector<GroupReport> ParallelFiles::takeReports() {
  const std::lock_guard lock(mutex_);
  return std::exchange(reports_, {});
}

}  // namespace vaultine::batch
