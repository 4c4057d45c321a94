// The folder tree view and its item model.
#include "gui/shell_tree_view.h"

#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <algorithm>

namespace vaultine::gui {

// ---------------------------------------------------------------- model

ShellTreeModel::ShellTreeModel(QObject* parent) : ShellRowsModel(parent) {}

ShellTreeModel::~ShellTreeModel() = default;

// A null tree only clears the pointer and leaves the rows as they are; a non-null tree is synced
// at once, so the rows follow the new tree before any view asks for them.
void ShellTreeModel::setTree(shell::TShellFolderTree* tree) {
  tree_ = tree;
  if (tree_ != nullptr) sync();
}

// Copies one shell node's state into a mirror node and returns true only when something drawn
// (text, fading, icon kind or expand mark) changed, so callers emit dataChanged only for rows that
// must repaint; the flags and the source pointer are refreshed either way.
bool ShellTreeModel::fill(Node& node, const shell::TShellTreeNode& source) {
  const shell::ShellItem& item = source.item;
  const bool faded = source.cut || source.ghosted;
  const bool hasChildren = source.hasChildren || !source.children.empty();
  // A null icon marks a node that was never filled, so a new node always counts as changed and
  // gets its text and icon made.
  const bool drawnAlike = !node.icon.isNull() && node.shellText == item.displayName &&
                          node.faded == faded && node.iconKind == item.icon &&
                          node.hasChildren == hasChildren;
  // The name an edit starts from is set only when the node is new or now stands for another item;
  // file-system items edit their file name, others their display name.
  if (node.source == nullptr || node.id != item.id) {
    node.id = item.id;
    node.name = toQString(item.isFileSystem() ? item.name : item.displayName);
  }
  node.enumerated = source.enumerated;
  node.open = source.expanded;
  node.folder = item.folder;
  // The root (no parent), drives and special folders other than plain file-system folders never
  // take a new name.
  node.renamable = source.parent != nullptr && item.isFileSystem() &&
                   item.id.kind != shell::ItemKind::Drive &&
                   item.special == shell::SF_FILESYSTEMFOLDER;
  // Kept so indexOfNode can find this node by the shell node it was last filled from.
  node.source = &source;
  if (drawnAlike) return false;
  node.shellText = item.displayName;
  node.text = shownName(item, item.displayName);
  node.faded = faded;
  node.iconKind = item.icon;
  node.hasChildren = hasChildren;
  node.icon = faded ? cutIcon(icons_.icon(item)) : icons_.icon(item);
  return true;
}

// Builds a mirror node and its whole subtree from a shell node, each child pointing back at its
// parent, as sync needs for rows that are new.
std::unique_ptr<ShellTreeModel::Node> ShellTreeModel::makeNode(const shell::TShellTreeNode& source,
                                                               Node* parent) {
  auto node = std::make_unique<Node>();
  node->parent = parent;
  fill(*node, source);
  node->children.reserve(source.children.size());
  for (const auto& child : source.children) node->children.push_back(makeNode(*child, node.get()));
  return node;
}

// Brings a node's children in line with the shell node's children, keyed by item id in the shell's
// order; syncRows is told how to key, make and update a row, and update recurses, so a whole
// subtree is brought in line.
void ShellTreeModel::syncChildren(Node& node, const QModelIndex& index,
                                  const shell::TShellTreeNode& source) {
  std::vector<const shell::TShellTreeNode*> sources;
  sources.reserve(source.children.size());
  for (const auto& child : source.children) sources.push_back(child.get());
  std::vector<shell::ShellItemId> keys;
  keys.reserve(sources.size());
  for (const auto* child : sources) keys.push_back(child->item.id);

  RowSync<std::unique_ptr<Node>> how;
  how.keyOf = [](const std::unique_ptr<Node>& child) -> const shell::ShellItemId& {
    return child->id;
  };
  // Captures the parent by reference; i indexes sources, which lines up with keys.
  how.make = [&](std::size_t i) { return makeNode(*sources[i], &node); };
  how.update = [&](std::unique_ptr<Node>& child, std::size_t i, int row) {
    // The index carries the child's pointer, just as index() makes it, so views find the same row.
    const QModelIndex at = createIndex(row, 0, child.get());
    if (fill(*child, *sources[i])) emit dataChanged(at, at);
    syncChildren(*child, at, *sources[i]);
  };
  syncRows(index, node.children, keys, how);
}

// No tree, or a tree without a root, leaves the rows as they are.
void ShellTreeModel::sync() {
  if (tree_ == nullptr || tree_->Root() == nullptr) return;
  // The root is the only child of the invisible top.
  const shell::TShellTreeNode& root = *tree_->Root();
  RowSync<std::unique_ptr<Node>> how;
  how.keyOf = [](const std::unique_ptr<Node>& child) -> const shell::ShellItemId& {
    return child->id;
  };
  how.make = [&](std::size_t) { return makeNode(root, &top_); };
  how.update = [&](std::unique_ptr<Node>& child, std::size_t, int row) {
    const QModelIndex at = createIndex(row, 0, child.get());
    if (fill(*child, root)) emit dataChanged(at, at);
    syncChildren(*child, at, root);
  };
  // One key only: top_ never holds more than the root's row.
  syncRows(QModelIndex(), top_.children, {root.item.id}, how);
}

// An invalid index stands for the invisible top_, so rowCount(QModelIndex()) and index(0, 0) read
// top_'s children; the cast is needed because const methods hand out the node a view's index
// points to.
ShellTreeModel::Node* ShellTreeModel::nodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : const_cast<Node*>(&top_);
}

