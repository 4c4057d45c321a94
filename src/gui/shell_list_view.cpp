// The file list view and its item model.
#include "gui/shell_list_view.h"

#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMimeData>
#include <QPalette>
#include <QStackedLayout>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "gui/translations.h"
#include "gui/uniform_item_delegate.h"

namespace vaultine::gui {
namespace {

// Items per layout pass in the icon and list styles.
constexpr int kLayoutBatch = 2000;

// Left, and any value the switch does not list, falls through to left; every alignment is
// vertically centred.
Qt::Alignment alignmentOf(shell::TColumnAlignment alignment) {
  switch (alignment) {
    case shell::TColumnAlignment::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case shell::TColumnAlignment::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case shell::TColumnAlignment::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Compares only caption and alignment, never width, so resizing a column does not count as a
// column change and does not reset the model.
bool sameColumns(const std::vector<shell::TShellColumn>& a,
                 const std::vector<shell::TShellColumn>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].caption != b[i].caption || a[i].alignment != b[i].alignment) return false;
  }
  return true;
}

// Raises the list's selection event once for a change of many items, as a
// list view does, instead of once per item.
class OneSelectionEvent {
 public:
  // Takes the list's selection handler and leaves null in its place, so setSelected calls made
  // while this object lives raise no event. The destructor puts the handler back. pushSelection
  // then makes its last change after this scope ends, so exactly one event fires.
  explicit OneSelectionEvent(shell::TShellFileList& list)
      : list_(list), handler_(std::exchange(list.OnSelectItem, nullptr)) {}
  ~OneSelectionEvent() { list_.OnSelectItem = std::move(handler_); }
  OneSelectionEvent(const OneSelectionEvent&) = delete;
  OneSelectionEvent& operator=(const OneSelectionEvent&) = delete;

 private:
  shell::TShellFileList& list_;
  shell::TShellFileList::TNotifyEvent handler_;
};

}  // namespace

// ---------------------------------------------------------------- model

ShellListModel::ShellListModel(QObject* parent) : ShellRowsModel(parent) {}

// Passing null keeps the current rows and does not touch the Qt model.
void ShellListModel::setList(shell::TShellFileList* list) {
  list_ = list;
  if (list_ != nullptr) sync();
}

// Only the model's strings are copied here; the Qt strings and icon are built later by shown().
// shellName is the file-system name for file items and the caption for others, and it is what an
// edit starts from. Only file-system items that are not drives and whose special value is
// SF_FILESYSTEMFOLDER can be renamed.
ShellListModel::Row ShellListModel::makeRow(const shell::TShellListItem& item) const {
  Row row;
  row.id = item.item.id;
  row.shellCaption = item.caption;
  row.shellName = item.item.isFileSystem() ? item.item.name : item.caption;
  row.shellDetails = item.subItems;
  row.iconKind = item.item.icon;
  row.cut = item.cut;
  row.folder = item.item.folder;
  row.renamable = item.item.isFileSystem() && item.item.id.kind != shell::ItemKind::Drive &&
                  item.item.special == shell::SF_FILESYSTEMFOLDER;
  return row;
}

// Builds a row's display texts and icon the first time Qt asks for that row, so a large folder
// only pays for the rows it actually shows. The ready flag stops this work from repeating until
// makeRow replaces the row. A row no longer found among the list's items keeps its raw caption and
// gets an empty icon.
const ShellListModel::Row& ShellListModel::shown(int at) const {
  const Row& row = *rows_[static_cast<std::size_t>(at)];
  if (row.ready) return row;
  row.ready = true;
  row.caption = toQString(row.shellCaption);
  row.name = toQString(row.shellName);
  row.details.clear();
  for (const auto& text : row.shellDetails) row.details << toQString(text);
  const int item = itemIndex(index(at, 0));
  if (item < 0) {
    row.icon = QIcon();
    return row;
  }
  const shell::ShellItem& shellItem = list_->Items()[static_cast<std::size_t>(item)].item;
  row.caption = shownName(shellItem, row.shellCaption);
  // The type column names a file's type as the desktop does, else in our
  // own words ("Folder", "TXT File") in the user's language.
  const QString type = icons_.typeText(shellItem);
  for (std::size_t c = 1; c < columns_.size(); ++c) {
    // A "Type" column at position c fills details[c-1], since details start at the second column.
    // Example: with columns Name, Size, Type, c is 2 and details[1] gets the type text. When
    // typeText is empty, the model's own text is used instead.
    if (columns_[c].caption == "Type" && static_cast<qsizetype>(c) <= row.details.size()) {
      row.details[static_cast<qsizetype>(c) - 1] =
          type.isEmpty() ? modelText(row.shellDetails[c - 1]) : type;
    }
  }
  // Cut items get the dimmed form of their icon.
  row.icon = row.cut ? cutIcon(icons_.icon(shellItem)) : icons_.icon(shellItem);
  return row;
}

