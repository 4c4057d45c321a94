// The presentation windows in the running program: skins chosen from
// either menu (with screenshots of the main window in three skins), the
// tips window with its stored "Show at startup", the splash, and the
// closing animation.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "gui/main_window.h"
#include "gui/qt_collaborators.h"
#include "gui/skin_applier.h"
#include "gui/splash_window.h"
#include "gui/tips_window.h"
#include "platform/profile.h"
#include "support/temp_dir.h"
#include "ui/pictures.h"
#include "ui/reveal_styles.h"

using vaultine::gui::MainWindow;
using vaultine::gui::SkinApplier;
using vaultine::gui::TForm4;
using vaultine::test::TempDir;

namespace {

// Runs the real main window, tips window and splash under Qt Test, each test in its own temporary
// home. init points HOME and the XDG folders at a fresh TempDir and writes settings with Ass=0.
// start() builds a ProgramState and MainWindow and waits for start-up, and cleanup stops the
// window before dropping the host and the folder. Tests trigger menu actions by object name, read
// the menu marks and SkinApplier state, and save screenshots. whenTipsShow acts inside the modal
// tips window by polling for it from a timer.
class PresentationTest : public QObject {
  Q_OBJECT

 private:
  // Owns the temporary folder that HOME and the XDG variables point into; it is released last in
  // cleanup.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<vaultine::gui::QtHost> host_;
  std::unique_ptr<vaultine::batch::ProgramState> program_;
  std::unique_ptr<MainWindow> window_;

  // The file sits under the XDG_CONFIG_HOME set in init, so the program and the test read the same
  // settings.
  std::string settingsFile() const { return *dir_ / "config/vaultine/winkvvaultine9200pro.ini"; }
  void writeSettings(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(settingsFile()).parent_path());
    vaultine::test::writeFile(settingsFile(), text);
  }
  MainWindow& start() {
    // A new ProgramState for each start, so a restart reads the stored settings again rather than
    // reusing the last run's state.
    program_ = std::make_unique<vaultine::batch::ProgramState>();
    window_ = std::make_unique<MainWindow>(*host_, *program_, std::vector<std::string>{},
                                           "/opt/vaultine/vaultine");
    window_->show();
    // Lets the show events and the start-up work run before the test looks at the window.
    QTest::qWait(300);
    return *window_;
  }
  void stop() {
    // Safe to call twice: cleanup calls it even after a test has already stopped or reset the
    // window.
    if (!window_) return;
    window_->form().Closed = true;
    window_->close();
    window_.reset();
  }
  // A reference dynamic_cast throws std::bad_cast if the skins part is not a SkinApplier.
  SkinApplier& skins() { return dynamic_cast<SkinApplier&>(*window_->form().parts().skins); }
  QAction* action(const QString& name) { return window_->findChild<QAction*>(name); }
  // The entries of both menus that carry the mark.
  QStringList marked() {
    QStringList names;
    for (QAction* a : window_->findChildren<QAction*>()) {
      // A menu entry counts as marked when it carries an icon; the sort makes the comparison
      // independent of child order.
      if ((a->objectName().startsWith("MN") || a->objectName().startsWith("MO")) &&
          !a->icon().isNull())
        names << a->objectName();
    }
    names.sort();
    return names;
  }
  void screenshot(const QString& name) {
    QVERIFY(window_->grab().save(QString(VAULTINE_SCREENSHOT_DIR) + "/" + name));
  }
  // Runs `act` when the modal tips window is up, then closes it.
  void whenTipsShow(std::function<void(TForm4&)> act) {
    // A modal tips window blocks the caller in its own loop, so the check runs from a timer and
    // reschedules itself every 50 ms until the active modal widget is a TForm4.
    QTimer::singleShot(50, [this, act] {
      auto* tips = dynamic_cast<TForm4*>(QApplication::activeModalWidget());
      if (!tips) {
        QTimer::singleShot(50, [this, act] { whenTipsShow(act); });
        return;
      }
      act(*tips);
      // Closing ends the modal loop, letting the blocked start() or trigger() return.
      tips->close();
    });
  }