// The row is found by a linear scan of the siblings; top_ and nodes without a parent give an
// invalid index, which is what Qt expects as the parent of a top-level row.
QModelIndex ShellTreeModel::indexOf(const Node* node) const {
  if (node == nullptr || node == &top_ || node->parent == nullptr) return {};
  const auto& siblings = node->parent->children;
  auto at = std::find_if(siblings.begin(), siblings.end(),
                         [node](const auto& sibling) { return sibling.get() == node; });
  if (at == siblings.end()) return {};
  return createIndex(static_cast<int>(at - siblings.begin()), 0, const_cast<Node*>(node));
}

// Finds the live shell node by walking item ids from the root rather than trusting the stored
// source pointer, so it works against the tree as it is now; e.g. for root→A→B, if A no longer has
// a child with B's id the result is null.
shell::TShellTreeNode* ShellTreeModel::nodeOf(const QModelIndex& index) const {
  if (tree_ == nullptr || !index.isValid()) return nullptr;
  std::vector<const Node*> chain;
  for (const Node* node = nodeAt(index); node != nullptr && node != &top_; node = node->parent) {
    chain.push_back(node);
  }
  std::reverse(chain.begin(), chain.end());
  shell::TShellTreeNode* found = tree_->Root();
  // The chain must start at the shell tree's current root, or nothing is found.
  if (found == nullptr || chain.empty() || found->item.id != chain.front()->id) return nullptr;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    auto child = std::find_if(found->children.begin(), found->children.end(),
                              [&](const auto& c) { return c->item.id == chain[i]->id; });
    if (child == found->children.end()) return nullptr;
    found = child->get();
  }
  return found;
}

// Searches the whole mirror depth first, comparing the source pointers recorded at the last fill;
// a null source gives an invalid index, which clears the view's selection in sync.
QModelIndex ShellTreeModel::indexOfNode(const shell::TShellTreeNode* source) const {
  if (source == nullptr) return {};
  std::vector<const Node*> pending{&top_};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (node != &top_ && node->source == source) return indexOf(node);
    for (const auto& child : node->children) pending.push_back(child.get());
  }
  return {};
}

// The shell's expanded flag as of the last fill, not whether the view shows the branch open.
bool ShellTreeModel::openInModel(const QModelIndex& index) const {
  return index.isValid() && nodeAt(index)->open;
}

void ShellTreeModel::changedLater() {
  // Not while Qt is still inside the edit or the drop that led here.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (onChanged) onChanged();
      },
      Qt::QueuedConnection);
}

// Only column 0 exists; a row outside the parent's children gives an invalid index.
QModelIndex ShellTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* node = nodeAt(parent);
  if (row < 0 || column != 0 || row >= static_cast<int>(node->children.size())) return {};
  return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex ShellTreeModel::parent(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return indexOf(nodeAt(index)->parent);
}

int ShellTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children.
  if (parent.column() > 0) return 0;
  return static_cast<int>(nodeAt(parent)->children.size());
}

int ShellTreeModel::columnCount(const QModelIndex&) const { return 1; }

// A folder not read yet still shows an expand mark when the shell says it has children; top_
// counts only the rows it really holds.
bool ShellTreeModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = nodeAt(parent);
  return !node->children.empty() || (parent.isValid() && node->hasChildren);
}

// Only a folder with children that the shell has not enumerated yet asks Qt for fetchMore, so each
// folder is read once through this path.
bool ShellTreeModel::canFetchMore(const QModelIndex& parent) const {
  if (tree_ == nullptr || !parent.isValid()) return false;
  const Node* node = nodeAt(parent);
  return node->hasChildren && !node->enumerated;
}