// Only caption, detail texts, cut state and icon kind are compared. If any differs, the whole row
// is rebuilt, which clears ready so shown() converts it again, and every cell of the row is
// reported as changed.
void ShellListModel::updateRow(Row& row, const shell::TShellListItem& item, int at) {
  if (row.shellCaption == item.caption && row.shellDetails == item.subItems &&
      row.cut == item.cut && row.iconKind == item.item.icon) {
    return;
  }
  row = makeRow(item);
  emit dataChanged(index(at, 0), index(at, columnCount() - 1));
}

// Returns true only when it reset the model; the view uses that to reapply column widths. The
// cases are checked in a fixed order: new folder or columns, then unchanged items, then a pure
// sort, then unchanged leading rows, then a full key-based diff.
bool ShellListModel::sync() {
  if (list_ == nullptr) return false;
  const auto& items = list_->Items();
  const shell::ShellItemId& folder = list_->Browser().FolderItem().id;
  // An empty folder_ means the first sync, which also resets.
  if (!folder_ || *folder_ != folder || !sameColumns(columns_, list_->Columns())) {
    beginResetModel();
    folder_ = folder;
    columns_ = list_->Columns();
    revision_ = list_->ItemsRevision();
    rows_.clear();
    // Room for the whole folder while it is still read.
    rows_.reserve(items.capacity());
    for (const auto& item : items) rows_.push_back(std::make_unique<Row>(makeRow(item)));
    endResetModel();
    return true;
  }
  // With the same revision the existing items are unchanged, so only items added at the end of the
  // list need rows.
  if (revision_ == list_->ItemsRevision() && rows_.size() <= items.size()) {
    appendRows();
    return false;
  }
  // The list sorted the items the rows show: they follow as one layout
  // change, nothing else to compare.
  const auto& sort = list_->LastSort();
  // The sort is only replayed when it went from exactly this model's revision to the next one and
  // no count changed. In every other case the rows are diffed.
  if (revision_ == sort.fromRevision && list_->ItemsRevision() == sort.fromRevision + 1 &&
      sort.order.size() == rows_.size() && rows_.size() == items.size()) {
    revision_ = list_->ItemsRevision();
    std::vector<int> target(sort.order.size());
    // sort.order[k] is the old position of the item now at k, so target maps old to new. Example:
    // order {2,0,1} gives target[2]=0, target[0]=1, target[1]=2.
    for (std::size_t k = 0; k < sort.order.size(); ++k) {
      target[sort.order[k]] = static_cast<int>(k);
    }
    reorderRows(QModelIndex(), rows_, target);
    return false;
  }
  revision_ = list_->ItemsRevision();
  // The rows shown lead the items unchanged: the usual case, and while a
  // folder is read the new items only come at the end.
  bool leading = rows_.size() <= items.size();
  // Stops at the first row whose id differs from the item at the same position.
  for (std::size_t i = 0; leading && i < rows_.size(); ++i) {
    leading = rows_[i]->id == items[i].item.id;
  }
  if (leading) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      updateRow(*rows_[i], items[i], static_cast<int>(i));
    appendRows();
    return false;
  }
  // Otherwise the rows are matched to the items by id. syncRows builds missing rows with make and
  // refreshes kept ones with update.
  std::vector<shell::ShellItemId> keys;
  keys.reserve(items.size());
  for (const auto& item : items) keys.push_back(item.item.id);
  RowSync<std::unique_ptr<Row>> how;
  how.keyOf = [](const std::unique_ptr<Row>& row) -> const shell::ShellItemId& { return row->id; };
  how.make = [&](std::size_t i) { return std::make_unique<Row>(makeRow(items[i])); };
  how.update = [&](std::unique_ptr<Row>& row, std::size_t i, int at) {
    updateRow(*row, items[i], at);
  };
  syncRows(QModelIndex(), rows_, keys, how);
  return false;
}

