// The folder tree model: building, lazy expansion, walking to a folder,
// branch refresh, the delayed announcement of user selections, and the
// verbs on the selected node.
#include "shell/shell_tree.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>

#include "shell/shell_file_ops.h"

namespace vaultine::shell {
namespace {

// Adds a trailing "/" unless the path is empty or already ends in one.
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

// access follows links, so a dangling link counts as missing.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

constexpr int kMouseDelayMs = 100;
// Each user move restarts the timer, so with the longer keyboard delay a run of arrow presses
// announces only the folder it stops on.
constexpr int kKeyDelayMs = 800;

}  // namespace

TShellFolderTree::TShellFolderTree(platform::Host& host)
    : TShellControl(host, "TShellFolderTree"), notifyTimer_(host, kMouseDelayMs) {
  // One-shot: the timer turns itself off, then announces and tells the link.
  notifyTimer_.OnTimer = [this] {
    notifyTimer_.setEnabled(false);
    announce(true);
  };
  buildTree(true);
}

// Stopping the timer keeps a pending announcement from running while the tree is torn down.
TShellFolderTree::~TShellFolderTree() { notifyTimer_.setEnabled(false); }

void TShellFolderTree::setRootedAt(TShellRoot value) {
  rootedAt_ = value;
  buildTree(true);
}

void TShellFolderTree::setRootedAtFileSystemFolder(const std::string& value) {
  rootFolder_ = withSlash(value);
  // rootFolder_ is kept even for a path that is not an existing folder; the root only changes, and
  // the tree is only rebuilt, when it is one.
  if (!value.empty() && describePath(value).has_value() && describePath(value)->folder) {
    setRootedAt(SF_FILESYSTEMFOLDER);
  }
}

std::unique_ptr<TShellTreeNode> TShellFolderTree::makeRoot() const {
  std::optional<ShellItem> item;
  if (rootedAt_ == SF_FILESYSTEMFOLDER) {
    if (!rootFolder_.empty()) item = describePath(rootFolder_);
    if (item && !item->folder) item.reset();
  } else {
    item = specialFolderItem(rootedAt_);
  }
  // A root the platform does not have falls back to the Desktop.
  if (!item) item = specialFolderItem(SF_DESKTOP);
  auto root = std::make_unique<TShellTreeNode>();
  root->item = *item;
  root->item.fixedOrder = -1;
  // hasChildren starts true so the root can always be opened; Expand then settles it.
  root->hasChildren = true;
  return root;
}

void TShellFolderTree::buildTree(bool announceSelection) {
  host_.setBusyCursor(true);
  notifyTimer_.setEnabled(false);
  // selected_ is cleared before root_ is replaced, because the old nodes are freed with it.
  selected_ = nullptr;
  root_ = makeRoot();
  Expand(*root_);
  // The first child: on this platform Computer's first drive is "/" itself,
  // so there is no leading drive to skip when rooted at Computer.
  TShellTreeNode* first = root_->children.empty() ? root_.get() : root_->children.front().get();
  // Without announcing, the first node becomes selected_ quietly: no link message and no OnChange.
  if (announceSelection) {
    selectByTree(first, true);
  } else {
    selected_ = first;
  }
  host_.setBusyCursor(false);
}

bool TShellFolderTree::accepted(const ShellItem& item) const {
  // Files pass only when shown and matching a mask, folders regardless of masks; hidden and
  // network items, and the browser's own test, can still drop either.
  if (!item.folder && !(showFiles_ && matchesAnyMask(item.name, masks_))) return false;
  if (item.hidden && !showHidden_) return false;
  if (!showNetHood_ && item.id.kind == ItemKind::Network) return false;
  return browser_.keeps(item);
}

TShellTreeNode* TShellFolderTree::addChild(TShellTreeNode& parent, const ShellItem& item) {
  auto node = std::make_unique<TShellTreeNode>();
  node->item = item;
  node->parent = &parent;
  // With files shown a folder is expandable even without subfolders, because its files become
  // children.
  node->hasChildren = showFiles_ ? item.folder : item.hasSubfolders;
  node->ghosted = item.hidden;
  node->seen = true;
  TShellTreeNode* added = node.get();
  parent.children.push_back(std::move(node));
  // OnAddFolder sees the node already in place and can veto it by clearing canAdd; the node is
  // then removed and nullptr returned.
  if (OnAddFolder) {
    bool canAdd = true;
    OnAddFolder(*added, item.id.path, canAdd);
    if (!canAdd) {
      parent.children.pop_back();
      return nullptr;
    }
  }
  return added;
}

void TShellFolderTree::sortChildren(TShellTreeNode& node) {
  // A stable sort keeps the listing's order among items displayBefore ranks equal.
  std::stable_sort(node.children.begin(), node.children.end(),
                   [](const auto& a, const auto& b) { return displayBefore(a->item, b->item); });
}

void TShellFolderTree::enumerateNode(TShellTreeNode& node) {
  expanding_ = true;
  node.children.clear();
  std::vector<ShellItem> items;
  try {
    items = enumerate(node.item.id, true);
  } catch (const EShellError&) {
    // An unreadable folder simply has no children.
  }
  for (const ShellItem& item : items) {
    if (accepted(item)) addChild(node, item);
  }
  sortChildren(node);
  node.enumerated = true;
  // Any previous children were discarded above; hasChildren ends false when nothing was accepted,
  // which drops the expand mark.
  node.hasChildren = !node.children.empty();
  expanding_ = false;
}

void TShellFolderTree::Expand(TShellTreeNode& node) {
  // A node is read only once; later calls just mark it expanded, and refreshes go through
  // refreshBranchImpl.
  if (!node.enumerated) enumerateNode(node);
  node.expanded = true;
}

std::string TShellFolderTree::SelectedFolder() const {
  return selected_ == nullptr ? std::string() : selected_->item.id.path;
}

std::vector<ShellItemId> TShellFolderTree::chainFromRoot(const ShellItemId& id) const {
  const ShellItemId& rootId = root_->item.id;
  std::vector<ShellItemId> chain = absoluteChain(id);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    // A root with an empty path must match the whole id; otherwise the path alone decides.
    const bool same = rootId.path.empty() ? chain[i] == rootId : chain[i].path == rootId.path;
    // The chain is cut to start at the root; an id outside the root gives an empty chain.
    if (same) return {chain.begin() + static_cast<long>(i), chain.end()};
  }
  return {};
}

