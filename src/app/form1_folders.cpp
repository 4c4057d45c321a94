// TForm1 folder handling: the tree's folder changes, the history, the
// refresh and view buttons, the blink timers, and the folder as a stopped
// batch left it.
#include <unordered_set>

#include "app/form1.h"

namespace vaultine::app {

void TForm1::ShellTree1Change() {
  SE4Click();
  const std::string selected = parts_.tree->SelectedFolder();
  showTreeFolder(selected);
  showFolderStatus();

  if (!HistoryNavigating) {
    while (static_cast<int>(KvListBox4.Items.size()) - 1 > KvListBox4.ItemIndex) {
      host_.processMessages();
      KvListBox4.Items.pop_back();
    }
    KvListBox4.Items.push_back(selected);
    KvListBox4.ItemIndex = static_cast<int>(KvListBox4.Items.size()) - 1;
  }
  HistoryNavigating = false;
  updateHistoryButtons();
  if (!CommandLineFile.empty()) T5.setEnabled(true);
}

void TForm1::showFolderStatus() {
  const std::size_t n = parts_.list->ItemCount();
  shownItemCount_ = n;
  if (n == 0) {
    Label2.Caption = "No file in the selected directory";
    Image1.Picture = "Image2";
    return;
  }
  Image1.Picture = "Image3";
  Label2.Caption = n == 1 ? "1 file in the selected directory"
                          : std::to_string(n) + " files int he selected directory";
}

void TForm1::SyncFolderStatus() {
  if (shown_ && parts_.list->ItemCount() != shownItemCount_) showFolderStatus();
}

void TForm1::updateHistoryButtons() {
  const int last = static_cast<int>(KvListBox4.Items.size()) - 1;
  SkinButton20.Enabled = !KvListBox4.Items.empty() && KvListBox4.ItemIndex > 0;
  SkinButton21.Enabled = KvListBox4.ItemIndex < last;
}

void TForm1::ShellTree1Click() { SE4Click(); }

void TForm1::ShellList1SelectItem() {
  // The user's own selection replaces the dropped items.
  droppedNames_.clear();
  showSelectionStatus();
}

void TForm1::showSelectionStatus() {
  const std::size_t k = selectedNames().size();
  if (k == 0) {
    Label3.Caption = "No selected file";
  } else if (k == 1) {
    Label3.Caption = "1 selected file or directory";
  } else {
    Label3.Caption = std::to_string(k) + " selected files or directories";
  }
}

void TForm1::BatchStopped() {
  ShowFileListPage();
  // A large folder is read in slices: every item is needed to select.
  parts_.list->FinishPopulating();
  showFolderStatus();
  // The items of the shown folder that hold a file left as it was: a
  // second Encrypt goes on with what the stop left.
  std::unordered_set<std::string> holding;
  for (const std::string& file : LeftFiles()) {
    if (file.size() <= CurrentFolder.size() ||
        file.compare(0, CurrentFolder.size(), CurrentFolder) != 0) {
      continue;
    }
    const std::size_t end = file.find('/', CurrentFolder.size());
    holding.insert(file.substr(CurrentFolder.size(), end == std::string::npos
                                                         ? std::string::npos
                                                         : end - CurrentFolder.size()));
  }
  std::vector<int> rows;
  const std::vector<std::string> items = parts_.list->Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (holding.count(items[i]) != 0) rows.push_back(static_cast<int>(i));
  }
  parts_.list->setSelection(rows);
  showSelectionStatus();
  if (!SkinListBox3.Items.empty()) SE5Click();
  ask(StopReport(), platform::mb::kInformationOk);
}

void TForm1::SkinButton23Click() {
  HistoryNavigating = true;
  parts_.tree->Refresh();
  showFolder(parts_.tree->SelectedFolder());
}

// The batches build their paths from CurrentFolder and the names the list
// shows, so both always change together.
void TForm1::showFolder(const std::string& folder) {
  followFolder(folder);
  parts_.list->setPath(folder);
}

void TForm1::showTreeFolder(const std::string& folder) {
  const std::string shown = parts_.list->Path();
  // (Computer's path is empty, the file system's "/".)
  if (shown.empty() == folder.empty() && asFolder(shown) == asFolder(folder)) {
    // A list linked to the tree has followed it and read the folder already.
    followFolder(folder);
  } else {
    showFolder(folder);
  }
}

void TForm1::followFolder(const std::string& folder) {
  droppedNames_.clear();
  CurrentFolder = asFolder(folder);
}

std::string TForm1::asFolder(const std::string& folder) {
  return folder.empty() || folder.back() != '/' ? folder + '/' : folder;
}

void TForm1::SkinButton13Click() {
  ViewStyle = 1;
  parts_.list->setViewStyle(TViewStyle::Icons);
}

void TForm1::SkinButton15Click() {
  ViewStyle = 2;
  parts_.list->setViewStyle(TViewStyle::Report);
}

void TForm1::SkinButton14Click() {
  ViewStyle = 3;
  parts_.list->setViewStyle(TViewStyle::List);
}

}  // namespace vaultine::app
