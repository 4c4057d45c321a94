// The listing: the selected items of the file list become the sorted work
// list, searching selected folders one after the other, then the batch of
// BatchKind runs. The visible list and the count follow the accumulator at
// most every 100 ms (and always at the end), which keeps a listing of many
// files linear in practice.
#include "batch/batch_form.h"
#include "platform/fs.h"

namespace vaultine::batch {
namespace {

constexpr int64_t kListingRefreshMs = 100;
constexpr const char* kListingText = "Listing files. Please wait ...";
constexpr const char* kUnreadableFoldersText =
    "These folders could not be read; the files in them are left as they are:\n";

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
      SkinListBox3.Items = program_.FoundFiles->Strings();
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
  program_.FoundFiles->Clear();
  La6.Caption = kListingText;
  SkinListBox2.Items = selectedNames();
  showListingCount(true);
  for (int i = static_cast<int>(SkinListBox2.Items.size()) - 1; i >= 0; --i) {
    if (ConfirmStop()) {
      showListingCount(true);
      listing_ = false;
      stopBatch();
      return;
    }
    const std::string path = CurrentFolder + SkinListBox2.Items[static_cast<std::size_t>(i)];
    if (platform::isDirectory(path) || path == ProgramFile) continue;
    program_.FoundFiles->Add(path);
    SkinListBox2.Items.erase(SkinListBox2.Items.begin() + i);
    showListingCount(false);
  }
  showListingCount(true);
  ListBox1.Items = SkinListBox3.Items;
  startNextSearch();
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
  if ((FileInfo.attr & shell::fa::kDirectory) != 0 || path == ProgramFile) return;
  program_.FoundFiles->Add(path);
  // A large folder keeps the search busy for a while: each time the count
  // is shown, the window gets its turn and a Stop is honoured at once.
  if (showListingCount(false) && !listingStopped_ && ConfirmStop()) {
    listingStopped_ = true;
    FindFile1.Abort();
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

void TBatchForm::finishListing() {
  listing_ = false;
  showListingCount(true);
  ListBox1.Items = SkinListBox3.Items;
  ResetFeedback();
  // Said before the work starts, so that the end of the batch (which
  // counts only the files it was given) is not taken for the whole of the
  // selection.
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
