// The file-handling steps every file engine shares: choosing and opening the
// output, opening the input, progress, and finishing or failing with the
// events in their fixed order. An engine's own operation class derives from
// EngineJob and adds only its format. Internal to src/crypto.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/kv_engine.h"
#include "platform/file.h"
#include "platform/flush_group.h"
#include "platform/folder.h"
#include "platform/output_file.h"

namespace vaultine::crypto::detail {

// The output of an operation: written nameless (or hidden) in its target
// folder, given its mode (and flushed when asked), and named only by
// commit() or, handed to a flush group, when the group closes. A new
// name is never taken from a file that appeared meanwhile; an existing
// file that may be overwritten is replaced atomically at the end, so a
// failed or stopped operation leaves it as it was.
class EngineOutput {
 public:
  // Returns false with `error` set when the output cannot be created in the
  // folder of `path`. `replacing`: `path` exists and may be replaced, but
  // only while it is still `replaced` (the entry that was looked at when
  // that was decided).
  // `folders` opens the folder (null: by its path).
  bool open(const std::string& path, bool replacing, std::string& error,
            const platform::FileIdentity& replaced = {}, platform::FolderCache* folders = nullptr);
  int64_t write(const void* data, std::size_t size) { return file_.write(data, size); }
  // For positioned writes from several threads.
  platform::File& file() { return file_.file(); }
  // Names the output; with `expected`, it replaces that very file (which
  // must still be under `path`). Fails with platform::kChangedWhileRunning
  // when the file to replace is no longer the one that was looked at.
  bool commit(mode_t mode, const platform::FileIdentity* expected, std::string& error, bool flush);
  // Whether the output takes the place of an existing file (Overwrite).
  bool replaces() const { return replacing_; }
  bool nameless() const { return file_.nameless(); }
  const platform::Folder& folder() const { return file_.folder(); }
  // Moves the unnamed output, its name and the lock on the file it
  // replaces into `replacement`, for a flush group to name.
  void handOver(platform::FlushGroup::Replacement& replacement);
  // Gives up the unnamed output (the lock on a replaced file is let go).
  platform::OutputFile release() {
    target_.close();
    return std::move(file_);
  }
  void discard() {
    file_.discard();
    target_.close();
  }
  const std::string& errorText() const { return file_.errorText(); }

 private:
  platform::OutputFile file_;
  // The file being replaced, held open and locked until the end, so that
  // no other operation (nor this one, reading it under another name) uses it.
  platform::File target_;
  std::string name_;
  bool replacing_ = false;
  platform::FileIdentity replaced_;
};

class EngineJob {
 public:
  EngineJob(const EngineJob&) = delete;
  EngineJob& operator=(const EngineJob&) = delete;

 protected:
  // Clears the engine's outcome of the previous operation.
  explicit EngineJob(KVFileEngine& engine);
  virtual ~EngineJob() = default;

  // Frees the operation's buffers before the closing events run.
  virtual void releaseBuffers() {}

  // Reading only the stored name raises no event.
  void raise(const KVFileEngine::NotifyEvent& event) {
    if (event && !engine_.nameOnly_) event(engine_);
  }
  // Ends the operation: removes the output, raises OnBadPassword or OnError,
  // then OnFinish.
  void fail(EngineError error, std::string text);
  // Ends a stopped operation: removes the output, raises only OnFinish.
  void stop();
  // Whether the operation only reads the stored name (ReadStoredName);
  // nameFound() then ends it with that name.
  bool nameOnly() const { return engine_.nameOnly_; }
  void nameFound(std::string name);

  // With RenameOnCrypt: OutFile becomes the first free "VlN.vlt" of its folder.
  void pickFreeName();
  // Opens the output for OutFile (the same-path route when InFile ==
  // OutFile); asks Overwrite (and raises OnOverWrite) when OutFile exists.
  // False after fail().
  bool openOutput();
  // Opens InFile (through its folder, a regular file only, and the listed
  // file when the batch named one) and sets Taille and the progress total.
  // `plaintext`: InFile is being encrypted, so a file with other hard links
  // is refused when it is to be replaced or deleted (call openOutput()
  // first). False after fail().
  bool openInput(bool plaintext = false);
  // The same for an input handed over open.
  bool openGivenInput();
  // Lets the host's messages run; call before each block. False after
  // fail() when the stop check asked to stop.
  [[nodiscard]] bool processMessages();
  // The same without ending the operation: true when it is to stop (the
  // caller then winds down its own work and calls stop()).
  [[nodiscard]] bool stopAsked();
  // Only lets the host's messages run, without asking the stop check.
  void processHostMessages();
  // Raises OnProgress with the total and `position` (saturated).
  void progress(int64_t position);
  // Commits the output, puts it in InFile's place or deletes InFile as
  // asked, then raises OnSuccess and OnFinish (or fails). An output that
  // replaces a file, or whose input is deleted, is flushed first: with the
  // engine's flush group, by the group, which then takes the step.
  // `durable` flushes the output on its own even when the input stays.
  void finish(bool durable = false);

  static std::string quoted(const std::string& path) { return "\"" + path + "\""; }

 private:
  // Closes the engine's flush group when one of its steps waits on `path`.
  void settle(const std::string& path);
  // Hands the finished output that replaces a file to the flush group.
  void replaceWithGroup(platform::FlushGroup& group, mode_t mode, dev_t device);

 protected:
  KVFileEngine& engine_;
  platform::Folder inFolder_;
  platform::File input_;
  struct stat inputStat_ {};
  platform::FileIdentity expectedIn_;
  EngineOutput output_;
  int64_t inputSize_ = 0;
  int32_t total_ = 0;
  bool samePath_ = false;
  // The input was handed over open (KVFileEngine::setInputOpened): there is
  // no name of it to replace or delete.
  bool inputGiven_ = false;
  mode_t givenMode_ = 0600;
};

}  // namespace vaultine::crypto::detail
