// TShellBrowser: the private navigator of one shell control. It holds the
// control's current folder and current item, the name filter, and the
// directory monitor that watches the current folder for new, deleted and
// renamed entries.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "shell/dir_mon.h"
#include "shell/shell_namespace.h"

namespace vaultine::shell {

class TShellBrowser {
 public:
  // `command` is the chosen verb; clearing `execute` cancels it.
  using TOnContextMenuSelectEvent =
      std::function<void(TShellBrowser& Sender, const std::string& command, bool& execute)>;
  using TOnRenameEvent = std::function<void(TShellBrowser& Sender, const std::string& oldPath,
                                            const std::string& newPath)>;
  using TNotifyEvent = std::function<void(TShellBrowser& Sender)>;

  explicit TShellBrowser(platform::Host& host);
  TShellBrowser(const TShellBrowser&) = delete;
  TShellBrowser& operator=(const TShellBrowser&) = delete;

  // The current folder's path ending in "/"; empty for a folder without
  // one (Computer, Desktop, Network).
  std::string Folder() const;
  // Shows a folder by path; empty selects Computer. Throws EShellError
  // "Cannot Find Folder: <path>" and keeps the folder when it is missing.
  void setFolder(const std::string& path);
  // Shows a folder by identifier; throws EShellError "ShellBrowser.SetFolderIDList:
  // Desktop.BindToObject: Could not get Folder" when it cannot be opened.
  void setFolderId(const ShellItemId& id);
  const ShellItem& FolderItem() const { return folder_; }

  // The current item's own name (see ShellItem::name).
  const std::string& ObjectName() const { return objectName_; }
  void setObjectName(const std::string& name) { objectName_ = name; }

  // Name masks separated by ";"; empty stands for "*;".
  const std::string& Filter() const { return filter_; }
  void setFilter(const std::string& filter);
  const std::vector<std::string>& Masks() const { return masks_; }

  bool FileSystemOnly() const { return fileSystemOnly_; }
  void setFileSystemOnly(bool value) { fileSystemOnly_ = value; }
  // With FileSystemOnly: file-system items and the virtual folders above
  // them stay, and so do items named "RECYCLE..." in any case.
  bool keeps(const ShellItem& item) const;

  // Names of several items for a command on a multiple selection.
  std::vector<std::string> MultiObjects;

  std::string Version() const { return "TShellBrowser V2.4"; }

  // The current folder's items, all of them, in the platform's order.
  // Throws EShellError when the folder cannot be read.
  std::vector<ShellItem> Enumerate() const;

  // While on, the monitor follows the current folder (names of files and
  // folders) and each change raises OnFileChange.
  void setWatching(bool on);
  bool Watching() const { return watching_; }
  TDirMon& Monitor() { return monitor_; }

  TOnRenameEvent OnRename;
  TNotifyEvent OnFileChange;
  TOnContextMenuSelectEvent OnContextMenuSelect;

 private:
  void followFolder();

  ShellItem folder_;
  std::string objectName_;
  std::string filter_;
  std::vector<std::string> masks_;
  bool fileSystemOnly_ = false;
  bool watching_ = false;
  TDirMon monitor_;
};

}  // namespace vaultine::shell
