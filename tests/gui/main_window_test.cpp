// The real main window, driven like a user would: typing, selecting,
// pressing toolbar buttons and answering the message boxes.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "crypto/kvcrypt_s.h"
#include "gui/main_window.h"
#include "gui/shell_list_view.h"
#include "support/temp_dir.h"

using vaultine::gui::MainWindow;
using vaultine::test::TempDir;

namespace {

// Answers the message boxes that pop up, in order, and records their texts.
class DialogAnswerer : public QObject {
 public:
  struct Answer {
    QString text;  // a part of the expected text
    QMessageBox::StandardButton button;
  };

  DialogAnswerer() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
  }
  void expect(const QString& text, QMessageBox::StandardButton button) {
    script_.push_back({text, button});
  }
  bool done() const { return script_.empty(); }
  std::function<void()> whilePolling;
  QStringList seen;
  QStringList unexpected;

 private:
  void poll() {
    if (whilePolling) whilePolling();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    seen << box->text();
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    if (!script_.empty() && box->text().contains(script_.front().text)) {
      button = script_.front().button;
      script_.pop_front();
    } else {
      unexpected << box->text();
    }
    QAbstractButton* target = button != QMessageBox::NoButton ? box->button(button) : nullptr;
    if (target) {
      target->click();
    } else {
      box->reject();
    }
  }
  QTimer timer_;
  std::deque<Answer> script_;
};

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<vaultine::gui::QtHost> host_;
  std::unique_ptr<vaultine::batch::ProgramState> program_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<DialogAnswerer> answers_;

  MainWindow& start(std::vector<std::string> args = {}) {
    window_ =
        std::make_unique<MainWindow>(*host_, *program_, std::move(args), "/opt/vaultine/vaultine");
    window_->show();
    QTest::qWait(300);  // first activation and its start-up steps
    return *window_;
  }
  void typePasswords(const QString& password) {
    for (const char* name : {"EdPasse", "EdConfirme"}) {
      auto* edit = window_->findChild<QLineEdit*>(name);
      edit->clear();
      QTest::keyClicks(edit, password);
    }
  }
  void trigger(const char* action) { window_->findChild<QAction*>(action)->trigger(); }
  void showFolder(const std::string& folder) {
    window_->form().ShellTree1().setSelectedFolder(folder);
    window_->syncFromModel();
  }
  void selectInList(const QStringList& names) {
    auto* list =
        dynamic_cast<vaultine::gui::ShellListView*>(window_->findChild<QWidget*>("ShellList1"));
    QVERIFY(list != nullptr);
    list->selectByText(names);
  }
  void screenshot(const char* name) {
    window_->grab().save(QString(VAULTINE_SCREENSHOT_DIR) + "/" + name);
  }
  static void write(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    vaultine::test::writeFile(path, content);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<TempDir>();
    // The program registers itself with the desktop: keep that in the test folder.
    qputenv("HOME", QByteArray::fromStdString(dir_->path() + "home"));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*dir_ / "config"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(*dir_ / "data"));
    write(*dir_ / "config/vaultine/winkvvaultine9200pro.ini", "[Ass]\nAss=0\n");
    host_ = std::make_unique<vaultine::gui::QtHost>();
    program_ = std::make_unique<vaultine::batch::ProgramState>();
    answers_ = std::make_unique<DialogAnswerer>();
  }

  void cleanup() {
    const QStringList unexpected = answers_->unexpected;
    const bool allCame = answers_->done();
    if (window_) {
      window_->form().SkinListBox3.Items.clear();
      window_->form().Closed = true;
      window_->close();
    }
    window_.reset();
    answers_.reset();
    host_.reset();
    dir_.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(" | ")));
    QVERIFY2(allCame, "an expected message box never came");
  }

  void encryptThenDecryptWithAWrongPassword() {
    const std::string d = dir_->path() + "work";
    write(d + "/one.txt", "first file");
    write(d + "/two.txt", "second file");
    write(d + "/folder/three.txt", "third file");
    start();
    screenshot("main-window-start.png");
    showFolder(d);
    selectInList({"one.txt", "two.txt", "folder"});
    QCOMPARE(window_->form().ShellList1().SelectedNames().size(), std::size_t{3});
    typePasswords("right password");
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("Done with success", QMessageBox::Ok);
    trigger("SE2");
    QVERIFY(answers_->done());
    for (const char* name : {"/F000001.vlt", "/F000002.vlt", "/folder/F000001.vlt"}) {
      QVERIFY2(std::filesystem::exists(d + name), name);
    }

    showFolder(d);
    selectInList({"F000001.vlt", "F000002.vlt"});
    typePasswords("wrong password");
    answers_->expect("do you want to overwrite them", QMessageBox::No);
    answers_->expect("Confirme ?", QMessageBox::Yes);
    answers_->expect("were not decrypted", QMessageBox::Ok);
    trigger("SE3");
    QVERIFY(answers_->done());
    QCOMPARE(window_->form().NB.PageIndex, 1);
    QCOMPARE(window_->findChild<QListWidget*>("SkinListBox3")->count(), 2);
    screenshot("main-window-undecrypted.png");

    // Closing with files on page 1 asks first; No keeps the window.
    answers_->expect("The undecrypted files list is not empty", QMessageBox::No);
    window_->close();
    QTest::qWait(100);
    QVERIFY(window_->isVisible());
  }

  void strongBoxIsOffAtFirstAndTickingItEncryptsStrongFiles() {
    vaultine::crypto::testing::setStrongTestLimits(true);
    const std::string d = dir_->path() + "strong";
    write(d + "/one.txt", "first file");
    start();
    auto* box = window_->findChild<QCheckBox*>("CBStrong");
    QVERIFY(box != nullptr);
    QVERIFY(!box->isChecked());
    QVERIFY(box->toolTip().contains("Argon2id"));
    box->click();
    QVERIFY(window_->form().CBStrong.Checked());

    showFolder(d);
    selectInList({"one.txt"});
    typePasswords("pw");
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("Done with success", QMessageBox::Ok);
    trigger("SE2");
    QVERIFY(answers_->done());
    QVERIFY(vaultine::crypto::isStrongFile(d + "/F000001.vlt"));
    vaultine::crypto::testing::setStrongTestLimits(false);
  }

  void stopDuringABatch() {
    const std::string d = dir_->path() + "many";
    for (int i = 0; i < 300; ++i)
      write(d + "/f" + std::to_string(1000 + i), std::string(50000, 'x'));
    start();
    showFolder(dir_->path());
    selectInList({"many"});
    typePasswords("pw");
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("Confirme ?", QMessageBox::Yes);
    bool pressed = false;
    answers_->whilePolling = [&] {
      if (!pressed && window_->form().SkinProgressBar1.Position >= 3) {
        pressed = true;
        trigger("SE10");
      }
    };
    trigger("SE2");
    answers_->whilePolling = nullptr;
    QVERIFY(pressed);
    int encrypted = 0;
    for (const auto& e : std::filesystem::directory_iterator(d)) {
      encrypted += e.path().extension() == ".vlt";
    }
    QVERIFY2(encrypted >= 3 && encrypted < 300, qPrintable(QString::number(encrypted)));
    QCOMPARE(window_->form().La6.Caption, std::string());
  }

  void progressMovesInsideALargeFile() {
    const std::string d = dir_->path() + "big";
    std::filesystem::create_directories(d);
    {
      // 256 MiB, sparse: fast to make, still 2,700 engine blocks to run.
      std::FILE* f = std::fopen((d + "/large.bin").c_str(), "wb");
      QVERIFY(f && std::fseek(f, (256L << 20) - 1, SEEK_SET) == 0 && std::fputc(0, f) == 0);
      std::fclose(f);
    }
    start();
    showFolder(d);
    selectInList({"large.bin"});
    typePasswords("pw");
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("Done with success", QMessageBox::Ok);
    auto* bar = window_->findChild<QProgressBar*>("SkinProgressBar1");
    QSet<int> values;
    int repaints = 0;
    answers_->whilePolling = [&] {
      values.insert(bar->value());
      ++repaints;  // the 20 ms poll ran: the event loop is alive
    };
    trigger("SE2");
    answers_->whilePolling = nullptr;
    QVERIFY2(values.size() >= 3,
             qPrintable(QString("progress values seen: %1").arg(values.size())));
    QVERIFY(repaints >= 3);
  }

  // A large selection (20,000 files in 20 folders): the event loop keeps
  // running through the listing and the batch. The longest pause between
  // two turns of the loop is printed, not judged (it depends on the machine).
  void staysResponsiveThroughALargeSelection() {
    const int kPerFolder = 1000;
    const std::string d = dir_->path() + "load";
    for (int folder = 0; folder < 20; ++folder) {
      for (int i = 0; i < kPerFolder; ++i) {
        write(d + "/d" + std::to_string(folder) + "/f" + std::to_string(i), "x");
      }
    }
    start();
    showFolder(d);
    QStringList folders;
    for (int folder = 0; folder < 20; ++folder) folders << QString("d%1").arg(folder);
    selectInList(folders);
    typePasswords("pw");
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("Done with success", QMessageBox::Ok);
    int turns = 0;
    qint64 longestPause = 0;
    QElapsedTimer sinceLastTurn;
    sinceLastTurn.start();
    answers_->whilePolling = [&] {
      ++turns;
      longestPause = std::max(longestPause, sinceLastTurn.restart());
    };
    QElapsedTimer total;
    total.start();
    trigger("SE2");
    answers_->whilePolling = nullptr;
    std::printf(
        "20,000 files encrypted in %lld ms; %d turns of the event loop, longest pause %lld ms\n",
        static_cast<long long>(total.elapsed()), turns, static_cast<long long>(longestPause));
    QVERIFY(answers_->done());
    QVERIFY2(turns >= 3, qPrintable(QString("turns of the event loop: %1").arg(turns)));
    int encrypted = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d)) {
      encrypted += e.path().extension() == ".vlt";
    }
    QCOMPARE(encrypted, 20 * kPerFolder);
  }

  void trayMinimizeEmptiesThePasswords() {
    start();
    typePasswords("secret");
    answers_->expect("The password fields will  be cleared", QMessageBox::Yes);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
      answers_->expect("no notification area", QMessageBox::Ok);
    }
    trigger("SE11");
    QVERIFY(window_->findChild<QLineEdit*>("EdPasse")->text().isEmpty());
    QVERIFY(window_->form().EdConfirme.Text.empty());
  }

  void commandLinePathSelectsItsFile() {
    const std::string d = dir_->path() + "cmd";
    write(d + "/a.txt", "a");
    write(d + "/target.txt", "t");
    start({d + "/target.txt"});
    QTRY_COMPARE_WITH_TIMEOUT(window_->form().ShellList1().SelectedNames(),
                              std::vector<std::string>{"target.txt"}, 1500);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
