// TFindFile: walks one or more folders, optionally with all their
// subfolders, and reports every entry that passes a chain of filters (name
// mask, attributes, size, three date windows, exclusion masks, content)
// through its events. It runs inside Execute, or on a worker thread
// (TSearchThread) whose events are handed to the user-interface thread
// through the host.
//
// Use: set the properties, assign the events, call Execute. OnNewFolder
// comes once per folder visited, OnFound once per accepted entry (a folder's
// entries before any of its subfolders), OnComplete exactly once per started
// search, after which Execute may be called again, also from OnComplete.
// Failures during a search (a handler that throws, a file that cannot be
// opened for the content test) end it quietly: Aborted() is then true and
// OnComplete still follows.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"
#include "shell/search_rec.h"

namespace vaultine::shell {

struct SearchSnapshot;
class TSearchThread;

// Rejected property values.
class EFindFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TFileAttribute : uint8_t { ffArchive, ffReadonly, ffHidden, ffSystem, ffDirectory };

// A set of TFileAttribute held in one byte (member n is bit n).
class TFileAttributes {
 public:
  constexpr TFileAttributes() = default;
  constexpr TFileAttributes(std::initializer_list<TFileAttribute> members) {
    for (TFileAttribute member : members) bits_ |= static_cast<uint8_t>(1u << member);
  }
  static constexpr TFileAttributes fromByte(uint8_t bits) {
    TFileAttributes set;
    set.bits_ = bits & 0x1F;
    return set;
  }
  constexpr uint8_t toByte() const { return bits_; }
  constexpr bool contains(TFileAttribute member) const { return (bits_ >> member) & 1u; }
  constexpr bool empty() const { return bits_ == 0; }
  friend constexpr bool operator==(TFileAttributes, TFileAttributes) = default;