// Descends as far as the chain matches, expanding each node on the way: for chain [root, A, B]
// with B missing it returns A with complete false; an empty chain returns the root, also
// incomplete.
TShellTreeNode* TShellFolderTree::walkTo(const ShellItemId& id, bool& complete) {
  const auto chain = chainFromRoot(id);
  complete = false;
  TShellTreeNode* node = root_.get();
  if (chain.empty()) return node;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    Expand(*node);
    auto next = std::find_if(node->children.begin(), node->children.end(),
                             [&](const auto& child) { return child->item.id == chain[i]; });
    if (next == node->children.end()) return node;
    node = next->get();
  }
  complete = true;
  return node;
}

void TShellFolderTree::setSelectedFolder(const std::string& value) {
  // No error box is shown while Loading().
  selectFolder(value, !Loading());
}

void TShellFolderTree::selectFolder(const std::string& value, bool showMessage) {
  std::string path = value;
  if (rootedAt_ == SF_FILESYSTEMFOLDER && !rootFolder_.empty() && !path.empty() &&
      path.front() != '/') {
    // A path relative to the root folder. (The root's own prefix on an
    // absolute path is matched byte for byte: names keep their case here.)
    path = rootFolder_ + path;
  }
  if (path.empty()) {
    TShellTreeNode* node = root_.get();
    // An empty path selects the root, except under the Desktop, where it goes as far toward
    // Computer as the tree allows.
    if (rootedAt_ == SF_DESKTOP) {
      bool complete = false;
      node = walkTo({ItemKind::Computer, ""}, complete);
    }
    selectByTree(node, true);
    return;
  }
  const auto chain = parseDisplayName(path);
  bool complete = false;
  // A name that parses to nothing selects the root; otherwise the deepest node reached is selected
  // even when incomplete, and only then is the message shown.
  TShellTreeNode* node = chain.empty() ? root_.get() : walkTo(chain.back(), complete);
  selectByTree(node, complete);
  if (!complete && showMessage) {
    host_.messageBox("Unable to find path: " + value, "Vaultine 2005", platform::mb::kErrorOk);
  }
}

