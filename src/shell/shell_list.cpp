// The file list model: loading, filtering, sorting, selection, automatic
// refresh, and the verbs, keys, rename and drag and drop of its items.
#include "shell/shell_list.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "shell/shell_file_ops.h"

namespace vaultine::shell {
namespace {

// Delay between the last file-change notice and the Resync it triggers.
constexpr int kRefreshDelayMs = 500;
// Column widths are remembered only for indexes 0 to 254.
constexpr int kMaxRememberedColumns = 255;
// The first slice of a folder comes within Reload: a folder of at most
// kFirstSlice entries is complete when it returns. The later slices take
// at most kSliceEntries and stop after kSliceBudgetMs on the user-interface
// thread (the clock is looked at every kClockStep entries).
constexpr std::size_t kFirstSlice = 256;
constexpr std::size_t kSliceEntries = 2000;
constexpr int64_t kSliceBudgetMs = 6;
constexpr std::size_t kClockStep = 16;
// Period of the timer that reads the later slices.
constexpr int kSliceIntervalMs = 1;
// Longer lists are sorted on a worker thread: sorting 100,000 names takes
// longer than the window may stand still.
constexpr std::size_t kSortNowLimit = 4000;

// A missing time comes before any known one in ascending order, and two missing times are equal.
int compareTimes(const std::optional<std::timespec>& a, const std::optional<std::timespec>& b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  if (a->tv_sec != b->tv_sec) return a->tv_sec < b->tv_sec ? -1 : 1;
  if (a->tv_nsec != b->tv_nsec) return a->tv_nsec < b->tv_nsec ? -1 : 1;
  return 0;
}

// Reduces compare() results to -1, 0 or 1 so that the later tie-breaks combine the same way.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The list's order: fixed items first, folders ahead of files in either
// direction, then the sort column, then the caption as compareNames has it.
bool shownBefore(const TShellListItem& a, const TShellListItem& b, int column, bool ascending) {
  // fixedOrder >= 0 marks a fixed item. Fixed items keep their own order whatever the sort
  // direction, since they return before `ascending` is applied.
  const bool fixedA = a.item.fixedOrder >= 0, fixedB = b.item.fixedOrder >= 0;
  if (fixedA != fixedB) return fixedA;
  if (fixedA) return a.item.fixedOrder < b.item.fixedOrder;
  // Folders lead files in both directions for the same reason.
  if (a.item.folder != b.item.folder) return a.item.folder;
  int order = 0;
  // Column 0, and any column past 3, sorts by sortKey alone.
  if (column == 1 && a.item.size != b.item.size) {
    order = a.item.size < b.item.size ? -1 : 1;
  } else if (column == 2) {
    order = compareNames(a.item.typeName, b.item.typeName);
  } else if (column == 3) {
    order = compareTimes(a.item.lastWrite, b.item.lastWrite);
  }
  if (order == 0) order = sign(a.sortKey.compare(b.sortKey));
  if (order == 0) order = sign(a.caption.compare(b.caption));
  // When all keys tie, both directions return false, so the stable sorts keep the reading order.
  return ascending ? order < 0 : order > 0;
}

// Thrown from inside the comparator or the copy loop to leave std::stable_sort when the job is
// stopped.
struct SortStopped {};

}  // namespace

// Destroying a SortJob destroys its jthread, which requests stop and joins. Resetting sorting_
// therefore waits for the worker, and the 1024-step stop checks keep that wait short.
struct TShellFileList::SortJob {
  unsigned marks = 0;   // marks_ when the sort began
  bool marked = false;  // some item was selected or cut then
  std::jthread thread;  // asked to stop and joined when the job goes
};

// Reload runs at the end of construction, so a new list starts reading the current folder at once.
TShellFileList::TShellFileList(platform::Host& host)
    : TShellControl(host, "TShellFileList"),
      refreshTimer_(host, kRefreshDelayMs),
      sliceTimer_(host, kSliceIntervalMs) {
  // The timer acts as a one-shot: it disables itself before resyncing.
  refreshTimer_.OnTimer = [this] {
    refreshTimer_.setEnabled(false);
    Resync();
  };
  sliceTimer_.OnTimer = [this] {
    if (reader_) readSlice(kSliceEntries, kSliceBudgetMs);
  };
  // Each notice restarts the timer: a burst of changes gives one Resync.
  browser_.OnFileChange = [this](TShellBrowser&) {
    // Notices during a paste are dropped, because endPaste resyncs once.
    if (pasting_) return;
    refreshTimer_.setEnabled(false);
    refreshTimer_.setEnabled(true);
  };
  browser_.setWatching(true);
  Reload();
}

// self_ goes first, so a sort result already posted finds the weak pointer expired. Stopping the
// sort then joins the worker, which reads items_, before members are destroyed.
TShellFileList::~TShellFileList() {
  self_.reset();
  stopReading();
  stopSorting();
  refreshTimer_.setEnabled(false);
  browser_.setWatching(false);
}

// An empty path shows the Computer root. A failure is rethrown unless the form is loading, and in
// that case Reload below also returns without reading.
void TShellFileList::setPath(const std::string& value) {
  if (value.empty()) {
    browser_.setFolderId({ItemKind::Computer, ""});
  } else {
    try {
      browser_.setFolder(value);
    } catch (const EShellError&) {
      if (!Loading()) throw;
      host_.messageBox("Cannot find path: " + value, "Vaultine 2005", platform::mb::kErrorOk);
    }
  }
  tellLinkFolderChanged(browser_.FolderItem().id);
  Reload();
}

void TShellFileList::setSpecialFolder(TShellRoot value) {
  auto item = specialFolderItem(value);
  if (!item) return;
  browser_.setFolderId(item->id);
  tellLinkFolderChanged(item->id);
  Reload();
}

// Each of these setters reloads the folder, because masks, hidden items, folders and detail
// columns are applied while entries are read.
void TShellFileList::setFilter(const std::string& value) {
  browser_.setFilter(value);
  Reload();
}

void TShellFileList::setDetails(bool value) {
  details_ = value;
  Reload();
}

void TShellFileList::setShowHidden(bool value) {
  showHidden_ = value;
  Reload();
}

void TShellFileList::setShowFolders(bool value) {
  showFolders_ = value;
  Reload();
}

void TShellFileList::setFileSystemOnly(bool value) {
  browser_.setFileSystemOnly(value);
  Reload();
}

void TShellFileList::buildColumns() {
  columns_.clear();
  columns_.push_back({"Name", TColumnAlignment::Left, 150});
  if (details_) {
    columns_.push_back({"Size", TColumnAlignment::Right, 60});
    columns_.push_back({"Type", TColumnAlignment::Left, 120});
    columns_.push_back({"Changed", TColumnAlignment::Left, 100});
  }
  // Without a Path(), the default widths stay and remembered widths are not applied.
  if (Path().empty()) return;
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
    auto width = userWidths_.find(i);
    if (width != userWidths_.end()) columns_[static_cast<std::size_t>(i)].width = width->second;
  }
}

