// What the main window offers beyond its commands: files dropped on it,
// the password aids, the keyboard paths, what a screen reader is told, the
// toolbar's labels and the window's languages.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QtTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/shell_views_adapter.h"
#include "desktop/autorun_note.h"
#include "dialog_answerer.h"
#include "gui/main_window.h"
#include "gui/password_aids.h"
#include "gui/shell_list_view.h"
#include "gui/shell_view_support.h"
#include "gui/single_instance.h"
#include "gui/translations.h"
#include "support/temp_dir.h"
#include "window_test_setup.h"

using vaultine::gui::MainWindow;
using vaultine::gui::StrengthLevel;
using vaultine::test::DialogAnswerer;
using vaultine::test::TempDir;

// Registers StrengthLevel with the meta-type system so that QTest::addColumn<StrengthLevel> and
// QFETCH can hold it in data rows of strengthMeterLevels.
Q_DECLARE_METATYPE(StrengthLevel)

namespace {

// The messages of a catalogue: context and source of each, and whether a
// translation is there.
struct Catalogue {
  // Every (context, source) pair that had a translation element in the file, whether or not that
  // translation is filled in.
  std::set<std::pair<QString, QString>> all;
  // The subset of all whose translation is marked type="unfinished" or has empty text; a pair is
  // complete only if it is in all and not here.
  std::set<std::pair<QString, QString>> unfinished;
};

// Reads a Qt Linguist .ts file as XML, walking start elements in document order: a name element
// sets the current context, a source element sets the current source, and each translation element
// records the pair seen last. This relies on name coming before its messages and source before
// translation. If the file cannot be opened, the catalogue comes back empty; on a parse error
// atEnd turns true and whatever was read so far is returned.
Catalogue readCatalogue(const QString& file) {
  Catalogue catalogue;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return catalogue;
  QXmlStreamReader xml(&f);
  QString context, source;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    // The context stays in force for every following message until the next name element, so one
    // context covers all its messages.
    if (xml.name() == QLatin1String("name")) context = xml.readElementText();
    if (xml.name() == QLatin1String("source")) source = xml.readElementText();
    if (xml.name() == QLatin1String("translation")) {
      // The type attribute is read before readElementText, because readElementText moves the
      // reader past the element and its attributes are gone after that.
      const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
      const QString text = xml.readElementText();
      catalogue.all.insert({context, source});
      // A translation with no type attribute but empty text counts as unfinished too, so a blank
      // entry never passes as translated.
      if (unfinished || text.isEmpty()) catalogue.unfinished.insert({context, source});
    }
  }
  return catalogue;
}

}  // namespace

// A Qt Test class: each private slot is one test, and init and cleanup run around every test
// function and every data row. So the fields are built fresh for each, and start() must be called
// before any helper that uses window_.
class WindowAidsTest : public QObject {
  Q_OBJECT

 private:
  // Temporary folder for the test's files and for the ini that toolbarTextOptionIsRemembered
  // writes under config/vaultine.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<vaultine::gui::QtHost> host_;
  std::unique_ptr<vaultine::batch::ProgramState> program_;
  // Null until start() runs; every helper that reads window_ assumes start() came first.
  std::unique_ptr<MainWindow> window_;
  // Holds the message-box texts a test expects and the answers to give; done() tells whether every
  // expected box was seen, and seen lists the boxes met so far.
  std::unique_ptr<DialogAnswerer> answers_;
  // Holds a translator installed by a test; cleanup resets it, and destroying a QTranslator
  // removes it from the application, so a language never carries into the next test.
  std::unique_ptr<QTranslator> translator_;

