// The real folder tree and file list behind the main window's collaborator
// interfaces: TShellFolderTree as ShellFolderTree, TShellFileList as
// ShellFileList, linked to each other like ShellTree1 and ShellList1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/collaborators.h"
#include "platform/host.h"
#include "shell/shell_link.h"
#include "shell/shell_list.h"
#include "shell/shell_tree.h"

namespace vaultine::app {

class ShellTreeAdapter : public ShellFolderTree {
 public:
  // Keeps `link` alive as long as the tree is attached to it.
  ShellTreeAdapter(platform::Host& host, std::shared_ptr<shell::TShellViewLink> link);
  ~ShellTreeAdapter() override;

  std::string SelectedFolder() const override { return tree_.SelectedFolder(); }
  void setSelectedFolder(const std::string& folder) override { tree_.setSelectedFolder(folder); }
  void SelectParent() override { tree_.SelectParent(); }
  void Refresh() override { tree_.ReloadTree(); }

  shell::TShellFolderTree& tree() { return tree_; }

 private:
  std::shared_ptr<shell::TShellViewLink> link_;
  shell::TShellFolderTree tree_;
};

class ShellListAdapter : public ShellFileList {
 public:
  ShellListAdapter(platform::Host& host, std::shared_ptr<shell::TShellViewLink> link);
  ~ShellListAdapter() override;

  std::string Path() const override { return list_.Path(); }
  // A folder that cannot be shown is reported like any failing command and
  // leaves the list as it was.
  void setPath(const std::string& folder) override;
  std::vector<std::string> Items() const override;
  std::size_t ItemCount() const override { return list_.Items().size(); }
  std::vector<std::string> SelectedNames() const override { return list_.SelectedNames(); }
  // Adds the item to the selection.
  void selectItem(int index) override { list_.setSelected(index, true); }
  void SelectAllItems() override { list_.SelectAllItems(); }
  void Reload() override { list_.Reload(); }
  void FinishPopulating() override { list_.FinishPopulating(); }
  TViewStyle ViewStyle() const override;
  void setViewStyle(TViewStyle style) override;

  shell::TShellFileList& list() { return list_; }

 private:
  platform::Host& host_;
  std::shared_ptr<shell::TShellViewLink> link_;
  shell::TShellFileList list_;
};

// minimalCollaborators() with the real tree and list, set up as the main
// window has them: the tree rooted at the Desktop with Computer selected,
// the list filtered by "*.*" in icon view, both on one link.
Collaborators shellCollaborators(platform::Host& host);

}  // namespace vaultine::app