// A width is remembered even for a column not shown now, so it applies once details turn the
// column on.
void TShellFileList::setColumnWidth(int column, int width) {
  if (column < 0 || column >= kMaxRememberedColumns) return;
  userWidths_[column] = width;
  if (column < static_cast<int>(columns_.size())) {
    columns_[static_cast<std::size_t>(column)].width = width;
  }
}

void TShellFileList::fillDetails(TShellListItem& entry) const {
  // The order Size, Type, Changed matches columns 1 to 3.
  entry.subItems = {sizeText(entry.item), entry.item.typeName, changedText(entry.item)};
}

void TShellFileList::setCaption(TShellListItem& entry, const std::string& caption) {
  entry.caption = caption;
  // sortKey must follow the caption, because shownBefore compares it.
  entry.sortKey = nameSortKey(caption);
}

bool TShellFileList::accept(const ShellItem& item, TShellListItem& out) {
  if (!browser_.keeps(item)) return false;
  // Masks filter files only, so folders pass regardless of the filter.
  if (!item.folder && !matchesAnyMask(item.name, browser_.Masks())) return false;
  if (item.hidden && !showHidden_) return false;
  if (item.folder && !showFolders_) return false;
  out = TShellListItem{};
  out.item = item;
  out.caption = item.displayName;
  if (details_) fillDetails(out);
  if (OnAddItem) {
    bool canAdd = true;
    OnAddItem(out, canAdd);
    if (!canAdd) return false;
  }
  // The key is made after OnAddItem, so it follows a caption the handler changed.
  out.sortKey = nameSortKey(out.caption);
  return true;
}

