// The main window on a real X desktop: an Xvfb server with a window manager
// (openbox) and a notification area (trayer), input sent through the X
// server (XTest) as a user's mouse would send it, and the captions read back
// from the server. What the offscreen platform cannot show: the tray, the
// captions the window manager gets, and input arriving during an animation.
//
// The test starts its own server on a free display (-displayfd) and ends
// what it started; without Xvfb, openbox or trayer it is skipped (exit 77).

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "gui/application_identity.h"
#include "gui/main_window.h"
#include "gui/shell_list_view.h"
#include "gui/single_instance.h"
#include "gui/splash_window.h"
#include "support/temp_dir.h"
#include "ui/picture_reveal.h"
#include "window_test_setup.h"
#include "x_desktop.h"

using vaultine::gui::MainWindow;
using vaultine::test::DialogAnswerer;
using vaultine::test::TempDir;

namespace {

vaultine::test::XDesktop* desktop = nullptr;

class DesktopSessionTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<vaultine::gui::QtHost> host_;
  std::unique_ptr<vaultine::batch::ProgramState> program_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<DialogAnswerer> answers_;
  int programEnds_ = 0;

  MainWindow& start() {
    window_ = std::make_unique<MainWindow>(*host_, *program_, std::vector<std::string>{},
                                           "/opt/vaultine/vaultine");
    window_->endProgram = [this] { ++programEnds_; };
    window_->show();
    (void)QTest::qWaitForWindowExposed(window_.get());
    QTest::qWait(300);
    return *window_;
  }
  QAction* action(const char* name) { return window_->findChild<QAction*>(name); }
  QPoint toolbarButtonCentre(const char* name) {
    auto* bar = window_->findChild<QToolBar*>("ToolBar");
    QWidget* button = bar->widgetForAction(action(name));
    return button->mapToGlobal(button->rect().center());
  }

 private slots:
  void init() {
    vaultine::test::setUpWindowTest(dir_, host_, program_, answers_);
    programEnds_ = 0;
  }

  void cleanup() { vaultine::test::tearDownWindowTest(dir_, host_, window_, answers_); }