void ShellTreeModel::fetchMore(const QModelIndex& parent) {
  shell::TShellTreeNode* source = nodeOf(parent);
  if (source == nullptr) return;
  // The first expansion reads the folder.
  tree_->Expand(*source);
  Node& node = *nodeAt(parent);
  // The expansion may change the node's mark and add its children, so the node and then its
  // subtree are synced.
  if (fill(node, *source)) emit dataChanged(parent, parent);
  syncChildren(node, parent, *source);
}

QVariant ShellTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Node& node = *nodeAt(index);
  switch (role) {
    case Qt::DisplayRole:
      // The shown text, while EditRole gives the plain name an editor starts from.
      return node.text;
    case Qt::EditRole:
      return node.name;
    case Qt::DecorationRole:
      return node.icon;
    case Qt::ToolTipRole:
      // Items without a path get no tooltip.
      return node.id.path.empty() ? QVariant() : QVariant(toQString(node.id.path));
    case Qt::ForegroundRole:
      // Cut or ghosted items are drawn in the palette's disabled text colour.
      return node.faded ? QVariant(QPalette().brush(QPalette::Disabled, QPalette::Text))
                        : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags ShellTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Node& node = *nodeAt(index);
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Items without a path can be neither dragged nor dropped on, and only folders among the others
  // take drops.
  if (!node.id.path.empty()) flags |= Qt::ItemIsDragEnabled;
  if (!node.id.path.empty() && node.folder) flags |= Qt::ItemIsDropEnabled;
  if (node.renamable) flags |= Qt::ItemIsEditable;
  return flags;
}

bool ShellTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return false;
  shell::TShellTreeNode* source = nodeOf(index);
  const QString name = value.toString();
  // An empty or unchanged name is rejected before the shell tree is asked.
  if (source == nullptr || name.isEmpty() || name == nodeAt(index)->name) return false;
  const bool renamed = tree_->Rename(*source, toStdString(name));
  // Queued whether or not the rename succeeded, so the view resyncs either way.
  changedLater();
  return renamed;
}

QStringList ShellTreeModel::mimeTypes() const {
  return {QString::fromLatin1(shell::mime::kUriList)};
}

QMimeData* ShellTreeModel::mimeData(const QModelIndexList&) const {
  // The model drags its selected node, which the view keeps current.
  if (tree_ == nullptr) return nullptr;
  const auto formats = tree_->DragData();
  // No formats means no drag.
  return formats.empty() ? nullptr : toMimeData(formats);
}

bool ShellTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                     const QModelIndex& parent) const {
  // A drop is refused when the shell tree has drag and drop off, for any action but copy or move,
  // on a target that is not drop-enabled, or when the data holds no paths.
  if (tree_ == nullptr || !tree_->OleDragDrop()) return false;
  if (action != Qt::CopyAction && action != Qt::MoveAction) return false;
  if (!(flags(parent) & Qt::ItemIsDropEnabled)) return false;
  return !droppedPaths(data).empty();
}

bool ShellTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent) {
  // Dropped on a folder or between its children: either way into it.
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  // The target is resolved through item ids, so a folder gone since the last sync takes no drop.
  shell::TShellTreeNode* target = nodeOf(parent);
  if (target == nullptr) return false;
  const bool dropped = tree_->Drop(droppedPaths(data), *target, dropEffect(action));
  changedLater();
  return dropped;
}

Qt::DropActions ShellTreeModel::supportedDragActions() const {
  // A drag out may also link, while drops in take only copies and moves.
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions ShellTreeModel::supportedDropActions() const {
  return Qt::CopyAction | Qt::MoveAction;
}

// ----------------------------------------------------------------- view

ShellTreeView::ShellTreeView(QWidget* parent)
    : ShellInputView<QTreeView>(*this, parent), model_(new ShellTreeModel(this)) {
  setModel(model_);
  setHeaderHidden(true);
  // The root (the Desktop) stands alone at the top, without a button.
  setRootIsDecorated(false);
  // One node at a time: the shell tree has a single selected node.
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Renaming starts with F2 or the menu only: clicking the selected folder
  // again is common and must not open an editor.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  // Hovering a drag over a closed folder for 800 ms opens it.
  setAutoExpandDelay(800);
  // Deep folders scroll sideways rather than being cut short ("d..."): the
  // one column is as wide as the widest name shown.
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);

  // userSelected ignores the changes sync itself makes.
  QObject::connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this](const QModelIndex& current) { userSelected(current); });
  QObject::connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    // Ignored during sync, so the setExpanded calls of applyOpenBranches are not sent back to the
    // shell tree.
    if (syncing_ || tree_ == nullptr) return;
    if (shell::TShellTreeNode* node = model_->nodeOf(index)) tree_->Expand(*node);
  });
  QObject::connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (syncing_ || tree_ == nullptr) return;
    if (shell::TShellTreeNode* node = model_->nodeOf(index)) tree_->Collapse(*node);
    // A selection hidden in the closed branch moves up to its top.
    for (QModelIndex above = currentIndex().parent(); above.isValid(); above = above.parent()) {
      if (above == index) {
        setCurrentIndex(index);
        break;
      }
    }
  });
  // Renames and drops reaching the model come back here, queued, to show the new state.
  model_->onChanged = [this] { changed(); };
}

