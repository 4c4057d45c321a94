// TFindFile on its worker thread: events handed to the user-interface
// thread, Abort, failures, destruction and priority while it runs. Run
// these under ThreadSanitizer after touching the worker.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "find_fixture.h"
#include "shell/find_file.h"

namespace vaultine::shell::testing {
namespace {

class ThreadedFind : public FindFixture {
 protected:
  ThreadedFind() {
    make({"a.txt", "b.txt", "one/c.txt", "one/d.txt", "one/deep/e.txt", "two/f.txt"});
    find.setThreaded(true);
  }

  // Lets the host run the handed-over events until the search completes.
  void runUntilComplete(TFindFile& search) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (search.Busy()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the search never completed";
      host.processMessages();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  const std::thread::id uiThread = std::this_thread::get_id();
};

TEST_F(ThreadedFind, ReportsWhatASynchronousSearchReportsOnTheUserInterfaceThread) {
  find.setThreaded(false);
  find.Execute();
  const Names synchronous = log;

  log.clear();
  int offThread = 0;
  auto onFound = find.OnFound;
  find.OnFound = [&](TFindFile& sender, const std::string& folder, const TSearchRec& info) {
    if (std::this_thread::get_id() != uiThread) ++offThread;
    onFound(sender, folder, info);
  };
  find.setThreaded(true);
  find.Execute();
  EXPECT_TRUE(find.Busy());  // Execute returned at once
  runUntilComplete(find);
  EXPECT_EQ(log, synchronous);
  EXPECT_EQ(offThread, 0);
  EXPECT_FALSE(find.Aborted());
}

TEST_F(ThreadedFind, AbortLetsPendingEventsRunUntilCompletion) {
  // Abort comes from a message of its own (a Stop button), queued while the
  // first entry is being reported.
  bool stopQueued = false;
  find.OnFound = [&](TFindFile&, const std::string&, const TSearchRec&) {
    log.push_back("found");
    if (stopQueued) return;
    stopQueued = true;
    host.post([&] {
      find.Abort();
      log.push_back(find.Busy() ? "abort returned busy" : "abort returned");
    });
  };
  find.Execute();
  runUntilComplete(find);
  // At most the entry already on its way is reported after the Stop.
  EXPECT_LE(count("found"), 2);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "complete");
  EXPECT_EQ(log.back(), "abort returned");
  EXPECT_EQ(count("complete"), 1);
  EXPECT_TRUE(find.Aborted());
}

TEST_F(ThreadedFind, AbortFromItsOwnOnFoundReturnsAndTheSearchCompletes) {
  int calls = 0;
  find.OnFound = [&](TFindFile& sender, const std::string&, const TSearchRec&) {
    ++calls;
    sender.Abort();  // the worker waits for this handler: must not wait for it
  };
  find.Execute();
  runUntilComplete(find);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(count("complete"), 1);
  EXPECT_TRUE(find.Aborted());
}

TEST_F(ThreadedFind, AFailingHandlerIsCarriedBackAndEndsTheSearch) {
  find.OnFound = [this](TFindFile&, const std::string&, const TSearchRec&) {
    log.push_back("found");
    throw std::runtime_error("handler failed");
  };
  find.Execute();
  runUntilComplete(find);
  EXPECT_EQ(log, (Names{"dir ~", "found", "complete"}));
  EXPECT_TRUE(find.Aborted());
}

TEST_F(ThreadedFind, OnCompleteMayStartTheNextSearch) {
  find.setSubfolders(false);
  int completions = 0;
  find.OnComplete = [&](TFindFile& sender) {
    log.push_back("complete");
    if (++completions == 1) {
      sender.setLocation(root() + "/two");
      sender.Execute();
    }
  };
  find.Execute();
  runUntilComplete(find);
  EXPECT_EQ(found(), (Names{"~/a.txt", "~/b.txt", "~/two/f.txt"}));
  EXPECT_EQ(completions, 2);
}

TEST_F(ThreadedFind, DestructionStopsTheWorkerAndRaisesNothing) {
  auto search = std::make_unique<TFindFile>(host);
  search->setLocation(root());
  search->setThreaded(true);
  int events = 0;
  search->OnNewFolder = [&](TFindFile&, const std::string&, bool&) { ++events; };
  search->OnFound = [&](TFindFile&, const std::string&, const TSearchRec&) { ++events; };
  search->OnComplete = [&](TFindFile&) { ++events; };
  search->Execute();
  // The worker now waits for its first event to be handed over; the
  // destructor must let it through without raising it.
  search.reset();
  host.processMessages();  // a completion posted before the end must find nothing
  EXPECT_EQ(events, 0);
}

// Nice values of this process's threads, from /proc (the kernel's io_uring
// workers, which keep the value they started with, left out).
std::vector<int> threadNiceValues() {
  std::vector<int> values;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return values;
  while (const dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    const std::string taskFolder = std::string("/proc/self/task/") + task->d_name;
    std::ifstream comm(taskFolder + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("iou-", 0) == 0) continue;
    std::ifstream in(taskFolder + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 19 && fields >> field; ++k) {
      if (k == 19) values.push_back(std::stoi(field));
    }
  }
  ::closedir(tasks);
  return values;
}

TEST_F(ThreadedFind, RunsAtThreadPriorityFromItsStartAndTakesChangesAtOnce) {
  if (threadNiceValues().empty()) GTEST_SKIP() << "no /proc here";
  std::vector<std::vector<int>> seen;
  find.OnFound = [&](TFindFile& sender, const std::string&, const TSearchRec&) {
    seen.push_back(threadNiceValues());
    sender.setThreadPriority(tpLower);
  };
  find.setThreadPriority(tpLowest);
  find.Execute();
  runUntilComplete(find);
  ASSERT_GE(seen.size(), 2u);
  auto has = [](const std::vector<int>& values, int nice) {
    return std::find(values.begin(), values.end(), nice) != values.end();
  };
  EXPECT_TRUE(has(seen[0], 2));  // tpLowest
  EXPECT_TRUE(has(seen[1], 1));  // tpLower
  EXPECT_FALSE(has(seen[1], 2));
}

}  // namespace
}  // namespace vaultine::shell::testing
