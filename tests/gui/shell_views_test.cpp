// The folder tree and file list views on the real shell models, linked as
// in the main window and driven like a user would: selecting, sorting,
// renaming in place, cutting and pasting, deleting, dragging and dropping,
// opening folders; and the list following a change made by another program.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "gui/qt_host.h"
#include "gui/shell_list_view.h"
#include "gui/shell_tree_view.h"
#include "gui/translations.h"
#include "shell/shell_link.h"
#include "shell/shell_list.h"
#include "shell/shell_tree.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace shell = vaultine::shell;
using vaultine::gui::ShellListView;
using vaultine::gui::ShellTreeView;
using vaultine::test::TempDir;

// Keeps the message boxes' texts instead of showing them.
class RecordingHost : public vaultine::gui::QtHost {
 public:
  int messageBox(const std::string& text, const std::string&, int) override {
    messages << QString::fromStdString(text);
    return vaultine::platform::answer::kOk;
  }
  QStringList messages;
};

// The tree and the list on one link, each in its view.
struct Views {
  explicit Views(RecordingHost& host) : host_(host), tree(host), list(host) {
    tree.setClipboard(&clipboard);
    list.setClipboard(&clipboard);
    tree.setShellLink(&link);
    list.setShellLink(&link);
    tree.setSpecialFolder(shell::SF_DRIVES);
    treeView = new ShellTreeView(&window);
    listView = new ShellListView(&window);
    treeView->attach(tree);
    listView->attach(list);
    treeView->onModelChanged = [&host] { host.sync(); };
    listView->onModelChanged = [&host] { host.sync(); };
    host.setSyncHook([this] {
      treeView->sync();
      listView->sync();
    });
    window.resize(900, 500);
    window.show();
  }
  ~Views() { host_.setSyncHook(nullptr); }
  Views(const Views&) = delete;
  Views& operator=(const Views&) = delete;

  RecordingHost& host_;
  vaultine::gui::QtShellClipboard clipboard;
  shell::TShellViewLink link;
  shell::TShellFolderTree tree;
  shell::TShellFileList list;
  QSplitter window;
  ShellTreeView* treeView;
  ShellListView* listView;
};

QModelIndex childNamed(const QAbstractItemModel* model, const QModelIndex& parent,
                       const QString& text) {
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    if (index.data().toString() == text) return index;
  }
  return {};
}

QStringList childTexts(const QAbstractItemModel* model, const QModelIndex& parent) {
  QStringList texts;
  for (int row = 0; row < model->rowCount(parent); ++row) {
    texts << model->index(row, 0, parent).data().toString();
  }
  return texts;
}

// The union of the regions a widget painted.
class PaintedRegion : public QObject {
 public:
  QRegion region;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return QObject::eventFilter(watched, event);
  }
};

class ShellViewsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<RecordingHost> host_;
  std::unique_ptr<Views> views_;
  std::string d_;  // the test's work folder, ending in "/"

  static void write(const std::string& path, std::size_t size = 1) {
    fs::create_directories(fs::path(path).parent_path());
    vaultine::test::writeFile(path, std::string(size, 'x'));
  }
  void showFolder(const std::string& folder) {
    views_->tree.setSelectedFolder(folder);
    host_->sync();
    QCOMPARE(views_->list.Path(), folder);
  }
  QAbstractItemView* listView() const { return views_->listView->currentView(); }
  QModelIndex listRow(const QString& text) const {
    return childNamed(views_->listView->itemModel(), {}, text);
  }
  // The tree's node of a folder on the way to the selected one.
  QModelIndex treeNode(const QString& text) const {
    const QModelIndex current = views_->treeView->currentIndex();
    if (current.data().toString() == text) return current;
    for (QModelIndex level = current; level.isValid(); level = level.parent()) {
      const QModelIndex found = childNamed(views_->treeView->model(), level, text);
      if (found.isValid()) return found;
    }
    return childNamed(views_->treeView->model(), current.parent(), text);
  }
  QString treeName(const std::string& folder) const {
    return QString::fromStdString(fs::path(folder).parent_path().filename().string());
  }
  QLineEdit* editorOf(QAbstractItemView* view) { return view->findChild<QLineEdit*>(); }

 private slots:
  void init() {
    dir_ = std::make_unique<TempDir>();
    for (const char* sub : {"home", "config", "data", "cache", "work"}) {
      fs::create_directories(*dir_ / sub);
    }
    qputenv("HOME", QByteArray::fromStdString(*dir_ / "home"));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*dir_ / "config"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(*dir_ / "data"));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(*dir_ / "cache"));
    d_ = *dir_ / "work/";
    host_ = std::make_unique<RecordingHost>();
    views_ = std::make_unique<Views>(*host_);
    QVERIFY(QTest::qWaitForWindowExposed(&views_->window));
  }

  void cleanup() {
    const QStringList messages = host_->messages;
    views_.reset();
    host_.reset();
    dir_.reset();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
  }

  void selectionRoundTrip() {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/x"}) write(d_ + name);
    showFolder(d_);
    auto& list = views_->list;
    int events = 0;
    list.OnSelectItem = [&](shell::TShellFileList&) { ++events; };

    views_->listView->selectByText({"a.txt", "c.txt", "sub"});
    QCOMPARE(list.SelectedNames(), (std::vector<std::string>{"sub", "a.txt", "c.txt"}));
    QCOMPARE(events, 1);  // one change, one notification

    list.selectOnly(listRow("b.txt").row());
    host_->sync();
    QCOMPARE(views_->listView->selectedTexts(), QStringList{"b.txt"});

    QTest::keyClick(listView(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list.SelectedCount(), 4);
    QCOMPARE(views_->listView->selectedTexts().size(), 4);

    // Switching the view style keeps the selection.
    list.setViewStyle(shell::vsIcon);
    host_->sync();
    QVERIFY(listView() != views_->listView->reportView());
    QCOMPARE(views_->listView->selectedTexts().size(), 4);

    list.Reload();
    host_->sync();
    QVERIFY(views_->listView->selectedTexts().isEmpty());
  }

  // In the icon and list styles every name has its room, though the view
  // gives all items the size of one: before, that was the last row's, and
  // every longer name was cut short.
  void everyNameHasItsRoomInTheIconAndListStyles_data() {
    QTest::addColumn<int>("style");
    QTest::newRow("icons") << int(shell::vsIcon);
    QTest::newRow("small icons") << int(shell::vsSmallIcon);
    QTest::newRow("list") << int(shell::vsList);
  }
  void everyNameHasItsRoomInTheIconAndListStyles() {
    QFETCH(int, style);
    // The last row has the shortest name.
    const QStringList names = {"f9.txt", "f10.txt", "a-rather-longer-name.txt", "z"};
    for (const QString& name : names) write(d_ + name.toStdString());
    showFolder(d_);
    views_->list.setViewStyle(static_cast<shell::TViewStyle>(style));
    host_->sync();
    auto* view = qobject_cast<QListView*>(listView());
    QVERIFY(view != nullptr);
    QTest::qWait(20);  // the layout
    const QFontMetrics metrics = view->fontMetrics();
    // An icon's name may take two lines of its cell.
    const bool icons = style == shell::vsIcon;
    for (const QString& name : names) {
      const QRect rect = view->visualRect(listRow(name));
      const int text = icons
                           ? std::min(metrics.horizontalAdvance(name), view->gridSize().width() / 2)
                           : metrics.horizontalAdvance(name) + view->iconSize().width();
      QVERIFY2(rect.width() >= text,
               qPrintable(QString("%1: %2 < %3").arg(name).arg(rect.width()).arg(text)));
    }
  }

  // A folder that gains its first subfolder gets its expand mark at the
  // next refresh, and the strip where the mark is drawn (left of the
  // item) is repainted: before, only the item was, and the old mark stayed
  // on screen.
  void refreshRepaintsANewExpandMark() {
    for (const char* name : {"a", "b", "c/x"}) fs::create_directories(d_ + name);
    showFolder(d_ + "c/x/");
    ShellTreeView& view = *views_->treeView;
    QVERIFY(!view.model()->hasChildren(treeNode("b")));
    PaintedRegion painted;
    view.viewport()->installEventFilter(&painted);
    QTest::qWait(50);
    painted.region = {};

    fs::create_directories(d_ + "b/new");
    views_->tree.ReloadTree();
    host_->sync();
    QTest::qWait(50);
    const QModelIndex b = treeNode("b");
    QVERIFY(view.model()->hasChildren(b));
    const QRect row = view.visualRect(b);
    const QRect mark(row.left() - view.indentation(), row.top(), view.indentation(), row.height());
    QVERIFY2(painted.region.contains(mark), "the expand mark's strip was not repainted");
  }

  // A folder deep down a narrow tree is shown whole: its name is not cut
  // short, and the tree scrolls sideways to it.
  void deepFolderIsShownWholeInANarrowTree() {
    const std::string deep = d_ + "one/two/three/four/five/a-folder-with-a-long-name/";
    fs::create_directories(deep);
    views_->window.setSizes({150, 750});
    showFolder(deep);
    QTest::qWait(50);
    ShellTreeView& view = *views_->treeView;
    const QModelIndex node = view.currentIndex();
    QCOMPARE(node.data().toString(), QString("a-folder-with-a-long-name"));
    const QRect item = view.visualRect(node);
    QVERIFY2(item.width() >= view.sizeHintForIndex(node).width(), "the name is cut short");
    QVERIFY(item.left() >= 0);
    QVERIFY(item.left() < view.viewport()->width());
  }

  // A node that fits is shown from the tree's left edge, even when a long
  // name elsewhere makes the column wider than the view: the names of the
  // other folders are not cut on the left for nothing.
  void nodeThatFitsLeavesTheTreeAtItsLeftEdge() {
    fs::create_directories(d_ + std::string(200, 'w'));
    fs::create_directories(d_ + "s/t");
    ShellTreeView& view = *views_->treeView;
    showFolder(d_ + "s/");
    QTest::qWait(50);
    const QModelIndex node = view.currentIndex();
    QCOMPARE(node.data().toString(), QString("s"));
    // As wide as the deepest shown node needs, whatever the temporary
    // folder's depth, and far narrower than the long name.
    const int needed = view.visualRect(node).left() + view.horizontalScrollBar()->value() +
                       view.sizeHintForIndex(node).width() + 20;
    const QList<int> sizes = views_->window.sizes();
    const int tree = needed + view.width() - view.viewport()->width();
    views_->window.setSizes({tree, sizes[0] + sizes[1] - tree});
    showFolder(d_ + "s/t/");
    showFolder(d_ + "s/");
    QTest::qWait(50);
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    QCOMPARE(view.horizontalScrollBar()->value(), 0);
  }

  // In the report, a file's date and time are shown whole: the last
  // column takes the room the others leave.
  void reportShowsTheWholeDate() {
    write(d_ + "a.txt", 10);
    showFolder(d_);
    QTreeView* report = views_->listView->reportView();
    QCOMPARE(listView(), static_cast<QAbstractItemView*>(report));
    QTest::qWait(20);
    const QModelIndex row = listRow("a.txt");
    const QModelIndex changed = report->model()->index(row.row(), 3, row.parent());
    QVERIFY(!changed.data().toString().isEmpty());
    QVERIFY2(report->visualRect(changed).width() >= report->sizeHintForIndex(changed).width(),
             qPrintable(changed.data().toString() + " is cut short"));
  }

  void reportSortsOnHeaderClicksWithFoldersFirst() {
    write(d_ + "a.txt", 10);
    write(d_ + "b.txt", 3000);
    write(d_ + "c.txt", 2000);
    fs::create_directories(d_ + "zdir");
    fs::create_directories(d_ + "adir");
    showFolder(d_);
    QCOMPARE(listView(), static_cast<QAbstractItemView*>(views_->listView->reportView()));
    QHeaderView* header = views_->listView->reportView()->header();
    QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(), QString("Size"));
    views_->listView->selectByText({"a.txt"});

    auto clickSizeHeader = [&] {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    };
    clickSizeHeader();
    QCOMPARE(views_->listView->itemTexts(),
             (QStringList{"adir", "zdir", "a.txt", "c.txt", "b.txt"}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    clickSizeHeader();
    QCOMPARE(views_->listView->itemTexts(),
             (QStringList{"zdir", "adir", "b.txt", "c.txt", "a.txt"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // The selection moved with its item, in the view and in the model.
    QCOMPARE(views_->listView->selectedTexts(), QStringList{"a.txt"});
    QCOMPARE(views_->list.SelectedNames(), std::vector<std::string>{"a.txt"});
    QCOMPARE(views_->list.Items()[4].caption, std::string("a.txt"));
  }

  // Each file's type and icon come from the desktop's MIME database; the
  // program's own encrypted files keep their own type.
  void fileTypesComeFromTheMimeDatabase() {
    const QStringList names = {"notes.txt", "picture.png", "page.html", "archive.zip"};
    for (const QString& name : names) write(d_ + name.toStdString());
    write(d_ + "secret.vlt");
    showFolder(d_);
    QAbstractItemModel* model = views_->listView->itemModel();
    int typeColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
      if (model->headerData(c, Qt::Horizontal).toString() == "Type") typeColumn = c;
    }
    QVERIFY(typeColumn > 0);
    const QMimeDatabase db;
    QSet<QString> types;
    for (const QString& name : names) {
      const QModelIndex row = listRow(name);
      const QMimeType mime = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
      QVERIFY2(!mime.isDefault(), qPrintable(name));
      QCOMPARE(row.siblingAtColumn(typeColumn).data().toString(), mime.comment());
      types << mime.comment();
      if (QIcon::hasThemeIcon(mime.iconName())) {
        QCOMPARE(row.data(Qt::DecorationRole).value<QIcon>().name(), mime.iconName());
      }
    }
    QCOMPARE(types.size(), names.size());
    QCOMPARE(listRow("secret.vlt").siblingAtColumn(typeColumn).data().toString(),
             QString("Vaultine encrypted file"));
  }

  // Home and Trash at the top of the tree show their expand button when
  // they hold folders, like every other folder.
  void homeAndTrashShowTheirExpandButton() {
    fs::create_directories(*dir_ / "home/Documents");
    fs::create_directories(*dir_ / "data/Trash/files/old folder");
    views_.reset();  // a tree made now, with the folders in place
    views_ = std::make_unique<Views>(*host_);
    host_->sync();
    QAbstractItemModel* model = views_->treeView->model();
    QModelIndex home, trash;
    const auto look = [&](const QModelIndex& parent) {
      for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (child.data().toString() == "Home") home = child;
        if (child.data().toString() == "Trash") trash = child;
      }
    };
    look({});
    for (int row = 0; row < model->rowCount(); ++row) look(model->index(row, 0));
    QVERIFY(home.isValid());
    QVERIFY(trash.isValid());
    QVERIFY(model->hasChildren(home));
    QVERIFY(model->hasChildren(trash));
  }

  // In French the places at the top of the tree and the type column's own
  // words are French; a folder that is merely named like a place is not.
  void placesAndOwnTypesFollowTheLanguage() {
    const auto translator = vaultine::gui::installTranslation({"fr"});
    QVERIFY(translator != nullptr);
    fs::create_directories(*dir_ / "home/Documents");
    fs::create_directories(*dir_ / "data/Trash/files");
    fs::create_directories(d_ + "Desktop");
    write(d_ + "secret.vlt");
    views_.reset();  // a tree made now, in French
    views_ = std::make_unique<Views>(*host_);
    host_->sync();
    QAbstractItemModel* tree = views_->treeView->model();
    QStringList places = childTexts(tree, {});
    for (int row = 0; row < tree->rowCount(); ++row)
      places << childTexts(tree, tree->index(row, 0));
    QVERIFY2(places.contains("Dossier personnel"), qPrintable(places.join(", ")));
    QVERIFY2(places.contains("Corbeille"), qPrintable(places.join(", ")));
    QVERIFY2(!places.contains("Home") && !places.contains("Trash"), qPrintable(places.join(", ")));

    showFolder(d_);
    QAbstractItemModel* list = views_->listView->itemModel();
    int typeColumn = -1;
    for (int c = 0; c < list->columnCount(); ++c) {
      if (list->headerData(c, Qt::Horizontal).toString() == "Type") typeColumn = c;
    }
    QVERIFY(typeColumn > 0);
    QVERIFY(listRow("Desktop").isValid());  // a folder's own name stays
    QCOMPARE(listRow("Desktop").siblingAtColumn(typeColumn).data().toString(), QString("Dossier"));
    QCOMPARE(listRow("secret.vlt").siblingAtColumn(typeColumn).data().toString(),
             QString("Fichier crypté Vaultine"));
    views_.reset();  // nothing keeps a French text past the translator
  }

  void renameInPlace() {
    write(d_ + "old.txt");
    write(d_ + "taken.txt");
    showFolder(d_);
    views_->listView->selectByText({"old.txt"});
    QTest::keyClick(listView(), Qt::Key_F2);
    QLineEdit* editor = editorOf(listView());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), QString("old.txt"));
    editor->selectAll();
    QTest::keyClicks(editor, "new.txt");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(fs::exists(d_ + "new.txt"));
    QVERIFY(!fs::exists(d_ + "old.txt"));
    QTRY_COMPARE(views_->listView->itemTexts(), (QStringList{"new.txt", "taken.txt"}));

    // A name already taken is refused: the user is told and nothing moves.
    views_->listView->selectByText({"new.txt"});
    QTest::keyClick(listView(), Qt::Key_F2);
    editor = editorOf(listView());
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "taken.txt");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(host_->messages.size(), 1);
    host_->messages.clear();
    QVERIFY(fs::exists(d_ + "new.txt"));
    QTRY_COMPARE(views_->listView->itemTexts(), (QStringList{"new.txt", "taken.txt"}));

    // The tree renames its selected folder, which stays selected and shown.
    fs::create_directories(d_ + "folder");
    showFolder(d_ + "folder/");
    QTest::keyClick(views_->treeView, Qt::Key_F2);
    editor = editorOf(views_->treeView);
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(fs::exists(d_ + "renamed"));
    QTRY_COMPARE(views_->treeView->currentIndex().data().toString(), QString("renamed"));
    QCOMPARE(views_->list.Path(), d_ + "renamed/");
  }

  void cutInOneFolderPasteInAnother() {
    write(d_ + "alpha/f.txt");
    write(d_ + "alpha/sub/inner.txt");
    fs::create_directories(d_ + "beta");
    showFolder(d_ + "alpha/");
    // The user opens alpha in the tree: its subfolder shows there.
    const QModelIndex alpha = views_->treeView->currentIndex();
    views_->treeView->expand(alpha);
    QTRY_COMPARE(childTexts(views_->treeView->model(), alpha), QStringList{"sub"});

    views_->listView->selectByText({"sub", "f.txt"});
    QTest::keyClick(listView(), Qt::Key_X, Qt::ControlModifier);
    QVERIFY(listRow("f.txt").data(Qt::ForegroundRole).isValid());  // drawn as cut

    views_->treeView->setCurrentIndex(treeNode("beta"));
    QTRY_COMPARE(views_->list.Path(), d_ + "beta/");
    QVERIFY(views_->listView->itemTexts().isEmpty());
    QTest::keyClick(listView(), Qt::Key_V, Qt::ControlModifier);

    QVERIFY(fs::exists(d_ + "beta/f.txt"));
    QVERIFY(fs::exists(d_ + "beta/sub/inner.txt"));
    QVERIFY(!fs::exists(d_ + "alpha/f.txt"));
    QVERIFY(!fs::exists(d_ + "alpha/sub"));
    QCOMPARE(views_->listView->itemTexts(), (QStringList{"sub", "f.txt"}));
    // The tree let go of the moved folder, and finds it in its new place.
    QVERIFY(childTexts(views_->treeView->model(), treeNode("alpha")).isEmpty());
    QTest::keyClick(views_->treeView, Qt::Key_F5);
    const QModelIndex beta = treeNode("beta");
    views_->treeView->expand(beta);
    QTRY_COMPARE(childTexts(views_->treeView->model(), beta), QStringList{"sub"});
  }

  void deleteMovesToTheTrash() {
    write(d_ + "keep.txt");
    write(d_ + "gone.txt");
    write(d_ + "folder/x.txt");
    showFolder(d_);
    const QModelIndex shown = views_->treeView->currentIndex();
    views_->treeView->expand(shown);
    QTRY_COMPARE(childTexts(views_->treeView->model(), shown), QStringList{"folder"});

    views_->listView->selectByText({"gone.txt", "folder"});
    QTest::keyClick(listView(), Qt::Key_Delete);

    const std::string trash = *dir_ / "data/Trash/";
    QVERIFY(!fs::exists(d_ + "gone.txt"));
    QVERIFY(fs::exists(trash + "files/gone.txt"));
    QVERIFY(fs::exists(trash + "info/gone.txt.trashinfo"));
    QVERIFY(fs::exists(trash + "files/folder/x.txt"));
    QCOMPARE(views_->listView->itemTexts(), QStringList{"keep.txt"});
    QVERIFY(childTexts(views_->treeView->model(), views_->treeView->currentIndex()).isEmpty());
  }

  void dragAndDropCarryUriLists() {
    write(d_ + "one.txt");
    write(d_ + "two.txt");
    fs::create_directories(d_ + "sub");
    const std::string outside = *dir_ / "outside/extra.txt";
    write(outside);
    showFolder(d_);
    views_->listView->selectByText({"one.txt", "two.txt"});

    QAbstractItemModel* model = views_->listView->itemModel();
    std::unique_ptr<QMimeData> dragged(model->mimeData({listRow("one.txt"), listRow("two.txt")}));
    QVERIFY(dragged != nullptr);
    QVERIFY(dragged->hasFormat("text/uri-list"));
    QCOMPARE(dragged->urls(),
             (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(d_ + "one.txt")),
                          QUrl::fromLocalFile(QString::fromStdString(d_ + "two.txt"))}));
    // The tree drags its selected folder the same way.
    std::unique_ptr<QMimeData> folder(
        views_->treeView->model()->mimeData({views_->treeView->currentIndex()}));
    QVERIFY(folder != nullptr);
    QCOMPARE(folder->urls(),
             QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(*dir_ / "work"))});

    // A file manager's drop on a folder of the list copies into it ...
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside))});
    QVERIFY(!model->canDropMimeData(&drop, Qt::LinkAction, -1, -1, listRow("sub")));
    QVERIFY(!model->canDropMimeData(&drop, Qt::CopyAction, -1, -1, listRow("one.txt")));
    QVERIFY(model->dropMimeData(&drop, Qt::CopyAction, -1, -1, listRow("sub")));
    QVERIFY(fs::exists(d_ + "sub/extra.txt"));
    QVERIFY(fs::exists(outside));
    // ... and a move onto the list itself lands in the shown folder.
    QVERIFY(model->dropMimeData(&drop, Qt::MoveAction, -1, -1, QModelIndex()));
    QVERIFY(fs::exists(d_ + "extra.txt"));
    QVERIFY(!fs::exists(outside));
    QTRY_VERIFY(views_->listView->itemTexts().contains("extra.txt"));
  }

  void doubleClickOpensAFolderAndBackspaceGoesUp() {
    write(d_ + "sub/inner.txt");
    showFolder(d_);
    const QRect sub = listView()->visualRect(listRow("sub"));
    QVERIFY(sub.isValid());
    // A double click is a click and then the double-click event.
    QTest::mouseClick(listView()->viewport(), Qt::LeftButton, {}, sub.center());
    QTest::mouseDClick(listView()->viewport(), Qt::LeftButton, {}, sub.center());
    QCOMPARE(views_->list.Path(), d_ + "sub/");
    QCOMPARE(views_->listView->itemTexts(), QStringList{"inner.txt"});
    QCOMPARE(views_->tree.SelectedFolder(), d_ + "sub/");
    QCOMPARE(views_->treeView->currentIndex().data().toString(), QString("sub"));

    QTest::keyClick(listView(), Qt::Key_Backspace);
    QCOMPARE(views_->list.Path(), d_);
    QCOMPARE(views_->treeView->currentIndex().data().toString(), treeName(d_));
    // The folder left is the current and only selected row.
    QTRY_COMPARE(listView()->currentIndex().data().toString(), QString("sub"));
    QCOMPARE(listView()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(listView()->selectionModel()->selectedRows().front().data().toString(),
             QString("sub"));
  }

  void treeKeysReachTheListAfterThePause() {
    write(d_ + "a1/x");
    write(d_ + "a2/y");
    showFolder(d_);
    const QModelIndex shown = views_->treeView->currentIndex();
    views_->treeView->expand(shown);
    QTRY_COMPARE(childTexts(views_->treeView->model(), shown), (QStringList{"a1", "a2"}));
    QTest::keyClick(views_->treeView, Qt::Key_Down);
    QTest::keyClick(views_->treeView, Qt::Key_Down);
    QCOMPARE(views_->treeView->currentIndex().data().toString(), QString("a2"));
    QTest::qWait(400);
    QCOMPARE(views_->list.Path(), d_);  // still walking: the list waits
    QTRY_COMPARE_WITH_TIMEOUT(views_->list.Path(), d_ + "a2/", 2000);
    QCOMPARE(views_->listView->itemTexts(), QStringList{"y"});
  }

  // A folder too large to read at once: its rows come as insertions at the
  // end, each slice as it is read, and the sorted order as one layout
  // change; the view is never reset after the folder was shown, so it
  // keeps its selection and scroll position.
  void largeFolderRowsComeInSlicesWithoutReset() {
    constexpr int kFiles = 5000;
    for (int i = 0; i < kFiles; ++i) write(d_ + "big/" + (i % 2 ? "F" : "f") + std::to_string(i));
    showFolder(d_);
    QAbstractItemModel* model = views_->listView->itemModel();
    int resets = 0, insertions = 0, elsewhere = 0, layouts = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [&](const QModelIndex&, int, int last) {
                       ++(last == model->rowCount() - 1 ? insertions : elsewhere);
                     });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [&] { ++layouts; });
    views_->tree.setSelectedFolder(d_ + "big/");
    host_->sync();
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [&] { ++resets; });
    QVERIFY(views_->list.Populating());
    QVERIFY(model->rowCount() > 0);
    QVERIFY(model->rowCount() < kFiles);
    views_->listView->selectByText({model->index(0, 0).data().toString()});
    const QString picked = views_->listView->selectedTexts().value(0);

    QTRY_VERIFY_WITH_TIMEOUT(!views_->list.Populating(), 20000);
    host_->sync();
    QCOMPARE(resets, 0);
    QVERIFY(insertions > 1);
    QCOMPARE(elsewhere, 0);
    QVERIFY(layouts >= 1);
    QCOMPARE(model->rowCount(), kFiles);
    QStringList shown;
    for (const auto& item : views_->list.Items()) shown << QString::fromStdString(item.caption);
    QCOMPARE(views_->listView->itemTexts(), shown);
    QCOMPARE(views_->listView->selectedTexts(), QStringList{picked});
    QCOMPARE(views_->list.SelectedNames(), std::vector<std::string>{picked.toStdString()});
  }

  void folderMadeByAnotherProgramShowsUp() {
    write(d_ + "here.txt");
    showFolder(d_);
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(QProcess::execute("mkdir", {QString::fromStdString(d_ + "made-elsewhere")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(views_->listView->itemTexts(),
                              (QStringList{"made-elsewhere", "here.txt"}), 2000);
    QVERIFY2(waited.elapsed() >= 400, "changes are gathered for half a second");
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ShellViewsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "shell_views_test.moc"