TShellRoot TShellFolderTree::SpecialFolder() const {
  return selected_ == nullptr ? SF_FILESYSTEMFOLDER : selected_->item.special;
}

void TShellFolderTree::setSpecialFolder(TShellRoot value) {
  // The root is tried first, then its direct children, then a walk to the special folder's id;
  // SF_FILESYSTEMFOLDER never matches by kind, and a kind the platform lacks leaves the selection
  // as it was.
  if (root_->item.special == value && value != SF_FILESYSTEMFOLDER) {
    selectByTree(root_.get(), true);
    return;
  }
  Expand(*root_);
  for (const auto& child : root_->children) {
    if (child->item.special == value && value != SF_FILESYSTEMFOLDER) {
      selectByTree(child.get(), true);
      return;
    }
  }
  if (auto item = specialFolderItem(value)) {
    bool complete = false;
    selectByTree(walkTo(item->id, complete), complete);
  }
}

void TShellFolderTree::SelectParent() {
  if (selected_ == nullptr || selected_->parent == nullptr) return;
  // Resets any keyboard delay for later user moves; the parent itself is announced at once.
  notifyTimer_.setInterval(kMouseDelayMs);
  selectByTree(selected_->parent, true);
}

void TShellFolderTree::ReloadTree() {
  host_.setBusyCursor(true);
  host_.processMessages();
  prefetchOpenBranches();
  refreshBranchImpl(*root_);
  // Listings the refresh did not consume are dropped, so a later refresh reads afresh.
  prefetched_.clear();
  // The selection announcement waits until the whole tree has been refreshed.
  flushSelection();
  host_.setBusyCursor(false);
}

void TShellFolderTree::collectOpenBranches(const TShellTreeNode& node,
                                           std::vector<ShellItemId>& ids) const {
  // Only read branches are listed: the node, then its expanded children depth-first; a closed
  // child is not descended, and its listing is read when reached.
  if (!node.enumerated) return;
  ids.push_back(node.item.id);
  for (const auto& child : node.children) {
    if (child->expanded) collectOpenBranches(*child, ids);
  }
}

// Reading every open branch, and looking into each of their folders for an
// expand mark, can take a good part of a second over large folders: it is
// done on another thread while the event loop turns, and the tree itself
// is only changed afterwards, from the listings, on this thread. Whatever
// happens to the tree meanwhile (a branch opened, a nested refresh) is
// handled as usual: a branch without a listing is read when it is reached.
void TShellFolderTree::prefetchOpenBranches() {
  std::vector<ShellItemId> ids;
  collectOpenBranches(*root_, ids);
  // ids is copied into the lambda, so the worker never touches the tree; a failed read is stored
  // as an empty Listing.
  const auto readAll = [ids] {
    std::vector<std::pair<ShellItemId, Listing>> listings;
    for (const ShellItemId& id : ids) {
      try {
        listings.emplace_back(id, enumerate(id, true));
      } catch (const EShellError&) {
        listings.emplace_back(id, std::nullopt);
      }
    }
    return listings;
  };
  std::future<std::vector<std::pair<ShellItemId, Listing>>> reading;
  try {
    reading = std::async(std::launch::async, readAll);
  } catch (const std::system_error&) {
    return;  // no thread to spare: each branch is read when it is reached
  }
  // Polls every millisecond, keeping the event loop turning until the worker is done.
  while (reading.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    host_.processMessages();
  }
  prefetched_ = reading.get();
}

