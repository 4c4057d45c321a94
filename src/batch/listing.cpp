// The listing: the selected items of the file list become the sorted work
// list, searching selected folders one after the other, then the batch of
// BatchKind runs. The visible list and the count follow the accumulator at
// most every 100 ms (and always at the end), which keeps a listing of many
// files linear in practice.
//
// The listing looks at every entry through its folder's descriptor without
// following links, keeps only regular files, and remembers which file
// (device and inode) each one is, so that every later step acts on that
// file or on nothing.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "batch/batch_form.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::batch {
namespace {

constexpr int64_t kListingRefreshMs = 100;
// Between two refreshes a large folder keeps its search busy: the window
// still gets a turn (and a Stop is still honoured) at least this often.
constexpr int64_t kListingTurnMs = 5;
constexpr const char* kListingText = "Listing files. Please wait ...";
constexpr const char* kUnreadableFoldersText =
    "These folders could not be read; the files in them are left as they are:\n";
constexpr const char* kSkippedText = "These items of the selection were left as they are:\n";

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

// The count shown is always the number of lines of the visible list; the
// list itself follows the accumulator when `force` is set or 100 ms passed.
// True when it did.
bool TBatchForm::showListingCount(bool force) {
  const int64_t now = host_.tickCount();
  bool refreshed = false;
  if (force || now - lastListingUpdate_ >= kListingRefreshMs) {
    lastListingUpdate_ = now;
    refreshed = true;
    if (static_cast<int>(SkinListBox3.Items.size()) != program_.FoundFiles->Count() || force) {
      program_.FoundFiles->CopyTo(SkinListBox3.Items);
    }
  }
  La6.Caption = std::string(kListingText) + " [ " + std::to_string(SkinListBox3.Items.size()) + "]";
  return refreshed;
}

void TBatchForm::SkinButton3Click() {
  if (refuseRelativeFolder()) return;
  if (!program_.FoundFiles) program_.FoundFiles = std::make_unique<TFoundFiles>();
  batchRunning_ = true;
  listing_ = true;
  problems_.clear();
  unreadableFolders_.clear();
  skipped_.clear();
  doneCount_ = 0;
  program_.FoundFiles->Clear();
  identitiesListed_ = true;
  La6.Caption = kListingText;
  SkinListBox2.Items = selectedNames();
  selectionFolder_.clear();
  for (const std::string& name : SkinListBox2.Items) {
    selectionFolder_ =
        platform::commonFolder(selectionFolder_, platform::extractFilePath(CurrentFolder + name));
  }
  showListingCount(true);
  for (int i = static_cast<int>(SkinListBox2.Items.size()) - 1; i >= 0; --i) {
    if (ConfirmStop()) {
      showListingCount(true);
      listing_ = false;
      stopBatch();
      return;
    }
    const std::string path = CurrentFolder + SkinListBox2.Items[static_cast<std::size_t>(i)];
    if (path == ProgramFile) continue;
    // A selected item is looked at itself, never through a link: a link
    // named in the selection is refused, a folder is searched below.
    platform::Folder parent;
    struct stat st {};
    if (parent.open(platform::folderPart(path)) && parent.statEntry(platform::namePart(path), st) &&
        S_ISDIR(st.st_mode)) {
      continue;
    }
    if (parent.isOpen() && parent.statEntry(platform::namePart(path), st)) {
      listEntry(parent, path);
    } else {
      // Gone: the engine names it when it cannot read it.
      program_.FoundFiles->Add(path);
    }
    SkinListBox2.Items.erase(SkinListBox2.Items.begin() + i);
    showListingCount(false);
  }
  showListingCount(true);
  ListBox1.Items = SkinListBox3.Items;
  startNextSearch();
}

void TBatchForm::skip(const std::string& path, const std::string& reason) {
  skipped_.push_back({path, quoted(path) + " was skipped: " + reason});
}

void TBatchForm::listEntry(const platform::Folder& folder, const std::string& path) {
  struct stat st {};
  if (!folder.statEntry(platform::namePart(path), st)) {
    if (errno != ENOENT) skip(path, std::strerror(errno));
    return;
  }
  listEntryAs(path, st);
}

void TBatchForm::listEntryAs(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return;
  if (S_ISLNK(st.st_mode)) return skip(path, "it is a symbolic link (links are not followed)");
  if (!S_ISREG(st.st_mode)) return skip(path, platform::kNotRegularFile);
  program_.FoundFiles->Add(path, platform::identityOf(st));
}

// A folder listing gives each entry's type and inode number: a look-up
// per entry (the larger part of a listing's time) is needed only where the
// type is missing, or where the folder the walk listed is not the one open
// here, or where the file system's listings may not give true inode numbers.
// A listed identity that is wrong all the same only makes the file's step
// refuse it later, as the name is checked against it before acting.
bool TBatchForm::listedAs(const std::string& folderText, const platform::Folder& folder,
                          const shell::ListedEntry& listed, struct stat& st) {
  mode_t type = 0;
  switch (listed.type) {
    case DT_REG:
      type = S_IFREG;
      break;
    case DT_DIR:
      type = S_IFDIR;
      break;
    case DT_LNK:
      type = S_IFLNK;
      break;
    case DT_FIFO:
      type = S_IFIFO;
      break;
    case DT_CHR:
      type = S_IFCHR;
      break;
    case DT_BLK:
      type = S_IFBLK;
      break;
    case DT_SOCK:
      type = S_IFSOCK;
      break;
    default:
      return false;
  }
  if (listed.inode == 0) return false;
  if (folderText != exactFolderPath_) {
    exactFolderPath_ = folderText;
    exactFolder_ = folder.identityIfListingsExact();
  }
  if (!exactFolder_ ||
      !(*exactFolder_ == platform::FileIdentity{listed.folderDevice, listed.folderInode})) {
    return false;
  }
  st = {};
  st.st_mode = type;
  st.st_dev = static_cast<dev_t>(exactFolder_->device);
  st.st_ino = static_cast<ino_t>(listed.inode);
  return true;
}

void TBatchForm::openSearchRoot(const std::string& path) {
  searchRootPath_ = path;
  while (searchRootPath_.size() > 1 && searchRootPath_.back() == '/') searchRootPath_.pop_back();
  eventFolderPath_.clear();
  eventFolderOpen_ = false;
  exactFolderPath_.clear();
  platform::Folder parent;
  if (!parent.open(platform::folderPart(searchRootPath_)) ||
      !searchRoot_.openBelow(parent, platform::namePart(searchRootPath_))) {
    searchRoot_ = platform::Folder();
  }
}

const platform::Folder* TBatchForm::searchedFolder(const std::string& folder) {
  if (!searchRoot_.isOpen()) return nullptr;
  if (folder == searchRootPath_) return &searchRoot_;
  if (folder != eventFolderPath_) {
    eventFolderPath_ = folder;
    eventFolderOpen_ =
        folder.size() > searchRootPath_.size() + 1 &&
        folder.compare(0, searchRootPath_.size(), searchRootPath_) == 0 &&
        folder[searchRootPath_.size()] == '/' &&
        eventFolder_.openBelow(searchRoot_, folder.substr(searchRootPath_.size() + 1));
  }
  return eventFolderOpen_ ? &eventFolder_ : nullptr;
}

// Searches the first pending folder, or dispatches when none is left. The
// searches run one after the other here rather than nested inside each
// other's completion events; the events come in the same order.
void TBatchForm::startNextSearch() {
  while (listing_) {
    if (SkinListBox2.Items.empty()) {
      finishListing();
      return;
    }
    FindFile1.setLocation(CurrentFolder + SkinListBox2.Items.front());
    openSearchRoot(CurrentFolder + SkinListBox2.Items.front());
    showListingCount(false);
    searchCompleted_ = false;
    listingStopped_ = false;
    try {
      FindFile1.Execute();
    } catch (const std::exception&) {
    }
    if (listingStopped_) {
      listing_ = false;
      showListingCount(true);
      stopBatch();
      return;
    }
    // A search that could not even start still ends for its folder.
    if (!searchCompleted_) FindFile1Complete();
  }
}

void TBatchForm::FindFile1Found(const std::string& Folder, const shell::TSearchRec& FileInfo) {
  std::string path = Folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += FileInfo.name;
  if (path == ProgramFile) return;
  // The search found the name; whether it is a file to work on is decided
  // here, through the folder's descriptor opened from the selected folder
  // without following links (a folder swapped for a link since it was
  // listed is not entered).
  if (const platform::Folder* folder = searchedFolder(Folder)) {
    struct stat st {};
    if (listedAs(Folder, *folder, FileInfo.listed, st)) {
      listEntryAs(path, st);
    } else {
      listEntry(*folder, path);
    }
  } else {
    skip(path, platform::kChangedWhileRunning);
  }
  // A large folder keeps the search busy for a while: each time the count
  // is shown, and between two showings every kListingTurnMs, the window
  // gets its turn and a Stop is honoured at once.
  const bool shown = showListingCount(false);
  const int64_t now = host_.tickCount();
  if ((shown || now - lastListingTurn_ >= kListingTurnMs) && !listingStopped_) {
    lastListingTurn_ = now;
    if (ConfirmStop()) {
      listingStopped_ = true;
      FindFile1.Abort();
    }
  }
}

void TBatchForm::FindFile1FolderError(const std::string& Folder, const std::string& Reason) {
  // The program's own file, when selected, goes to the search like a folder
  // and is passed over there.
  if (Folder == ProgramFile) return;
  unreadableFolders_.push_back("\"" + Folder + "\": " + Reason);
}

void TBatchForm::FindFile1Complete() {
  searchCompleted_ = true;
  if (!SkinListBox2.Items.empty()) SkinListBox2.Items.erase(SkinListBox2.Items.begin());
  ResetFeedback();
}

std::string TBatchForm::skippedReport() const {
  if (skipped_.empty()) return {};
  std::string text = kSkippedText;
  for (const auto& s : skipped_) text += "\n" + s.reason;
  return text;
}

void TBatchForm::finishListing() {
  listing_ = false;
  showListingCount(true);
  ListBox1.Items = copyInSlices(SkinListBox3.Items);
  ResetFeedback();
  // Said before the work starts, so that the end of the batch (which
  // counts only the files it was given) is not taken for the whole of the
  // selection.
  // With nothing left to do, the batch only says that nothing was
  // selected: what was left out, and why, is said first.
  if (ListBox1.Items.empty() && !skipped_.empty()) ask(skippedReport(), platform::mb::kWarningOk);
  if (!unreadableFolders_.empty()) {
    std::string text = kUnreadableFoldersText;
    for (const std::string& line : unreadableFolders_) text += "\n" + line;
    ask(text, platform::mb::kWarningOk);
  }
  DispatchBatch();
}

void TBatchForm::DispatchBatch() {
  switch (BatchKind) {
    case 1:
      Button1Click();
      break;
    case 2:
      if (CB6.Checked()) {
        Button5Click();
      } else {
        Button2Click();
      }
      break;
    case 3:
      Button3Click();
      break;
    case 4:
      Button4Click();
      break;
    default:
      break;
  }
  endBatch();
}

}  // namespace vaultine::batch