void TShellFileList::Reload() {
  // While the owner is loading nothing is read. A later setter or Reload call does it.
  if (Loading()) return;
  // Stopping both first keeps a slice or sorted result of the old folder out of the new list.
  stopReading();
  stopSorting();
  host_.setBusyCursor(true);
  const bool hadSelection = SelectedCount() > 0;
  items_.clear();
  ++revision_;
  focused_ = -1;
  selectedNames_.reset();
  selectAllComing_ = false;
  resyncWhenRead_ = false;
  lastSort_ = {};
  // loadRun_ lets readSlice notice that a handler it called has reloaded in the meantime.
  ++loadRun_;
  // Another folder than the parent of the one left: nothing to reselect.
  if (reselect_ && parentOf(*reselect_) != browser_.FolderItem().id) reselect_.reset();
  buildColumns();
  if (OnCreateColumns) OnCreateColumns(*this);
  populating_ = true;
  try {
    // If construction throws, reader_ stays null and readSlice below adds nothing, sorts the empty
    // list and still raises OnPopulated.
    reader_ = std::make_unique<FolderReader>(browser_.FolderItem().id);
  } catch (const EShellError&) {
    // A folder that cannot be read shows empty.
  }
  // The first slice comes at once: a small folder is complete on return.
  readSlice(kFirstSlice, -1);
  if (reader_) sliceTimer_.setEnabled(true);
  host_.setBusyCursor(false);
  // The old selection is gone, so the handler is told when there was one.
  if (hadSelection && OnSelectItem) OnSelectItem(*this);
}

// A negative budget means no time limit. Entries are taken kClockStep at a time so the clock is
// looked at between steps. Example: count 256 gives 16 reads of 16.
void TShellFileList::readSlice(std::size_t count, int64_t budgetMs) {
  const int64_t start = host_.tickCount();
  const std::size_t first = items_.size();
  std::vector<ShellItem> read;
  bool more = reader_ != nullptr;
  for (std::size_t taken = 0; more && taken < count;) {
    read.clear();
    more = reader_->read(read, std::min(kClockStep, count - taken));
    // taken counts entries read, including those accept rejects, so count bounds the work rather
    // than the rows shown.
    taken += read.size();
    for (const ShellItem& item : read) {
      TShellListItem entry;
      if (!accept(item, entry)) continue;
      // While a select-all is pending, entries still arriving come in selected.
      entry.selected = selectAllComing_;
      items_.push_back(std::move(entry));
    }
    if (budgetMs >= 0 && host_.tickCount() - start >= budgetMs) break;
  }
  // Room for the whole folder as soon as its size is known: growing a
  // list of many thousand items step by step would stop the window.
  if (more) {
    if (const auto size = reader_->size(); size && *size > items_.capacity()) {
      items_.reserve(*size);
    }
  }
  // The reader is dropped once exhausted, which also stops the slice timer.
  if (!more) stopReading();
  const std::size_t added = items_.size() - first;
  const unsigned run = loadRun_;
  // The last slice skips this partial sort, since sortItems below sorts the whole list.
  if (added > 0 && more) {
    // Each slice in order among itself until the whole list is sorted.
    const int column = sortColumn_;
    const bool ascending = sortAscending_;
    std::stable_sort(items_.begin() + static_cast<std::ptrdiff_t>(first), items_.end(),
                     [column, ascending](const TShellListItem& a, const TShellListItem& b) {
                       return shownBefore(a, b, column, ascending);
                     });
  }
  if (added > 0 && OnItemsAdded) {
    // The indexes are those after the partial sort: rows first to first + added - 1.
    OnItemsAdded(*this, static_cast<int>(first), static_cast<int>(added));
  }
  if (added > 0 && selectAllComing_) selectionChanged();
  // A handler may have shown another folder.
  if (run != loadRun_) return;
  // Only the new rows are searched, since the earlier ones were searched when they arrived.
  reselectAmong(first);
  if (more || run != loadRun_) return;
  sortItems();
  // A list sorted on the worker is not complete yet, so takeSorted calls populated instead.
  if (!sorting_ && populating_) populated();
}

void TShellFileList::reselectAmong(std::size_t first) {
  if (!reselect_) return;
  for (std::size_t i = first; i < items_.size(); ++i) {
    if (items_[i].item.id != *reselect_) continue;
    // reselect_ is cleared before setSelected, whose selectionChanged raises OnSelectItem.
    reselect_.reset();
    setSelected(static_cast<int>(i), true);
    return;
  }
}

void TShellFileList::stopReading() {
  reader_.reset();
  sliceTimer_.setEnabled(false);
}

void TShellFileList::populated() {
  // populating_ is cleared first, so the deferred Resync below runs instead of being deferred
  // again.
  populating_ = false;
  // A folder not found by now stays unselected.
  reselect_.reset();
  if (OnPopulated) OnPopulated(*this);
  if (resyncWhenRead_) {
    resyncWhenRead_ = false;
    Resync();
  }
}

