// TShellFolderTree: the folder tree model. The tree starts at a root
// (the Desktop by default), enumerates each node the first time it is
// expanded, and keeps a selected node whose folder the rest of the program
// reads through SelectedFolder.
//
// Selection changes the tree makes itself (SelectedFolder, SelectParent,
// building) are announced at once: OnChange is raised and the link is told.
// A change by the user (userSelect from the view) is announced only when
// the user pauses: 100 ms after a mouse click, 800 ms after a key, so that
// walking through the tree with the keyboard re-reads the list only once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/timer.h"
#include "shell/shell_control.h"

namespace vaultine::shell {

class TShellTreeNode {
 public:
  ShellItem item;
  TShellTreeNode* parent = nullptr;
  std::vector<std::unique_ptr<TShellTreeNode>> children;
  bool enumerated = false;   // children have been read
  bool expanded = false;     // shown open
  bool hasChildren = false;  // show an expand button
  bool cut = false;          // its item is on the clipboard for a move
  bool ghosted = false;      // a hidden item, drawn as cut
  bool seen = false;         // still present, during a refresh

  const std::string& Text() const { return item.displayName; }
  const char* IconName() const { return iconName(item.icon); }
  int Level() const { return parent == nullptr ? 0 : parent->Level() + 1; }
};

enum class TSelectInput { Mouse, Keyboard };

class TShellFolderTree : public TShellControl {
 public:
  using TOnAddNode =
      std::function<void(TShellTreeNode& Node, const std::string& Path, bool& CanAdd)>;
  using TNotifyEvent = std::function<void(TShellFolderTree& Sender)>;

  explicit TShellFolderTree(platform::Host& host);
  ~TShellFolderTree() override;

  TShellRoot RootedAt() const { return rootedAt_; }
  // Rebuilds the tree from the new root.
  void setRootedAt(TShellRoot value);
  const std::string& RootedAtFileSystemFolder() const { return rootFolder_; }
  // An existing folder also makes it the root (RootedAt SF_FILESYSTEMFOLDER).
  void setRootedAtFileSystemFolder(const std::string& value);

  // The selected node's folder ending in "/"; empty when nothing is selected
  // or the node has no path (Computer).
  std::string SelectedFolder() const;
  // Selects a folder by walking down from the root, expanding each level.
  // Empty selects Computer (the root unless rooted at the Desktop). A folder
  // that cannot be reached leaves its deepest reachable ancestor selected
  // and shows "Unable to find path: <value>" (not while loading).
  void setSelectedFolder(const std::string& value);
  // The kind of the selected node (SF_FILESYSTEMFOLDER for an ordinary one).
  TShellRoot SpecialFolder() const;
  void setSpecialFolder(TShellRoot value);
  void SelectParent();
  // Brings every enumerated branch up to date with the disk.
  void ReloadTree();

  bool ShowHidden() const { return showHidden_; }
  void setShowHidden(bool value);
  bool ShowNetHood() const { return showNetHood_; }
  void setShowNetHood(bool value);
  bool FileSystemOnly() const { return browser_.FileSystemOnly(); }
  void setFileSystemOnly(bool value);
  bool ShowFiles() const { return showFiles_; }
  void setShowFiles(bool value);
  const std::string& Filter() const { return filter_; }
  void setFilter(const std::string& value);

  // The nodes, for the view.
  TShellTreeNode* Root() const { return root_.get(); }
  TShellTreeNode* Selected() const { return selected_; }
  void Expand(TShellTreeNode& node);
  void Collapse(TShellTreeNode& node) { node.expanded = false; }
  // The user selected a node; announced after the pause (see above).
  void userSelect(TShellTreeNode& node, TSelectInput input);
  // Re-reads one branch (the children of an enumerated node).
  void refreshBranch(TShellTreeNode& node);

  // Context menu of the selected node, keys, rename, drag and drop.
  std::vector<TShellVerb> ContextMenuVerbs() const;
  TVerbResult InvokeVerb(const std::string& verb);
  TKeyAction KeyDown(TShellKey key, bool ctrl, bool shift);
  bool CanRename(const TShellTreeNode& node) const;
  bool Rename(TShellTreeNode& node, const std::string& newName);
  // "text/uri-list" (and the other file formats) for the selected node.
  std::map<std::string, std::string> DragData() const;
  void DragFinished(TDropEffect effect);
  bool Drop(const std::vector<std::string>& paths, TShellTreeNode& target, TDropEffect effect);

  int linkNotify(int code, const ShellItemId* folder) override;

  TOnAddNode OnAddFolder;
  // The selected folder changed (see above for when).
  TNotifyEvent OnChange;

 protected:
  void removeFromView(const std::vector<std::string>& paths) override;
  void markCut(const std::vector<std::string>& paths) override;

 private:
  void buildTree(bool announceSelection);
  std::unique_ptr<TShellTreeNode> makeRoot() const;
  // Reads a node's children; false when the folder cannot be read.
  void enumerateNode(TShellTreeNode& node);
  bool accepted(const ShellItem& item) const;
  // Makes a child node; null when OnAddFolder vetoes it.
  TShellTreeNode* addChild(TShellTreeNode& parent, const ShellItem& item);
  void sortChildren(TShellTreeNode& node);
  // Walks down to the item; returns the deepest node reached and whether
  // the whole chain was found.
  TShellTreeNode* walkTo(const ShellItemId& id, bool& complete);
  std::vector<ShellItemId> chainFromRoot(const ShellItemId& id) const;
  void selectFolder(const std::string& value, bool showMessage);
  // Selection made by the tree itself: announced at once.
  void selectByTree(TShellTreeNode* node, bool tellLink);
  // Tells the link (when asked) and raises OnChange when the selected item
  // differs from the one last announced.
  void announce(bool tellLink);
  void rebuildKeepingSelection();
  void refreshBranchImpl(TShellTreeNode& node);
  // A refresh reads its folders ahead, off this thread (see ReloadTree).
  using Listing = std::optional<std::vector<ShellItem>>;  // empty: unreadable
  void collectOpenBranches(const TShellTreeNode& node, std::vector<ShellItemId>& ids) const;
  void prefetchOpenBranches();
  // The branch's listing read ahead, or the folder read now. Throws
  // EShellError when it cannot be read.
  std::vector<ShellItem> listBranch(const ShellItemId& id);
  // Removes a node; a selection inside it moves to the node's parent and is
  // announced by flushSelection once the tree is consistent again.
  void deleteNode(TShellTreeNode& node);
  void flushSelection();
  bool contains(const TShellTreeNode& ancestor, const TShellTreeNode* node) const;
  void pruneVanished(TShellTreeNode& node);
  TShellTreeNode* findByPath(TShellTreeNode& from, const std::string& path);
  void forEachNode(TShellTreeNode& from, const std::function<void(TShellTreeNode&)>& visit);
  void resync();

  TShellRoot rootedAt_ = SF_DESKTOP;
  std::string rootFolder_;
  bool showHidden_ = true;
  bool showNetHood_ = true;
  bool showFiles_ = false;
  std::string filter_ = "*";
  std::vector<std::string> masks_{"*"};
  std::unique_ptr<TShellTreeNode> root_;
  TShellTreeNode* selected_ = nullptr;
  platform::TTimer notifyTimer_;
  std::optional<ShellItemId> announced_;
  bool selectionLost_ = false;
  bool expanding_ = false;
  std::vector<std::pair<ShellItemId, Listing>> prefetched_;
};

}  // namespace vaultine::shell