// Detaching first leaves the model no pointer into a tree it may outlive.
ShellTreeView::~ShellTreeView() { detach(); }

void ShellTreeView::attach(shell::TShellFolderTree& tree) {
  tree_ = &tree;
  model_->setTree(&tree);
  // Both pointers are set before sync, which does nothing without a tree.
  sync();
}

void ShellTreeView::detach() {
  tree_ = nullptr;
  // The model keeps its rows; with tree_ null the handlers ignore the user until attach.
  model_->setTree(nullptr);
}

// Without onModelChanged only this view is synced after it called the shell tree.
void ShellTreeView::changed() {
  if (onModelChanged) {
    onModelChanged();
  } else {
    sync();
  }
}

void ShellTreeView::sync() {
  // syncing_ both stops a nested sync and makes the signal handlers ignore the changes made here.
  if (tree_ == nullptr || syncing_) return;
  syncing_ = true;
  model_->sync();
  // Rows first, then open branches, so every index touched exists; then the selection.
  applyOpenBranches(QModelIndex());
  const QModelIndex selected = model_->indexOfNode(tree_->Selected());
  if (selected != currentIndex()) {
    // A current node that differs is replaced and scrolled into view; an invalid one clears the
    // current index.
    selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    if (selected.isValid()) showNode(selected);
  } else if (selected.isValid() && !selectionModel()->isSelected(selected)) {
    selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
  }
  // Drops are accepted only while the shell tree allows drag and drop.
  setAcceptDrops(tree_->OleDragDrop());
  syncing_ = false;
}

// A deep folder's name can start or end past a narrow tree's right edge:
// the view then scrolls sideways as far as needed to show it, and no
// further than where the node's mark begins.
void ShellTreeView::showNode(const QModelIndex& index) {
  // Laid out first: a sideways scroll bar that comes with a wider column
  // takes its height from the viewport the node must be shown in.
  executeDelayedItemsLayout();
  header()->resizeSections(QHeaderView::ResizeToContents);
  updateGeometries();
  scrollTo(index, QAbstractItemView::PositionAtCenter);
  // Sideways, the centring above would move a column wider than the view
  // by half the difference whatever the node's depth. The tree stays at
  // its left edge unless the node's name would end past the right one;
  // then it moves just enough, but never past the node's own mark.
  QScrollBar* bar = horizontalScrollBar();
  // visualRect is in viewport coordinates; adding the scroll value gives the position in the
  // content. E.g. viewport 200 wide, left 300, name 150 wide: right 450, wanted min(250, 300 −
  // indentation) = 250 with an indentation of 20, so the name ends at the right edge; a name 400
  // wide gives min(500, 280) = 280, stopping where the mark begins.
  const int left = visualRect(index).left() + bar->value();
  const int right = left + sizeHintForIndex(index).width();
  int wanted = 0;
  if (right > viewport()->width()) {
    wanted = std::max(0, std::min(right - viewport()->width(), left - indentation()));
  }
  bar->setValue(wanted);
}

// The base class repaints the items' rectangles only, and a tree draws a
// node's expand mark to the left of it: a folder that gained or lost its
// subfolders would keep its old mark on screen until something else
// repainted that strip. The changed rows are repainted whole.
void ShellTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
  QTreeView::dataChanged(topLeft, bottomRight, roles);
  const QRect first = visualRect(topLeft);
  const QRect last = visualRect(bottomRight);
  // A row inside a closed branch has no rectangle, and nothing is repainted for it.
  if (first.isValid() && last.isValid()) {
    viewport()->update(
        0, std::min(first.top(), last.top()), viewport()->width(),
        std::max(first.bottom(), last.bottom()) - std::min(first.top(), last.top()) + 1);
  }
}