void TShellFileList::FinishPopulating() {
  finishing_ = true;
  while (reader_) readSlice(std::numeric_limits<std::size_t>::max(), -1);
  // Covers a worker sort started before this call: its result is dropped and the list is sorted
  // here.
  if (stopSorting()) sortNow();
  finishing_ = false;
  if (populating_) populated();
}

void TShellFileList::sortItems() {
  stopSorting();
  // A list of at most 4000 items, or one being finished, is sorted on this thread.
  if (items_.size() <= kSortNowLimit || finishing_) {
    sortNow();
    return;
  }
  // Only a result whose run still matches sortRun_ is taken. Any stop or new sort changes it.
  const unsigned run = ++sortRun_;
  sorting_ = std::make_unique<SortJob>();
  sorting_->marks = marks_;
  // When nothing is marked at the start and marks_ is unchanged at the end, takeSorted can skip
  // copying marks, because the copies have none.
  sorting_->marked = std::any_of(items_.begin(), items_.end(), [](const TShellListItem& entry) {
    return entry.selected || entry.cut;
  });
  // The worker sorts and also makes the sorted copy, leaving the window
  // only a swap. It never reads the marks (selected, cut), which the user
  // may change meanwhile; takeSorted puts them on the copy.
  sorting_->thread = std::jthread(
      [items = &items_, column = sortColumn_, ascending = sortAscending_, &host = host_,
       self = std::weak_ptr<TShellFileList*>(self_), run](const std::stop_token& stop) {
        // Indexes are 32-bit, which keeps the permutation small for large lists.
        std::vector<std::uint32_t> order(items->size());
        std::iota(order.begin(), order.end(), 0U);
        std::vector<TShellListItem> sorted;
        unsigned steps = 0;
        const auto check = [&] {
          // The stop token is looked at every 1024 comparisons or copies.
          if (++steps % 1024 == 0 && stop.stop_requested()) throw SortStopped{};
        };
        try {
          std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            check();
            return shownBefore((*items)[a], (*items)[b], column, ascending);
          });
          sorted.reserve(order.size());
          for (const std::uint32_t from : order) {
            check();
            const TShellListItem& source = (*items)[from];
            TShellListItem& copy = sorted.emplace_back();
            // Only the data fields are copied. selected, cut and seen keep their defaults until
            // takeSorted sets them.
            copy.item = source.item;
            copy.caption = source.caption;
            copy.subItems = source.subItems;
            copy.sortKey = source.sortKey;
          }
        } catch (const SortStopped&) {
          // A stopped job posts nothing.
          return;
        }
        host.post([self, run, order = std::move(order), sorted = std::move(sorted)]() mutable {
          const auto list = self.lock();
          // The result is dropped if the list is gone, another sort started, or the job was
          // stopped.
          if (list && (*list)->sortRun_ == run && (*list)->sorting_) {
            (*list)->takeSorted(std::move(order), std::move(sorted));
          }
        });
      });
}

bool TShellFileList::stopSorting() {
  if (!sorting_) return false;
  // The run number changes first, so a result the worker already posted is ignored. The reset
  // waits for the worker to end. The return value tells callers that a sort was pending and must
  // be restarted.
  ++sortRun_;
  sorting_.reset();
  return true;
}

void TShellFileList::takeSorted(std::vector<std::uint32_t> order,
                                std::vector<TShellListItem> sorted) {
  // Read before the reset below destroys the job.
  const bool marked = sorting_->marked || sorting_->marks != marks_;
  sorting_.reset();
  // A different size means items were added or removed meanwhile, so the permutation no longer
  // fits.
  if (order.size() != items_.size() || sorted.size() != items_.size()) {
    sortNow();
  } else {
    if (marked) {
      for (std::size_t k = 0; k < order.size(); ++k) {
        // sorted[k] came from items_[order[k]]. Example: with order {2, 0, 1}, sorted[0] takes the
        // marks of items_[2].
        sorted[k].selected = items_[order[k]].selected;
        sorted[k].cut = items_[order[k]].cut;
      }
    }
    if (focused_ >= 0) {
      const auto at = std::find(order.begin(), order.end(), static_cast<std::uint32_t>(focused_));
      // The focused row's new index is its position in order. Example: focused_ 2 with order {2,
      // 0, 1} becomes 0.
      focused_ = at == order.end() ? -1 : static_cast<int>(at - order.begin());
    }
    items_.swap(sorted);
    // Freeing many thousand items takes a while too: not on this thread.
    if (disposer_.joinable()) disposer_.join();
    // The old items move into the lambda and are freed when the thread ends.
    disposer_ = std::jthread([old = std::move(sorted)] {});
    lastSort_.order = std::move(order);
    // Records the permutation with the revision it applies to, then advances revision_.
    lastSort_.fromRevision = revision_++;
    selectedNames_.reset();
  }
  if (populating_ && !reader_) populated();
}

