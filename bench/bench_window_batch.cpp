// The window against the command-line tool on a large selection: encrypts
// and decrypts the same files (1 KB each, in folders) once with
// vaultine-cli and once through the real main window (offscreen), prints
// both times, the longest pause of the window's event loop during its
// batches, and the time from showing a folder of as many files to the file
// list's first paint. Goals: the window within 1.5 times the command line,
// no pause of 50 ms or more, first paint under 1 s. Both write the
// compatibility format (--compat, the window's strong box unticked), as the
// references were measured: a strong batch reads each file with a key
// derivation of its own.
//
//   bench_window_batch [FOLDERS [FILES_PER_FOLDER [FILES_IN_THE_SHOWN_FOLDER]]]
//   (default 100 1000, and as many files in the shown folder as in all the
//   folders; run it with TMPDIR on a RAM disk to time the program rather
//   than the disk's flushes)
//
// With VAULTINE_BENCH_SLOW=1 it also prints each pause of 25 ms or more
// with its end on the CLOCK_MONOTONIC clock, and each event that took
// 20 ms or more: run under `perf record -k CLOCK_MONOTONIC` and
// `perf script --time START,END` shows what the window did in a pause.
#include <sys/resource.h>
#include <time.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/program_state.h"
#include "gui/main_window.h"
#include "gui/qt_host.h"
#include "gui/shell_list_view.h"

namespace fs = std::filesystem;
using vaultine::gui::MainWindow;

namespace {

constexpr const char* kPassword = "bench password";

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vaultine-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The folders d000, d001, ... below `root`, each with `perFolder` files of 1 KB.
std::vector<std::string> makeSelection(const fs::path& root, int folders, int perFolder) {
  std::vector<std::string> names;
  std::string content(1024, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 % 251);
  for (int d = 0; d < folders; ++d) {
    char name[16];
    std::snprintf(name, sizeof name, "d%03d", d);
    names.emplace_back(name);
    fs::create_directories(root / name);
    for (int f = 0; f < perFolder; ++f) {
      content[0] = static_cast<char>(f);
      writeFile(root / name / ("f" + std::to_string(f) + ".dat"), content);
    }
  }
  return names;
}

// Processor time (user and system) of this process or of its finished children.
double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct FileCount {
  long plain = 0;
  long encrypted = 0;
};

FileCount countFiles(const fs::path& root) {
  FileCount count;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    (entry.path().extension() == ".vlt" ? count.encrypted : count.plain) += 1;
  }
  return count;
}

double runCli(const fs::path& passwordFile, const QStringList& arguments) {
  QProcess cli;
  cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList all = arguments;
  all.insert(1, "--password-file");
  all.insert(2, QString::fromStdString(passwordFile.string()));
  QElapsedTimer clock;
  clock.start();
  cli.start(VAULTINE_CLI, all);
  if (!cli.waitForFinished(-1) || cli.exitCode() != 0) {
    std::fprintf(stderr, "vaultine-cli %s failed (exit %d)\n", qPrintable(arguments.front()),
                 cli.exitCode());
  }
  return static_cast<double>(clock.elapsed()) / 1000.0;
}

// Answers every message box (Yes or OK, No to overwriting) and measures the
// longest time between two turns of the event loop.
class Watcher : public QObject {
 public:
  Watcher() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start();
    sinceTick_.start();
  }
  // Names what the window was doing; kept for the longest pause.
  std::function<QString()> phase;
  QString longestPhase;
  void restart() {
    longest_ = 0;
    longestPhase.clear();
    sinceTick_.restart();
  }
  qint64 longestPause() const { return longest_; }
  QStringList texts;

 private:
  void tick() {
    const qint64 pause = sinceTick_.restart();
    if (pause >= 25 && reportPauses_) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::fprintf(stderr, "pause: %lld ms ending at %ld.%06ld\n", static_cast<long long>(pause),
                   static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
    }
    if (pause > longest_) {
      longest_ = pause;
      if (phase) longestPhase = phase();
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    texts << box->text().simplified().left(60);
    QAbstractButton* button =
        box->button(box->text().contains("overwrite") ? QMessageBox::No : QMessageBox::Yes);
    if (button == nullptr) button = box->button(QMessageBox::Ok);
    QTimer::singleShot(0, button, &QAbstractButton::click);
  }
  QTimer timer_;
  QElapsedTimer sinceTick_;
  qint64 longest_ = 0;
  bool reportPauses_ = qEnvironmentVariableIsSet("VAULTINE_BENCH_SLOW");
};

