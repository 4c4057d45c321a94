// Minimal collaborators of the main window model.
#include "app/minimal_collaborators.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>

#include "platform/paths.h"

namespace vaultine::app {

void SimpleFolderTree::setSelectedFolder(const std::string& folder) {
  // Setting the folder already selected returns early, so OnChange fires only on a real change.
  if (folder == selected_) return;
  selected_ = folder;
  if (OnChange) OnChange();
}

void SimpleFolderTree::SelectParent() {
  std::string folder = selected_;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string parent = platform::extractFilePath(folder);
  // An empty parent, or one equal to the current selection, leaves the selection alone and fires
  // nothing.
  if (!parent.empty() && parent != selected_) setSelectedFolder(parent);
}

void SimpleFileList::setPath(const std::string& folder) {
  path_ = folder;
  // The old selection is cleared because its indices point into the old items.
  items_.clear();
  selected_.clear();
  // A folder that cannot be opened leaves the list empty.
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") items_.push_back(name);
    }
    ::closedir(d);
  }
  // This is a byte order, so "B" sorts before "a"; the selection's indices refer to this order.
  std::sort(items_.begin(), items_.end());
}

std::vector<std::string> SimpleFileList::SelectedNames() const {
  std::vector<std::string> names;
  // selected_ is a std::set, so the names come in list order without repeats.
  for (int i : selected_) names.push_back(items_[static_cast<std::size_t>(i)]);
  return names;
}

void SimpleFileList::selectItem(int index) {
  // An index out of range is ignored and fires no OnSelectItem. A valid one is added to the
  // current selection rather than replacing it.
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  selected_.insert(index);
  if (OnSelectItem) OnSelectItem();
}

void SimpleFileList::setSelection(const std::vector<int>& indices) {
  // The selection is replaced; out-of-range indices are dropped, and OnSelectItem fires even when
  // nothing ends up selected.
  selected_.clear();
  for (int i : indices) {
    if (i >= 0 && i < static_cast<int>(items_.size())) selected_.insert(i);
  }
  if (OnSelectItem) OnSelectItem();
}

void SimpleFileList::SelectAllItems() {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) selected_.insert(i);
  if (OnSelectItem) OnSelectItem();
}

bool RecordingSkinHandler::MN1Click(const std::string& entryName) {
  std::string lower = entryName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The prefix is matched without regard to case, so "MN7" and "Mn7" are both accepted.
  if (lower.rfind("mn", 0) != 0) return false;
  try {
    const int n = std::stoi(lower.substr(2));
    // The round trip through to_string rejects text that stoi would still read, such as "Mn05" or
    // "Mn3x". A missing number makes stoi throw, which returns false.
    if (n < 1 || n > 20 || std::to_string(n) != lower.substr(2)) return false;
    applied.push_back(n);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

Collaborators minimalCollaborators() {
  // Each call builds a new, separate set of collaborators.
  Collaborators c;
  c.tree = std::make_unique<SimpleFolderTree>();
  c.list = std::make_unique<SimpleFileList>();
  c.skins = std::make_unique<RecordingSkinHandler>();
  c.tips = std::make_unique<RecordingTipsCommand>();
  c.shell = std::make_unique<RecordingShellRegistration>();
  c.animation = std::make_unique<RecordingAnimation>();
  c.about = std::make_unique<RecordingAbout>();
  c.help = std::make_unique<RecordingHelp>();
  c.tray = std::make_unique<RecordingTray>();
  return c;
}

}  // namespace vaultine::app