  // The window opens at its design size, centred on the screen, and a
  // stored position that lies off every screen comes back onto it.
  void opensAtItsDesignSizeCentred() {
    if (QGuiApplication::primaryScreen()->devicePixelRatio() != 1) QSKIP("design size at scale 1");
    start();
    QCOMPARE(window_->size(), QSize(777, 548));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = window_->frameGeometry().center() - screen.center();
    QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 40,
             qPrintable(QString("%1,%2 from the centre").arg(offset.x()).arg(offset.y())));
  }

  void storedPositionOffEveryScreenComesBack() {
    vaultine::test::writeFile(*dir_ / "config/vaultine/winkvvaultine9200pro.ini",
                              "[Ass]\nAss=0\n[Left]\nLeft=5000\n[Top]\nTop=-3000\n");
    start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window itself (its frame may overhang by its border).
    const QRect shown = window_->geometry();
    const QRect onScreen = screen.intersected(shown);
    QVERIFY2(onScreen.width() * onScreen.height() >= 0.9 * shown.width() * shown.height(),
             qPrintable(QString("window at %1,%2").arg(shown.x()).arg(shown.y())));
  }

  // Ticking "Change the names" shows the name and extension fields in the
  // room kept for them: nothing else moves under the mouse.
  void tickingChangeTheNamesMovesNothing() {
    start();
    const char* names[] = {"CB1", "CB3", "CB4", "CB6", "CBStrong", "Shape1", "Shape2", "ChOrigine"};
    auto positions = [&] {
      QList<QRect> out;
      for (const char* name : names) {
        auto* w = window_->findChild<QWidget*>(name);
        out << QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
      }
      return out;
    };
    const QList<QRect> before = positions();
    auto* box = window_->findChild<QCheckBox*>("CB1");
    auto* prefix = window_->findChild<QWidget*>("EdNoms");
    for (int click = 0; click < 2; ++click) {
      const bool shown = prefix->isVisible();
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
      QTRY_VERIFY(prefix->isVisible() != shown);
      QCoreApplication::processEvents();
      QCOMPARE(positions(), before);
    }
    QCOMPARE(window_->size(), QSize(777, 548));
  }

  // The splash window shows the screen behind it, also under a scale
  // factor (run a second time with QT_SCALE_FACTOR=1.5).
  void splashShowsTheScreenBehindIt() {
    QWidget behind;
    behind.setWindowFlags(Qt::FramelessWindowHint);
    QPalette red;
    red.setColor(QPalette::Window, QColor(200, 0, 0));
    behind.setPalette(red);
    behind.setAutoFillBackground(true);
    behind.setGeometry(QGuiApplication::primaryScreen()->geometry());
    behind.show();
    QVERIFY(QTest::qWaitForWindowExposed(&behind));
    QTest::qWait(300);
    vaultine::gui::TFormSpl splash(*host_);
    splash.Start();
    auto* reveal = splash.findChild<vaultine::ui::TPictureReveal*>("PictureReveal1");
    QVERIFY(reveal != nullptr);
    const QImage picture = reveal->BgPicture();
    QCOMPARE(picture.size(), splash.size());
    QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2).red(), 200);
  }

  // The program has a title of its own, but every window's caption is
  // exactly the one it sets: nothing is appended to it.
  void captionsAreTheWindowsOwn() {
    vaultine::gui::setApplicationTitle("Vaultine 2500");
    start();
    QTRY_COMPARE(desktop->caption(window_->winId()), std::string("Vaultine 2005"));
    auto* password = window_->findChild<QLineEdit*>("EdPasse");
    auto* confirmation = window_->findChild<QLineEdit*>("EdConfirme");
    QTest::keyClicks(password, "pw");
    QTest::keyClicks(confirmation, "pw");
    std::string boxCaption;
    answers_->whilePolling = [&] {
      if (auto* box = QApplication::activeModalWidget(); box && boxCaption.empty()) {
        boxCaption = desktop->caption(box->winId());
      }
    };
    answers_->expect("keep original files", QMessageBox::Cancel);
    action("SE2")->trigger();
    answers_->whilePolling = nullptr;
    QCOMPARE(boxCaption, std::string("Caution !"));
  }

  // The window's keys are its own in every field: Ctrl+E in a password
  // field encrypts, though a line edit here takes it as "end of line" (the
  // offscreen platform binds no such key, so this runs on the desktop).
  void ctrlEEncryptsFromEachField_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("password") << "EdPasse";
    QTest::newRow("confirmation") << "EdConfirme";
    QTest::newRow("name prefix") << "EdNoms";
  }
  void ctrlEEncryptsFromEachField() {
    QFETCH(QString, field);
    const std::string d = dir_->path() + "keys";
    std::filesystem::create_directories(d);
    vaultine::test::writeFile(d + "/one.txt", "first file");
    start();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->form().ShellTree1().setSelectedFolder(d);
    window_->syncFromModel();
    auto* list =
        dynamic_cast<vaultine::gui::ShellListView*>(window_->findChild<QWidget*>("ShellList1"));
    QVERIFY(list != nullptr);
    list->selectByText({"one.txt"});
    for (const char* name : {"EdPasse", "EdConfirme"}) {
      QTest::keyClicks(window_->findChild<QLineEdit*>(name), "pw");
    }
    auto* edit = window_->findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    edit->setFocus();
    edit->setCursorPosition(0);
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("Done with success", QMessageBox::Ok);
    QTest::keyClick(edit, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(answers_->done());
    QVERIFY(std::filesystem::exists(d + "/F000001.vlt"));
  }

  // "Close" from the tray menu while the window is hidden in the tray ends
  // the program, without playing the closing animation on the hidden window.
  void trayCloseOfTheHiddenWindowEndsTheProgram() {
    start();
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    answers_->expect("The password fields will  be cleared", QMessageBox::Yes);
    action("SE11")->trigger();
    QTRY_VERIFY(!window_->isVisible());
    auto* icon = window_->findChild<QSystemTrayIcon*>();
    QVERIFY(icon != nullptr);
    QTRY_VERIFY(icon->geometry().isValid() && !icon->geometry().isEmpty());
    // The balloon shown as the window went to the tray may lie over the
    // icon, and a click on it opens the window: it is closed first, as a
    // user would let it go before reaching for the icon's menu.
    const auto balloon = [] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QBalloonTip") && w->isVisible()) return w;
      }
      return static_cast<QWidget*>(nullptr);
    };
    if (QTest::qWaitFor([&] { return balloon() != nullptr; }, 2000)) balloon()->close();
    desktop->click(icon->geometry().center(), 3);  // the icon's menu
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    QAction* close = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->text() == "Close") close = a;
    }
    QVERIFY(close != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    desktop->click(menu->mapToGlobal(menu->actionGeometry(close).center()));
    QTRY_COMPARE(programEnds_, 1);
    QVERIFY(window_->form().Closed);
    QVERIFY(!window_->isVisible());
    QVERIFY2(window_->mask().isEmpty(), "the closing animation ran on the hidden window");
  }

  // A click on the balloon that says "Click here" when the window goes to
  // the tray brings the window back.
  void clickOnTheTrayBalloonShowsTheWindow() {
    start();
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    answers_->expect("The password fields will  be cleared", QMessageBox::Yes);
    action("SE11")->trigger();
    QTRY_VERIFY(!window_->isVisible());
    QWidget* balloon = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QBalloonTip") && w->isVisible()) balloon = w;
          }
          return balloon != nullptr;
        }(),
        10000);
    QVERIFY(QTest::qWaitForWindowExposed(balloon));
    desktop->click(balloon->mapToGlobal(balloon->rect().center()));
    QTRY_VERIFY(window_->isVisible());
    QVERIFY(!window_->isMinimized());
  }

  // A second start of the program, while the window is hidden in the tray,
  // hands its path to the running program and ends: the window comes back
  // with the path selected, and no second program stays.
  void aSecondStartHandsItsPathsOver() {
    QTemporaryDir runtime;  // made 0700, as the user's runtime folder is
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto socket = vaultine::gui::SingleInstance::defaultPath();
    QVERIFY(socket && socket->startsWith(runtime.path()));
    vaultine::gui::SingleInstance instance(*socket);
    QVERIFY(instance.listen());
    const std::string d = dir_->path() + "chosen";
    std::filesystem::create_directories(d);
    vaultine::test::writeFile(d + "/one.txt", "first");
    vaultine::test::writeFile(d + "/two.txt", "second");
    start();
    instance.onPaths = [this](const std::vector<std::string>& paths) {
      window_->openRequested(paths);
    };
    answers_->expect("The password fields will  be cleared", QMessageBox::Yes);
    action("SE11")->trigger();
    QTRY_VERIFY(!window_->isVisible());

    QProcess second;
    second.setWorkingDirectory(QString::fromStdString(d));
    second.start(VAULTINE_PROGRAM, {"two.txt"});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY(window_->isVisible());
    QTRY_COMPARE(window_->form().ShellList1().SelectedNames(), std::vector<std::string>{"two.txt"});

    // What is not a request of the program's changes nothing.
    for (const QByteArray& junk :
         {QByteArray("select everything\n"), QByteArray("vaultine-open 1\n/tmp/no-end"),
          QByteArray("vaultine-open 1\n") + QByteArray(5000, 'a') + '\0'}) {
      QLocalSocket raw;
      raw.connectToServer(*socket);
      QVERIFY(raw.waitForConnected(1000));
      raw.write(junk);
      QVERIFY(raw.waitForBytesWritten(1000));
      raw.disconnectFromServer();
    }
    QTest::qWait(300);
    QCOMPARE(window_->form().ShellList1().SelectedNames(), std::vector<std::string>{"two.txt"});
    qunsetenv("XDG_RUNTIME_DIR");
  }

  // A click on the toolbar during the closing animation waits: the Tips
  // window does not open over the half-clipped window, the animation runs
  // to its end and the program ends.
  void inputWaitsDuringTheClosingAnimation() {
    start();
    const QPoint tips = toolbarButtonCentre("SE12");
    bool tipsOpened = false;
    bool animating = true;
    QTimer clicker;
    clicker.setSingleShot(true);
    QObject::connect(&clicker, &QTimer::timeout, [&] { desktop->click(tips); });
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      auto* modal = QApplication::activeModalWidget();
      if (modal && modal->objectName() == "Form4") {
        tipsOpened = tipsOpened || animating;
        modal->close();
      }
    });
    watcher.start(20);
    clicker.start(40);
    action("SE8")->trigger();  // Close: the animation runs inside
    animating = false;
    QTest::qWait(300);
    watcher.stop();
    QVERIFY2(!tipsOpened, "the Tips window opened during the animation");
    QCOMPARE(programEnds_, 1);
    QVERIFY(!window_->mask().isEmpty());  // the animation ran to its end
  }
};

}  // namespace

int main(int argc, char** argv) {
  vaultine::test::XDesktop session;
  if (const std::string why = session.start(); !why.empty()) {
    std::printf("skipped: %s\n", why.c_str());
    return 77;
  }
  desktop = &session;
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  DesktopSessionTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_session_test.moc"