// Adds all missing items at the end of the list with a single insert notification. Does nothing
// when no items are missing.
void ShellListModel::appendRows() {
  const auto& items = list_->Items();
  if (rows_.size() >= items.size()) return;
  beginInsertRows(QModelIndex(), static_cast<int>(rows_.size()),
                  static_cast<int>(items.size()) - 1);
  rows_.reserve(items.capacity());
  for (std::size_t i = rows_.size(); i < items.size(); ++i) {
    rows_.push_back(std::make_unique<Row>(makeRow(items[i])));
  }
  endInsertRows();
}

// First checks whether the row's item still sits at the same position, which is the usual case.
// Otherwise it searches the list by id, a linear scan. Returns -1 with no list, for an invalid or
// out-of-range index, or when the item is gone.
int ShellListModel::itemIndex(const QModelIndex& index) const {
  if (list_ == nullptr || !index.isValid()) return -1;
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= rows_.size()) return -1;
  const auto& items = list_->Items();
  if (row < items.size() && items[row].item.id == rows_[row]->id) return index.row();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].item.id == rows_[row]->id) return static_cast<int>(i);
  }
  return -1;
}

void ShellListModel::changedLater() {
  // Not while Qt is still inside the edit or the drop that led here.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (onChanged) onChanged();
      },
      Qt::QueuedConnection);
}

// Any parent, negative value or out-of-range position gives an invalid index, which keeps the
// model flat.
QModelIndex ShellListModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
    return {};
  }
  return createIndex(row, column);
}

QModelIndex ShellListModel::parent(const QModelIndex&) const { return {}; }

int ShellListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// At least one column, so a list that reports no columns still shows its names.
int ShellListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(1, static_cast<int>(columns_.size()));
}

// Roles this model does not serve return before shown(), so they never trigger the lazy build.
// Display text comes from the caption in column 0 and from details[column-1] elsewhere; value()
// yields an empty string past the end. Editing starts from the name, not the caption. Cut items
// use the palette's disabled text colour.
QVariant ShellListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int column = index.column();
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::DecorationRole &&
      role != Qt::ForegroundRole && role != Qt::TextAlignmentRole) {
    return {};
  }
  const Row& row = shown(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return column == 0 ? row.caption : row.details.value(column - 1);
    case Qt::EditRole:
      return column == 0 ? QVariant(row.name) : QVariant();
    case Qt::DecorationRole:
      return column == 0 ? QVariant(row.icon) : QVariant();
    case Qt::ForegroundRole:
      return row.cut ? QVariant(QPalette().brush(QPalette::Disabled, QPalette::Text)) : QVariant();
    case Qt::TextAlignmentRole:
      return column < static_cast<int>(columns_.size())
                 ? QVariant(alignmentOf(columns_[static_cast<std::size_t>(column)].alignment))
                 : QVariant();
    default:
      return {};
  }
}

// Only horizontal headers within the column count get text or alignment.
QVariant ShellListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(columns_.size())) {
    return {};
  }
  const auto& column = columns_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return modelText(column.caption);
  if (role == Qt::TextAlignmentRole) return QVariant(alignmentOf(column.alignment));
  return {};
}

// An invalid index means the empty area of the folder. It accepts drops only when the folder has a
// path. Items with a path can be dragged, folders with a path accept drops, and only column 0 of a
// renamable row can be edited.
Qt::ItemFlags ShellListModel::flags(const QModelIndex& index) const {
  const bool folderOnDisk = folder_ && !folder_->path.empty();
  if (!index.isValid()) return folderOnDisk ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const Row& row = *rows_[static_cast<std::size_t>(index.row())];
  if (!row.id.path.empty()) flags |= Qt::ItemIsDragEnabled;
  if (!row.id.path.empty() && row.folder) flags |= Qt::ItemIsDropEnabled;
  if (row.renamable && index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

// An empty name, or one equal to the current name, is rejected without calling Rename. Once Rename
// is called, a queued change follows whether the rename worked or not.
bool ShellListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 0) return false;
  const int item = itemIndex(index);
  if (item < 0) return false;
  const QString name = value.toString();
  if (name.isEmpty() || name == shown(index.row()).name) return false;
  const bool renamed = list_->Rename(item, toStdString(name));
  changedLater();
  return renamed;
}

