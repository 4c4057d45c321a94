// The file list view: a TShellFileList shown as large icons, small icons, a
// list or a report with the model's columns. The model decides everything;
// the view turns the user's clicks, keys, menus, drags and drops into model
// calls and shows the model's items and selection (sync()).
//
// Whoever owns the view calls sync() after anything that may change the
// model (the host's sync hook does it after timers and posted tasks), and
// sets onModelChanged to show the model's state everywhere after the view
// itself called the model (by default the view syncs only itself).
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/shell_view_support.h"
#include "shell/shell_list.h"

class QListView;
class QStackedLayout;
class QTreeView;

namespace vaultine::gui {

// The Qt item model over a TShellFileList: one row per item, in the model's
// order, with the model's columns.
class ShellListModel : public ShellRowsModel {
 public:
  explicit ShellListModel(QObject* parent = nullptr);

  // The shell model shown; null shows nothing new (the rows stay as they
  // are, for a view that outlives its model).
  void setList(shell::TShellFileList* list);
  // Brings the rows in line with the shell model; true when they were all
  // replaced (another folder or other columns).
  bool sync();
  // The shell model's index of a row; -1 when that item is gone.
  int itemIndex(const QModelIndex& index) const;

  // Called (queued) after an in-place rename or a drop reached the model.
  std::function<void()> onChanged;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  Qt::DropActions supportedDragActions() const override;
  Qt::DropActions supportedDropActions() const override;

 private:
  // A row keeps the shell model's texts (comparing these costs no
  // conversion on the frequent syncs that find nothing changed); what it
  // shows is made when a view first asks for it, so that a folder of many
  // thousand items costs only the rows on screen.
  struct Row {
    shell::ShellItemId id;
    std::string shellCaption;
    std::string shellName;  // what an in-place rename starts from
    std::vector<std::string> shellDetails;
    shell::IconKind iconKind = shell::IconKind::File;
    bool cut = false;
    bool folder = false;
    bool renamable = false;  // the kind of item that can take a new name
    // Made by shown().
    mutable bool ready = false;
    mutable QString caption;
    mutable QString name;
    mutable QStringList details;
    mutable QIcon icon;  // faded when cut
  };
  Row makeRow(const shell::TShellListItem& item) const;
  void updateRow(Row& row, const shell::TShellListItem& item, int at);
  // Adds rows for the items that came at the end.
  void appendRows();
  // The row with its texts and icon made.
  const Row& shown(int at) const;
  void changedLater();

  shell::TShellFileList* list_ = nullptr;
  // Each row on its own: a new order moves pointers, not rows.
  std::vector<std::unique_ptr<Row>> rows_;
  std::vector<shell::TShellColumn> columns_;
  std::optional<shell::ShellItemId> folder_;
  std::optional<unsigned> revision_;  // the list's ItemsRevision the rows show
  mutable ShellIcons icons_;
};

class ShellListView : public QWidget, private ShellViewInput {
 public:
  explicit ShellListView(QWidget* parent = nullptr);
  ~ShellListView() override;

  void attach(shell::TShellFileList& list);
  // Lets go of the model (before it is destroyed); the view then ignores
  // the user.
  void detach();
  // Shows the model's items, view style, sort order and selection.
  void sync();
  std::function<void()> onModelChanged;

  // The view that shows the items now (icons and lists, or the report).
  QAbstractItemView* currentView() const;
  QTreeView* reportView() const;
  ShellListModel* itemModel() const { return model_; }
  // Captions of the items as shown, and of the selected ones.
  QStringList itemTexts() const;
  QStringList selectedTexts() const;
  // Selects the items with these captions (and no others) as a user would.
  void selectByText(const QStringList& captions);

 private:
  bool keyPressed(QAbstractItemView& view, const QKeyEvent& event) override;
  void contextMenu(QAbstractItemView& view, const QContextMenuEvent& event) override;
  void beginDrag(QAbstractItemView& view) override;
  bool canEdit(const QModelIndex& index) override;
  void editing(bool on) override;

  void changed();
  void applyStyle(shell::TViewStyle style);
  void applyColumnWidths();
  void applySelection();
  void pushSelection();
  void showItemMenu(QAbstractItemView& view, const QPoint& globalPos);
  int singleSelected() const;

  shell::TShellFileList* list_ = nullptr;
  ShellListModel* model_;
  QStackedLayout* stack_;
  ShellInputView<QListView>* icons_;
  ShellInputView<QTreeView>* report_;
  std::optional<shell::TViewStyle> style_;
  bool syncing_ = false;
};

}  // namespace vaultine::gui