std::vector<ShellItem> TShellFolderTree::listBranch(const ShellItemId& id) {
  const auto found = std::find_if(prefetched_.begin(), prefetched_.end(),
                                  [&id](const auto& listing) { return listing.first == id; });
  if (found == prefetched_.end()) return enumerate(id, true);
  // Used once: a second visit of the same folder reads it afresh.
  Listing listing = std::move(found->second);
  prefetched_.erase(found);
  // A prefetched failure throws the same error type a direct enumerate does, so callers handle
  // both alike.
  if (!listing) throw EShellError("Cannot Find Folder: " + id.path);
  return std::move(*listing);
}

void TShellFolderTree::refreshBranch(TShellTreeNode& node) {
  refreshBranchImpl(node);
  flushSelection();
}

// Mark and sweep by display name: children start unseen, each accepted item marks the first unseen
// child with its name or adds a node, and unseen children are deleted; children [a, b] against
// listing [b, c] keep b, add c and delete a, and a failed read removes every child.
void TShellFolderTree::refreshBranchImpl(TShellTreeNode& node) {
  // Unread branches are skipped: they are listed when first opened.
  if (!node.enumerated) return;
  std::vector<ShellItem> items;
  try {
    items = listBranch(node.item.id);
  } catch (const EShellError&) {
    // The folder is gone: so are its children.
  }
  for (auto& child : node.children) child->seen = false;
  bool added = false;
  for (const ShellItem& item : items) {
    if (!accepted(item)) continue;
    auto match = std::find_if(node.children.begin(), node.children.end(), [&](const auto& child) {
      // Only unseen children match, so two items with one display name pair with two nodes.
      return !child->seen && child->item.displayName == item.displayName;
    });
    if (match != node.children.end()) {
      TShellTreeNode& child = **match;
      child.seen = true;
      child.item = item;
      child.ghosted = item.hidden;
      // Without files, a node whose children are loaded keeps its expand mark even if the item
      // reports no subfolders.
      child.hasChildren =
          showFiles_ ? item.folder : (item.hasSubfolders || !child.children.empty());
    } else if (addChild(node, item) != nullptr) {
      added = true;
    }
  }
  // Pointers are gathered first because deleteNode erases from node.children.
  std::vector<TShellTreeNode*> gone;
  for (auto& child : node.children) {
    if (!child->seen) gone.push_back(child.get());
  }
  for (TShellTreeNode* child : gone) deleteNode(*child);
  // Recursion comes after the sweep, so deleted branches are not read.
  for (auto& child : node.children) {
    if (child->expanded) refreshBranchImpl(*child);
  }
  // Only new nodes can be out of order; matched ones keep their places.
  if (added) sortChildren(node);
  if (node.enumerated && !showFiles_) node.hasChildren = !node.children.empty();
}

bool TShellFolderTree::contains(const TShellTreeNode& ancestor, const TShellTreeNode* node) const {
  // A node counts as inside itself.
  for (; node != nullptr; node = node->parent) {
    if (node == &ancestor) return true;
  }
  return false;
}

void TShellFolderTree::deleteNode(TShellTreeNode& node) {
  TShellTreeNode* parent = node.parent;
  if (parent == nullptr) return;  // the root stays
  // When the deleted subtree holds the selection it moves to the parent, and the announcement
  // waits for flushSelection, so a batch announces once.
  if (contains(node, selected_)) {
    selected_ = parent;
    selectionLost_ = true;
  }
  // Erasing the owning pointer frees the whole subtree.
  std::erase_if(parent->children, [&](const auto& child) { return child.get() == &node; });
}

void TShellFolderTree::flushSelection() {
  if (!selectionLost_) return;
  selectionLost_ = false;
  selectByTree(selected_, true);
}

void TShellFolderTree::selectByTree(TShellTreeNode* node, bool tellLink) {
  // Stops a pending delayed announcement; this one goes out now.
  notifyTimer_.setEnabled(false);
  selected_ = node;
  announce(tellLink);
}

