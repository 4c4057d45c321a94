// TDirMon: the folder text rule, start and restart, which changes are
// reported (plain, nested, by filter), stopping, and its failures.
#include "shell/dir_mon.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <filesystem>

#include "shell_view_fixture.h"

namespace vaultine::test {
namespace {

using shell::EDirMonError;
using shell::TDirMon;
using shell::TDirMonType;

// Each test gets a fresh temporary folder and a scripted host. Monitors made in a test body are
// locals, so both members outlive them, and the tests pump the host to have notices delivered.
class DirMonTest : public ::testing::Test {
 protected:
  // A monitor whose events are counted.
  std::unique_ptr<TDirMon> monitor(int& changes, int& starts, int& stops) {
    // The handlers capture the caller's counters by reference, so those ints must outlive the
    // returned monitor. Passing one variable for several counters, as the tests do with unused,
    // simply adds the counts together.
    auto mon = std::make_unique<TDirMon>(host);
    mon->OnDirChange = [&changes](TDirMon&) { ++changes; };
    mon->OnStart = [&starts](TDirMon&) { ++starts; };
    mon->OnStop = [&stops](TDirMon&) { ++stops; };
    return mon;
  }

  TempDir dir;
  ScriptedHost host;
};

TEST(DirMonFilter, MapsToTheDesktopBitsAndToInotifyEvents) {
  using shell::dmcAttributes;
  using shell::dmcDirName;
  using shell::dmcFileName;
  using shell::dmcLastWrite;
  using shell::dmcSecurity;
  using shell::dmcSize;
  // filterBits is checked against fixed values: a single flag and all six flags together.
  EXPECT_EQ(TDirMonType({dmcFileName}).filterBits(), 0x001u);
  EXPECT_EQ(
      TDirMonType({dmcFileName, dmcDirName, dmcAttributes, dmcSize, dmcLastWrite, dmcSecurity})
          .filterBits(),
      0x11Fu);
  // Both the file-name and folder-name flags ask for the same four create, delete and move events.
  // Attributes and security both ask for IN_ATTRIB, and size and last write both ask for IN_MODIFY
  // plus IN_CLOSE_WRITE.
  const uint32_t names = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  EXPECT_EQ(shell::inotifyMaskFor({dmcFileName}), names);
  EXPECT_EQ(shell::inotifyMaskFor({dmcDirName}), names);
  EXPECT_EQ(shell::inotifyMaskFor({dmcAttributes}), static_cast<uint32_t>(IN_ATTRIB));
  EXPECT_EQ(shell::inotifyMaskFor({dmcSecurity}), static_cast<uint32_t>(IN_ATTRIB));
  EXPECT_EQ(shell::inotifyMaskFor({dmcSize}), static_cast<uint32_t>(IN_MODIFY | IN_CLOSE_WRITE));
  EXPECT_EQ(shell::inotifyMaskFor({dmcLastWrite}),
            static_cast<uint32_t>(IN_MODIFY | IN_CLOSE_WRITE));
}

// dir.path() ends with a slash, as the expectation drops its last character, and setDirectory
// keeps everything but that slash. Setting a folder also starts the monitor. "/" is stored whole,
// and an empty path leaves the monitor stopped.
TEST_F(DirMonTest, DirectoryDropsOneTrailingSlashButRootStays) {
  TDirMon mon(host);
  mon.setDirectory(dir.path());
  EXPECT_EQ(mon.Directory(), dir.path().substr(0, dir.path().size() - 1));
  EXPECT_TRUE(mon.Running());
  mon.setDirectory("/");
  EXPECT_EQ(mon.Directory(), "/");
  mon.setDirectory("");
  EXPECT_EQ(mon.Directory(), "");
  EXPECT_FALSE(mon.Running());
}

// The same folder given twice, and then once without its trailing slash, counts as one folder, so
// starts stays at 1 and stops at 0. Moving to "other" stops the old watch and starts a new one,
// which gives starts 2 and stops 1.
TEST_F(DirMonTest, SameDirectoryDoesNotRestartAnotherOneDoes) {
  int changes = 0, starts = 0, stops = 0;
  auto mon = monitor(changes, starts, stops);
  std::filesystem::create_directory(dir / "other");
  mon->setDirectory(dir.path());
  mon->setDirectory(dir.path());
  mon->setDirectory(dir.path().substr(0, dir.path().size() - 1));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 0);
  mon->setDirectory(dir / "other");
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(stops, 1);
  // Start on a running monitor does nothing.
  mon->Start();
  EXPECT_EQ(starts, 2);
}

// OnDirChange is replaced after monitor() so that the handler also checks which thread it runs on.
// pumpUntil runs the host's queue on this thread, so a notice posted by the watcher has to arrive
// here.
TEST_F(DirMonTest, CreatedFileRaisesOnDirChangeOnTheHostThread) {
  int changes = 0, starts = 0, stops = 0;
  auto mon = monitor(changes, starts, stops);
  const auto uiThread = std::this_thread::get_id();
  bool onUiThread = true;
  mon->OnDirChange = [&](TDirMon&) {
    onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
    ++changes;
  };
  mon->setDirectory(dir.path());
  writeFile(dir / "new.txt", "data");
  EXPECT_TRUE(pumpUntil(host, [&] { return changes > 0; }));
  EXPECT_TRUE(onUiThread);
}

// Two monitors watch the same tree. Only the nested one may count a write two folders down, and
// unused collects the start and stop counts of both.
TEST_F(DirMonTest, SubfolderChangesCountOnlyWhenNested) {
  std::filesystem::create_directories(dir / "sub/deep");
  int flatChanges = 0, nestedChanges = 0, unused = 0;
  auto flat = monitor(flatChanges, unused, unused);
  auto nested = monitor(nestedChanges, unused, unused);
  nested->setNested(true);
  flat->setDirectory(dir.path());
  nested->setDirectory(dir.path());

  writeFile(dir / "sub/deep/a.txt", "x");
  ASSERT_TRUE(pumpUntil(host, [&] { return nestedChanges > 0; }));
  // Both read the same kernel events: whatever the flat one got is here by now.
  pumpFor(host, std::chrono::milliseconds(100));
  EXPECT_EQ(flatChanges, 0);

  // A folder made after the start is watched as well (a new folder is no
  // file-name change; its files are, however soon they come).
  nestedChanges = 0;
  std::filesystem::create_directories(dir / "later");
  // b.txt is written right after its folder is made. The nested monitor therefore has to watch
  // "later" soon enough to see a file that appears at once.
  writeFile(dir / "later/b.txt", "x");
  EXPECT_TRUE(pumpUntil(host, [&] { return nestedChanges > 0; }));
}

TEST_F(DirMonTest, FilterDecidesWhichChangesCount) {
  writeFile(dir / "file.txt", "old");
  int nameChanges = 0, writeChanges = 0, unused = 0;
  auto names = monitor(nameChanges, unused, unused);
  auto writes = monitor(writeChanges, unused, unused);
  writes->setNotifyFilter({shell::dmcLastWrite});
  names->setDirectory(dir.path());
  writes->setDirectory(dir.path());

  writeFile(dir / "file.txt", "new contents");
  ASSERT_TRUE(pumpUntil(host, [&] { return writeChanges > 0; }));
  pumpFor(host, std::chrono::milliseconds(100));
  EXPECT_EQ(nameChanges, 0) << "a write is no name change";

  // A new folder is a folder-name change, not a file-name one.
  std::filesystem::create_directory(dir / "folder");
  writeFile(dir / "another.txt", "x");
  EXPECT_TRUE(pumpUntil(host, [&] { return nameChanges > 0; }));
}

// Changing the filter of a running monitor throws EDirMonError with exactly this text. The monitor
// keeps running with its default filter {dmcFileName}, and after Stop the same call is accepted.
TEST_F(DirMonTest, NotifyFilterCannotChangeWhileRunning) {
  TDirMon mon(host);
  mon.setDirectory(dir.path());
  try {
    mon.setNotifyFilter({shell::dmcSize});
    FAIL() << "no failure";
  } catch (const EDirMonError& e) {
    EXPECT_STREQ(e.what(), "Unable to change NotifyFilter when DirMon is running");
  }
  EXPECT_TRUE(mon.Running());
  EXPECT_EQ(mon.NotifyFilter(), TDirMonType({shell::dmcFileName}));
  mon.Stop();
  mon.setNotifyFilter({shell::dmcSize});
  EXPECT_EQ(mon.NotifyFilter(), TDirMonType({shell::dmcSize}));
}

// Stop on a monitor that was never started throws; it is not a silent no-op.
TEST_F(DirMonTest, StopWhenNotStartedFails) {
  TDirMon mon(host);
  try {
    mon.Stop();
    FAIL() << "no failure";
  } catch (const EDirMonError& e) {
    EXPECT_STREQ(e.what(), "DirMon not started");
  }
}

// Once the watched folder is deleted, the monitor still reports Running until Stop is called, and
// Stop raises OnStop once. After that a folder that does not exist can be started and stopped the
// same way, which brings stops to 2.
TEST_F(DirMonTest, StopsPromptlyAfterTheFolderWasDeletedAndForMissingFolders) {
  int changes = 0, starts = 0, stops = 0;
  auto mon = monitor(changes, starts, stops);
  std::filesystem::create_directories(dir / "gone/inner");
  mon->setNested(true);
  mon->setDirectory(dir / "gone");
  std::filesystem::remove_all(dir / "gone");
  pumpFor(host, std::chrono::milliseconds(50));
  EXPECT_TRUE(mon->Running()) << "a worker that ended on its own still counts as running";
  mon->Stop();
  EXPECT_EQ(stops, 1);

  // A folder that is not there: running, without notices, and stoppable.
  mon->setDirectory(dir / "never");
  EXPECT_TRUE(mon->Running());
  mon->Stop();
  EXPECT_EQ(stops, 2);
}

// The sleep lets the worker post its notice while the host is not pumped, so the notice is still
// queued when Stop runs. The pump after Stop must drop it, which keeps changes at 0.
TEST_F(DirMonTest, NoticesOfAStoppedRunAreDropped) {
  int changes = 0, starts = 0, stops = 0;
  auto mon = monitor(changes, starts, stops);
  mon->setDirectory(dir.path());
  writeFile(dir / "a.txt", "x");
  // Let the worker post without running the notice, then stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  mon->Stop();
  pumpFor(host, std::chrono::milliseconds(50));
  EXPECT_EQ(changes, 0);
}

// OnDirChange throws on every call, yet pumpUntil must return normally. Leaving the block destroys
// a monitor that is still running, and that destruction must not raise OnStop.
TEST_F(DirMonTest, FailingHandlerIsIgnoredAndDestructionRaisesNoStop) {
  int stops = 0;
  int calls = 0;
  {
    TDirMon mon(host);
    mon.OnStop = [&](TDirMon&) { ++stops; };
    mon.OnDirChange = [&](TDirMon&) {
      ++calls;
      throw std::runtime_error("handler failed");
    };
    mon.setDirectory(dir.path());
    writeFile(dir / "a.txt", "x");
    EXPECT_TRUE(pumpUntil(host, [&] { return calls > 0; }));
  }
  EXPECT_EQ(stops, 0);
}

}  // namespace
}  // namespace vaultine::test
