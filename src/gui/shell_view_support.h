// What the folder tree view and the file list view share: theme icons for
// namespace items, the system clipboard behind the models' copy and paste,
// drag data as QMimeData, the keys the models handle, the context menu, the
// properties window, and the row bookkeeping that keeps a Qt item model in
// step with a shell model without resetting the views.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QString>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/shell_clipboard.h"
#include "shell/shell_control.h"
#include "shell/shell_namespace.h"

class QMimeData;
class QPoint;
class QWidget;

namespace vaultine::gui {

QString toQString(const std::string& text);
std::string toStdString(const QString& text);

// An item's name as the views show it: our own names of the places
// (Desktop, Computer, Network, File System, Home, Trash) in the user's
// language; the names of files, folders and drives as they are.
QString shownName(const shell::ShellItem& item, const std::string& text);

// Icons of the desktop icon theme for namespace items, cached: one per kind
// of virtual item and per file name suffix.
class ShellIcons {
 public:
  QIcon icon(const shell::ShellItem& item);
  // A file's type as the shared MIME database describes it ("plain text
  // document"); empty for folders, the program's own files and items
  // outside the file system, whose type the shell model names.
  QString typeText(const shell::ShellItem& item);

 private:
  struct FileType {
    QIcon icon;
    QString comment;
  };
  // The type of a plain file on disk, or null.
  const FileType* fileType(const shell::ShellItem& item);

  QFileIconProvider provider_;
  QMimeDatabase mime_;
  std::map<shell::IconKind, QIcon> byKind_;
  QHash<QString, FileType> byMimeType_;
};

// The icon a cut item is drawn with: the normal one, faded.
QIcon cutIcon(const QIcon& icon);

// The models' clipboard on the desktop's clipboard, so that copying and
// pasting works with file managers both ways.
class QtShellClipboard : public shell::TShellClipboard {
 public:
  void setData(const std::map<std::string, std::string>& formats) override;
  std::optional<std::string> data(const std::string& mimeType) const override;
  void clear() override;
};

// Drag data of a model as QMimeData (the caller owns it).
QMimeData* toMimeData(const std::map<std::string, std::string>& formats);
// The local paths a drop carries (its text/uri-list).
std::vector<std::string> droppedPaths(const QMimeData* data);
shell::TDropEffect dropEffect(Qt::DropAction action);

struct ShellKeyPress {
  shell::TShellKey key = shell::TShellKey::Other;
  bool ctrl = false;
  bool shift = false;
};
ShellKeyPress shellKey(const QKeyEvent& event);

// The verb of the Properties entry that follows the model's verbs.
inline constexpr const char* kPropertiesVerb = "properties";

// Shows a context menu: the control's own entries first, then the model's
// verbs, then Properties (when `properties` is set). An own entry runs its
// click handler; the chosen verb is returned, empty for none.
std::string execShellMenu(QWidget* parent, const QPoint& globalPos,
                          const std::vector<shell::TShellMenuItem>& own,
                          const std::vector<shell::TShellVerb>& verbs, bool properties);

// A small window with what the namespace says about an item.
void showItemProperties(QWidget* parent, const shell::ShellItem& item);

// What an item view passes on to the view that owns the shell model.
class ShellViewInput {
 public:
  virtual ~ShellViewInput() = default;
  // True when the model took the key.
  virtual bool keyPressed(QAbstractItemView& view, const QKeyEvent& event) = 0;
  virtual void contextMenu(QAbstractItemView& view, const QContextMenuEvent& event) = 0;
  virtual void beginDrag(QAbstractItemView& view) = 0;
  // Whether the item may be renamed in place.
  virtual bool canEdit(const QModelIndex& index) = 0;
  virtual void editing(bool on) = 0;

  // Whether the user's last input in the view was a key (else the mouse).
  bool keyboardInput = false;
};

// A Qt item view whose keys, context menu, drag start and in-place editing
// go to the model through a ShellViewInput before Qt's own handling.
template <class View>
class ShellInputView : public View {
 public:
  ShellInputView(ShellViewInput& input, QWidget* parent) : View(parent), input_(input) {}
  using View::edit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    input_.keyboardInput = true;
    if (input_.keyPressed(*this, *event)) {
      event->accept();
      return;
    }
    View::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    input_.keyboardInput = false;
    View::mousePressEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override { input_.contextMenu(*this, *event); }
  void startDrag(Qt::DropActions) override { input_.beginDrag(*this); }
  bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger,
            QEvent* event) override {
    // Qt also calls this for clicks that start no editing: only a real
    // start asks the model.
    const bool starts =
        trigger == QAbstractItemView::AllEditTriggers || (this->editTriggers() & trigger);
    if (starts && index.isValid() && !input_.canEdit(index)) return false;
    const bool result = View::edit(index, trigger, event);
    if (this->state() == QAbstractItemView::EditingState) input_.editing(true);
    return result;
  }
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
    View::closeEditor(editor, hint);
    input_.editing(false);
  }

 private:
  ShellViewInput& input_;
};

struct ShellItemIdHash {
  std::size_t operator()(const shell::ShellItemId& id) const;
};