QStringList ShellListModel::mimeTypes() const {
  return {QString::fromLatin1(shell::mime::kUriList)};
}

// The index list is ignored. No data from the list means no drag.
QMimeData* ShellListModel::mimeData(const QModelIndexList&) const {
  // The model drags its selection, which the view keeps equal to its own.
  if (list_ == nullptr) return nullptr;
  const auto formats = list_->DragData();
  return formats.empty() ? nullptr : toMimeData(formats);
}

// A drop needs the list's drag-and-drop option, a copy or move action, a drop-enabled target, and
// at least one path in the data.
bool ShellListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                     const QModelIndex& parent) const {
  if (list_ == nullptr || !list_->OleDragDrop()) return false;
  if (action != Qt::CopyAction && action != Qt::MoveAction) return false;
  if (!(flags(parent) & Qt::ItemIsDropEnabled)) return false;
  return !droppedPaths(data).empty();
}

// A target of -1 means the folder itself, when the drop lands on empty space. The change notice is
// queued whatever the drop's result.
bool ShellListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const int target = parent.isValid() ? itemIndex(parent) : -1;
  const bool dropped = list_->Drop(droppedPaths(data), target, dropEffect(action));
  changedLater();
  return dropped;
}

// Dragging out offers links as well, but drops accept only copy and move.
Qt::DropActions ShellListModel::supportedDragActions() const {
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions ShellListModel::supportedDropActions() const {
  return Qt::CopyAction | Qt::MoveAction;
}

// ----------------------------------------------------------------- view

ShellListView::ShellListView(QWidget* parent)
    : QWidget(parent),
      model_(new ShellListModel(this)),
      stack_(new QStackedLayout(this)),
      icons_(new ShellInputView<QListView>(*this, this)),
      report_(new ShellInputView<QTreeView>(*this, this)) {
  stack_->setContentsMargins(0, 0, 0, 0);
  icons_->setObjectName("ShellList1Icons");
  report_->setObjectName("ShellList1Report");
  icons_->setModel(model_);
  icons_->setItemDelegate(new UniformItemDelegate(*icons_));
  report_->setModel(model_);
  // One selection for both views: switching the style keeps it.
  QItemSelectionModel* unused = report_->selectionModel();
  report_->setSelectionModel(icons_->selectionModel());
  // setSelectionModel does not delete the model it replaces, so the report view's own one is
  // deleted here.
  delete unused;

  // Both views get the same settings. A double click runs the default command only on a row that
  // still maps to an item.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(report_)}) {
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts with a click on an item that is already selected.
    view->setEditTriggers(QAbstractItemView::SelectedClicked);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::CopyAction);
    QObject::connect(view, &QAbstractItemView::doubleClicked, this,
                     [this](const QModelIndex& index) {
                       if (list_ == nullptr || model_->itemIndex(index) < 0) return;
                       list_->DefaultCommand();
                       changed();
                     });
    stack_->addWidget(view);
  }
  report_->setRootIsDecorated(false);
  report_->setItemsExpandable(false);
  report_->setUniformRowHeights(true);
  report_->setAllColumnsShowFocus(true);
  QHeaderView* header = report_->header();
  // The last column (the date) takes the room left: its set width is too
  // narrow for a date and time in most fonts, and the space beside it
  // would stay empty.
  header->setStretchLastSection(true);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSectionsMovable(false);
  // A header click lets the list sort by that column; the resulting reorder reaches the model
  // through changed().
  QObject::connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    if (list_ == nullptr) return;
    list_->ColumnClick(column);
    changed();
  });
  // Widths the user drags are stored in the list. Resizes made during sync are skipped, so
  // applyColumnWidths does not echo its own changes back.
  QObject::connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!syncing_ && list_ != nullptr) list_->setColumnWidth(column, width);
  });

  // Both views share this selection model, so one connection covers both styles.
  QItemSelectionModel* selection = icons_->selectionModel();
  QObject::connect(selection, &QItemSelectionModel::selectionChanged, this,
                   [this] { pushSelection(); });
  QObject::connect(selection, &QItemSelectionModel::currentChanged, this,
                   [this](const QModelIndex& current) {
                     if (!syncing_ && list_ != nullptr) {
                       list_->setFocusedIndex(model_->itemIndex(current));
                     }
                   });
  model_->onChanged = [this] { changed(); };
  // Sets up the icon style on construction; attach clears style_ so the list's own style is
  // applied even when it is the same one.
  applyStyle(shell::vsIcon);
}