class PaintSpy : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

void showFolder(MainWindow& window, const fs::path& folder) {
  window.form().ShellTree1().setSelectedFolder(folder.string());
  window.syncFromModel();
}

vaultine::gui::ShellListView& fileList(MainWindow& window) {
  return *dynamic_cast<vaultine::gui::ShellListView*>(window.findChild<QWidget*>("ShellList1"));
}

double runWindowBatch(MainWindow& window, Watcher& watcher, const fs::path& root,
                      const QStringList& names, const char* action) {
  showFolder(window, root);
  fileList(window).selectByText(names);
  QApplication::processEvents();
  watcher.restart();
  QElapsedTimer clock;
  clock.start();
  window.findChild<QAction*>(action)->trigger();
  return static_cast<double>(clock.elapsed()) / 1000.0;
}

// Times every event handed out by the event loop at the outermost level and
// prints those that held the loop for 25 ms or more (VAULTINE_BENCH_SLOW=1).
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (!report_) return QApplication::notify(receiver, event);
    ++depth_;
    QElapsedTimer clock;
    clock.start();
    const bool done = QApplication::notify(receiver, event);
    --depth_;
    const qint64 took = clock.elapsed();
    if (took >= 20 && took < 1000) {
      std::fprintf(stderr, "slow event: depth %d, %lld ms, type %d, receiver %s (%s)\n", depth_,
                   static_cast<long long>(took), static_cast<int>(event->type()),
                   receiver->metaObject()->className(), qPrintable(receiver->objectName()));
    }
    return done;
  }

 private:
  int depth_ = 0;
  bool report_ = qEnvironmentVariableIsSet("VAULTINE_BENCH_SLOW");
};

}  // namespace