// A Qt item model whose rows mirror a shell model's items. syncRows brings
// the rows under one parent in line with the shell model's identifiers with
// the finest signals it can (removals, a layout change for a new order,
// insertions, data changes), so the views keep their selection, current
// item and scroll position across refreshes.
class ShellRowsModel : public QAbstractItemModel {
 public:
  using QAbstractItemModel::QAbstractItemModel;

 protected:
  template <class Row>
  struct RowSync {
    // The identifier of a row already shown.
    std::function<const shell::ShellItemId&(const Row&)> keyOf;
    // A new row for the shell model's item `fresh`.
    std::function<Row(std::size_t fresh)> make;
    // Refreshes a row still shown (now at `row`) from the item `fresh`.
    std::function<void(Row&, std::size_t fresh, int row)> update;
  };

  template <class Row>
  void syncRows(const QModelIndex& parent, std::vector<Row>& rows,
                const std::vector<shell::ShellItemId>& keys, const RowSync<Row>& how);

  // Moves rows to new positions (`target[i]` for row i) and the persistent
  // indexes under `parent` with them.
  template <class Row>
  void reorderRows(const QModelIndex& parent, std::vector<Row>& rows,
                   const std::vector<int>& target);
};

template <class Row>
void ShellRowsModel::syncRows(const QModelIndex& parent, std::vector<Row>& rows,
                              const std::vector<shell::ShellItemId>& keys,
                              const RowSync<Row>& how) {
  bool same = rows.size() == keys.size();
  for (std::size_t i = 0; same && i < rows.size(); ++i) same = how.keyOf(rows[i]) == keys[i];
  if (same) {
    for (std::size_t i = 0; i < rows.size(); ++i) how.update(rows[i], i, static_cast<int>(i));
    return;
  }

  // Rows whose item is gone leave first, in blocks from the end.
  std::unordered_map<shell::ShellItemId, int, ShellItemIdHash> wanted;
  for (const auto& key : keys) ++wanted[key];
  std::vector<bool> keep(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keep[i] = wanted[how.keyOf(rows[i])]-- > 0;
  for (int last = static_cast<int>(rows.size()) - 1; last >= 0;) {
    if (keep[static_cast<std::size_t>(last)]) {
      --last;
      continue;
    }
    int first = last;
    while (first > 0 && !keep[static_cast<std::size_t>(first - 1)]) --first;
    beginRemoveRows(parent, first, last);
    rows.erase(rows.begin() + first, rows.begin() + last + 1);
    endRemoveRows();
    last = first - 1;
  }

  // The items already shown, in the shell model's order.
  std::unordered_map<shell::ShellItemId, std::vector<int>, ShellItemIdHash> shownAt;
  for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
    shownAt[how.keyOf(rows[static_cast<std::size_t>(i)])].push_back(i);
  }
  std::vector<bool> shown(keys.size());
  std::vector<int> target(rows.size());
  int next = 0;
  bool moved = false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto at = shownAt.find(keys[i]);
    if (at == shownAt.end() || at->second.empty()) continue;
    const int row = at->second.back();
    at->second.pop_back();
    shown[i] = true;
    moved = moved || row != next;
    target[static_cast<std::size_t>(row)] = next++;
  }
  if (moved) reorderRows(parent, rows, target);

  // New items arrive in runs between the rows that stay.
  int row = 0;
  for (std::size_t i = 0; i < keys.size();) {
    if (shown[i]) {
      how.update(rows[static_cast<std::size_t>(row)], i, row);
      ++row;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < keys.size() && !shown[end]) ++end;
    const int count = static_cast<int>(end - i);
    beginInsertRows(parent, row, row + count - 1);
    std::vector<Row> fresh;
    fresh.reserve(end - i);
    for (std::size_t k = i; k < end; ++k) fresh.push_back(how.make(k));
    rows.insert(rows.begin() + row, std::make_move_iterator(fresh.begin()),
                std::make_move_iterator(fresh.end()));
    endInsertRows();
    row += count;
    i = end;
  }
}

template <class Row>
void ShellRowsModel::reorderRows(const QModelIndex& parent, std::vector<Row>& rows,
                                 const std::vector<int>& target) {
  const QList<QPersistentModelIndex> parents{QPersistentModelIndex(parent)};
  emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
  // In place, cycle by cycle: a second copy of many thousand rows costs
  // more than the moves.
  std::vector<bool> placed(rows.size());
  for (std::size_t start = 0; start < rows.size(); ++start) {
    if (placed[start]) continue;
    Row carried = std::move(rows[start]);
    std::size_t at = start;
    do {
      at = static_cast<std::size_t>(target[at]);
      std::swap(carried, rows[at]);
      placed[at] = true;
    } while (at != start);
  }
  const QModelIndexList persistent = persistentIndexList();
  for (const QModelIndex& index : persistent) {
    if (index.parent() != parent || index.row() >= static_cast<int>(target.size())) continue;
    changePersistentIndex(index, createIndex(target[static_cast<std::size_t>(index.row())],
                                             index.column(), index.internalPointer()));
  }
  emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

}  // namespace vaultine::gui
