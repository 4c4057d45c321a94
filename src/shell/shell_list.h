// TShellFileList: the file list model. It shows one folder of the
// namespace (Path), filtered and sorted, with a selection the batch
// commands read through SelectedNames. It refreshes itself: changes to the
// shown folder (from any program) restart a 500 ms timer, and when it runs
// out Resync brings the items in line with the disk, so a burst of changes
// costs one update.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "shell/shell_control.h"

namespace vaultine::shell {

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

enum class TColumnAlignment { Left, Right, Center };

struct TShellColumn {
  std::string caption;
  TColumnAlignment alignment = TColumnAlignment::Left;
  int width = 0;
};

struct TShellListItem {
  ShellItem item;
  std::string caption;                // the display name
  std::vector<std::string> subItems;  // size, type and changed texts (with Details)
  bool selected = false;
  bool cut = false;
  bool seen = false;  // still present, during a resynchronisation

  const char* IconName() const { return iconName(item.icon); }
};

class TShellFileList : public TShellControl {
 public:
  using TOnAddItem = std::function<void(TShellListItem& Item, bool& CanAdd)>;
  using TNotifyEvent = std::function<void(TShellFileList& Sender)>;

  explicit TShellFileList(platform::Host& host);
  ~TShellFileList() override;

  // The shown folder ending in "/"; empty for Computer and other folders
  // without a path.
  std::string Path() const { return browser_.Folder(); }
  // Shows a folder and reloads; empty shows Computer. A missing folder
  // throws EShellError "Cannot Find Folder: <value>" and changes nothing
  // (while loading it shows "Cannot find path: <value>" instead).
  void setPath(const std::string& value);
  TShellRoot SpecialFolder() const { return browser_.FolderItem().special; }
  void setSpecialFolder(TShellRoot value);

  const std::string& Filter() const { return browser_.Filter(); }
  void setFilter(const std::string& value);
  bool Details() const { return details_; }
  void setDetails(bool value);
  bool ShowHidden() const { return showHidden_; }
  void setShowHidden(bool value);
  bool ShowFolders() const { return showFolders_; }
  void setShowFolders(bool value);
  bool FileSystemOnly() const { return browser_.FileSystemOnly(); }
  void setFileSystemOnly(bool value);
  TViewStyle ViewStyle() const { return viewStyle_; }
  void setViewStyle(TViewStyle value) { viewStyle_ = value; }
  bool MultiSelect() const { return multiSelect_; }
  void setMultiSelect(bool value) { multiSelect_ = value; }

  // Re-reads the folder: columns, items, order. Nothing is selected after.
  void Reload();
  // Compares the folder with the items: keeps those still there, adds new
  // ones, drops and reports (144) those that vanished.
  void Resync();

  const std::vector<TShellListItem>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<TShellColumn>& Columns() const { return columns_; }
  // A width the user gave a column, kept by position for later folders.
  void setColumnWidth(int column, int width);
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return sortAscending_; }
  // A header click: sorts on that column, or flips the current one.
  void ColumnClick(int column);

  // Selection. Every change raises OnSelectItem.
  bool Selected(int index) const;
  void setSelected(int index, bool selected);
  // A plain click: only this item selected (none for -1).
  void selectOnly(int index);
  void ClearSelection();
  // Selects every item and takes the focus.
  void SelectAllItems();
  int SelectedCount() const;
  // The ObjectName of each selected item, in item order: a bare name in a
  // folder, a root such as "/" or "/media/usb/" in Computer. Kept until the
  // selection changes; the list belongs to the control.
  const std::vector<std::string>& SelectedNames() const;
  int FocusedIndex() const { return focused_; }
  void setFocusedIndex(int index) { focused_ = index; }
  // While the view edits a caption, keys are the editor's.
  void setEditing(bool editing) { editing_ = editing; }

  // Enter or a double click: opens a single folder (or a link to one) in
  // the list; otherwise opens the selected items with their programs.
  void DefaultCommand();
  // Goes to the parent folder: through the link when another control takes
  // it, else by itself.
  void GoUp();

  std::vector<TShellVerb> ContextMenuVerbs() const;
  TVerbResult InvokeVerb(const std::string& verb);
  TKeyAction KeyDown(TShellKey key, bool ctrl, bool shift);
  bool CanRename(int index) const;
  bool Rename(int index, const std::string& newName);
  // The selected items as drag data ("text/uri-list" among others).
  std::map<std::string, std::string> DragData() const;
  void DragFinished(TDropEffect effect);
  // Items dropped on the list (target -1) or on one of its folders.
  bool Drop(const std::vector<std::string>& paths, int target, TDropEffect effect);

  int linkNotify(int code, const ShellItemId* folder) override;

  std::vector<TShellMenuItem> BackgroundPopupMenu;
  TOnAddItem OnAddItem;
  TNotifyEvent OnPopulated;
  TNotifyEvent OnCreateColumns;
  TNotifyEvent OnSelectItem;

 protected:
  void removeFromView(const std::vector<std::string>& paths) override;
  void markCut(const std::vector<std::string>& paths) override;
  void beginPaste() override;
  void endPaste() override;

 private:
  void buildColumns();
  // Fills an item for the view; false when it is not shown.
  bool accept(const ShellItem& item, TShellListItem& out);
  void fillDetails(TShellListItem& entry) const;
  void sortItems();
  void selectionChanged();
  // Takes a copy: the item it came from goes with the reload.
  void openFolder(ShellItemId id);
  void pasteHere();
  std::vector<std::string> selectedPaths() const;
  int indexOfPath(const std::string& path) const;

  bool details_ = true;
  bool showHidden_ = true;
  bool showFolders_ = true;
  bool multiSelect_ = true;
  bool editing_ = false;
  bool pasting_ = false;
  TViewStyle viewStyle_ = vsReport;
  std::vector<TShellListItem> items_;
  std::vector<TShellColumn> columns_;
  std::map<int, int> userWidths_;
  int sortColumn_ = 0;
  bool sortAscending_ = true;
  int focused_ = -1;
  mutable std::optional<std::vector<std::string>> selectedNames_;
  platform::TTimer refreshTimer_;
};

}  // namespace vaultine::shell