int main(int argc, char** argv) {
  const int folders = argc > 1 ? std::atoi(argv[1]) : 100;
  const int perFolder = argc > 2 ? std::atoi(argv[2]) : 1000;
  const long files = static_cast<long>(folders) * perFolder;
  const long shown = argc > 3 ? std::atol(argv[3]) : files;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TempFolder temp;
  // The window's settings and desktop files stay in the bench's folder.
  qputenv("HOME", QByteArray::fromStdString((temp.path / "home").string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((temp.path / "config").string()));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((temp.path / "data").string()));
  fs::create_directories(temp.path / "config/vaultine");
  writeFile(temp.path / "config/vaultine/winkvvaultine9200pro.ini", "[Ass]\nAss=0\n");
  TimedApplication app(argc, argv);

  std::printf("Making %ld files of 1 KB in %d folders ...\n", files, folders);
  std::fflush(stdout);
  const fs::path root = temp.path / "selection";
  const std::vector<std::string> folderNames = makeSelection(root, folders, perFolder);
  QStringList names;
  QStringList paths;
  for (const auto& name : folderNames) {
    names << QString::fromStdString(name);
    paths << QString::fromStdString((root / name).string());
  }
  const fs::path passwordFile = temp.path / "password";
  writeFile(passwordFile, std::string(kPassword) + "\n");

  const double cliCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
  const double cliEncrypt =
      runCli(passwordFile, QStringList{"encrypt", "--compat", "--delete-originals"} + paths);
  const FileCount afterCliEncrypt = countFiles(root);
  const double cliDecrypt =
      runCli(passwordFile, QStringList{"decrypt", "--delete-encrypted"} + paths);
  const double cliCpu = cpuSeconds(RUSAGE_CHILDREN) - cliCpuBefore;
  const FileCount afterCliDecrypt = countFiles(root);

  // A folder of as many files, shown in the file list.
  const fs::path flat = temp.path / "flat";
  fs::create_directories(flat);
  for (long i = 0; i < shown; ++i) writeFile(flat / ("file" + std::to_string(i) + ".txt"), "");

  vaultine::gui::QtHost host;
  vaultine::batch::ProgramState program;
  MainWindow window(host, program, {}, "/opt/vaultine/vaultine");
  window.endProgram = [] {};
  window.show();
  QTest::qWait(300);
  Watcher watcher;
  watcher.phase = [&window] { return QString::fromStdString(window.form().La6.Caption); };
  if (!window.form().ChOrigine.Checked()) window.findChild<QCheckBox*>("ChOrigine")->click();
  if (window.form().CBStrong.Checked()) window.findChild<QCheckBox*>("CBStrong")->click();
  for (const char* name : {"EdPasse", "EdConfirme"}) {
    QTest::keyClicks(window.findChild<QLineEdit*>(name), kPassword);
  }
  const double cpuBeforeEncrypt = cpuSeconds(RUSAGE_SELF);
  const double windowEncrypt = runWindowBatch(window, watcher, root, names, "SE2");
  double windowCpu = cpuSeconds(RUSAGE_SELF) - cpuBeforeEncrypt;
  const qint64 encryptPause = watcher.longestPause();
  const QString encryptPhase = watcher.longestPhase;
  const FileCount afterWindowEncrypt = countFiles(root);
  const double cpuBeforeDecrypt = cpuSeconds(RUSAGE_SELF);
  const double windowDecrypt = runWindowBatch(window, watcher, root, names, "SE3");
  windowCpu += cpuSeconds(RUSAGE_SELF) - cpuBeforeDecrypt;
  const qint64 decryptPause = watcher.longestPause();
  const QString decryptPhase = watcher.longestPhase;
  const FileCount afterWindowDecrypt = countFiles(root);

  showFolder(window, temp.path);
  QTest::qWait(100);
  PaintSpy spy;
  QWidget* viewport = fileList(window).currentView()->viewport();
  viewport->installEventFilter(&spy);
  watcher.restart();
  QElapsedTimer clock;
  clock.start();
  showFolder(window, flat);
  while (!spy.painted && clock.elapsed() < 60'000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const qint64 firstPaint = clock.elapsed();
  while (fileList(window).itemModel()->rowCount() < shown && clock.elapsed() < 60'000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const qint64 allListed = clock.elapsed();
  QTest::qWait(200);
  const qint64 listingPause = watcher.longestPause();
  viewport->removeEventFilter(&spy);

  const auto check = [](const char* step, const FileCount& count, long plain, long encrypted) {
    if (count.plain != plain || count.encrypted != encrypted) {
      std::printf("  (!) after %s: %ld plain and %ld encrypted files, expected %ld and %ld\n", step,
                  count.plain, count.encrypted, plain, encrypted);
    }
  };
  check("the command line's encryption", afterCliEncrypt, 0, files);
  check("the command line's decryption", afterCliDecrypt, files, 0);
  check("the window's encryption", afterWindowEncrypt, 0, files);
  check("the window's decryption", afterWindowDecrypt, files, 0);

  const double cli = cliEncrypt + cliDecrypt;
  const double gui = windowEncrypt + windowDecrypt;
  std::printf("%ld files of 1 KB in %d folders, encrypted then decrypted:\n", files, folders);
  std::printf("  vaultine-cli   encrypt %6.2f s  decrypt %6.2f s  total %6.2f s\n", cliEncrypt,
              cliDecrypt, cli);
  std::printf("  window         encrypt %6.2f s  decrypt %6.2f s  total %6.2f s\n", windowEncrypt,
              windowDecrypt, gui);
  std::printf("  window / cli   %.2f (goal at most 1.50)\n", cli > 0 ? gui / cli : 0.0);
  std::printf("  processor time (user and system): vaultine-cli %.2f s, window %.2f s (%.2f)\n",
              cliCpu, windowCpu, cliCpu > 0 ? windowCpu / cliCpu : 0.0);
  std::printf("  longest event-loop pause: encrypt %lld ms, decrypt %lld ms (goal under 50 ms)\n",
              static_cast<long long>(encryptPause), static_cast<long long>(decryptPause));
  std::printf("  (the longest pauses came with the status \"%s\" and \"%s\")\n",
              qPrintable(encryptPhase.left(40)), qPrintable(decryptPhase.left(40)));
  std::printf("Folder of %ld files shown in the file list:\n", shown);
  std::printf("  first paint %lld ms (goal under 1000 ms), all entries in %lld ms\n",
              static_cast<long long>(firstPaint), static_cast<long long>(allListed));
  std::printf("  longest event-loop pause while listing: %lld ms (goal under 50 ms)\n",
              static_cast<long long>(listingPause));
  std::printf("Message boxes answered: %s\n", qPrintable(watcher.texts.join(" | ")));
  window.form().SkinListBox3.Items.clear();
  window.form().Closed = true;
  window.close();
  return 0;
}
