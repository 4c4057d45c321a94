// The file-handling steps every file engine shares: choosing and opening the
// output, opening the input, progress, and finishing or failing with the
// events in their fixed order. An engine's own operation class derives from
// EngineJob and adds only its format. Internal to src/crypto.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/kv_engine.h"
#include "platform/file.h"

namespace vaultine::crypto::detail {

// The output of an operation. A new file is created in place, or under a
// temporary name that takes the real one only when committed; an existing
// file that may be overwritten is replaced atomically at the end, so a
// failed operation leaves it as it was. Whatever this object created is
// removed unless the output is committed.
class EngineOutput {
 public:
  EngineOutput() = default;
  ~EngineOutput() { discard(); }
  EngineOutput(const EngineOutput&) = delete;
  EngineOutput& operator=(const EngineOutput&) = delete;

  // Returns false with `error` set when the output cannot be opened.
  // `viaTemporary` keeps the name free until commit().
  bool openNew(const std::string& path, bool viaTemporary, std::string& error);
  bool openReplacing(const std::string& path, std::string& error);

  int64_t write(const void* data, std::size_t size) { return file_.write(data, size); }

  // Makes the output final; `durable` flushes it to the device first (an
  // output under a temporary name is always flushed before it is renamed).
  bool commit(bool durable, std::string& error);
  void discard();

  const std::string& errorText() const { return file_.errorText(); }

 private:
  bool createTemporary(const std::string& path);

  platform::File file_;
  platform::File target_;
  std::string created_;
  std::string replaces_;
  std::string renamesTo_;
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

  void raise(const KVFileEngine::NotifyEvent& event) {
    if (event) event(engine_);
  }
  // Ends the operation: removes the output, raises OnBadPassword or OnError,
  // then OnFinish.
  void fail(EngineError error, std::string text);

  // With RenameOnCrypt: OutFile becomes the first free "VlN.vlt" of its folder.
  void pickFreeName();
  // Opens OutFile, or the same-path temporary when InFile == OutFile; asks
  // Overwrite (and raises OnOverWrite) when it exists. False after fail().
  bool openOutput(bool viaTemporary = false);
  // Opens InFile and sets Taille and the progress total. False after fail().
  bool openInput();
  // Lets the host's messages run; call before each block.
  void processMessages();
  // Raises OnProgress with the total and `position` (saturated).
  void progress(int64_t position);
  // Commits the output, puts it in InFile's place or deletes InFile as
  // asked, then raises OnSuccess and OnFinish (or fails). `durable` flushes
  // the output to the device even when the input stays.
  void finish(bool durable = false);

  static std::string quoted(const std::string& path) { return "\"" + path + "\""; }

  KVFileEngine& engine_;
  platform::File input_;
  EngineOutput output_;
  int64_t inputSize_ = 0;
  int32_t total_ = 0;
  bool samePath_ = false;
};

}  // namespace vaultine::crypto::detail
