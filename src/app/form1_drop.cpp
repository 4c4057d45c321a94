// TForm1: files and folders dropped on the window. Their deepest common
// folder is opened in the tree and the list, and the dropped items become
// the selection the commands work on, the password field taking the
// focus. Items of several folders make one selection: the list shows the
// common folder, and the names below it ("photos/a.jpg") are kept as the
// selection until the user selects something else in the list.
#include "app/form1.h"
#include "platform/fs.h"
#include "platform/paths.h"

#include <algorithm>

namespace vaultine::app {

void TForm1::DropItems(const std::vector<std::string>& paths) {
  // A batch builds its paths from the folder shown: it must not change
  // under it.
  if (BatchRunning()) return;
  std::vector<std::string> items;
  std::string folder;
  for (std::string path : paths) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The root has no folder to be selected in.
    if (path.size() < 2 || path.front() != '/' || !platform::pathExists(path)) continue;
    if (std::find(items.begin(), items.end(), path) != items.end()) continue;
    folder = platform::commonFolder(folder, platform::extractFilePath(path));
    items.push_back(path);
  }
  if (items.empty()) return;

  SE4Click();
  parts_.tree->setSelectedFolder(folder);
  showTreeFolder(folder);
  parts_.list->FinishPopulating();
  showFolderStatus();

  std::vector<std::string> names;
  bool below = false;
  for (const std::string& path : items) {
    names.push_back(path.substr(folder.size()));
    below = below || names.back().find('/') != std::string::npos;
  }
  const std::vector<std::string> shown = parts_.list->Items();
  std::vector<int> indices;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (std::find(names.begin(), names.end(), shown[i]) != names.end()) {
      indices.push_back(static_cast<int>(i));
    }
  }
  parts_.list->setSelection(indices);
  // Set after the list's own selection, whose change clears it.
  if (below) droppedNames_ = names;
  showSelectionStatus();
  (void)host_.setFocus("EdPasse");
}

std::vector<std::string> TForm1::selectedNames() {
  return droppedNames_.empty() ? parts_.list->SelectedNames() : droppedNames_;
}

}  // namespace vaultine::app