void TShellFolderTree::announce(bool tellLink) {
  if (selected_ == nullptr) return;
  const ShellItemId id = selected_->item.id;
  // The link is told every time, but OnChange fires only when the id differs from the last one
  // announced.
  if (tellLink) tellLinkFolderChanged(id);
  if (announced_ && *announced_ == id) return;
  announced_ = id;
  if (OnChange) OnChange(*this);
}

void TShellFolderTree::userSelect(TShellTreeNode& node, TSelectInput input) {
  // The selection changes at once; OnChange and the link wait for the timer, restarted here with
  // the delay for the input.
  selected_ = &node;
  notifyTimer_.setEnabled(false);
  notifyTimer_.setInterval(input == TSelectInput::Keyboard ? kKeyDelayMs : kMouseDelayMs);
  notifyTimer_.setEnabled(true);
}

void TShellFolderTree::rebuildKeepingSelection() {
  // The previous selection is held by id, since buildTree frees all nodes.
  const std::optional<ShellItemId> previous =
      selected_ ? std::optional<ShellItemId>(selected_->item.id) : std::nullopt;
  buildTree(false);
  if (previous) {
    bool complete = false;
    // The walk stops at the deepest surviving ancestor when the old folder is now filtered out.
    selected_ = walkTo(*previous, complete);
  }
  announce(true);
}

void TShellFolderTree::setShowHidden(bool value) {
  // No rebuild when the value is unchanged.
  if (value == showHidden_) return;
  showHidden_ = value;
  rebuildKeepingSelection();
}

void TShellFolderTree::setShowNetHood(bool value) {
  if (value == showNetHood_) return;
  showNetHood_ = value;
  rebuildKeepingSelection();
}

void TShellFolderTree::setFileSystemOnly(bool value) {
  browser_.setFileSystemOnly(value);
  // Filter, file and file-system changes refresh the existing tree rather than rebuild it, so open
  // branches stay open.
  ReloadTree();
}

void TShellFolderTree::setShowFiles(bool value) {
  showFiles_ = value;
  ReloadTree();
}

void TShellFolderTree::setFilter(const std::string& value) {
  filter_ = value;
  masks_ = splitFilter(value);
  ReloadTree();
}

void TShellFolderTree::forEachNode(TShellTreeNode& from,
                                   const std::function<void(TShellTreeNode&)>& visit) {
  visit(from);
  // Preorder: a node before its children.
  for (auto& child : from.children) forEachNode(*child, visit);
}

TShellTreeNode* TShellFolderTree::findByPath(TShellTreeNode& from, const std::string& path) {
  TShellTreeNode* found = nullptr;
  forEachNode(from, [&](TShellTreeNode& node) {
    // The first match in preorder wins; only file system items are compared.
    if (found == nullptr && node.item.isFileSystem() && itemPath(node.item) == path) found = &node;
  });
  return found;
}

void TShellFolderTree::pruneVanished(TShellTreeNode& node) {
  std::vector<TShellTreeNode*> gone;
  for (auto& child : node.children) {
    // A vanished node is deleted whole, so its children are not visited.
    if (child->item.isFileSystem() && !exists(child->item.id.path)) {
      gone.push_back(child.get());
    } else {
      pruneVanished(*child);
    }
  }
  for (TShellTreeNode* child : gone) deleteNode(*child);
}

void TShellFolderTree::resync() {
  // The selected branch, and where cut items were taken from.
  if (selected_ != nullptr) refreshBranchImpl(*selected_);
  // Paths rather than node pointers are collected, and each parent is looked up again, because
  // every refresh may delete nodes.
  std::vector<std::string> cutParents;
  forEachNode(*root_, [&](TShellTreeNode& node) {
    if (node.cut && node.parent != nullptr && node.parent->item.isFileSystem()) {
      cutParents.push_back(itemPath(node.parent->item));
    }
  });
  for (const std::string& path : cutParents) {
    if (TShellTreeNode* parent = findByPath(*root_, path)) refreshBranchImpl(*parent);
  }
  // Folders that left elsewhere (moved by another view) leave the tree too.
  pruneVanished(*root_);
  flushSelection();
}