 private:
  uint8_t bits_ = 0;
};

// Worker priorities; they stand for the thread priorities -15, -2, -1, 0,
// 1, 2 and 15 and become the nice values 15, 2, 1, 0, -1, -2 and -15 (raising
// one needs the privilege to do so; without it the thread keeps its value).
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TFindFile {
 public:
  using TFoundEvent =
      std::function<void(TFindFile& Sender, const std::string& Folder, const TSearchRec& FileInfo)>;
  using TNewFolderEvent =
      std::function<void(TFindFile& Sender, const std::string& Folder, bool& IgnoreFolder)>;
  using TNotifyEvent = std::function<void(TFindFile& Sender)>;
  using TFolderErrorEvent =
      std::function<void(TFindFile& Sender, const std::string& Folder, const std::string& Reason)>;

  // The host runs the handed-over events of the threaded mode; the
  // component must be used and destroyed on the host's user-interface thread.
  explicit TFindFile(platform::Host& host);
  // Stops and waits for a running worker; no event is raised from here on.
  virtual ~TFindFile();
  TFindFile(const TFindFile&) = delete;
  TFindFile& operator=(const TFindFile&) = delete;

  // Starts a search; does nothing while one is running.
  void Execute();
  // Ends the running search. With a worker, lets the host's pending tasks
  // run until OnComplete has been raised (so handlers may run in here);
  // called from one of the worker's own events, it returns at once and the
  // search completes as soon as that handler returns. Synchronous searches
  // notice it at their next check.
  void Abort();

  bool Busy() const { return busy_; }
  // The last search was aborted or ended by a failure.
  bool Aborted() const { return aborted_.load(); }

  // Name mask, wildcards "*" and "?"; no folder part. Empty stands for
  // "*.*"; a mask without a period gets ".*".
  const std::string& Filename() const { return filename_; }
  void setFilename(const std::string& value);
  // Folders separated by ";", without wildcards; empty is the current folder.
  const std::string& Location() const { return location_; }
  void setLocation(const std::string& value);
  // When not empty, replaces Location and Filename: folder + mask per line.
  const std::vector<std::string>& IncludeFiles() const { return includeFiles_; }
  void setIncludeFiles(std::vector<std::string> lines) { includeFiles_ = std::move(lines); }
  // Exclusion masks (see find_masks.h); a matching entry is never reported.
  const std::vector<std::string>& ExcludeFiles() const { return excludeFiles_; }
  void setExcludeFiles(std::vector<std::string> lines) { excludeFiles_ = std::move(lines); }
  bool Subfolders() const { return subfolders_; }
  void setSubfolders(bool value) { subfolders_ = value; }
  // Any-of filter (an entry without any of the five also passes), or the
  // exact set with ExactAttribute.
  TFileAttributes Attributes() const { return attributes_; }
  void setAttributes(TFileAttributes value) { attributes_ = value; }
  bool ExactAttribute() const { return exactAttribute_; }
  void setExactAttribute(bool value) { exactAttribute_ = value; }
  // Date windows as local date-time values (days since 30 December 1899);
  // 0 is no limit, a whole number takes its whole day, a value below 1 is a
  // time of day on any date.
  double ModifiedBefore() const { return modifiedBefore_; }
  void setModifiedBefore(double value) { modifiedBefore_ = value; }
  double ModifiedAfter() const { return modifiedAfter_; }
  void setModifiedAfter(double value) { modifiedAfter_ = value; }
  double CreatedBefore() const { return createdBefore_; }
  void setCreatedBefore(double value) { createdBefore_ = value; }
  double CreatedAfter() const { return createdAfter_; }
  void setCreatedAfter(double value) { createdAfter_ = value; }
  double AccessedBefore() const { return accessedBefore_; }
  void setAccessedBefore(double value) { accessedBefore_ = value; }
  double AccessedAfter() const { return accessedAfter_; }
  void setAccessedAfter(double value) { accessedAfter_ = value; }
  // Inclusive size window in bytes, 0 = no limit; folders always pass.
  int32_t SizeMin() const { return sizeMin_; }
  void setSizeMin(int32_t value) { sizeMin_ = value; }
  int32_t SizeMax() const { return sizeMax_; }
  void setSizeMax(int32_t value) { sizeMax_ = value; }
  // Bytes a file must hold (up to a zero byte); empty means no content test.
  const std::string& Containing() const { return containing_; }
  void setContaining(const std::string& value) { containing_ = value; }
  bool IgnoreCase() const { return ignoreCase_; }
  void setIgnoreCase(bool value) { ignoreCase_ = value; }
  bool Threaded() const { return threaded_; }
  void setThreaded(bool value) { threaded_ = value; }
  TThreadPriority ThreadPriority() const { return threadPriority_; }
  // Also applies to a running worker at once.
  void setThreadPriority(TThreadPriority value);

  // Looked up at each call, on the user-interface thread.
  TFoundEvent OnFound;
  TNewFolderEvent OnNewFolder;
  TNotifyEvent OnComplete;
  // A folder of the search that could not be listed (no permission, gone,
  // an I/O error), with the system's reason; the search goes on without it.
  TFolderErrorEvent OnFolderError;

 protected:
  // Raises OnFound.
  virtual void NotifyFound(const std::string& Folder, const TSearchRec& FileInfo);
  // Raises OnNewFolder; true when the folder is to be searched.
  virtual bool NotifyNewFolder(const std::string& Folder);
  // Raises OnFolderError.
  virtual void NotifyFolderError(const std::string& Folder, int Error);
  // Releases the snapshot, clears Busy, raises OnComplete.
  virtual void NotifyComplete();
  virtual void StartSearchThread();
  virtual void RunSearch();

 private:
  friend class TSearchThread;

  // Runs on the user-interface thread once the worker has ended.
  void searchThreadEnded();

  platform::Host& host_;
  std::string filename_ = "*.*";
  std::string location_;
  std::vector<std::string> includeFiles_;
  std::vector<std::string> excludeFiles_;
  bool subfolders_ = true;
  TFileAttributes attributes_{ffArchive, ffReadonly, ffHidden, ffSystem};
  bool exactAttribute_ = false;
  double modifiedBefore_ = 0, modifiedAfter_ = 0;
  double createdBefore_ = 0, createdAfter_ = 0;
  double accessedBefore_ = 0, accessedAfter_ = 0;
  int32_t sizeMin_ = 0, sizeMax_ = 0;
  std::string containing_;
  bool ignoreCase_ = true;
  bool threaded_ = false;
  TThreadPriority threadPriority_ = tpNormal;

  bool busy_ = false;
  bool destroying_ = false;
  uint64_t completions_ = 0;  // searches completed so far
  int handOverDepth_ = 0;     // inside an event the worker waits for
  std::atomic<bool> aborted_{false};
  std::unique_ptr<const SearchSnapshot> snapshot_;
  std::unique_ptr<TSearchThread> thread_;
  // Lets a completion task posted by the worker find out whether the
  // component still exists when it runs.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vaultine::shell
