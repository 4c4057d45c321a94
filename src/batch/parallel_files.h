// Runs the files of an encrypt or decrypt batch on several threads, each
// with engines of its own, while the batch's thread keeps the window's
// messages turning and takes the outcomes in the listing's order, as if it
// had run every file itself.
//
// Use: make a ParallelFiles with the batch's engines (each thread's engines
// copy their settings and share the strong engine's keys) and the work list;
// then for index 0, 1, 2 ... call next(). Done: the batch's engine for the
// file (engineFor()) has taken its outcome on; raise it with raiseOutcome().
// Deferred: the file was left untouched for the batch's thread to run as
// before, because its output name needs a question, is taken by an earlier
// file of this batch, or is one of its inputs; call ranHere() after it.
// Stopped: call stop(), then take what finished meanwhile with finished().
//
// Names are taken in listing order: a thread that reaches the point where
// its engine looks whether the output name is taken waits until every
// earlier file has passed that point, so that two files decrypting to the
// same name meet exactly as one after the other would. Each thread has its
// own flush group (one syncfs per group, originals removed only after it);
// their reports come through takeReports().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_e.h"
#include "crypto/kvcrypt_s.h"
#include "platform/flush_group.h"
#include "platform/folder.h"

namespace vaultine::batch {

// The engine a file goes through: KVCrypt1, KVCrypt2, KVCrypt3 or Kv2400.
enum class EngineKind { Verifying, Plain, Strong, Legacy };

struct FileTask {
  std::string inFile;
  std::string outFile;
  EngineKind kind = EngineKind::Strong;
  bool decrypt = false;
  // Decrypting: a file that starts with the strong magic goes to the strong
  // engine whatever `kind` says.
  bool strongByMagic = false;
  platform::FileIdentity identity;  // the file the listing saw (unknown: any)
};

// Whether `file` starts with the strong format's magic, looked at through
// its folder in `folders` (only a regular file, never through a link, never
// blocking on a pipe).
bool startsWithStrongMagic(platform::FolderCache& folders, const std::string& file);

// The engine `task` goes through: its own kind, or the strong engine for a
// file to decrypt that starts with the strong magic.
EngineKind engineKindFor(const FileTask& task, platform::FolderCache& folders);
// Runs `task` (one Crypt or Decrypt) on `engine`.
void runTask(crypto::KVFileEngine& engine, const FileTask& task);

// The batch's own engines.
struct BatchEngines {
  crypto::TKVCrypt& verifying;
  crypto::TKVCryptE& plain;
  crypto::TKVCryptS& strong;
  crypto::TKVCrypt& legacy;
  crypto::KVFileEngine& of(EngineKind kind) const;
};

// A step a thread's flush group could not take (see FlushGroup::Report).
struct GroupReport {
  std::string path;
  std::string text;
  bool failed = false;
};

class ParallelFiles {
 public:
  enum class Outcome { Done, Deferred, Stopped };

  // `threads`: at least 1. `groupLimits`: those of the batch's own group.
  ParallelFiles(BatchEngines engines, std::vector<FileTask> tasks, std::size_t threads,
                const platform::FlushGroup::Limits& groupLimits);
  // Stops and waits for the threads.
  ~ParallelFiles();
  ParallelFiles(const ParallelFiles&) = delete;
  ParallelFiles& operator=(const ParallelFiles&) = delete;

  // Waits for file `index` (taken in order), calling `turn` every 20 ms
  // meanwhile: true from it returns Stopped. See the top of this file.
  Outcome next(std::size_t index, const std::function<bool()>& turn);
  const FileTask& task(std::size_t index) const { return tasks_[index]; }
  std::size_t size() const { return tasks_.size(); }
  // The batch's engine that took file `index`'s outcome on, and whether its
  // output replaced an existing file.
  crypto::KVFileEngine& engineFor(std::size_t index) const;
  bool overwrote(std::size_t index) const;
  // How far the thread is through file `index`, 0 to 1.
  double progress(std::size_t index) const;
  // After a deferred file ran on the batch's thread (its output, if any,
  // under `output`): later files may take their names.
  void ranHere(std::size_t index, const std::string& output);
  // Stops every thread at its next block and waits for them; the flush
  // groups are closed. Then finished(index) is true for a file that was
  // done meanwhile, and engineFor(index) holds its outcome.
  void stop();
  [[nodiscard]] bool finished(std::size_t index);
  // Waits for the threads after the last file; their groups are closed.
  void join();
  std::vector<GroupReport> takeReports();

 private:
  enum class State { Waiting, Done, Deferred, Stopped };
  struct Slot {
    State state = State::Waiting;
    bool named = false;      // passed the naming point
    bool deferring = false;  // left for the batch's thread at the naming point
    bool overwrote = false;
    EngineKind kind = EngineKind::Strong;
    crypto::EngineOutcome outcome;
    std::atomic<double> progress{0};
  };
  class Worker;

  void work(Worker& worker);
  // The naming point of file `index` on a thread; false stops its engine.
  bool nameInTurn(std::size_t index, crypto::KVFileEngine& engine, const std::string& output,
                  platform::FolderCache& folders);
  void finishTurn(std::size_t index);
  void adopt(std::size_t index);

  BatchEngines engines_;
  std::vector<FileTask> tasks_;
  std::unique_ptr<Slot[]> slots_;
  platform::FlushGroup::Limits groupLimits_;
  std::unordered_set<std::string> inputs_;
  std::unordered_set<std::string> reserved_;  // output names taken by this batch

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t nextTask_ = 0;
  std::size_t turn_ = 0;  // the next file to pass the naming point
  std::atomic<bool> stopping_{false};
  std::vector<GroupReport> reports_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::jthread> threads_;  // after workers_: joined before they go
};

}  // namespace vaultine::batch
