// The navigator: current folder, filter and the folder's monitor.
#include "shell/shell_browser.h"

namespace vaultine::shell {

TShellBrowser::TShellBrowser(platform::Host& host) : monitor_(host) {
  // A new browser starts at the drives special folder. The monitor is told which changes to report
  // here but does not follow a folder until setWatching is on.
  folder_ = *specialFolderItem(SF_DRIVES);
  objectName_ = folder_.name;
  setFilter("");
  // Only file and folder names are watched, so new, deleted and renamed entries are reported, not
  // content changes.
  monitor_.setNotifyFilter({dmcFileName, dmcDirName});
  monitor_.OnDirChange = [this](TDirMon&) {
    if (OnFileChange) OnFileChange(*this);
  };
}

std::string TShellBrowser::Folder() const { return folder_.id.path; }

void TShellBrowser::setFolder(const std::string& path) {
  if (path.empty()) {
    setFolderId({ItemKind::Computer, ""});
    return;
  }
  auto item = describePath(path);
  // The throw comes before folder_ is assigned, so on a failure the current folder and the monitor
  // stay as they were.
  if (!item || !item->folder) throw EShellError("Cannot Find Folder: " + path);
  folder_ = *item;
  objectName_ = folder_.name;
  followFolder();
}

void TShellBrowser::setFolderId(const ShellItemId& id) {
  auto item = describe(id);
  if (!item || !item->folder) {
    throw EShellError("ShellBrowser.SetFolderIDList: Desktop.BindToObject: Could not get Folder");
  }
  folder_ = *item;
  objectName_ = folder_.name;
  followFolder();
}

void TShellBrowser::setFilter(const std::string& filter) {
  filter_ = filter;
  masks_ = splitFilter(filter);
}

bool TShellBrowser::keeps(const ShellItem& item) const {
  // Kinds other than File are always kept.
  if (!fileSystemOnly_ || item.isFileSystem()) return true;
  if (item.id.kind != ItemKind::File) return true;  // the virtual folders lead to file systems
  // substr copes with names shorter than seven characters. Only ASCII letters are folded, so
  // "Recycled" gives "RECYCLE" and is kept.
  std::string upper = item.name.substr(0, 7);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper == "RECYCLE";
}

std::vector<ShellItem> TShellBrowser::Enumerate() const { return enumerate(folder_.id); }

void TShellBrowser::setWatching(bool on) {
  watching_ = on;
  followFolder();
}

void TShellBrowser::followFolder() {
  // An empty path is passed when watching is off; it is also what Computer, Desktop and Network
  // carry as their path.
  monitor_.setDirectory(watching_ ? folder_.id.path : std::string());
}

}  // namespace vaultine::shell
