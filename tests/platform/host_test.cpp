// The task-queue host: tasks handed over by other threads run in
// processMessages(), and send() waits for its task.
#include "platform/host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vaultine::platform {
namespace {

TEST(QueueHost, SendFromAWorkerWaitsUntilTheOwnerRunsTheTask) {
  QueueHost host;
  std::atomic<bool> ran{false};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    host.send([&] { ran = true; });
    returned = true;
  });
  while (!returned) host.processMessages();
  worker.join();
  EXPECT_TRUE(ran);
}

TEST(QueueHost, SendOnTheOwnerThreadRunsAtOnceAndPostWaitsForMessages) {
  QueueHost host;
  int order = 0;
  host.send([&] { order = order * 10 + 1; });
  host.post([&] { order = order * 10 + 2; });
  EXPECT_EQ(order, 1);
  host.processMessages();
  EXPECT_EQ(order, 12);
}

TEST(QueueHost, DefaultAnswers) {
  EXPECT_EQ(defaultAnswer(mb::kQuestionYesNo), answer::kYes);
  EXPECT_EQ(defaultAnswer(mb::kWarningYesNoDefNo), answer::kNo);
  EXPECT_EQ(defaultAnswer(mb::kWarningOkCancel), answer::kOk);
  EXPECT_EQ(defaultAnswer(mb::kInformationOk), answer::kOk);
}

}  // namespace
}  // namespace vaultine::platform

namespace vaultine::platform {
namespace {

// A task sent by a worker finishes inside a nested processMessages() run by
// an earlier task: the worker must still be released.
TEST(QueueHost, SendReturnsWhenItsTaskRunsInANestedLoop) {
  QueueHost host;
  std::atomic<bool> firstQueued{false};
  std::atomic<bool> secondReturned{false};
  host.post([&] {
    // Runs the worker's task from inside this one.
    while (!secondReturned) host.processMessages();
  });
  std::thread worker([&] {
    firstQueued = true;
    host.send([] {});
    secondReturned = true;
  });
  while (!firstQueued) std::this_thread::yield();
  host.processMessages();
  worker.join();
  EXPECT_TRUE(secondReturned);
}

}  // namespace
}  // namespace vaultine::platform