// Returns 1 only for kGoUp; every other code, handled or not, returns 0.
int TShellFolderTree::linkNotify(int code, const ShellItemId* folder) {
  switch (code) {
    case link_code::kFolderChanged:
      if (folder == nullptr) return 0;
      if (rootedAt_ == SF_FILESYSTEMFOLDER) {
        // Rooted at a folder, the path goes through selectFolder without an error box; an id with
        // an empty path is ignored.
        if (!folder->path.empty()) selectFolder(folder->path, false);
      } else {
        bool complete = false;
        selectByTree(walkTo(*folder, complete), true);
      }
      return 0;
    case link_code::kRefresh:
      ReloadTree();
      return 0;
    case link_code::kResync:
      resync();
      return 0;
    case link_code::kGoUp:
      SelectParent();
      return 1;
    default:
      return 0;
  }
}

void TShellFolderTree::removeFromView(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // Each path is looked up afresh, since an earlier deletion may have removed it with an
    // ancestor.
    if (TShellTreeNode* node = findByPath(*root_, path)) deleteNode(*node);
  }
  flushSelection();
}

void TShellFolderTree::markCut(const std::vector<std::string>& paths) {
  forEachNode(*root_, [&](TShellTreeNode& node) {
    // Every node is reassigned, so marks from an earlier cut are cleared.
    node.cut = node.item.isFileSystem() &&
               std::find(paths.begin(), paths.end(), itemPath(node.item)) != paths.end();
  });
}

bool TShellFolderTree::CanRename(const TShellTreeNode& node) const {
  if (node.parent == nullptr || !node.item.isFileSystem()) return false;
  // Drives and special folders are never renamable; the rest need write access to the containing
  // folder: "/data/Docs" checks "/data/".
  if (node.item.id.kind == ItemKind::Drive || node.item.special != SF_FILESYSTEMFOLDER) {
    return false;
  }
  const std::string path = itemPath(node.item);
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  return ::access(folder.c_str(), W_OK) == 0;
}

bool TShellFolderTree::Rename(TShellTreeNode& node, const std::string& newName) {
  if (!CanRename(node)) return false;
  const std::string oldPath = itemPath(node.item);
  std::string newPath;
  std::string error;
  if (!renameItem(oldPath, newName, &newPath, &error)) {
    showError(error);
    return false;
  }
  // The node takes the renamed item's description when it can be read; otherwise the old item
  // stays.
  if (auto item = describePath(newPath)) node.item = *item;
  // The children's paths changed with it: read them again when needed.
  const bool wasExpanded = node.expanded;
  // Children hold ids with the old path, so they are dropped and re-read if the node was open.
  node.children.clear();
  node.enumerated = false;
  // A selection inside the renamed folder falls back to the folder itself, since its node has been
  // freed.
  if (selected_ != nullptr && contains(node, selected_)) selected_ = &node;
  if (wasExpanded) Expand(node);
  // The new name can change the node's place among its siblings.
  if (node.parent != nullptr) sortChildren(*node.parent);
  if (browser_.OnRename) browser_.OnRename(browser_, oldPath, newPath);
  if (selected_ == &node) announce(true);
  report(shell_op::kRenamed, {oldPath}, newName);
  return true;
}

std::vector<TShellVerb> TShellFolderTree::ContextMenuVerbs() const {
  if (selected_ == nullptr || !selected_->item.isFileSystem()) return {};
  // Changing verbs are offered when the tree is writable or a context-menu handler exists; Move to
  // Trash also needs rename rights on the item.
  const bool canChange = !ReadOnly() || Browser().OnContextMenuSelect != nullptr;
  return {
      {"open", "Open", true, true},
      {"cut", "Cut", canChange && selected_->parent != nullptr, false},
      {"copy", "Copy", true, false},
      {"paste", "Paste", canChange && clipboardHasFiles(), false},
      {"delete", "Move to Trash", canChange && CanRename(*selected_), false},
      {"rename", "Rename", CanRename(*selected_), false},
  };
}