void TShellFileList::sortNow() {
  const std::string focusedPath = focused_ >= 0 && focused_ < Count()
                                      ? items_[static_cast<std::size_t>(focused_)].item.id.path
                                      : std::string();
  const int column = sortColumn_;
  const bool ascending = sortAscending_;
  std::stable_sort(items_.begin(), items_.end(),
                   [column, ascending](const TShellListItem& a, const TShellListItem& b) {
                     return shownBefore(a, b, column, ascending);
                   });
  ++revision_;
  selectedNames_.reset();
  if (!focusedPath.empty()) focused_ = indexOfPath(focusedPath);
}

void TShellFileList::ColumnClick(int column) {
  // Example: a second click on Size turns descending; a click on Type then sorts Type ascending.
  if (column == sortColumn_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortColumn_ = column;
    sortAscending_ = true;
  }
  // While the folder is read, its last slice sorts the whole list.
  if (!reader_) sortItems();
}

void TShellFileList::Resync() {
  if (populating_) {
    // Entries already read may be outdated: look again once all are in.
    resyncWhenRead_ = true;
    return;
  }
  const bool resort = stopSorting();
  ++revision_;
  // marks_ changes because rows may be removed, so a running sort's marks no longer line up.
  ++marks_;
  std::vector<ShellItem> all;
  try {
    all = browser_.Enumerate();
  } catch (const EShellError&) {
    // The folder itself went away: every item vanished.
  }
  // A multimap, since several entries can share a path; each match must also have an equal id and
  // not be matched already.
  std::unordered_multimap<std::string, std::size_t> byPath;
  byPath.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i].seen = false;
    byPath.emplace(items_[i].item.id.path, i);
  }
  bool added = false;
  for (const ShellItem& item : all) {
    TShellListItem* match = nullptr;
    for (auto [at, end] = byPath.equal_range(item.id.path); at != end; ++at) {
      TShellListItem& entry = items_[at->second];
      if (!entry.seen && entry.item.id == item.id) {
        match = &entry;
        break;
      }
    }
    if (match != nullptr) {
      // A matched entry is updated in place, keeping its selected and cut marks, without going
      // through accept again.
      match->seen = true;
      match->item = item;
      setCaption(*match, item.displayName);
      if (details_) fillDetails(*match);
      continue;
    }
    TShellListItem entry;
    if (accept(item, entry)) {
      entry.seen = true;
      // New entries are appended and sorted below.
      items_.push_back(std::move(entry));
      added = true;
    }
  }
  std::vector<std::string> vanished;
  bool selectionLost = false;
  for (const auto& entry : items_) {
    if (entry.seen) continue;
    // File-system items are reported as the folder path plus caption, others as the caption alone.
    vanished.push_back(entry.item.isFileSystem() ? Path() + entry.caption : entry.caption);
    selectionLost = selectionLost || entry.selected;
  }
  std::erase_if(items_, [](const TShellListItem& entry) { return !entry.seen; });
  if (focused_ >= Count()) focused_ = -1;
  if (added || resort) sortItems();
  if (selectionLost) selectionChanged();
  // kVanished (144 = 0x90) lacks bit 0x40, since the rows are already gone. Its bit 0x80 makes
  // linked controls resync.
  if (!vanished.empty()) report(shell_op::kVanished, vanished, "");
}

bool TShellFileList::Selected(int index) const {
  return index >= 0 && index < Count() && items_[static_cast<std::size_t>(index)].selected;
}

void TShellFileList::setSelected(int index, bool selected) {
  if (index < 0 || index >= Count()) return;
  // Without multiple selection, selecting one row clears all others.
  if (selected && !multiSelect_) {
    for (auto& entry : items_) entry.selected = false;
  }
  items_[static_cast<std::size_t>(index)].selected = selected;
  if (selected) focused_ = index;
  // A pending select-all ends once the user deselects a row, or in single selection.
  if (!selected || !multiSelect_) selectAllComing_ = false;
  // Each change of marks advances marks_, so a running sort copies them onto its result.
  ++marks_;
  selectionChanged();
}

void TShellFileList::selectOnly(int index) {
  selectAllComing_ = false;
  ++marks_;
  for (auto& entry : items_) entry.selected = false;
  // An index of -1 clears the selection and leaves the focus unchanged.
  if (index >= 0 && index < Count()) {
    items_[static_cast<std::size_t>(index)].selected = true;
    focused_ = index;
  }
  selectionChanged();
}