 private slots:
  void init() {
    dir_ = std::make_unique<TempDir>();
    qputenv("HOME", QByteArray::fromStdString(dir_->path() + "home"));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*dir_ / "config"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(*dir_ / "data"));
    // Ass=0 keeps the tips window from opening at start-up, which the tips test confirms by
    // finding Ass written as 0 after unticking.
    writeSettings("[Ass]\nAss=0\n");
    host_ = std::make_unique<vaultine::gui::QtHost>();
  }
  void cleanup() {
    stop();
    // The window is gone by now; the host goes next, and the folder goes last.
    host_.reset();
    dir_.reset();
  }

  void bothMenusShowTheChosenSkin() {
    start();
    // On first start skin 1 is marked in both menus at once.
    QCOMPARE(marked(), QStringList({"MN1", "MO1"}));
    QCOMPARE(action("MO9")->text(), QString::fromUtf8("Syst\u00e8me"));
    QCOMPARE(action("MN20")->text(), QString("Nature"));
    auto* tree = window_->findChild<QFrame*>("ShellTree1");
    QCOMPARE(tree->frameShape(), QFrame::NoFrame);
    screenshot("main-window-skin-01-blanc.png");

    // Choosing from one menu moves the mark in both, and the tree frame switches from NoFrame to
    // Box.
    action("MN10")->trigger();  // the toolbar's skin button
    QCOMPARE(marked(), QStringList({"MN10", "MO10"}));
    QCOMPARE(window_->form().SkinNumber, 10);
    QCOMPARE(skins().SD1().Caption(), QString("Noir"));
    QCOMPARE(tree->frameShape(), QFrame::Box);
    // Skin 10 detaches no panels, so the whole window carries the full sheet.
    QCOMPARE(window_->styleSheet(), skins().SD1().StyleSheet());
    screenshot("main-window-skin-10-noir.png");

    action("MO19")->trigger();  // the main menu
    QCOMPARE(marked(), QStringList({"MN19", "MO19"}));
    QCOMPARE(skins().SD1().Caption(), QString("Bois"));
    screenshot("main-window-skin-19-bois.png");

    // The choice is written at close and comes back at the next start.
    window_->close();
    window_.reset();
    QCOMPARE(vaultine::platform::TIniFile(settingsFile()).ReadInteger("NSkin", "NSkin", 0), 19);
    start();
    QCOMPARE(marked(), QStringList({"MN19", "MO19"}));
  }

  void xpBleuDetachesThePanels() {
    start();
    // The panel list is taken before switching, so it names the same widgets afterwards.
    const QList<QWidget*> panels = skins().panels();
    QVERIFY(panels.size() >= 3);
    action("MN2")->trigger();
    QCOMPARE(skins().SD1().Caption(), QString("XP Bleu"));
    for (QWidget* panel : panels) {
      QVERIFY2(panel->styleSheet().isEmpty(), qPrintable(panel->objectName()));
      for (QWidget* inside : panel->findChildren<QWidget*>()) {
        // No widget inside a detached panel is flagged as having its own skin sheet.
        QVERIFY(!inside->property(vaultine::ui::kSkinOwnSheetProperty).toBool());
      }
    }
    // The rest of the window is skinned: the toolbar and the menu bar.
    QCOMPARE(window_->findChild<QToolBar*>("ToolBar")->styleSheet(), skins().SD1().StyleSheet());
    screenshot("main-window-skin-02-xp-bleu.png");
    // Moving to skin 3 undoes the detaching: the window gets the full sheet and the panels stop
    // filling their own background.
    action("MO3")->trigger();
    QCOMPARE(window_->styleSheet(), skins().SD1().StyleSheet());
    for (QWidget* panel : panels) QVERIFY(!panel->autoFillBackground());
  }

  // Zero, one past the last skin and a non-number all fall back to skin 1.
  void storedSkinNumbersOutOfRangeStartWithBlanc_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("0") << "0";
    QTest::newRow("21") << "21";
    QTest::newRow("x") << "x";
  }
  void storedSkinNumbersOutOfRangeStartWithBlanc() {
    QFETCH(QString, stored);
    writeSettings("[Ass]\nAss=0\n[NSkin]\nNSkin=" + stored.toStdString() + "\n");
    start();
    QCOMPARE(skins().current(), 1);
    QCOMPARE(skins().SD1().Caption(), QString("Blanc"));
    QCOMPARE(marked(), QStringList({"MN1", "MO1"}));
  }

  void tipsWalkAndStoreShowAtStartup() {
    // With no settings the tips open at start with Show at startup ticked; the poll is scheduled
    // before start() so it is already running when the modal window comes up.
    writeSettings("");  // no settings: the tips show at start
    bool shownAtStart = false;
    whenTipsShow([&](TForm4& tips) {
      shownAtStart = true;
      QCOMPARE(tips.panelCaption(), QString("Help 1/6"));
      QVERIFY(tips.findChild<QCheckBox*>("CB1")->isChecked());
      QVERIFY(!tips.findChild<QPushButton*>("B1")->isEnabled());
      auto* next = tips.findChild<QPushButton*>("B2");
      // Five Next clicks from tip 1 reach tip 6, where Next is disabled.
      for (int i = 0; i < 5; ++i) next->click();
      QCOMPARE(tips.panelCaption(), QString("Help 6/6"));
      QVERIFY(!next->isEnabled());
      tips.B2Click();  // Next on tip 6
      QCOMPARE(tips.model().index(), 5);
      QCOMPARE(tips.findChild<QLabel*>("L2")->text(),
               QString("When you decrypt all the files will be renamed with the origin names and "
                       "extensions"));
      // The shape's width of 184 is the sixth tip's ellipse width from the tip table.
      QCOMPARE(tips.findChild<QWidget*>("Shape1")->geometry(), QRect(263, 162, 184, 30));
      QCOMPARE(tips.findChild<QWidget*>("Arrow1")->geometry(), QRect(278, 176, 41, 49));
      QVERIFY(!tips.findChild<QLabel*>("Image2")->pixmap().isNull());
      QVERIFY(tips.grab().save(QString(VAULTINE_SCREENSHOT_DIR) + "/tips-window-6.png"));
      // Unticking is stored at once, and the check below reads Ass=0 back from the file.
      tips.findChild<QCheckBox*>("CB1")->click();  // untick
    });
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shownAtStart, 3000);
    QTest::qWait(100);
    QCOMPARE(vaultine::platform::TIniFile(settingsFile()).ReadString("Ass", "Ass", ""),
             std::string("0"));
    stop();

    // Next start: no tips; opened by the command they start again at tip 1.
    bool shownAgain = false;
    start();
    // The stored Ass=0 reaches the program state, so no modal window opens at start.
    QVERIFY(!program_->ShowTipsAtStart);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    whenTipsShow([&](TForm4& tips) {
      shownAgain = true;
      QCOMPARE(tips.panelCaption(), QString("Help 1/6"));
      QVERIFY(tips.findChild<QPushButton*>("B2")->isEnabled());
      QVERIFY(!tips.findChild<QPushButton*>("B1")->isEnabled());
      QVERIFY(!tips.findChild<QCheckBox*>("CB1")->isChecked());
      // Tip 1's arrow sits at 296, 264, the arrowLeft and arrowTop of the table's first tip.
      QCOMPARE(tips.findChild<QWidget*>("Arrow1")->geometry(), QRect(296, 264, 41, 49));
      QCOMPARE(tips.arrowDirection(), vaultine::ui::TPointDirection::pdLeft);
      QVERIFY(tips.grab().save(QString(VAULTINE_SCREENSHOT_DIR) + "/tips-window-1.png"));
    });
    action("SE12")->trigger();
    // trigger() returns only after the modal tips window has closed, so the flag can be checked
    // straight away.
    QVERIFY(shownAgain);
  }

  void splashRevealsOurPictureOverWhatWasBehind() {
    QImage picture = vaultine::ui::splashPicture();
    QCOMPARE(picture.size(), QSize(500, 400));
    vaultine::gui::TFormSpl splash(*host_);
    int frames = 0;
    // Counts progress callbacks while Start() runs the reveal to its end.
    splash.PictureReveal1().OnProgress = [&](vaultine::ui::TCustomPictureReveal&) { ++frames; };
    splash.Start();
    const auto& reveal = splash.PictureReveal1();
    QVERIFY(reveal.Style() >= 1 && reveal.Style() <= 127);
    QCOMPARE(frames, 17);
    QVERIFY(!reveal.Busy());
    // The last frame equals the splash picture converted to kRevealFormat, so the reveal finishes
    // on the whole picture.
    QCOMPARE(reveal.Frame(), picture.convertToFormat(vaultine::ui::kRevealFormat));
    // The reveal colour is the top-left pixel of what was behind the splash.
    QCOMPARE(reveal.Color(), reveal.BgPicture().pixelColor(0, 0));
    QCOMPARE(splash.size(), QSize(500, 400));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash.grab().save(QString(VAULTINE_SCREENSHOT_DIR) + "/splash.png"));
  }

  void closingPlaysTheRectangleAnimation() {
    start();
    window_->resize(400, 300);
    QTest::qWait(50);
    // While open the window has no mask.
    QVERIFY(window_->mask().isEmpty());
    window_->close();
    QVERIFY(window_->form().Closed);
    // After close the mask is a one-pixel region outside the window's area, so nothing of it stays
    // visible.
    QCOMPARE(window_->mask(), QRegion(-1, -1, 1, 1));
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The QApplication must exist before any widget; qExec then runs each private slot between init
  // and cleanup.
  QApplication app(argc, argv);
  PresentationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ui_windows_test.moc"