// Opens or closes each row to match the shell tree, descending only into open branches; it runs
// under syncing_, so the expanded and collapsed handlers do not echo it.
void ShellTreeView::applyOpenBranches(const QModelIndex& parent) {
  for (int row = 0; row < model_->rowCount(parent); ++row) {
    const QModelIndex index = model_->index(row, 0, parent);
    const bool open = model_->openInModel(index);
    // Opening a node without children is skipped, as Qt would not show it open; closing is always
    // done.
    if (open != isExpanded(index) && (!open || model_->hasChildren(index))) {
      setExpanded(index, open);
    }
    if (open) applyOpenBranches(index);
  }
}

void ShellTreeView::userSelected(const QModelIndex& current) {
  if (syncing_ || tree_ == nullptr) return;
  if (shell::TShellTreeNode* node = model_->nodeOf(current)) {
    // keyboardInput tells the shell tree whether a key or the mouse moved the selection.
    tree_->userSelect(*node,
                      keyboardInput ? shell::TSelectInput::Keyboard : shell::TSelectInput::Mouse);
  }
}

// Keys the shell does not know, or leaves unhandled, return false and go on to Qt's own handling.
bool ShellTreeView::keyPressed(QAbstractItemView&, const QKeyEvent& event) {
  if (tree_ == nullptr) return false;
  const ShellKeyPress press = shellKey(event);
  if (press.key == shell::TShellKey::Other) return false;
  switch (tree_->KeyDown(press.key, press.ctrl, press.shift)) {
    case shell::TKeyAction::None:
      return false;
    case shell::TKeyAction::Handled:
      changed();
      return true;
    case shell::TKeyAction::StartEdit:
      // Edit triggers are off, so the editor is opened here.
      edit(currentIndex());
      return true;
    case shell::TKeyAction::ShowContextMenu:
      showNodeMenu(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
      return true;
  }
  return false;
}

void ShellTreeView::contextMenu(QAbstractItemView&, const QContextMenuEvent& event) {
  // Nothing is shown while the shell tree's context menu is off.
  if (tree_ == nullptr || !tree_->ShellContextMenu()) return;
  const bool byMouse = event.reason() == QContextMenuEvent::Mouse;
  // A keyboard menu belongs to the current node and opens at its centre.
  const QModelIndex index =
      byMouse ? indexAt(viewport()->mapFromGlobal(event.globalPos())) : currentIndex();
  if (!index.isValid()) return;
  // The menu is the selected node's: a right click selects first.
  if (index != currentIndex()) setCurrentIndex(index);
  showNodeMenu(byMouse ? event.globalPos() : viewport()->mapToGlobal(visualRect(index).center()));
}

void ShellTreeView::showNodeMenu(const QPoint& globalPos) {
  const std::string verb = execShellMenu(this, globalPos, tree_->PopupMenu,
                                         tree_->ContextMenuVerbs(), tree_->Selected() != nullptr);
  // The view may have been detached while the menu ran.
  if (tree_ == nullptr) return;
  // Properties are shown by the view itself, not passed to the shell tree.
  if (verb == kPropertiesVerb) {
    if (const shell::TShellTreeNode* node = tree_->Selected()) showItemProperties(this, node->item);
    return;
  }
  if (!verb.empty() && tree_->InvokeVerb(verb) == shell::TVerbResult::StartEdit) {
    edit(currentIndex());
    return;
  }
  // A dismissed menu gives an empty verb and still resyncs.
  changed();
}

void ShellTreeView::beginDrag(QAbstractItemView&) {
  if (tree_ == nullptr || !tree_->OleDragDrop()) return;
  const auto formats = tree_->DragData();
  if (formats.empty()) return;
  // The drag carries the shell tree's data for its selected node and the current node's icon at 32
  // pixels.
  auto* drag = new QDrag(this);
  drag->setMimeData(toMimeData(formats));
  drag->setPixmap(currentIndex().data(Qt::DecorationRole).value<QIcon>().pixmap(32));
  // Copying is the default: a folder dropped elsewhere stays where it was
  // unless the user asks for a move (Shift).
  const Qt::DropAction done =
      drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
  // exec returns only when the drag ends, by which time the view may have been detached.
  if (tree_ == nullptr) return;
  tree_->DragFinished(dropEffect(done));
  changed();
}

bool ShellTreeView::canEdit(const QModelIndex& index) {
  const shell::TShellTreeNode* node = model_->nodeOf(index);
  // The shell tree has the final word on renaming, beyond the renamable flag that flags() reports.
  return node != nullptr && tree_->CanRename(*node);
}

}  // namespace vaultine::gui