void TShellFileList::ClearSelection() { selectOnly(-1); }

void TShellFileList::SelectAllItems() {
  // In single selection nothing is selected, but focus and the notice still happen.
  if (multiSelect_) {
    for (auto& entry : items_) entry.selected = true;
    // While reading, rows still to come are also selected.
    selectAllComing_ = populating_;
    ++marks_;
  }
  if (!Name.empty()) (void)host_.setFocus(Name);
  selectionChanged();
}

int TShellFileList::SelectedCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                        [](const TShellListItem& e) { return e.selected; }));
}

const std::vector<std::string>& TShellFileList::SelectedNames() const {
  // The cache lives until the selection or the order changes. Every such change resets
  // selectedNames_.
  if (!selectedNames_) {
    selectedNames_.emplace();
    for (const auto& entry : items_) {
      if (entry.selected) selectedNames_->push_back(entry.item.name);
    }
  }
  return *selectedNames_;
}

void TShellFileList::selectionChanged() {
  // The user's own choice wins over the folder GoUp left.
  reselect_.reset();
  selectedNames_.reset();
  if (OnSelectItem) OnSelectItem(*this);
}

std::vector<std::string> TShellFileList::selectedPaths() const {
  std::vector<std::string> paths;
  for (const auto& entry : items_) {
    // Non-file-system rows are left out, so the count can be below SelectedCount().
    // ContextMenuVerbs relies on that.
    if (entry.selected && entry.item.isFileSystem()) paths.push_back(itemPath(entry.item));
  }
  return paths;
}

int TShellFileList::indexOfPath(const std::string& path) const {
  for (int i = 0; i < Count(); ++i) {
    const auto& item = items_[static_cast<std::size_t>(i)].item;
    // Matches the id path either as stored or without its trailing "/".
    if (item.id.path == path || (item.isFileSystem() && itemPath(item) == path)) return i;
  }
  return -1;
}

void TShellFileList::openFolder(ShellItemId id) {
  try {
    browser_.setFolderId(id);
  } catch (const EShellError& e) {
    showError(e.what());
    return;
  }
  Reload();
  tellLinkFolderChanged(id);
}

void TShellFileList::DefaultCommand() {
  std::vector<int> chosen;
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<std::size_t>(i)].selected) chosen.push_back(i);
  }
  if (chosen.empty()) return;
  // A single selected folder opens in the list. Any other selection goes to the launcher, folders
  // included.
  if (chosen.size() == 1 && items_[static_cast<std::size_t>(chosen.front())].item.folder) {
    openFolder(items_[static_cast<std::size_t>(chosen.front())].item.id);
    return;
  }
  const auto paths = selectedPaths();
  if (!paths.empty()) runVerb("open", paths, "");
}

void TShellFileList::GoUp() {
  // As file managers do, the folder left is the one selected above: going
  // back down is Enter, and the place in a long list is not lost.
  reselect_ = browser_.FolderItem().id;
  // When a linked control answers 1, this list does not go up itself. reselect_ still applies,
  // because Reload keeps it only if the new folder is its parent.
  if (ShellLink() != nullptr && ShellLink()->goUp(*this)) return;
  if (auto parent = parentOf(browser_.FolderItem().id)) openFolder(*parent);
}

bool TShellFileList::CanRename(int index) const {
  if (index < 0 || index >= Count()) return false;
  const ShellItem& item = items_[static_cast<std::size_t>(index)].item;
  if (!item.isFileSystem() || item.id.kind == ItemKind::Drive ||
      item.special != SF_FILESYSTEMFOLDER) {
    return false;
  }
  const std::string path = itemPath(item);
  // Renaming needs write access to the parent folder: the path up to and including its last "/".
  return ::access(path.substr(0, path.rfind('/') + 1).c_str(), W_OK) == 0;
}

bool TShellFileList::Rename(int index, const std::string& newName) {
  if (!CanRename(index)) return false;
  // The entry below is changed in place, so a running sort is stopped and restarted after.
  const bool resort = stopSorting();
  TShellListItem& entry = items_[static_cast<std::size_t>(index)];
  const std::string oldPath = itemPath(entry.item);
  std::string newPath;
  std::string error;
  if (!renameItem(oldPath, newName, &newPath, &error)) {
    // The stopped sort is restarted on failure too.
    if (resort) sortItems();
    showError(error);
    return false;
  }
  ++revision_;
  // If the new path cannot be described, the entry keeps its old data.
  if (auto item = describePath(newPath)) {
    entry.item = *item;
    setCaption(entry, item->displayName);
    if (details_) fillDetails(entry);
  }
  if (resort) sortItems();
  if (entry.selected) selectedNames_.reset();
  if (browser_.OnRename) browser_.OnRename(browser_, oldPath, newPath);
  // The destination is the new name, not a path. kRenamed (512 = 0x200) makes linked controls
  // resync without removing the row.
  report(shell_op::kRenamed, {oldPath}, newName);
  if (viewStyle_ == vsIcon) Reload();
  return true;
}

