// The folder tree view: a TShellFolderTree shown as a Qt tree. The model
// decides everything; the view turns clicks, keys, expansion, menus, drags
// and drops into model calls and shows the model's nodes, open branches and
// selected node (sync()).
//
// Whoever owns the view calls sync() after anything that may change the
// model (the host's sync hook does it after timers and posted tasks), and
// sets onModelChanged to show the model's state everywhere after the view
// itself called the model (by default the view syncs only itself).
#pragma once

#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

#include "gui/shell_view_support.h"
#include "shell/shell_tree.h"

namespace vaultine::gui {

// The Qt item model over a TShellFolderTree. It keeps its own copy of the
// nodes shown (the shell model frees nodes when it refreshes a branch) and
// finds a node of the shell model again by the identifiers on its way down
// from the root.
class ShellTreeModel : public ShellRowsModel {
 public:
  explicit ShellTreeModel(QObject* parent = nullptr);
  ~ShellTreeModel() override;

  // The shell model shown; null keeps the rows as they are.
  void setTree(shell::TShellFolderTree* tree);
  // Brings the nodes shown in line with the shell model.
  void sync();
  // The shell model's node of an index; null when it is gone.
  shell::TShellTreeNode* nodeOf(const QModelIndex& index) const;
  // The index of a shell model node, as of the last sync.
  QModelIndex indexOfNode(const shell::TShellTreeNode* node) const;
  // Whether the shell model had the node open at the last sync.
  bool openInModel(const QModelIndex& index) const;

  // Called (queued) after an in-place rename or a drop reached the model.
  std::function<void()> onChanged;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role) const override;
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
  struct Node {
    shell::ShellItemId id;
    std::string shellText;  // compared on each sync without a conversion
    QString text;
    QString name;  // what an in-place rename starts from
    shell::IconKind iconKind = shell::IconKind::Folder;
    QIcon icon;  // faded when cut or hidden
    bool hasChildren = false;
    bool enumerated = false;
    bool open = false;
    bool faded = false;
    bool folder = false;
    bool renamable = false;  // the kind of item that can take a new name
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    const shell::TShellTreeNode* source = nullptr;  // as of the last sync; compare only
  };
  std::unique_ptr<Node> makeNode(const shell::TShellTreeNode& source, Node* parent);
  // Copies the node's own fields; true when what is drawn changed.
  bool fill(Node& node, const shell::TShellTreeNode& source);
  void syncChildren(Node& node, const QModelIndex& index, const shell::TShellTreeNode& source);
  Node* nodeAt(const QModelIndex& index) const;
  QModelIndex indexOf(const Node* node) const;
  void changedLater();

  shell::TShellFolderTree* tree_ = nullptr;
  Node top_;  // the invisible parent of the root
  ShellIcons icons_;
};

class ShellTreeView : private ShellViewInput, public ShellInputView<QTreeView> {
 public:
  explicit ShellTreeView(QWidget* parent = nullptr);
  ~ShellTreeView() override;

  void attach(shell::TShellFolderTree& tree);
  // Lets go of the model (before it is destroyed); the view then ignores
  // the user.
  void detach();
  // Shows the model's nodes, open branches and selected node.
  void sync();
  std::function<void()> onModelChanged;

  ShellTreeModel* itemModel() const { return model_; }

 protected:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;

 private:
  bool keyPressed(QAbstractItemView& view, const QKeyEvent& event) override;
  void contextMenu(QAbstractItemView& view, const QContextMenuEvent& event) override;
  void beginDrag(QAbstractItemView& view) override;
  bool canEdit(const QModelIndex& index) override;
  void editing(bool) override {}

  void changed();
  void applyOpenBranches(const QModelIndex& parent);
  void showNode(const QModelIndex& index);
  void userSelected(const QModelIndex& current);
  void showNodeMenu(const QPoint& globalPos);

  shell::TShellFolderTree* tree_ = nullptr;
  ShellTreeModel* model_;
  bool syncing_ = false;
};

}  // namespace vaultine::gui
