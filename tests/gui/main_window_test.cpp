// The real main window, driven like a user would: typing, selecting,
// pressing toolbar buttons and answering the message boxes.
#include <sys/resource.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include <csignal>

#include "crypto/kvcrypt_s.h"
#include "desktop/go_to_web.h"
#include "dialog_answerer.h"
#include "gui/about_window.h"
#include "gui/main_window.h"
#include "gui/shell_list_view.h"
#include "gui/tips_window.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "ui/skin_engine.h"
#include "window_test_setup.h"

using vaultine::gui::MainWindow;
using vaultine::test::DialogAnswerer;
using vaultine::test::TempDir;

namespace {

// The contrast of a drawn foreground (text, tick, glyph) in `area` of a
// picture: its most common colour is the background, and the pixel that
// contrasts most with it is the foreground's full colour.
double drawnContrast(const QImage& picture, const QRect& area) {
  QHash<QRgb, int> counts;
  const QRect r = area.intersected(picture.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) ++counts[picture.pixel(x, y)];
  }
  QRgb background = 0;
  int most = -1;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it.value() > most) most = it.value(), background = it.key();
  }
  double best = 1;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    best = std::max(best, vaultine::ui::contrastRatio(QColor(it.key()), QColor(background)));
  }
  return best;
}

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<vaultine::gui::QtHost> host_;
  std::unique_ptr<vaultine::batch::ProgramState> program_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<DialogAnswerer> answers_;
  int programEnds_ = 0;

  MainWindow& start(std::vector<std::string> args = {}) {
    window_ =
        std::make_unique<MainWindow>(*host_, *program_, std::move(args), "/opt/vaultine/vaultine");
    window_->endProgram = [this] { ++programEnds_; };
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
  // The questions every encryption asks first, answered to go on.
  void expectEncryptQuestions() {
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
  }
  // The questions every decryption asks first: keep existing files, go on.
  void expectDecryptQuestions() {
    answers_->expect("do you want to overwrite them", QMessageBox::No);
    answers_->expect("Confirme ?", QMessageBox::Yes);
  }
  // Opens the host's save dialog on the test folder with `filter` and runs
  // `handle` on the dialog once it is open (polled: the dialog runs its own
  // event loop); the host's answer.
  std::optional<std::string> saveDialogAnswer(const std::string& filter,
                                              const std::function<void(QFileDialog*)>& handle) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      poll.stop();
      handle(dialog);
    });
    poll.start(20);
    vaultine::platform::SaveDialogRequest request;
    request.folder = dir_->path();
    request.filter = filter;
    const auto answer = host_->saveFileDialog(request);
    poll.stop();
    return answer;
  }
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
    vaultine::test::setUpWindowTest(dir_, host_, program_, answers_);
    programEnds_ = 0;
  }

  void cleanup() { vaultine::test::tearDownWindowTest(dir_, host_, window_, answers_); }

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
    expectEncryptQuestions();
    answers_->expect("Done with success", QMessageBox::Ok);
    trigger("SE2");
    QVERIFY(answers_->done());
    for (const char* name : {"/F000001.vlt", "/F000002.vlt", "/folder/F000001.vlt"}) {
      QVERIFY2(std::filesystem::exists(d + name), name);
    }

    showFolder(d);
    selectInList({"F000001.vlt", "F000002.vlt"});
    typePasswords("wrong password");
    expectDecryptQuestions();
    answers_->expect("were not decrypted", QMessageBox::Ok);
    trigger("SE3");
    QVERIFY(answers_->done());
    QCOMPARE(window_->form().NB.PageIndex, 1);
    QCOMPARE(window_->findChild<QListView*>("SkinListBox3")->model()->rowCount(), 2);
    screenshot("main-window-undecrypted.png");

    // Closing with files on page 1 asks first; No keeps the window.
    answers_->expect("The undecrypted files list is not empty", QMessageBox::No);
    window_->close();
    QTest::qWait(100);
    QVERIFY(window_->isVisible());
  }

  // The folder's file count follows the files that come and go while it is
  // shown, as the list does, without a refresh.
  void folderCountFollowsNewFiles() {
    const std::string d = dir_->path() + "growing";
    write(d + "/one.txt", "first");
    start();
    showFolder(d);
    auto* count = window_->findChild<QLabel*>("Label2");
    QCOMPARE(count->text(), QString("1 file in the selected directory"));
    write(d + "/two.txt", "second");
    write(d + "/three.txt", "third");
    QTRY_COMPARE(count->text(), QString("3 files int he selected directory"));
    std::filesystem::remove(d + "/one.txt");
    std::filesystem::remove(d + "/two.txt");
    QTRY_COMPARE(count->text(), QString("1 file in the selected directory"));
  }

  // A file without a period in its name (README, Makefile, most programs)
  // is listed, so it can be chosen, and shows again once decrypted.
  void aNameWithoutAPeriodIsListed() {
    const std::string d = dir_->path() + "plain";
    write(d + "/README", "read me");
    start();
    showFolder(d);
    QCOMPARE(window_->form().ShellList1().Items(), std::vector<std::string>{"README"});
    selectInList({"README"});
    typePasswords("pw");
    expectEncryptQuestions();
    answers_->expect("Done with success", QMessageBox::Ok);
    trigger("SE2");
    QVERIFY(answers_->done());

    showFolder(d);
    selectInList({"F000001.vlt"});
    typePasswords("pw");
    expectDecryptQuestions();
    answers_->expect("Done", QMessageBox::Ok);
    trigger("SE3");
    QVERIFY(answers_->done());
    QTRY_COMPARE(window_->form().ShellList1().Items(), std::vector<std::string>{"README"});
  }

  // Fresh settings tick the strong box, whose hint says what unticking it
  // gives; unticked, the window writes the compatibility format, and that
  // choice is what the next start shows.
  void strongBoxIsOnAtFirstAndAnUntickedOneIsKept() {
    const std::string d = dir_->path() + "strong";
    write(d + "/one.txt", "first file");
    write(d + "/two.txt", "second file");
    start();
    auto* box = window_->findChild<QCheckBox*>("CBStrong");
    QVERIFY(box != nullptr);
    QVERIFY(box->isChecked());
    QVERIFY(window_->form().CBStrong.Checked());
    QVERIFY(box->toolTip().contains("Argon2id"));
    QVERIFY(box->toolTip().contains("compatibility format that earlier releases read"));

    showFolder(d);
    const std::pair<const char*, bool> encryptions[] = {{"one.txt", true}, {"two.txt", false}};
    for (const auto& [name, strong] : encryptions) {
      if (box->isChecked() != strong) box->click();
      QCOMPARE(window_->form().CBStrong.Checked(), strong);
      selectInList({name});
      typePasswords("pw");
      expectEncryptQuestions();
      answers_->expect("Done with success", QMessageBox::Ok);
      trigger("SE2");
      QVERIFY(answers_->done());
      const std::string written =
          d + (std::string(name) == "one.txt" ? "/F000001.vlt" : "/F000002.vlt");
      QVERIFY2(std::filesystem::exists(written), written.c_str());
      QCOMPARE(vaultine::crypto::isStrongFile(written), strong);
    }

    QVERIFY(window_->close());
    QCOMPARE(programEnds_, 1);
    start();
    box = window_->findChild<QCheckBox*>("CBStrong");
    QVERIFY(!box->isChecked());
    QVERIFY(!window_->form().CBStrong.Checked());
  }

  void stopDuringABatch() {
    const std::string d = dir_->path() + "many";
    for (int i = 0; i < 300; ++i)
      write(d + "/f" + std::to_string(1000 + i), std::string(50000, 'x'));
    start();
    showFolder(dir_->path());
    selectInList({"many"});
    typePasswords("pw");
    expectEncryptQuestions();
    answers_->expect("Confirme ?", QMessageBox::Yes);
    bool pressed = false;
    answers_->onEveryTurn([&] {
      if (!pressed && window_->form().SkinProgressBar1.Position >= 3) {
        pressed = true;
        trigger("SE10");
      }
    });
    answers_->expect("Stopped: ", QMessageBox::Ok);
    trigger("SE2");
    answers_->onEveryTurn(nullptr);
    QVERIFY(pressed);
    int encrypted = 0;
    for (const auto& e : std::filesystem::directory_iterator(d)) {
      encrypted += e.path().extension() == ".vlt";
    }
    QVERIFY2(encrypted >= 3 && encrypted < 300, qPrintable(QString::number(encrypted)));
    QCOMPARE(window_->form().La6.Caption, std::string());
  }

  // A stop says what was done and what was left; what was left stays
  // selected, so a second Encrypt goes on with it; the undecrypted list
  // stays empty, so closing asks nothing.
  void aStopSaysWhatItDidAndLeavesTheRestSelected() {
    const std::string d = dir_->path() + "many";
    QStringList names;
    for (int i = 0; i < 200; ++i) {
      names << QString("f%1").arg(1000 + i);
      write(d + "/" + names.back().toStdString(), std::string(50000, 'x'));
    }
    start();
    showFolder(d);
    selectInList(names);
    typePasswords("pw");
    expectEncryptQuestions();
    answers_->expect("Confirme ?", QMessageBox::Yes);
    answers_->expect("Stopped: ", QMessageBox::Ok);
    bool pressed = false;
    answers_->onEveryTurn([&] {
      if (!pressed && window_->form().SkinProgressBar1.Position >= 3) {
        pressed = true;
        trigger("SE10");
      }
    });
    trigger("SE2");
    answers_->onEveryTurn(nullptr);
    QVERIFY(answers_->done());
    int encrypted = 0;
    for (const auto& e : std::filesystem::directory_iterator(d)) {
      encrypted += e.path().extension() == ".vlt";
    }
    QVERIFY2(encrypted >= 3 && encrypted < 200, qPrintable(QString::number(encrypted)));
    const int left = 200 - encrypted;
    QCOMPARE(answers_->seen.last(), QString("Stopped: %1 of 200 files encrypted; %2 left as they "
                                            "were")
                                        .arg(encrypted)
                                        .arg(left));
    QCOMPARE(window_->form().ShellList1().SelectedNames().size(), std::size_t(left));
    QCOMPARE(window_->findChild<QLabel*>("Label3")->text(),
             QString("%1 selected files or directories").arg(left));
    QCOMPARE(window_->findChild<QListView*>("SkinListBox3")->model()->rowCount(), 0);
    QVERIFY(window_->close());
    QCOMPARE(programEnds_, 1);
  }

  // Closing the window during a batch asks Stop's question. Yes stops the
  // batch and then ends the program; No keeps the window and the batch.
  void closeDuringABatch_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Yes stops, then closes") << true;
    QTest::newRow("No keeps the window") << false;
  }
  void closeDuringABatch() {
    QFETCH(bool, confirm);
    const std::string d = dir_->path() + "many";
    for (int i = 0; i < 200; ++i)
      write(d + "/f" + std::to_string(1000 + i), std::string(50000, 'x'));
    start();
    showFolder(dir_->path());
    selectInList({"many"});
    typePasswords("pw");
    expectEncryptQuestions();
    answers_->expect("Confirme ?", confirm ? QMessageBox::Yes : QMessageBox::No);
    if (!confirm) answers_->expect("Done with success", QMessageBox::Ok);
    bool closed = false;
    answers_->onEveryTurn([&] {
      if (!closed && window_->form().SkinProgressBar1.Position >= 3) {
        closed = true;
        // As the window manager's close button does, from the event loop
        // (the answerer must be free to answer the question that follows).
        QTimer::singleShot(0, window_.get(), [this] { window_->close(); });
      }
    });
    trigger("SE2");
    answers_->onEveryTurn(nullptr);
    QVERIFY(closed);
    QTest::qWait(100);  // the close that follows the stop is posted
    int encrypted = 0;
    for (const auto& e : std::filesystem::directory_iterator(d)) {
      encrypted += e.path().extension() == ".vlt";
    }
    if (confirm) {
      QVERIFY2(encrypted >= 3 && encrypted < 200, qPrintable(QString::number(encrypted)));
      QCOMPARE(programEnds_, 1);
      QVERIFY(!window_->isVisible());
      QVERIFY(!window_->form().BatchRunning());
    } else {
      QCOMPARE(encrypted, 200);
      QCOMPARE(programEnds_, 0);
      QVERIFY(window_->isVisible());
    }
  }

  // The work list, and so the undecrypted-files list, follows the locale's
  // collation: "Ábaco" sorts beside the other names in a, not after "Zeta";
  // names that collate equal keep their byte order ("Abc" before "abc").
  void workListFollowsTheCollation() {
    qunsetenv("LC_ALL");
    qunsetenv("LC_COLLATE");
    qunsetenv("LANG");
    const std::string d = dir_->path() + "names";
    const QStringList sorted = {"Ábaco.txt", "Abc.txt", "abc.txt", "b.txt", "Zeta.txt"};
    for (const QString& name :
         QStringList{"Zeta.txt", "b.txt", "abc.txt", "Ábaco.txt", "Abc.txt"}) {
      write(d + "/" + name.toStdString(), "text of " + name.toStdString());
    }
    start();
    window_->findChild<QCheckBox*>("CB1")->setChecked(false);
    window_->form().CB1.setChecked(false);
    showFolder(d);
    selectInList(sorted);
    typePasswords("right");
    expectEncryptQuestions();
    answers_->expect("Done with success", QMessageBox::Ok);
    trigger("SE2");
    QVERIFY(answers_->done());

    showFolder(d);
    selectInList(sorted);
    typePasswords("wrong");
    expectDecryptQuestions();
    answers_->expect("were not decrypted", QMessageBox::Ok);
    trigger("SE3");
    QVERIFY(answers_->done());
    QStringList shown;
    const QAbstractItemModel* list = window_->findChild<QListView*>("SkinListBox3")->model();
    for (int i = 0; i < list->rowCount(); ++i) {
      shown << QString::fromStdString(
          vaultine::platform::extractFileName(list->index(i, 0).data().toString().toStdString()));
    }
    QCOMPARE(shown, sorted);
  }

  // Past 2 GiB the engines' 32-bit figures stop growing; the bar follows
  // the bytes. A 12 GB file (sparse) is encrypted until the output reaches
  // the file size limit set here (240 MB), where the engine fails: the bar
  // then stands near 2 % of the file, not near 11 % (240 MB of 2 GiB).
  void progressFollowsFilesBeyondTwoGiB() {
    const std::string d = dir_->path() + "huge";
    std::filesystem::create_directories(d);
    {
      std::FILE* f = std::fopen((d + "/huge.bin").c_str(), "wb");
      QVERIFY(f && std::fseek(f, 12'000'000'000L - 1, SEEK_SET) == 0 && std::fputc(0, f) == 0);
      std::fclose(f);
    }
    start();
    showFolder(d);
    selectInList({"huge.bin"});
    typePasswords("pw");
    expectEncryptQuestions();
    answers_->expect("could not be encrypted", QMessageBox::Ok);
    auto* bar = window_->findChild<QProgressBar*>("SkinProgressBar1");
    int highest = 0;
    answers_->whilePolling = [&] { highest = std::max(highest, bar->value()); };
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const rlimit limit{240'000'000, before.rlim_max};
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    trigger("SE2");
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    answers_->whilePolling = nullptr;
    QVERIFY(answers_->done());
    const double share = static_cast<double>(highest) / bar->maximum();
    QVERIFY2(share > 0.005 && share < 0.04, qPrintable(QString("bar at %1 %").arg(share * 100)));
  }

  // In every skin the tips texts, the tick of a checked box and the Close
  // and Minimize glyphs read on what is drawn behind them (4.5:1).
  void everySkinKeepsItsTextsAndMarksReadable() {
    start();
    QStringList faults;
    for (int n = 1; n <= vaultine::ui::kSkinCount; ++n) {
      window_->form().MN1Click("MN" + std::to_string(n));
      window_->syncFromModel();
      QApplication::processEvents();
      const QString skin = QString::fromUtf8(vaultine::ui::kSkinCaptions[n - 1]);
      auto check = [&](const QString& what, double ratio) {
        if (ratio < 4.5) faults << QString("%1: %2 at %3:1").arg(skin, what).arg(ratio, 0, 'f', 2);
      };
      // Everything is measured on the whole window as drawn.
      const QImage drawn = window_->grab().toImage();
      const auto inWindow = [&](QWidget* w, const QRect& r) {
        return r.translated(w->mapTo(window_.get(), QPoint(0, 0)));
      };
      auto* box = window_->findChild<QCheckBox*>("ChOrigine");
      QVERIFY(box->isChecked());
      QStyleOptionButton option;
      option.initFrom(box);
      const QRect indicator =
          box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
      check("check mark", drawnContrast(drawn, inWindow(box, indicator.adjusted(2, 2, -2, -2))));
      auto* bar = window_->findChild<QToolBar*>("ToolBar");
      for (const char* control : {"SE8", "SE11"}) {
        QWidget* button = bar->widgetForAction(window_->findChild<QAction*>(control));
        check(control,
              drawnContrast(drawn, inWindow(button, button->rect().adjusted(3, 3, -3, -3))));
      }
      vaultine::gui::TForm4 tips(
          *host_, *program_, [] { return std::string(); }, window_.get());
      tips.model().freshOpening = false;
      tips.show();
      QApplication::processEvents();
      const QImage tipsDrawn = tips.grab().toImage();
      for (const char* name : {"L1", "L2"}) {
        auto* label = tips.findChild<QLabel*>(name);
        QVERIFY(!label->text().isEmpty());
        check(name,
              drawnContrast(tipsDrawn, QRect(label->mapTo(&tips, QPoint(0, 0)), label->size())));
      }
      tips.hide();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
  }

  // The window is as wide as its widest page from the start, with every
  // skin: the undecrypted-files page coming up does not widen it.
  void pagesDoNotWidenTheWindow() {
    start();
    for (int n = 0; n <= vaultine::ui::kSkinCount; ++n) {
      if (n > 0) window_->form().MN1Click("MN" + std::to_string(n));
      window_->syncFromModel();
      QTest::qWait(20);
      const int before = window_->width();
      window_->form().NB.PageIndex = 1;
      window_->syncFromModel();
      QTest::qWait(20);
      QCOMPARE(window_->width(), before);
      window_->form().NB.PageIndex = 0;
      window_->syncFromModel();
    }
  }

  // A skin change reloads the tree; the selected folder stays in view.
  void treeKeepsTheSelectedFolderInViewAfterASkinChange() {
    const std::string d = dir_->path() + "deep";
    for (int i = 0; i < 80; ++i)
      std::filesystem::create_directories(d + "/f" + std::to_string(100 + i));
    start();
    showFolder(d + "/f170");
    auto* tree = window_->findChild<QTreeView*>("ShellTree1");
    QVERIFY(tree != nullptr);
    const auto inView = [tree] {
      const QModelIndex current = tree->currentIndex();
      return current.isValid() && current.data().toString() == "f170" &&
             tree->viewport()->rect().intersects(tree->visualRect(current));
    };
    QTRY_VERIFY(inView());
    for (const char* skin : {"MN10", "MN3"}) {
      window_->form().MN1Click(skin);
      window_->syncFromModel();
      QTest::qWait(50);
      QVERIFY2(inView(), skin);
    }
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
    expectEncryptQuestions();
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
    expectEncryptQuestions();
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
    window_->findChild<QLineEdit*>("EdConfirme")->setFocus();
    trigger("SE11");
    QVERIFY(window_->findChild<QLineEdit*>("EdPasse")->text().isEmpty());
    QVERIFY(window_->form().EdConfirme.Text.empty());
    // Shown again, the password field has the focus, not the confirmation.
    window_->form().ShowWindow1Click();
    window_->syncFromModel();
    QTest::qWait(50);
    QCOMPARE(window_->focusWidget(), window_->findChild<QLineEdit*>("EdPasse"));
  }

  // Before the first folder change the list shows the start folder "/":
  // an item selected there is read from "/", never from the working folder
  // of the process, which here holds a file of the same name.
  void firstFolderIsTheFolderTheListShows() {
    const std::string name = "vaultine-gui-test-" + std::to_string(::getpid());
    const std::string inRoot = "/" + name;
    std::error_code error;
    if (!std::filesystem::create_directory(inRoot, error) || error) {
      QSKIP("the test needs a folder of its own in \"/\" (run it as root)");
    }
    struct RemoveAtEnd {
      std::string path;
      ~RemoveAtEnd() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    } removeAtEnd{inRoot};
    write(inRoot + "/secret.txt", "in the root");
    const std::string work = dir_->path() + "w";
    write(work + "/" + name + "/secret.txt", "in the working folder");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work);
    start();
    QCOMPARE(window_->form().CurrentFolder, std::string("/"));
    selectInList({QString::fromStdString(name)});
    typePasswords("pw");
    expectEncryptQuestions();
    answers_->expect("Done with success", QMessageBox::Ok);
    trigger("SE2");
    std::filesystem::current_path(before);
    QVERIFY(answers_->done());
    QCOMPARE(vaultine::test::readFile(work + "/" + name + "/secret.txt"),
             std::string("in the working folder"));
    QVERIFY(!std::filesystem::exists(work + "/" + name + "/F000001.vlt"));
    QVERIFY(std::filesystem::exists(inRoot + "/F000001.vlt"));
  }

  // A relative path on the command line is taken in the working folder.
  void relativeCommandLinePathSelectsItsFile_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder");
    QTest::newRow("name only") << "report.txt"
                               << "";
    QTest::newRow("with a folder") << "docs/report.txt"
                                   << "docs/";
    QTest::newRow("with dot segments") << "./docs/../docs/report.txt"
                                       << "docs/";
  }
  void relativeCommandLinePathSelectsItsFile() {
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    const std::string d = dir_->path() + "cwd/";
    write(d + "report.txt", "r");
    write(d + "docs/report.txt", "r");
    write(d + "docs/other.txt", "o");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(d);
    start({argument.toStdString()});
    std::filesystem::current_path(before);
    QTRY_COMPARE_WITH_TIMEOUT(window_->form().ShellList1().SelectedNames(),
                              std::vector<std::string>{"report.txt"}, 1500);
    QCOMPARE(window_->form().CurrentFolder, d + folder.toStdString());
  }

  // The About window: its caption, its four labels painted plain from
  // scrambled captions, the first and fourth opening their addresses in
  // the browser (here a stand-in for the desktop's opener), and "Close".
  void aboutWindowShowsItsLabelsAndOpensItsPages() {
    const std::string bin = dir_->path() + "bin";
    const std::string opened = dir_->path() + "opened";
    write(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
    start();
    QString caption;
    QStringList texts;
    bool scrambled = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* about = dynamic_cast<vaultine::gui::TForm3*>(QApplication::activeModalWidget());
      if (!about || !caption.isEmpty()) return;
      caption = about->windowTitle();
      for (auto* label : {about->Label1, about->Label2, about->Label3, about->Label4}) {
        texts << label->text();
        scrambled = scrambled && label->caption().Caption() != label->text().toStdString();
      }
      QTest::mouseClick(about->Label1, Qt::LeftButton);
      QTest::mouseClick(about->Label4, Qt::LeftButton);
      about->findChild<QPushButton*>("Button1")->click();
    });
    poll.start(20);
    trigger("SE6");
    poll.stop();
    qputenv("PATH", path);
    QCOMPARE(caption, QString("About"));
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts[0], QString("Vaultine 2005 for Linux"));
    QVERIFY(scrambled);
    using namespace vaultine::desktop;
    const std::string expected =
        decodeAddress(address::kWebSite) + "\n" + decodeAddress(address::kAboutLabel4) + "\n";
    QTRY_COMPARE_WITH_TIMEOUT(
        std::filesystem::exists(opened) ? vaultine::test::readFile(opened) : std::string(),
        expected, 3000);
  }

  // Choosing a file that exists in the save dialog asks nothing there: the
  // program's own question comes after it.
  void saveDialogLeavesTheOverwriteQuestionToTheProgram() {
    start();
    // The dialog is looked at while it is open: choosing a file there is
    // at the mercy of how fast the dialog lists its folder, its option is not.
    bool seen = false;
    bool confirms = true;
    const auto answer = saveDialogAnswer("Applications (*EXE)|*exe", [&](QFileDialog* dialog) {
      seen = true;
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite) ||
                 dialog->acceptMode() != QFileDialog::AcceptSave;
      dialog->reject();
    });
    QVERIFY(seen);
    QVERIFY(!confirms);
    QVERIFY(!answer.has_value());
    QVERIFY(answers_->seen.isEmpty());
  }

  // The stand-alone build's kind follows the chosen filter: the name takes
  // that filter's extension unless it ends with it already.
  void saveDialogNameTakesTheChosenFiltersExtension() {
    start();
    struct Case {
      QString filter;
      QString typed;
      std::string expected;
    };
    const Case cases[] = {
        {"Web page (*.html)", "gift", "gift.html"},
        {"Web page (*.html)", "gift.HTML", "gift.HTML"},
        {"Applications (*EXE)", "gift", "gift.exe"},
        {"Applications (*EXE)", "gift.html", "gift.html.exe"},
    };
    for (const Case& c : cases) {
      const auto answer = saveDialogAnswer(
          "Applications (*EXE)|*exe|Web page (*.html)|*.html", [&](QFileDialog* dialog) {
            dialog->selectNameFilter(c.filter);
            // Typed into the name field, as the user does.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(c.typed);
            // accept() would wait for the dialog's own folder listing, which
            // may not come in time offscreen; the name and filter are chosen.
            QMetaObject::invokeMethod(
                dialog, [dialog] { static_cast<QDialog*>(dialog)->done(QDialog::Accepted); },
                Qt::QueuedConnection);
          });
      QVERIFY2(answer.has_value(), qPrintable(c.typed));
      QCOMPARE(QString::fromStdString(std::filesystem::path(*answer).filename().string()),
               QString::fromStdString(c.expected));
    }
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