std::vector<TShellVerb> TShellFileList::ContextMenuVerbs() const {
  const int count = SelectedCount();
  if (count == 0) return {};
  const auto paths = selectedPaths();
  // A selection that includes a non-file-system item offers only Open.
  if (paths.size() != static_cast<std::size_t>(count)) return {{"open", "Open", true, true}};
  // Matches runVerb: with a handler, change verbs stay enabled even when read-only.
  const bool canChange = !ReadOnly() || Browser().OnContextMenuSelect != nullptr;
  bool singleFolder = false;
  int single = -1;
  if (count == 1) {
    // With one selected row, the loop leaves single at that row.
    for (int i = 0; i < Count(); ++i) {
      if (items_[static_cast<std::size_t>(i)].selected) single = i;
    }
    singleFolder = items_[static_cast<std::size_t>(single)].item.folder;
  }
  return {
      {"open", "Open", true, true},
      {"cut", "Cut", canChange, false},
      {"copy", "Copy", true, false},
      {"paste", "Paste", canChange && singleFolder && clipboardHasFiles(), false},
      {"delete", "Move to Trash", canChange, false},
      {"rename", "Rename", count == 1 && CanRename(single), false},
  };
}

TVerbResult TShellFileList::InvokeVerb(const std::string& verb) {
  if (verb == "rename") {
    // Rename only tells the view to start editing. The file is renamed later through Rename.
    if (SelectedCount() != 1) return TVerbResult::NotDone;
    for (int i = 0; i < Count(); ++i) {
      if (Selected(i)) return CanRename(i) ? TVerbResult::StartEdit : TVerbResult::NotDone;
    }
  }
  if (verb == "open") {
    // Done is returned even when nothing was selected to open.
    DefaultCommand();
    return TVerbResult::Done;
  }
  std::string folder = Path();
  browser_.MultiObjects = SelectedNames();
  // Pasting goes into the one selected file-system folder, if there is one, else into the shown
  // folder.
  if (verb == "paste" && SelectedCount() == 1) {
    for (const auto& entry : items_) {
      if (entry.selected && entry.item.folder && entry.item.isFileSystem()) {
        folder = entry.item.id.path;
      }
    }
  }
  const auto paths = selectedPaths();
  // Paste alone may run with no selected paths.
  if (verb != "paste" && paths.empty()) return TVerbResult::NotDone;
  return runVerb(verb, paths, folder);
}

void TShellFileList::pasteHere() {
  browser_.MultiObjects.clear();
  // Pastes into the shown folder whatever is selected.
  runVerb("paste", {}, Path());
}

TKeyAction TShellFileList::KeyDown(TShellKey key, bool ctrl, bool shift) {
  // Keys belong to the caption editor while it is open.
  if (editing_) return TKeyAction::None;
  auto run = [this](const char* verb) {
    InvokeVerb(verb);
    return TKeyAction::Handled;
  };
  switch (key) {
    case TShellKey::Delete:
      // Delete, Ctrl+X and Ctrl+V stop here on a read-only list, so unlike the menu they never
      // reach an OnContextMenuSelect handler.
      return ReadOnly() ? TKeyAction::None : run("delete");
    case TShellKey::A:
      if (!ctrl) return TKeyAction::None;
      SelectAllItems();
      return TKeyAction::Handled;
    case TShellKey::C:
      return ctrl ? run("copy") : TKeyAction::None;
    case TShellKey::V:
      if (!ctrl || ReadOnly()) return TKeyAction::None;
      pasteHere();
      return TKeyAction::Handled;
    case TShellKey::X:
      return ctrl && !ReadOnly() ? run("cut") : TKeyAction::None;
    case TShellKey::F2:
      // F2 uses the focused row, not the selection.
      return CanRename(focused_) ? TKeyAction::StartEdit : TKeyAction::None;
    case TShellKey::F5:
      Reload();
      // The refresh goes to the linked controls too, so all of them reread.
      if (ShellLink() != nullptr) ShellLink()->broadcast(*this, link_code::kRefresh);
      return TKeyAction::Handled;
    case TShellKey::F10:
      return shift && ShellContextMenu() ? TKeyAction::ShowContextMenu : TKeyAction::None;
    case TShellKey::ContextMenu:
      return ShellContextMenu() ? TKeyAction::ShowContextMenu : TKeyAction::None;
    case TShellKey::Backspace:
      GoUp();
      return TKeyAction::Handled;
    case TShellKey::Enter:
      DefaultCommand();
      return TKeyAction::Handled;
    default:
      return TKeyAction::None;
  }
}

