// TShellFileList: the file list model. It shows one folder of the
// namespace (Path), filtered and sorted, with a selection the batch
// commands read through SelectedNames. It refreshes itself: changes to the
// shown folder (from any program) restart a 500 ms timer, and when it runs
// out Resync brings the items in line with the disk, so a burst of changes
// costs one update.
//
// A large folder is read a slice at a time on the host's timer, so the
// window keeps turning and shows the first items at once: the first slice
// comes within Reload, the others follow (each raising OnItemsAdded), and a
// list too long to sort at once is sorted on a worker thread before
// OnPopulated says the folder is complete. Populating() tells whether that
// is still under way; FinishPopulating() completes it at once for a caller
// that needs every item now.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
  bool seen = false;    // still present, during a resynchronisation
  std::string sortKey;  // nameSortKey of the caption, made with it

  const char* IconName() const { return iconName(item.icon); }
};

class TShellFileList : public TShellControl {
 public:
  using TOnAddItem = std::function<void(TShellListItem& Item, bool& CanAdd)>;
  using TNotifyEvent = std::function<void(TShellFileList& Sender)>;
  // Items [first, first + count) came in at the end while reading a folder.
  using TItemsAddedEvent = std::function<void(TShellFileList& Sender, int first, int count)>;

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
  // A large folder goes on being read after it returns (see Populating).
  void Reload();
  // True while a folder's items are still coming in or being sorted.
  bool Populating() const { return populating_; }
  // Reads the rest of the folder and sorts it now.
  void FinishPopulating();
  // Compares the folder with the items: keeps those still there, adds new
  // ones, drops and reports (144) those that vanished.
  void Resync();

  const std::vector<TShellListItem>& Items() const { return items_; }
  // How the worker's last sort moved the items: Items()[k] came from index
  // order[k] of the items of ItemsRevision() fromRevision (order is empty
  // when no sort was made that way since the folder was read). A view that
  // shows that revision follows the new order with it.
  struct TSortOrder {
    unsigned fromRevision = 0;
    std::vector<std::uint32_t> order;
  };
  const TSortOrder& LastSort() const { return lastSort_; }
  // Counts the changes of the items other than new ones at the end and the
  // selection: while it stays, a view need only add the rows that came.
  unsigned ItemsRevision() const { return revision_; }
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
  // it, else by itself. The folder left is selected and focused when it
  // comes in, unless the user selects something first.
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
  // The folder is read and sorted (after Reload, at once or later).
  TNotifyEvent OnPopulated;
  TItemsAddedEvent OnItemsAdded;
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
  static void setCaption(TShellListItem& entry, const std::string& caption);
  // Takes in up to `count` entries from the reader, within `budgetMs` of
  // the host's clock (none: no limit); ends the reading at the folder's end.
  void readSlice(std::size_t count, int64_t budgetMs);
  // Selects the folder GoUp left if it is among items [first, end).
  void reselectAmong(std::size_t first);
  void stopReading();
  void populated();
  // Sorts now when the list is short, else on a worker thread; the order
  // shown stays as it is until the sorted one is taken in.
  void sortItems();
  void sortNow();
  // Stops a sort under way; true when one was (the caller sorts again after
  // changing the items).
  bool stopSorting();
  void takeSorted(std::vector<std::uint32_t> order, std::vector<TShellListItem> sorted);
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

  // Reading a folder in slices.
  std::unique_ptr<FolderReader> reader_;
  platform::TTimer sliceTimer_;
  bool populating_ = false;
  bool finishing_ = false;               // FinishPopulating sorts at once
  bool selectAllComing_ = false;         // Select All while reading takes the rest too
  std::optional<ShellItemId> reselect_;  // the folder GoUp left, until it comes in
  bool resyncWhenRead_ = false;          // the folder changed while it was read
  unsigned loadRun_ = 0;                 // counts the reloads

  // Sorting a long list on a worker thread: the thread reads the items,
  // which change only after it was stopped (stopSorting).
  struct SortJob;
  std::unique_ptr<SortJob> sorting_;
  unsigned sortRun_ = 0;  // tells a finished sort from a stopped one
  TSortOrder lastSort_;
  unsigned revision_ = 0;
  unsigned marks_ = 0;     // counts the changes of selected and cut marks
  std::jthread disposer_;  // frees the items a sort replaced
  // Posted tasks hold a weak copy: the list may be gone when they run.
  std::shared_ptr<TShellFileList*> self_ = std::make_shared<TShellFileList*>(this);
};

}  // namespace vaultine::shell