// Drops the list so no later signal reaches it.
ShellListView::~ShellListView() { detach(); }

// Resetting style_ makes the next applyStyle run in full instead of returning early.
void ShellListView::attach(shell::TShellFileList& list) {
  list_ = &list;
  model_->setList(&list);
  style_.reset();
  sync();
}

void ShellListView::detach() {
  list_ = nullptr;
  model_->setList(nullptr);
}

// The owner's hook, when set, decides how to refresh; otherwise only this view syncs.
void ShellListView::changed() {
  if (onModelChanged) {
    onModelChanged();
  } else {
    sync();
  }
}

QAbstractItemView* ShellListView::currentView() const {
  return static_cast<QAbstractItemView*>(stack_->currentWidget());
}

QTreeView* ShellListView::reportView() const { return report_; }

// syncing_ blocks re-entry. It also stops the selection, current-item and resize handlers from
// writing the view's changes back into the list. The model syncs first, so the rows exist before
// the selection and current item are applied. Column widths are reapplied only after a reset.
void ShellListView::sync() {
  if (list_ == nullptr || syncing_) return;
  syncing_ = true;
  const bool replaced = model_->sync();
  applyStyle(list_->ViewStyle());
  const QAbstractItemView::SelectionMode mode = list_->MultiSelect()
                                                    ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection;
  icons_->setSelectionMode(mode);
  report_->setSelectionMode(mode);
  icons_->setAcceptDrops(list_->OleDragDrop());
  report_->setAcceptDrops(list_->OleDragDrop());
  if (replaced) applyColumnWidths();
  report_->header()->setSortIndicator(
      list_->SortColumn(), list_->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
  applySelection();
  syncing_ = false;
}

// Returns early when the style is unchanged, so applying the same style twice costs nothing.
void ShellListView::applyStyle(shell::TViewStyle style) {
  if (style_ == style) return;
  style_ = style;
  // Focus is read from the view being replaced, so focus moves to the new view only when the old
  // one had it.
  const bool hadFocus = currentView()->hasFocus();
  if (style == shell::vsReport) {
    stack_->setCurrentWidget(report_);
  } else {
    // setViewMode resets the arrangement, so everything else follows it.
    icons_->setViewMode(style == shell::vsIcon ? QListView::IconMode : QListView::ListMode);
    icons_->setMovement(QListView::Static);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setWrapping(true);
    icons_->setFlow(style == shell::vsList ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setIconSize(style == shell::vsIcon ? QSize(32, 32) : QSize(16, 16));
    // Icon style lays items out in a fixed 96 by 72 grid; the list and small-icon styles use no
    // grid.
    icons_->setGridSize(style == shell::vsIcon ? QSize(96, 72) : QSize());
    icons_->setWordWrap(style == shell::vsIcon);
    icons_->setSpacing(style == shell::vsIcon ? 0 : 2);
    // One size for every item, and the items laid out a slice at a time:
    // a folder of many thousand items shows its first screen at once.
    icons_->setUniformItemSizes(true);
    icons_->setLayoutMode(QListView::Batched);
    icons_->setBatchSize(kLayoutBatch);
    icons_->setDragEnabled(true);
    icons_->setDragDropMode(QAbstractItemView::DragDrop);
    stack_->setCurrentWidget(icons_);
  }
  // The focus proxy sends focus given to this widget to the view now shown.
  setFocusProxy(currentView());
  if (hadFocus) currentView()->setFocus();
}

// Columns are resized by position; columns beyond the header's section count are ignored by Qt.
void ShellListView::applyColumnWidths() {
  const auto& columns = list_->Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    report_->header()->resizeSection(static_cast<int>(i), columns[i].width);
  }
}

// Example: rows 2, 3, 4 and 7 selected in the list give the runs (2,4) and (7,7).
void ShellListView::applySelection() {
  QItemSelectionModel* selection = icons_->selectionModel();
  // The selected rows as runs, the model's and the view's: comparing the
  // runs costs next to nothing for a large folder with few selected.
  std::vector<std::pair<int, int>> wanted;
  const int rows = model_->rowCount();
  for (int row = 0; row < rows; ++row) {
    if (!list_->Selected(row)) continue;
    int end = row;
    while (end + 1 < rows && list_->Selected(end + 1)) ++end;
    wanted.emplace_back(row, end);
    row = end;
  }
  std::vector<std::pair<int, int>> current;
  for (const QItemSelectionRange& range : selection->selection()) {
    current.emplace_back(range.top(), range.bottom());
  }
  // Qt's ranges can be out of order or split. Sorting and joining touching runs makes them
  // comparable: (0,2) and (3,5) become (0,5).
  std::sort(current.begin(), current.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& run : current) {
    if (!merged.empty() && run.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, run.second);
    } else {
      merged.push_back(run);
    }
  }
  // The view's selection is replaced only when the runs differ, which avoids needless selection
  // signals.
  if (merged != wanted) {
    const int last = model_->columnCount() - 1;
    QItemSelection runs;
    for (const auto& [top, bottom] : wanted) {
      runs.select(model_->index(top, 0), model_->index(bottom, last));
    }
    selection->select(runs, QItemSelectionModel::ClearAndSelect);
  }
  // The focused item becomes current without changing the selection and is scrolled into view. An
  // index outside the rows, or one already current, is left alone.
  const int focused = list_->FocusedIndex();
  if (focused >= 0 && focused < model_->rowCount() && selection->currentIndex().row() != focused) {
    const QModelIndex current = model_->index(focused, 0);
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    currentView()->scrollTo(current);
  }
}