  // Builds the window with an empty argument list and a fixed program path, replaces endProgram
  // with a no-op so that anything the window calls to end the program does nothing here, then
  // shows and activates it. Keyboard tests need the window to be active, because shortcuts and key
  // clicks go to the active window.
  MainWindow& start() {
    window_ = std::make_unique<MainWindow>(*host_, *program_, std::vector<std::string>{},
                                           "/opt/vaultine/vaultine");
    window_->endProgram = [] {};
    window_->show();
    window_->activateWindow();
    QApplication::setActiveWindow(window_.get());
    QTest::qWait(300);  // first activation and its start-up steps
    return *window_;
  }
  template <typename T>
  T* child(const char* name) {
    T* found = window_->findChild<T*>(name);
    if (found == nullptr) qWarning("no child %s", name);
    return found;
  }
  // Sets the tree's selection in the model, then syncFromModel brings the window's widgets up to
  // date with that change before the test reads them.
  void showFolder(const std::string& folder) {
    window_->form().ShellTree1().setSelectedFolder(folder);
    window_->syncFromModel();
  }
  // Clears each field and types into it key by key, so the change handlers run once per character
  // as they would for a user. An empty confirmation leaves that field empty.
  void typePasswords(const QString& password, const QString& confirmation) {
    child<QLineEdit>("EdPasse")->clear();
    QTest::keyClicks(child<QLineEdit>("EdPasse"), password);
    child<QLineEdit>("EdConfirme")->clear();
    QTest::keyClicks(child<QLineEdit>("EdConfirme"), confirmation);
  }
  // Creates every missing parent folder first, so a path such as drop/a/one.txt can be written
  // into a fresh temporary folder.
  static void write(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    vaultine::test::writeFile(path, content);
  }
  // Plays a drag of the given local files onto the window's centre: a drag-enter event, then a
  // drop event, each carrying the same file URLs. Both must be accepted; a failed QVERIFY here
  // only returns from this helper, the failure is still recorded and the calling test carries on.
  void drop(const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = window_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &dropped);
    QVERIFY(dropped.isAccepted());
  }
  // Returns null if ShellList1 is missing or is not a ShellListView, since dynamic_cast yields
  // nullptr on a mismatch.
  vaultine::gui::ShellListView* fileList() {
    return dynamic_cast<vaultine::gui::ShellListView*>(window_->findChild<QWidget*>("ShellList1"));
  }

 private slots:
  void init() { vaultine::test::setUpWindowTest(dir_, host_, program_, answers_); }

  // The translator is reset before the shared teardown, so it is gone from the application before
  // the window and its host are taken down.
  void cleanup() {
    translator_.reset();
    vaultine::test::tearDownWindowTest(dir_, host_, window_, answers_);
  }

  // Items of two folders and of their common folder make one selection:
  // the common folder is shown, and Encrypt works on exactly the dropped
  // items (the file left beside them stays as it was).
  void dropOfSeveralFoldersIsOneSelection() {
    // dir_->path() is joined here without a separator, so it is taken to end in a slash.
    const std::string d = dir_->path() + "drop";
    write(d + "/top.txt", "top");
    write(d + "/a/one.txt", "one");
    write(d + "/a/left.txt", "left alone");
    write(d + "/b/two.txt", "two");
    start();
    window_->form().SE5Click();  // on the undecrypted page: the drop comes back to the files
    window_->syncFromModel();
    // Three items from a/, from b/ and from the folder itself: their deepest common folder is d,
    // which the next checks expect to be shown.
    drop({QString::fromStdString(d + "/a/one.txt"), QString::fromStdString(d + "/b/two.txt"),
          QString::fromStdString(d + "/top.txt")});
    auto& f = window_->form();
    // The drop brings the window back to page index 0 even though SE5Click moved it away just
    // before.
    QCOMPARE(f.NB.PageIndex, 0);
    QCOMPARE(f.CurrentFolder, d + "/");
    QCOMPARE(f.ShellTree1().SelectedFolder(), d + "/");
    // The count covers all three dropped items, including the two that sit in subfolders and are
    // not in the visible list.
    QCOMPARE(f.Label3.Caption, std::string("3 selected files or directories"));
    // Only top.txt lies directly in d, so it is the only selected entry the list can show; one.txt
    // and two.txt are counted but not listed.
    QCOMPARE(fileList()->selectedTexts(), QStringList{"top.txt"});
    // After a drop the focus goes to the password field, so the user can type the password
    // straight away.
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("EdPasse"));

    typePasswords("pw", "pw");
    // The answers are queued in the order the boxes come up: first the question about the original
    // files, then the risk warning, then the success report.
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("Done with success", QMessageBox::Ok);
    window_->findChild<QAction*>("SE2")->trigger();
    QVERIFY(answers_->done());
    // Each dropped file is gone after encryption, while left.txt, which sat beside one.txt but was
    // not dropped, is checked to be untouched.
    for (const char* name : {"/top.txt", "/a/one.txt", "/b/two.txt"}) {
      QVERIFY2(!std::filesystem::exists(d + name), name);
    }
    QVERIFY(std::filesystem::exists(d + "/a/left.txt"));
    // Exactly one encrypted file appears in a/, for one.txt; the untouched left.txt adds no second
    // one.
    QVERIFY(std::filesystem::exists(d + "/a/F000001.vlt"));
    QVERIFY(!std::filesystem::exists(d + "/a/F000002.vlt"));
  }

  // Items of one folder are selected in the list itself; a later click
  // in the list is the user's own selection again.
  void dropOfOneFolderSelectsInTheList() {
    const std::string d = dir_->path() + "one";
    write(d + "/x.txt", "x");
    write(d + "/y.txt", "y");
    write(d + "/z.txt", "z");
    start();
    // A path that is gone counts for nothing (else the common folder would be "/").
    drop({QString::fromStdString(d + "/z.txt"), QString::fromStdString(d + "/x.txt"),
          "/gone-since-the-drag/file.txt"});
    // The missing path plays no part, so the common folder of the two real files is d itself.
    QCOMPARE(window_->form().CurrentFolder, d + "/");
    // selectedTexts need not follow the drop order (z.txt was dropped before x.txt), so the list
    // is sorted before comparing.
    QStringList selected = fileList()->selectedTexts();
    selected.sort();
    QCOMPARE(selected, (QStringList{"x.txt", "z.txt"}));
    QCOMPARE(window_->form().Label3.Caption, std::string("2 selected files or directories"));
    // A selection made in the list replaces the dropped one, and the caption follows it, here in
    // its singular form.
    fileList()->selectByText({"y.txt"});
    QCOMPARE(window_->form().Label3.Caption, std::string("1 selected file or directory"));
  }

  void listMenuRunsTheToolbarCommands() {
    start();
    // The form's file list is reached through the app adapter, which holds the list whose
    // PopupMenu is read below.
    auto* list = dynamic_cast<vaultine::app::ShellListAdapter*>(&window_->form().ShellList1());
    QVERIFY(list != nullptr);
    const auto& menu = list->list().PopupMenu;
    QCOMPARE(menu.size(), std::size_t{3});
    QCOMPARE(menu[0].caption, std::string("Encrypt"));
    QCOMPARE(menu[1].caption, std::string("Decrypt"));
    QCOMPARE(menu[2].caption, std::string("Delete securely"));
    // With nothing selected each says so, as the toolbar's buttons do.
    typePasswords("pw", "pw");
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    answers_->expect("You must select at least 1 file or directory to encrypt", QMessageBox::Ok);
    // onClick is called directly, and the same three boxes as for the toolbar's Encrypt must come
    // up, ending with the nothing-selected message.
    menu[0].onClick();
    QVERIFY(answers_->done());
    // Delete securely asks for confirmation before it looks at the selection, so Yes is needed to
    // reach the nothing-selected message.
    answers_->expect("delete the selected files for ever", QMessageBox::Yes);
    answers_->expect("You must select at least one file or directory", QMessageBox::Ok);
    menu[2].onClick();
    QVERIFY(answers_->done());
  }

  // One row per level: an empty password gives None with no word shown, and the other rows rise
  // from Weak to Strong.
  void strengthMeterLevels_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<StrengthLevel>("level");
    QTest::addColumn<QString>("word");
    QTest::newRow("empty") << "" << StrengthLevel::None << "";
    QTest::newRow("common word and year") << "letmein2024" << StrengthLevel::Weak << "weak";
    QTest::newRow("word and digits") << "sunflower42" << StrengthLevel::Fair << "fair";
    QTest::newRow("four words") << "correct horse battery staple" << StrengthLevel::Strong
                                << "strong";
  }
  void strengthMeterLevels() {
    QFETCH(QString, password);
    QFETCH(StrengthLevel, level);
    QFETCH(QString, word);
    start();
    // The confirmation stays empty, so only the password field drives the meter.
    typePasswords(password, "");
    auto* meter = child<vaultine::gui::StrengthMeter>("PasswordStrength");
    QCOMPARE(meter->level(), level);
    QCOMPARE(child<QLabel>("PasswordStrengthText")->text(), word);
    // The tooltip carries a time-to-guess text exactly when a level is shown; for an empty
    // password it must not.
    QCOMPARE(meter->toolTip().contains("to guess"), level != StrengthLevel::None);
    // The model holds what was typed, the meter only looked at it.
    QCOMPARE(QString::fromStdString(std::string(window_->form().EdPasse.Text.view())), password);
  }

  // Each row gives a number of bits and a piece of text the result must contain, covering the
  // range from under a second to beyond the largest unit.
  void timeToGuessNamesTheRightUnit_data() {
    QTest::addColumn<double>("bits");
    QTest::addColumn<QString>("text");
    QTest::newRow("instant") << 5.0 << "Less than a second to guess";
    QTest::newRow("minutes") << 23.0 << "About 14 minutes to guess";
    QTest::newRow("years") << 60.0 << "centuries to guess";
    QTest::newRow("beyond") << 200.0 << "Far beyond a million centuries";
  }
  void timeToGuessNamesTheRightUnit() {
    QFETCH(double, bits);
    QFETCH(QString, text);
    // On failure the message prints the full text that came back, so a wrong unit can be seen.
    QVERIFY2(vaultine::gui::timeToGuessText(bits).contains(text),
             qPrintable(vaultine::gui::timeToGuessText(bits)));
  }

  void mismatchMarkAndRevealToggle() {
    start();
    auto* mark = window_->findChild<QAction*>("PasswordMismatch");
    QVERIFY(mark != nullptr);
    // The mismatch mark starts hidden, before anything is typed.
    QVERIFY(!mark->isVisible());
    // secret against secre differ by one letter, so the mark shows.
    typePasswords("secret", "secre");
    QVERIFY(mark->isVisible());
    // Typing T into the confirmation makes it secret, equal to the password, and the mark goes.
    QTest::keyClick(child<QLineEdit>("EdConfirme"), Qt::Key_T);
    QVERIFY(!mark->isVisible());
    // Typing X into the password makes it secretX, so the two differ again; a change in either
    // field updates the mark.
    QTest::keyClick(child<QLineEdit>("EdPasse"), Qt::Key_X);
    QVERIFY(mark->isVisible());
    // An empty confirmation is not yet a mismatch.
    typePasswords("secret", "");
    QVERIFY(!mark->isVisible());

    for (const char* name : {"EdPasse", "EdConfirme"}) {
      auto* field = child<QLineEdit>(name);
      // Each field's reveal action is named after the field with Reveal appended.
      auto* eye = window_->findChild<QAction*>(QString(name) + "Reveal");
      QVERIFY(eye != nullptr);
      QCOMPARE(field->echoMode(), QLineEdit::Password);
      // Triggering the action shows the text and relabels the action; triggering it again returns
      // to hidden input, so the action toggles.
      eye->trigger();
      QCOMPARE(field->echoMode(), QLineEdit::Normal);
      QCOMPARE(eye->text(), QString("Hide the password"));
      eye->trigger();
      QCOMPARE(field->echoMode(), QLineEdit::Password);
    }
  }

  void menusHaveMnemonicsAndKeys() {
    start();
    QStringList titles;
    for (QAction* action : window_->menuBar()->actions()) titles << action->text();
    // Every title has a mnemonic marked by &; the order is the menu bar's order.
    QCOMPARE(titles, (QStringList{"&Files", "&Show", "S&kins", "&Help", "&Close"}));
    const std::pair<const char*, QKeySequence> keys[] = {{"Crypter1", QKeySequence("Ctrl+E")},
                                                         {"Dcrypter1", QKeySequence("Ctrl+O")},
                                                         {"Sommaire1", QKeySequence(Qt::Key_F1)}};
    for (const auto& [name, key] : keys) {
      QCOMPARE(window_->findChild<QAction*>(name)->shortcut(), key);
    }
    // The toolbar tooltips end with the same keys the menu actions carry, so the hint names the
    // shortcut.
    QVERIFY(window_->findChild<QAction*>("SE2")->toolTip().endsWith("(Ctrl+E)"));
    QVERIFY(window_->findChild<QAction*>("SE3")->toolTip().endsWith("(Ctrl+O)"));
    QCOMPARE(child<QPushButton>("SkinButton23")->shortcut(), QKeySequence(Qt::Key_F5));
  }

  void keysRunTheirCommands() {
    const std::string d = dir_->path() + "keys";
    write(d + "/sub/file.txt", "x");
    start();
    // The test starts one level down, so that moving up has somewhere to go.
    showFolder(d + "/sub");
    QCOMPARE(window_->form().CurrentFolder, d + "/sub/");
    // A button's key clicks it as the mouse does, after its press is shown.
    QTest::keyClick(window_.get(), Qt::Key_Up, Qt::AltModifier);
    // QTRY_COMPARE keeps retrying until the folder changes or its timeout passes, since the click
    // comes only after the press has been shown.
    QTRY_COMPARE(window_->form().CurrentFolder, d + "/");

    // Ctrl+E runs Encrypt (which first asks for the password).
    answers_->expect("You must enter your password", QMessageBox::Ok);
    // Ctrl+E with both password fields still empty, so Encrypt stops at its first check.
    QTest::keyClick(window_.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(answers_->done());

    // Return in the confirmation: nothing while the fields differ, Encrypt
    // once they agree (its first question, answered Cancel).
    typePasswords("pw", "px");
    // The number of boxes seen so far; if Return with differing fields opened a box, the count
    // after the wait would be higher.
    const auto before = answers_->seen.size();
    QTest::keyClick(child<QLineEdit>("EdConfirme"), Qt::Key_Return);
    QTest::qWait(100);
    QCOMPARE(answers_->seen.size(), before);
    typePasswords("pw", "pw");
    // Cancel on the first question ends Encrypt there, so that single expected box is all the test
    // needs.
    answers_->expect("keep original files", QMessageBox::Cancel);
    QTest::keyClick(child<QLineEdit>("EdConfirme"), Qt::Key_Return);
    QVERIFY(answers_->done());
  }

  // Escape during a batch asks the Stop question; Yes stops it.
  void escapeStopsABatch() {
    const std::string d = dir_->path() + "many";
    // Enough files that the other threads cannot finish them all while the
    // stop question is answered on a loaded machine.
    constexpr int kFiles = 1000;
    for (int i = 0; i < kFiles; ++i)
      write(d + "/f" + std::to_string(10000 + i), std::string(20000, 'x'));
    start();
    // The parent folder is shown and the whole many folder is selected as one item, so the batch
    // works through its files.
    showFolder(dir_->path());
    fileList()->selectByText({"many"});
    typePasswords("pw", "pw");
    answers_->expect("keep original files", QMessageBox::Ok);
    answers_->expect("You encrypt the files at your own risk", QMessageBox::Yes);
    // The Stop question, asked once Escape is pressed during the batch; Yes stops it, and the
    // Stopped report follows.
    answers_->expect("Confirme ?", QMessageBox::Yes);
    answers_->expect("Stopped: ", QMessageBox::Ok);
    // pressed makes sure Escape is sent once only, however often the callback runs.
    bool pressed = false;
    answers_->onEveryTurn([&] {
      // Escape is sent only after the progress bar has reached 3, so some files are already done
      // when the batch stops.
      if (!pressed && window_->form().SkinProgressBar1.Position >= 3) {
        pressed = true;
        // The message boxes took the activation; the desktop gives it back.
        QApplication::setActiveWindow(window_.get());
        QTest::keyClick(window_.get(), Qt::Key_Escape);
      }
    });
    window_->findChild<QAction*>("SE2")->trigger();
    // The callback is cleared, so nothing further touches the window once the batch is over.
    answers_->onEveryTurn(nullptr);
    QVERIFY(pressed);
    QVERIFY(answers_->done());
    int encrypted = 0;
    for (const auto& e : std::filesystem::directory_iterator(d)) {
      encrypted += e.path().extension() == ".vlt";
    }
    // At least 3 files were encrypted before the stop and at least one was left, which shows
    // Escape stopped the batch midway; the count is printed on failure.
    QVERIFY2(encrypted >= 3 && encrypted < kFiles, qPrintable(QString::number(encrypted)));
    // Outside a batch Escape asks nothing.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    // Waits so that a box raised by this Escape would come up during the test.
    QTest::qWait(100);
  }

  void tabOrderFollowsTheReadingOrder() {
    start();
    // Names of the controls in the order Tab must reach them; controls not in this list are passed
    // over while walking the chain.
    const QStringList expected = {"SkinButton23", "SkinButton13", "SkinButton15", "SkinButton14",
                                  "SkinButton20", "SkinButton17", "SkinButton18", "SkinButton19",
                                  "SkinButton21", "ChOrigine",    "EdPasse",      "EdConfirme",
                                  "CB3",          "CBStrong",     "CB1",          "CB2",
                                  "CB4",          "CB6"};
    QStringList seen;
    QWidget* w = child<QWidget>("ShellTree1");
    // The focus chain is circular, so the walk stops after 200 steps or once every expected name
    // is found; each name counts only the first time it is met.
    for (int i = 0; i < 200 && seen.size() < expected.size(); ++i) {
      w = w->nextInFocusChain();
      if (expected.contains(w->objectName()) && !seen.contains(w->objectName())) {
        seen << w->objectName();
      }
    }
    // A control reached out of order or never reached makes seen differ from expected.
    QCOMPARE(seen, expected);
  }

  // Every control a user can reach has a name for a screen reader.
  void accessibleTreeHasNoUnnamedControl() {
    start();
    // Roles treated as controls a user can reach; other roles, such as plain labels, are only
    // walked through.
    static const std::set<QAccessible::Role> interactive = {
        QAccessible::PushButton,     QAccessible::CheckBox, QAccessible::RadioButton,
        QAccessible::EditableText,   QAccessible::ComboBox, QAccessible::List,
        QAccessible::Tree,           QAccessible::Table,    QAccessible::ButtonMenu,
        QAccessible::ButtonDropDown, QAccessible::MenuItem, QAccessible::SpinBox,
        QAccessible::Slider,         QAccessible::PageTab,  QAccessible::ProgressBar};
    QStringList unnamed;
    int controls = 0;
    // Walks the accessibility tree depth first, up to depth 40. Each visible node with one of the
    // roles above is counted, and it is recorded with object name, class and role number when its
    // Name is empty after trimming.
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                               int depth) {
      if (node == nullptr || depth > 40) return;
      const QAccessible::Role role = node->role();
      // Invisible nodes are not counted, but their children are still walked.
      if (interactive.count(role) && !node->state().invisible) {
        ++controls;
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
          QObject* o = node->object();
          unnamed << QString("%1 (role %2)")
                         .arg(o ? o->objectName() + "/" + o->metaObject()->className() : "?")
                         .arg(role);
        }
      }
      // The items of lists and trees are named by their texts.
      if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table) {
        return;
      }
      for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window_.get()), 0);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    // A lower bound on controls found, so the test cannot pass by walking an almost empty tree.
    QVERIFY(controls > 30);
    // The toolbar's buttons are read by their hints.
    auto* toolbar = window_->findChild<QToolBar*>("ToolBar");
    // widgetForAction gives the button the toolbar made for the Encrypt action, whose accessible
    // texts are checked next.
    QWidget* encrypt = toolbar->widgetForAction(window_->findChild<QAction*>("SE2"));
    auto* a11y = QAccessible::queryAccessibleInterface(encrypt);
    QCOMPARE(a11y->text(QAccessible::Name), QString("Encrypt selected files and directories"));
    QVERIFY(a11y->text(QAccessible::Description).contains("Ctrl+E"));
    // The password field also has to carry a description, beyond its name.
    QVERIFY(!QAccessible::queryAccessibleInterface(child<QWidget>("EdPasse"))
                 ->text(QAccessible::Description)
                 .isEmpty());
  }

  void toolbarTextOptionIsRemembered() {
    // The ini is written before start(), so the window finds the option set when it starts up.
    vaultine::test::writeFile(*dir_ / "config/vaultine/winkvvaultine9200pro.ini",
                              "[Ass]\nAss=0\n[ToolbarText]\nToolbarText=1\n");
    start();
    auto* toolbar = window_->findChild<QToolBar*>("ToolBar");
    auto* option = window_->findChild<QAction*>("ToolbarText");
    QVERIFY(option->isChecked());
    // With the option on, the buttons show their text under the icon, and the Encrypt button's
    // text is its short caption.
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    auto* encrypt =
        qobject_cast<QToolButton*>(toolbar->widgetForAction(window_->findChild<QAction*>("SE2")));
    QCOMPARE(encrypt->text(), QString("Encrypt"));
    QVERIFY(window_->findChild<QMenu*>("Afficher1")->actions().contains(option));
    // Triggering the checked option turns it off: the toolbar goes back to icons only and the
    // form's flag follows.
    option->trigger();
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(!window_->form().ToolbarText);
    // The ini is read back after FormClose, so the test expects closing to have stored the option,
    // now 0.
    QCOMPARE(window_->form().FormClose(), vaultine::app::TCloseAction::caFree);
    std::ifstream ini(*dir_ / "config/vaultine/winkvvaultine9200pro.ini");
    const std::string text((std::istreambuf_iterator<char>(ini)), {});
    QVERIFY2(text.find("[ToolbarText]\nToolbarText=0") != std::string::npos, text.c_str());
  }

  // Rows set LANGUAGE, LC_ALL and LANG. An encoding suffix is dropped and each region is followed
  // by its bare language, for example fr_FR.UTF-8 gives fr_FR then fr. LANGUAGE comes first with
  // LANG added after it, LC_ALL outranks LANG, and a C locale gives nothing even with LANGUAGE
  // set, as gettext treats LANGUAGE.
  void languageComesFromTheEnvironment_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("wanted");
    QTest::newRow("French desktop") << ""
                                    << ""
                                    << "fr_FR.UTF-8" << QStringList{"fr_FR", "fr"};
    QTest::newRow("LANGUAGE first")
        << "de_AT:fr"
        << ""
        << "en_GB.UTF-8" << QStringList{"de_AT", "de", "fr", "en_GB", "en"};
    QTest::newRow("LC_ALL over LANG") << ""
                                      << "fr_CA.UTF-8"
                                      << "en_US.UTF-8" << QStringList{"fr_CA", "fr"};
    QTest::newRow("C locale") << "fr"
                              << ""
                              << "C.UTF-8" << QStringList{};
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << "" << QStringList{};
  }
  void languageComesFromTheEnvironment() {
    QFETCH(QString, language);
    QFETCH(QString, lcAll);
    QFETCH(QString, lang);
    QFETCH(QStringList, wanted);
    // The four variables are saved and restored before QCOMPARE, because a failed compare returns
    // from the test and would otherwise leave the environment changed for later tests.
    const QByteArray saved[] = {qgetenv("LANGUAGE"), qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"),
                                qgetenv("LANG")};
    qputenv("LANGUAGE", language.toUtf8());
    qputenv("LC_ALL", lcAll.toUtf8());
    // LC_MESSAGES is unset during the call so it cannot outrank LANG in any row.
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", lang.toUtf8());
    const QStringList got = vaultine::gui::wantedLanguages();
    qputenv("LANGUAGE", saved[0]);
    qputenv("LC_ALL", saved[1]);
    qputenv("LC_MESSAGES", saved[2]);
    qputenv("LANG", saved[3]);
    QCOMPARE(got, wanted);
    // The test expects no translator for a list naming only de and it.
    QVERIFY(vaultine::gui::installTranslation({"de", "it"}) == nullptr);
  }

  // Under a French desktop every text of the window is French, the
  // model's included (captions, status lines, message boxes).
  void frenchWindowUnderAFrenchDesktop() {
    // LANG and LC_ALL are put back right after installTranslation, before any check can return
    // early.
    const QByteArray savedLang = qgetenv("LANG"), savedAll = qgetenv("LC_ALL");
    qputenv("LANG", "fr_FR.UTF-8");
    qunsetenv("LC_ALL");
    translator_ = vaultine::gui::installTranslation();
    qputenv("LANG", savedLang);
    qputenv("LC_ALL", savedAll);
    // The French translator must have loaded; everything that follows relies on it.
    QVERIFY(translator_ != nullptr);
    start();
    QStringList titles;
    for (QAction* action : window_->menuBar()->actions()) titles << action->text();
    QCOMPARE(titles, (QStringList{"&Fichiers", "Affic&her", "S&kins", "&Aide", "&Quitter"}));
    // Alt and a letter opens one menu only: no two titles share their key.
    QSet<QChar> keys;
    // The character after each & is taken in lower case; five titles need five distinct keys, for
    // example f, h, k, a and q.
    for (const QString& title : titles) keys.insert(title.at(title.indexOf('&') + 1).toLower());
    QCOMPARE(keys.size(), titles.size());
    QCOMPARE(window_->findChild<QAction*>("Crypter1")->text(), QString("Crypter"));
    QCOMPARE(window_->findChild<QAction*>("SE2")->toolTip(),
             QString("Crypter les fichiers et dossiers sélectionnés (Ctrl+E)"));
    QCOMPARE(child<QPushButton>("SkinButton19")->text(), QString("Dossier parent"));
    QCOMPARE(child<QLabel>("Label3")->text(), QString("Aucun fichier sélectionné"));
    // The model's own message reaches the box in French too, when Encrypt finds no password.
    answers_->expect("Vous devez entrer votre mot de passe", QMessageBox::Ok);
    window_->findChild<QAction*>("SE2")->trigger();
    QVERIFY(answers_->done());
    // Saves a picture of the French window into the folder the build names in
    // VAULTINE_SCREENSHOT_DIR; the test fails if it cannot be written.
    QVERIFY(window_->grab().save(QString(VAULTINE_SCREENSHOT_DIR) + "/main-window-fr.png"));
  }

  // Rows cover a whole text, numbers inside a pattern, a header with a path under it, a name
  // before a reason, a two-line report with three numbers, an unknown text that must pass
  // unchanged, and a carriage return kept in place. The en rows turn the model's French texts into
  // English and leave English text as it is.
  void modelTextsAreTranslatedLineByLineAndByPattern_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "fr"
                           << "Done with success"
                           << "Terminé avec succès";
    QTest::newRow("count") << "fr"
                           << "12 selected files or directories"
                           << "12 fichiers ou dossiers sélectionnés";
    QTest::newRow("list under a line")
        << "fr"
        << "These files could not be encrypted:\n\ncannot encrypt \"/tmp/a b\""
        << "Ces fichiers n'ont pas pu être cryptés :\n\nimpossible de crypter \"/tmp/a b\"";
    QTest::newRow("reason after a name")
        << "fr"
        << "\"/tmp/l\" was skipped: it is a symbolic link (links are not followed)"
        << "\"/tmp/l\" a été laissé de côté : c'est un lien symbolique (les liens ne sont pas "
           "suivis)";
    QTest::newRow("stop report, three values")
        << "fr"
        << "Stopped: 11,503 of 20,000 files encrypted; 8,497 left as they were\n2 refused for a "
           "wrong password: they are in the undecrypted files list"
        << "Arrêté : 11,503 fichiers sur 20,000 chiffrés ; 8,497 laissés tels quels\n2 refusés "
           "pour un mauvais mot de passe : ils sont dans la liste des fichiers non déchiffrés";
    QTest::newRow("unknown stays") << "fr"
                                   << "/home/me/file.txt"
                                   << "/home/me/file.txt";
    QTest::newRow("tray text") << "fr"
                               << "To open Vaultine,\rClick here"
                               << "Pour ouvrir Vaultine,\rCliquez ici";
    QTest::newRow("English: French question") << "en"
                                              << "Confirme ?"
                                              << "Confirm ?";
    QTest::newRow("English: write error") << "en"
                                          << "Impossible d'écrire dans /x/winkvvaultine9200pro.ini"
                                          << "Cannot write to /x/winkvvaultine9200pro.ini";
    QTest::newRow("English: autorun note") << "en"
                                           << "Démarrage automatique"
                                           << "Automatic start";
    QTest::newRow("English: English text stays") << "en"
                                                 << "Done with success"
                                                 << "Done with success";
  }
  void modelTextsAreTranslatedLineByLineAndByPattern() {
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // A translator is installed per row for the row's language only, and the row checks that it
    // was found.
    translator_ = vaultine::gui::installTranslation({language});
    QVERIFY(translator_ != nullptr);
    QCOMPARE(vaultine::gui::modelText(text.toStdString()), shown);
  }

  // The views name the places in the user's language (our own words), and
  // never a file, folder or drive that happens to bear such a name.
  void placeNamesAreTranslatedButNotFileNames_data() {
    // The kind and special values are carried as int, since these columns only need int, and are
    // cast back to their enums in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("special");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The special value given to ordinary items, so the rows named after a place but marked normal
    // must keep their own names.
    const int normal = vaultine::shell::SF_FILESYSTEMFOLDER;
    using vaultine::shell::ItemKind;
    QTest::newRow("desktop") << int(ItemKind::Desktop) << int(vaultine::shell::SF_DESKTOP) << ""
                             << "Desktop"
                             << "Bureau";
    QTest::newRow("computer") << int(ItemKind::Computer) << int(vaultine::shell::SF_DRIVES) << ""
                              << "Computer"
                              << "Ordinateur";
    QTest::newRow("root") << int(ItemKind::Drive) << normal << "/"
                          << "File System"
                          << "Système de fichiers";
    QTest::newRow("home") << int(ItemKind::Folder) << int(vaultine::shell::SF_PERSONAL)
                          << "/home/me"
                          << "Home"
                          << "Dossier personnel";
    QTest::newRow("trash") << int(ItemKind::Folder) << int(vaultine::shell::SF_BITBUCKET)
                           << "/home/me/.local/share/Trash/files"
                           << "Trash"
                           << "Corbeille";
    // A real folder called Desktop keeps its name: translation goes by the item's kind and special
    // value, not by its name.
    QTest::newRow("a folder named Desktop") << int(ItemKind::Folder) << normal << "/home/me/Desktop"
                                            << "Desktop"
                                            << "Desktop";
    QTest::newRow("a drive named Trash") << int(ItemKind::Drive) << normal << "/media/Trash"
                                         << "Trash"
                                         << "Trash";
  }
  void placeNamesAreTranslatedButNotFileNames() {
    QFETCH(int, kind);
    QFETCH(int, special);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    translator_ = vaultine::gui::installTranslation({"fr"});
    QVERIFY(translator_ != nullptr);
    // name is set to the path and displayName to the English place name, and shownName is given
    // that displayName to choose from.
    vaultine::shell::ShellItem item;
    item.id = {static_cast<vaultine::shell::ItemKind>(kind), path.toStdString()};
    item.special = static_cast<vaultine::shell::TShellRoot>(special);
    item.name = path.toStdString();
    item.displayName = name.toStdString();
    QCOMPARE(vaultine::gui::shownName(item, item.displayName), shown);
  }

  // The socket of the one program per user: a socket file left by a
  // program that is gone is taken over, a running program's is not, and a
  // later start's paths reach the running one.
  void oneProgramPerUserSocket() {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("vaultine.socket");
    {
      // Makes a leftover socket file: binding creates the file at the path, and closing without
      // listening leaves the file with no process behind it.
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const QByteArray name = QFile::encodeName(path);
      // address is zero-initialised, so the path copied without its terminator still ends with a
      // zero byte.
      std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
      QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
      ::close(fd);  // the file stays, with nobody behind it
    }
    vaultine::gui::SingleInstance running(path);
    // The first instance must take the path over even though a socket file is already there.
    QVERIFY(running.listen());
    std::vector<std::string> received;
    running.onPaths = [&](const std::vector<std::string>& paths) { received = paths; };
    vaultine::gui::SingleInstance later(path);
    // A second instance at the same path finds a live listener and must not take the path.
    QVERIFY(!later.listen());
    // One path has a space and one is relative, checking that paths arrive whole and that relative
    // ones are made absolute.
    QVERIFY(later.handOver({"/tmp/a b", "relative"}));
    // QTRY_COMPARE lets the event loop run until the running instance has received both paths.
    QTRY_COMPARE(received.size(), std::size_t{2});
    QCOMPARE(received[0], std::string("/tmp/a b"));
    // The relative path arrives absolute, resolved against the current directory, which both
    // instances share in this process.
    QCOMPARE(received[1], QDir::current().absoluteFilePath("relative").toStdString());
  }

  // A runtime folder others can enter is not used for the socket.
  void socketFolderMustBeTheUsersOwn() {
    QTemporaryDir runtime;
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    auto path = vaultine::gui::SingleInstance::defaultPath();
    // QTemporaryDir creates the folder for its owner only, so the default path is expected inside
    // it.
    QVERIFY(path && path->startsWith(runtime.path() + "/"));
    // Read and enter rights for others are added to the folder.
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
    path = vaultine::gui::SingleInstance::defaultPath();
    // With others able to enter, the folder is no longer used: either no path comes back or one
    // elsewhere.
    QVERIFY(!path || !path->startsWith(runtime.path() + "/"));
    qputenv("XDG_RUNTIME_DIR", before);
  }

  // The French catalogue holds every text of the window's sources, each
  // translated; the English one every French text of the model.
  void cataloguesCoverEveryText() {
    QTemporaryDir out;
    const QString extracted = out.filePath("extracted.ts");
    QProcess lupdate;
    // Runs lupdate over src/gui with src on the include path and no source locations, writing
    // every translatable text it finds into a temporary .ts file.
    lupdate.start(VAULTINE_LUPDATE, {"-I", VAULTINE_SOURCE_DIR "/src", "-locations", "none",
                                     VAULTINE_SOURCE_DIR "/src/gui", "-ts", extracted});
    // Up to 60 seconds for lupdate, and it has to exit with code 0.
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);
    const Catalogue sources = readCatalogue(extracted);
    // A floor on the extracted texts, so an extraction that found nothing cannot make the check
    // pass.
    QVERIFY(sources.all.size() > 200);
    const QString folder = VAULTINE_SOURCE_DIR "/resources/translations/";
    const Catalogue french = readCatalogue(folder + "vaultine_fr.ts");
    QStringList missing;
    for (const auto& [context, source] : sources.all) {
      // A text is missing when the French catalogue lacks its pair or holds it unfinished; every
      // missing one is listed in the failure message.
      if (!french.all.count({context, source}) || french.unfinished.count({context, source})) {
        missing << context + ": " + source;
      }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join("\n")));
    // The model's French texts, as the model has them.
    const Catalogue english = readCatalogue(folder + "vaultine_en.ts");
    // The model's French texts: two fixed ones, one as a pattern with %1, plus the caption and
    // every non-empty line of TForm2.
    QStringList frenchTexts = {"Confirme ?", "Impossible d'écrire dans %1",
                               QString::fromStdString(vaultine::desktop::TForm2::Caption())};
    for (const std::string& line : vaultine::desktop::TForm2::Lines()) {
      if (!line.empty()) frenchTexts << QString::fromStdString(line);
    }
    for (const QString& source : frenchTexts) {
      // Each text has to be among the texts modelText knows, and translated in the English
      // catalogue's ModelText context.
      QVERIFY2(vaultine::gui::modelTextSources().contains(source), qPrintable(source));
      QVERIFY2(english.all.count({"ModelText", source}) &&
                   !english.unfinished.count({"ModelText", source}),
               qPrintable(source));
    }
  }
};

// Builds a QApplication and runs every private slot of WindowAidsTest as a test, with init and
// cleanup around each.
QTEST_MAIN(WindowAidsTest)
#include "window_aids_test.moc"
