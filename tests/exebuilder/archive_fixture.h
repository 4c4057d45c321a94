// Shared set-up for the archive tests: a host with scripted answers, event
// recording, and the independent reader of tests/data/archive/archive_tool.py.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exebuilder/backup_file.h"
#include "platform/host.h"
#include "support/temp_dir.h"

namespace vaultine::test {

// Message boxes answer from a queue (then with a default) and are recorded;
// `onMessage` may act before the answer is given.
class ScriptedArchiveHost : public platform::QueueHost {
 public:
  int messageBox(const std::string& text, const std::string& caption, int flags) override {
    messages.push_back(caption + "|" + text + "|" + std::to_string(flags));
    if (onMessage) onMessage(messages.size());
    if (answers.empty()) return fallback;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<int> answers;
  int fallback = platform::answer::kCancel;
  std::vector<std::string> messages;
  std::function<void(std::size_t count)> onMessage;
};

// The archive as the independent reader sees it.
struct ReadBack {
  bool ok = false;
  std::string error;
  std::string title;
  int64_t total = 0;
  int64_t count = 0;
  std::vector<std::string> volumes;
  struct Entry {
    std::string name;
    int32_t date = 0;
    int64_t size = 0;
    std::vector<int32_t> chunks;
    std::string data;
  };
  std::vector<Entry> entries;
  const Entry* find(const std::string& name) const {
    for (const auto& e : entries) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
};

std::string archiveToolPath();
// Reads an archive (and its volumes) with the independent reader.
ReadBack readWithPython(const std::string& archive, const TempDir& scratch);

// Records the component's events as text lines.
struct ArchiveEvents {
  std::vector<std::string> errors;  // "code:text"
  std::vector<int> disks;
  std::vector<int> percents;
  void attach(exebuilder::TBackupFile& b) {
    b.OnError = [this](exebuilder::TBackupFile&, int code, const std::string& text) {
      errors.push_back(std::to_string(code) + ":" + text);
    };
    b.OnProgress = [this](exebuilder::TBackupFile&, const std::string&, exebuilder::TPercentage p,
                          bool&) { percents.push_back(p); };
  }
};

// Writes `content` at `path`, creating its folders.
void makeFile(const std::string& path, const std::string& content);

}  // namespace vaultine::test