// With whole-row selection Qt reports one index per column, so only column 0 is counted. Every
// change but the last is made inside OneSelectionEvent, with the list's event silenced. The last
// change then raises a single event. Example: three changed items give two silent calls and one
// that notifies.
void ShellListView::pushSelection() {
  if (syncing_ || list_ == nullptr) return;
  std::vector<bool> wanted(static_cast<std::size_t>(list_->Count()), false);
  for (const QModelIndex& index : icons_->selectionModel()->selectedIndexes()) {
    if (index.column() != 0) continue;
    const int item = model_->itemIndex(index);
    if (item >= 0) wanted[static_cast<std::size_t>(item)] = true;
  }
  std::vector<int> changes;
  for (int i = 0; i < list_->Count(); ++i) {
    if (list_->Selected(i) != wanted[static_cast<std::size_t>(i)]) changes.push_back(i);
  }
  if (changes.empty()) return;
  {
    const OneSelectionEvent once(*list_);
    for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
      list_->setSelected(changes[k], wanted[static_cast<std::size_t>(changes[k])]);
    }
  }
  list_->setSelected(changes.back(), wanted[static_cast<std::size_t>(changes.back())]);
  list_->setFocusedIndex(model_->itemIndex(icons_->selectionModel()->currentIndex()));
  changed();
}

// Returns -1 unless exactly one item is selected; otherwise it scans for that item.
int ShellListView::singleSelected() const {
  if (list_ == nullptr || list_->SelectedCount() != 1) return -1;
  for (int i = 0; i < list_->Count(); ++i) {
    if (list_->Selected(i)) return i;
  }
  return -1;
}

// Uses the display text, so captions and not file names are returned.
QStringList ShellListView::itemTexts() const {
  QStringList texts;
  for (int row = 0; row < model_->rowCount(); ++row) {
    texts << model_->index(row, 0).data().toString();
  }
  return texts;
}

QStringList ShellListView::selectedTexts() const {
  QStringList texts;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QModelIndex index = model_->index(row, 0);
    if (icons_->selectionModel()->isSelected(index)) texts << index.data().toString();
  }
  return texts;
}

// Matches display captions, so every row with a wanted caption is selected. The first match
// becomes current without updating the selection. No match clears the selection.
void ShellListView::selectByText(const QStringList& captions) {
  QItemSelection wanted;
  QModelIndex first;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QModelIndex index = model_->index(row, 0);
    if (!captions.contains(index.data().toString())) continue;
    wanted.select(index, model_->index(row, model_->columnCount() - 1));
    if (!first.isValid()) first = index;
  }
  QItemSelectionModel* selection = icons_->selectionModel();
  if (first.isValid()) selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  selection->select(wanted, QItemSelectionModel::ClearAndSelect);
}