std::map<std::string, std::string> TShellFileList::DragData() const {
  const auto paths = selectedPaths();
  if (paths.empty()) return {};
  auto formats = fileFormats(false, paths);
  // The drag carries fileFormats' formats for these paths, except mime::kGnomeCopiedFiles.
  formats.erase(mime::kGnomeCopiedFiles);
  return formats;
}

void TShellFileList::DragFinished(TDropEffect effect) {
  const auto paths = selectedPaths();
  if (paths.empty()) return;
  // kDraggedMove (134 = 0x86) lacks bit 0x40, so rows stay until a refresh finds them gone. Its
  // bits 0x82 make linked controls resync.
  const int code = effect == TDropEffect::Copy   ? shell_op::kDraggedCopy
                   : effect == TDropEffect::Move ? shell_op::kDraggedMove
                                                 : shell_op::kDraggedOther;
  report(code, paths, "");
}

bool TShellFileList::Drop(const std::vector<std::string>& paths, int target, TDropEffect effect) {
  std::string folder = Path();
  if (target >= 0 && target < Count()) {
    const ShellItem& item = items_[static_cast<std::size_t>(target)].item;
    // A drop on a file-system folder row goes into that folder. A drop on any other row, or none,
    // goes into the shown folder.
    if (item.folder && item.isFileSystem()) folder = item.id.path;
  }
  if (!dropInto(paths, folder, effect)) return false;
  // Resync shows the dropped items here, since a drop into this folder does not remove itself from
  // the view.
  Resync();
  return true;
}

int TShellFileList::linkNotify(int code, const ShellItemId* folder) {
  switch (code) {
    case link_code::kFolderChanged:
      if (folder == nullptr) return 0;
      try {
        browser_.setFolderId(*folder);
        Reload();
      } catch (const EShellError&) {
        // An unreadable folder leaves the list empty and not populating, without raising
        // OnPopulated.
        const bool hadSelection = SelectedCount() > 0;
        stopReading();
        stopSorting();
        populating_ = false;
        items_.clear();
        ++revision_;
        selectedNames_.reset();
        if (hadSelection && OnSelectItem) OnSelectItem(*this);
      }
      return 0;
    case link_code::kSelectAll:
      SelectAllItems();
      return 0;
    case link_code::kRefresh:
      Reload();
      return 0;
    case link_code::kResync:
      Resync();
      return 0;
    case link_code::kGoUp:
      if (auto parent = parentOf(browser_.FolderItem().id)) openFolder(*parent);
      // Answers 1 even when there is no parent, so the sender does not go up either.
      return 1;
    default:
      return 0;
  }
}

void TShellFileList::removeFromView(const std::vector<std::string>& paths) {
  // Rows are removed in place, so a running sort is stopped and restarted after.
  const bool resort = stopSorting();
  ++revision_;
  bool selectionLost = false;
  std::erase_if(items_, [&](const TShellListItem& entry) {
    const bool gone = entry.item.isFileSystem() &&
                      std::find(paths.begin(), paths.end(), itemPath(entry.item)) != paths.end();
    selectionLost = selectionLost || (gone && entry.selected);
    return gone;
  });
  if (focused_ >= Count()) focused_ = -1;
  if (resort) sortItems();
  if (selectionLost) selectionChanged();
}

void TShellFileList::markCut(const std::vector<std::string>& paths) {
  ++revision_;
  ++marks_;
  for (auto& entry : items_) {
    // Every row's flag is set afresh, so earlier cut marks are cleared and an empty list clears
    // them all.
    entry.cut = entry.item.isFileSystem() &&
                std::find(paths.begin(), paths.end(), itemPath(entry.item)) != paths.end();
  }
}

void TShellFileList::beginPaste() {
  pasting_ = true;
  // The pending refresh and the watch stop, so the paste's own changes cannot start a Resync
  // midway.
  refreshTimer_.setEnabled(false);
  browser_.setWatching(false);
}

void TShellFileList::endPaste() {
  pasting_ = false;
  browser_.setWatching(true);
  // One Resync picks up every pasted item.
  Resync();
}

}  // namespace vaultine::shell