TVerbResult TShellFolderTree::InvokeVerb(const std::string& verb) {
  if (selected_ == nullptr || !selected_->item.isFileSystem()) return TVerbResult::NotDone;
  // Rename only starts inline editing; the change itself is made by Rename.
  if (verb == "rename")
    return CanRename(*selected_) ? TVerbResult::StartEdit : TVerbResult::NotDone;
  const std::string path = itemPath(selected_->item);
  const TVerbResult result = runVerb(verb, {path}, selected_->item.id.path);
  // A successful paste lands in the selected folder, so its branch is refreshed.
  if (result == TVerbResult::Done && verb == "paste") refreshBranch(*selected_);
  return result;
}

TKeyAction TShellFolderTree::KeyDown(TShellKey key, bool ctrl, bool shift) {
  auto run = [this](const char* verb) {
    InvokeVerb(verb);
    return TKeyAction::Handled;
  };
  switch (key) {
    case TShellKey::Delete:
      // Delete maps to the "delete" verb, which the menu labels Move to Trash.
      return ReadOnly() ? TKeyAction::None : run("delete");
    case TShellKey::C:
      return ctrl ? run("copy") : TKeyAction::None;
    case TShellKey::V:
      return ctrl && !ReadOnly() ? run("paste") : TKeyAction::None;
    case TShellKey::X:
      return ctrl && !ReadOnly() ? run("cut") : TKeyAction::None;
    case TShellKey::A:
      if (!ctrl) return TKeyAction::None;
      // Ctrl+A counts as handled even with no link, where it does nothing.
      if (ShellLink() != nullptr) ShellLink()->broadcast(*this, link_code::kSelectAll);
      return TKeyAction::Handled;
    case TShellKey::F2:
      return selected_ != nullptr && CanRename(*selected_) ? TKeyAction::StartEdit
                                                           : TKeyAction::None;
    case TShellKey::F5:
      ReloadTree();
      // F5 reloads this tree, then asks the linked views to refresh.
      if (ShellLink() != nullptr) ShellLink()->broadcast(*this, link_code::kRefresh);
      return TKeyAction::Handled;
    case TShellKey::F10:
      return shift && ShellContextMenu() ? TKeyAction::ShowContextMenu : TKeyAction::None;
    case TShellKey::ContextMenu:
      return ShellContextMenu() ? TKeyAction::ShowContextMenu : TKeyAction::None;
    default:
      return TKeyAction::None;
  }
}

std::map<std::string, std::string> TShellFolderTree::DragData() const {
  if (selected_ == nullptr || !selected_->item.isFileSystem()) return {};
  return fileFormats(false, {itemPath(selected_->item)});
}

void TShellFolderTree::DragFinished(TDropEffect effect) {
  if (selected_ == nullptr || !selected_->item.isFileSystem()) return;
  const std::string path = itemPath(selected_->item);
  const int code = effect == TDropEffect::Copy   ? shell_op::kDraggedCopy
                   : effect == TDropEffect::Move ? shell_op::kDraggedMove
                                                 : shell_op::kDraggedOther;
  report(code, {path}, "");
  // After a move the source is gone, so resync drops it from the tree.
  if (effect == TDropEffect::Move) resync();
}

bool TShellFolderTree::Drop(const std::vector<std::string>& paths, TShellTreeNode& target,
                            TDropEffect effect) {
  // Only real folders on the file system take drops; the target branch is refreshed after a
  // successful drop.
  if (!target.item.isFileSystem() || !target.item.folder) return false;
  if (!dropInto(paths, target.item.id.path, effect)) return false;
  refreshBranch(target);
  return true;
}

}  // namespace vaultine::shell
