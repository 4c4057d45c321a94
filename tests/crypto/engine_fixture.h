// Shared set-up for the engine suites: the engines behind one interface,
// an event recorder, and files in a temporary folder.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_e.h"
#include "crypto/kvcrypt_s.h"
#include "platform/file.h"
#include "support/temp_dir.h"

namespace vaultine::test {

// The names in a folder, without "." and "..".
inline std::set<std::string> folderEntries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(d);
  }
  return names;
}

// Clears the injected I/O failures when a test ends, however it ends.
struct FaultGuard {
  ~FaultGuard() { platform::testing::clearFaults(); }
};

constexpr int32_t kMainTir = 582417;
constexpr const char* kMainVerif = "c2gqgvpgoblpbcmjpdujsmc";

// Records the events of one engine in order; progress as "P total/position".
struct EventLog {
  std::vector<std::string> events;
  std::vector<std::pair<int32_t, int32_t>> progress;

  void attach(crypto::KVFileEngine& engine) {
    engine.OnProgress = [this](crypto::KVFileEngine&, int32_t total, int32_t position) {
      events.push_back("Progress");
      progress.emplace_back(total, position);
    };
    engine.OnOverWrite = [this](crypto::KVFileEngine&) { events.push_back("OverWrite"); };
    engine.OnSuccess = [this](crypto::KVFileEngine&) { events.push_back("Success"); };
    engine.OnBadPassword = [this](crypto::KVFileEngine&) { events.push_back("BadPassword"); };
    engine.OnError = [this](crypto::KVFileEngine&) { events.push_back("Error"); };
    engine.OnFinish = [this](crypto::KVFileEngine&) { events.push_back("Finish"); };
  }
  // The events without the progress entries.
  std::vector<std::string> outcome() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e != "Progress") out.push_back(e);
    }
    return out;
  }
  void clear() {
    events.clear();
    progress.clear();
  }
};

// How a test sets up each engine: the verifying one with the main window's
// constants, the other with its Tir.
struct VerifyingFormat {
  static std::unique_ptr<crypto::KVFileEngine> make() {
    auto e = std::make_unique<crypto::TKVCrypt>();
    e->setTir(kMainTir);
    e->setVerif(kMainVerif);
    return e;
  }
  static std::optional<std::string> verif() { return std::string(kMainVerif); }
  static uint32_t tir() { return kMainTir; }
};

struct NonVerifyingFormat {
  static std::unique_ptr<crypto::KVFileEngine> make() {
    auto e = std::make_unique<crypto::TKVCryptE>();
    e->setTir(618253);
    return e;
  }
  static std::optional<std::string> verif() { return std::nullopt; }
  static uint32_t tir() { return 618253; }
};

// The strong engine at the lowest Argon2id cost, so that tests stay fast.
struct StrongFormat {
  static std::unique_ptr<crypto::KVFileEngine> make() {
    auto e = std::make_unique<crypto::TKVCryptS>();
    e->setOpsLimit(1);
    e->setMemLimit(8192);
    return e;
  }
};

template <typename Format>
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = Format::make();
    engine->setPassword("secret");
    engine->setRenameOnCrypt(false);
    log.attach(*engine);
  }

  // Encrypts `in` to `out` with the fixture's engine.
  void crypt(const std::string& in, const std::string& out) {
    engine->setInFile(in);
    engine->setOutFile(out);
    engine->Crypt();
  }
  // Decrypts `in` into the folder `outDir` under its stored name.
  void decrypt(const std::string& in, const std::string& outDir) {
    engine->setInFile(in);
    engine->setOutFile(outDir + "ignored");
    engine->Decrypt();
  }

  TempDir dir;
  std::unique_ptr<crypto::KVFileEngine> engine;
  EventLog log;
};

using EngineFormats = ::testing::Types<VerifyingFormat, NonVerifyingFormat>;

}  // namespace vaultine::test
