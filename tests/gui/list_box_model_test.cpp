// The batch lists' item models: each change of a list reaches the views as
// the row signals of what changed (runs of rows taken out or put in), a
// reset only when no line was kept; and through a real batch in the main
// window the lists follow the listing and the end of the batch without a
// single reset.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "dialog_answerer.h"
#include "gui/list_box_model.h"
#include "gui/shell_list_view.h"
#include "window_test_setup.h"

namespace {

using vaultine::batch::TListBox;
using vaultine::gui::ListBoxModel;

QStringList split(const QString& lines) {
  return lines.isEmpty() ? QStringList() : lines.split(' ');
}

std::vector<std::string> toLines(const QString& lines) {
  std::vector<std::string> out;
  for (const QString& line : split(lines)) out.push_back(line.toStdString());
  return out;
}

QStringList rowsOf(const QAbstractItemModel& model) {
  QStringList rows;
  for (int i = 0; i < model.rowCount(); ++i) rows << model.index(i, 0).data().toString();
  return rows;
}

// The model's row signals as text: "-2..3" rows 2 to 3 removed, "+0..1"
// rows 0 to 1 inserted, "reset".
class SignalLog {
 public:
  explicit SignalLog(QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                     [this](const QModelIndex&, int first, int last) {
                       entries << QString("-%1..%2").arg(first).arg(last);
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [this](const QModelIndex&, int first, int last) {
                       entries << QString("+%1..%2").arg(first).arg(last);
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                     [this] { entries << "reset"; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model,
                     [this] { entries << "layout"; });
  }
  QStringList entries;
};

class ListBoxModelTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<vaultine::test::TempDir> dir_;
  std::unique_ptr<vaultine::gui::QtHost> host_;
  std::unique_ptr<vaultine::batch::ProgramState> program_;
  std::unique_ptr<vaultine::gui::MainWindow> window_;
  std::unique_ptr<vaultine::test::DialogAnswerer> answers_;

 private slots:
  void followsAChangeRowByRow_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("changes");
    QTest::newRow("unchanged") << "a b c"
                               << "a b c"
                               << "";
    QTest::newRow("filled") << ""
                            << "a b c"
                            << "+0..2";
    QTest::newRow("front line taken off") << "a b c"
                                          << "b c"
                                          << "-0..0";
    QTest::newRow("last line taken off") << "a b c"
                                         << "a b"
                                         << "-2..2";
    QTest::newRow("lines appended") << "a b"
                                    << "a b c d"
                                    << "+2..3";
    QTest::newRow("found lines sorted in") << "b d"
                                           << "a b c d e"
                                           << "+0..0 +2..2 +4..4";
    QTest::newRow("selected lines deleted") << "a b c d e"
                                            << "b d"
                                            << "-0..0 -1..1 -2..2";
    QTest::newRow("a line of two alike deleted") << "a a b"
                                                 << "a b"
                                                 << "-1..1";
    QTest::newRow("line moved up") << "a b c d"
                                   << "a c b d"
                                   << "-1..2 +1..2";
    QTest::newRow("cleared") << "a b c"
                             << ""
                             << "-0..2";
    QTest::newRow("replaced") << "a b"
                              << "c d e"
                              << "reset";
  }
  void followsAChangeRowByRow() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, changes);
    TListBox list;
    list.Items = toLines(before);
    ListBoxModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SignalLog log(model);
    list.Items = toLines(after);
    model.sync();
    QCOMPARE(log.entries, split(changes));
    QCOMPARE(rowsOf(model), split(after));
  }

  // A whole work list at once comes in slices, one per turn of the event
  // loop, never as a reset; the rows already shown stay where they are, and
  // a change of the list between two slices is followed too.
  void takesALargeInsertionInSlices_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("shownEvery");  // every how many lines one is shown before (0: none)
    QTest::addColumn<bool>("clearedBetween");
    const int slice = static_cast<int>(ListBoxModel::kSliceRows);
    QTest::newRow("into an empty list") << 3 * slice + 7 << 0 << false;
    QTest::newRow("between kept lines") << 2 * slice + 100 << 1000 << false;
    QTest::newRow("exactly one slice") << slice << 0 << false;
    QTest::newRow("cleared before the last slice") << 3 * slice << 0 << true;
  }
  void takesALargeInsertionInSlices() {
    QFETCH(int, lines);
    QFETCH(int, shownEvery);
    QFETCH(bool, clearedBetween);
    std::vector<std::string> all;
    std::vector<std::string> before;
    for (int i = 0; i < lines; ++i) {
      all.push_back("/sel/d" + std::to_string(i / 1000) + "/f" + std::to_string(i));
      if (shownEvery > 0 && i % shownEvery == 0) before.push_back(all.back());
    }
    TListBox list;
    list.Items = before;
    ListBoxModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SignalLog log(model);
    list.Items = all;
    model.sync();
    const int slice = static_cast<int>(ListBoxModel::kSliceRows);
    const int missing = lines - static_cast<int>(before.size());
    QCOMPARE(model.rowCount(), static_cast<int>(before.size()) + std::min(missing, slice));
    if (clearedBetween) {
      QTRY_VERIFY(model.rowCount() > slice);
      list.Items.clear();
    }
    QTRY_COMPARE(model.rowCount(), static_cast<int>(list.Items.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
      QCOMPARE(model.line(row), list.Items[static_cast<std::size_t>(row)]);
    }
    QVERIFY2(!log.entries.contains("reset"), qPrintable(log.entries.join(' ')));
    int inserted = 0;
    for (const QString& entry : log.entries) {
      if (!entry.startsWith('+')) continue;
      const int count =
          entry.section("..", 1).toInt() - entry.section("..", 0, 0).mid(1).toInt() + 1;
      QVERIFY2(count <= slice, qPrintable(entry));
      inserted += count;
    }
    if (!clearedBetween) QCOMPARE(inserted, missing);
  }

  void init() { vaultine::test::setUpWindowTest(dir_, host_, program_, answers_); }
  void cleanup() { vaultine::test::tearDownWindowTest(dir_, host_, window_, answers_); }

  // An encryption of several folders: the folders leave the items still to
  // list from the front, the files found come into the visible list and
  // the work list as they are found, and all leave at the end; no list is
  // ever reset, and every signal leaves a model consistent with its rows.
  void batchListsFollowTheBatchWithoutAReset() {
    // Enough files that the encryption outlasts several of the window's
    // updates (at most one each 20 ms): outputs beside kept originals are
    // not flushed, and a few hundred small files take less than one.
    const int kFolders = 4;
    const int kPerFolder = 500;
    const std::string d = dir_->path() + "sel";
    QStringList folders;
    for (int folder = 0; folder < kFolders; ++folder) {
      folders << QString("d%1").arg(folder);
      for (int i = 0; i < kPerFolder; ++i) {
        const std::string path = d + "/d" + std::to_string(folder) + "/f" + std::to_string(i);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        vaultine::test::writeFile(path, "x");
      }
    }
    window_ = std::make_unique<vaultine::gui::MainWindow>(
        *host_, *program_, std::vector<std::string>{}, "/opt/vaultine/vaultine");
    window_->endProgram = [] {};
    window_->show();
    QTest::qWait(300);
    window_->form().ShellTree1().setSelectedFolder(d);
    window_->syncFromModel();
    dynamic_cast<vaultine::gui::ShellListView*>(window_->findChild<QWidget*>("ShellList1"))
        ->selectByText(folders);
    for (const char* name : {"EdPasse", "EdConfirme"}) {
      QTest::keyClicks(window_->findChild<QLineEdit*>(name), "pw");
    }

    std::map<QString, std::unique_ptr<SignalLog>> logs;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (const char* name : {"SkinListBox2", "SkinListBox3", "ListBox1"}) {
      auto* view = window_->findChild<QListView*>(name);
      QVERIFY2(view != nullptr, name);
      logs[name] = std::make_unique<SignalLog>(*view->model());
      testers.push_back(std::make_unique<QAbstractItemModelTester>(
          view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("Done with success", QMessageBox::Ok);
    window_->findChild<QAction*>("SE2")->trigger();
    QVERIFY(answers_->done());

    const int files = kFolders * kPerFolder;
    for (const auto& [name, log] : logs) {
      QVERIFY2(!log->entries.contains("reset"), qPrintable(name + ": " + log->entries.join(' ')));
      QVERIFY2(!log->entries.contains("layout"), qPrintable(name + ": " + log->entries.join(' ')));
    }
    // The folders came in once and left from the front only.
    const QStringList& pending = logs["SkinListBox2"]->entries;
    QCOMPARE(pending.front(), QString("+0..%1").arg(kFolders - 1));
    int foldersLeft = 0;
    for (const QString& entry : pending.mid(1)) {
      QVERIFY2(entry.startsWith("-0.."), qPrintable(pending.join(' ')));
      foldersLeft += entry.section("..", 1).toInt() + 1;
    }
    QCOMPARE(foldersLeft, kFolders);
    // The found files came in (in runs, as found) and left together at the end.
    for (const char* name : {"SkinListBox3", "ListBox1"}) {
      const QStringList& entries = logs[name]->entries;
      QVERIFY2(entries.size() >= 2, qPrintable(entries.join(' ')));
      int inserted = 0;
      for (const QString& entry : entries.mid(0, entries.size() - 1)) {
        QVERIFY2(entry.startsWith('+'), qPrintable(QString(name) + ": " + entries.join(' ')));
        inserted += entry.section("..", 1).toInt() - entry.section("..", 0, 0).mid(1).toInt() + 1;
      }
      QCOMPARE(inserted, files);
      QCOMPARE(entries.back(), QString("-0..%1").arg(files - 1));
    }
    QCOMPARE(window_->findChild<QLabel*>("SkinListBox3Count")->text(),
             QString("Files in the list: 0"));
  }
};

}  // namespace

QTEST_MAIN(ListBoxModelTest)
#include "list_box_model_test.moc"