// Returns true when the list used the key, so the view should not handle it as well.
bool ShellListView::keyPressed(QAbstractItemView& view, const QKeyEvent& event) {
  if (list_ == nullptr) return false;
  const ShellKeyPress press = shellKey(event);
  if (press.key == shell::TShellKey::Other) return false;
  switch (list_->KeyDown(press.key, press.ctrl, press.shift)) {
    case shell::TKeyAction::None:
      return false;
    case shell::TKeyAction::Handled:
      changed();
      return true;
    case shell::TKeyAction::StartEdit:
      view.edit(model_->index(list_->FocusedIndex(), 0));
      return true;
    case shell::TKeyAction::ShowContextMenu: {
      const QModelIndex current = view.currentIndex();
      // The menu opens at the centre of the current item, or at the viewport's top-left corner
      // when there is none.
      const QPoint at = current.isValid() ? view.visualRect(current).center() : QPoint(0, 0);
      showItemMenu(view, view.viewport()->mapToGlobal(at));
      return true;
    }
  }
  return false;
}

// A mouse request uses the item under the pointer and a keyboard request uses the current item. On
// empty space the background menu is shown, when it has entries. The item menu needs the list's
// ShellContextMenu option.
void ShellListView::contextMenu(QAbstractItemView& view, const QContextMenuEvent& event) {
  if (list_ == nullptr) return;
  const bool byMouse = event.reason() == QContextMenuEvent::Mouse;
  const QModelIndex index = byMouse
                                ? view.indexAt(view.viewport()->mapFromGlobal(event.globalPos()))
                                : view.currentIndex();
  if (!index.isValid()) {
    if (!list_->BackgroundPopupMenu.empty()) {
      execShellMenu(&view, event.globalPos(), list_->BackgroundPopupMenu, {}, false);
      changed();
    }
    return;
  }
  if (!list_->ShellContextMenu()) return;
  showItemMenu(view, byMouse ? event.globalPos()
                             : view.viewport()->mapToGlobal(view.visualRect(index).center()));
}

// list_ is checked again after the menu returns and before it is used. Properties are shown only
// for a single selected item. The single item is recorded before the verb runs, so an edit the
// verb asks for starts on that item.
void ShellListView::showItemMenu(QAbstractItemView& view, const QPoint& globalPos) {
  const std::string verb = execShellMenu(&view, globalPos, list_->PopupMenu,
                                         list_->ContextMenuVerbs(), singleSelected() >= 0);
  if (list_ == nullptr) return;
  if (verb == kPropertiesVerb) {
    const int item = singleSelected();
    if (item >= 0) showItemProperties(this, list_->Items()[static_cast<std::size_t>(item)].item);
    return;
  }
  if (!verb.empty()) {
    const int item = singleSelected();
    if (list_->InvokeVerb(verb) == shell::TVerbResult::StartEdit && item >= 0) {
      view.edit(model_->index(item, 0));
      return;
    }
  }
  changed();
}

// The current item's icon at 32 pixels becomes the drag image. list_ is checked again after exec
// returns, then the list learns which effect the drop chose.
void ShellListView::beginDrag(QAbstractItemView& view) {
  if (list_ == nullptr || !list_->OleDragDrop()) return;
  const auto formats = list_->DragData();
  if (formats.empty()) return;
  auto* drag = new QDrag(&view);
  drag->setMimeData(toMimeData(formats));
  const QModelIndex current = view.currentIndex();
  if (current.isValid()) {
    drag->setPixmap(
        model_->index(current.row(), 0).data(Qt::DecorationRole).value<QIcon>().pixmap(32));
  }
  // Copying is the default: a file dropped elsewhere stays where it was
  // unless the user asks for a move (Shift).
  const Qt::DropAction done =
      drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
  if (list_ == nullptr) return;
  list_->DragFinished(dropEffect(done));
  changed();
}

// A row with no item gives -1, which is passed to CanRename as is.
bool ShellListView::canEdit(const QModelIndex& index) {
  return list_ != nullptr && list_->CanRename(model_->itemIndex(index));
}

// Does nothing when no list is attached.
void ShellListView::editing(bool on) {
  if (list_ != nullptr) list_->setEditing(on);
}

}  // namespace vaultine::gui
