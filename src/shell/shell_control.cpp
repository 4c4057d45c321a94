// Verbs, drops and reports shared by the tree and the list.
#include "shell/shell_control.h"

#include <unistd.h>

#include "shell/shell_file_ops.h"
#include "shell/shell_trash.h"

namespace vaultine::shell {
namespace {

// access with F_OK follows symbolic links, so a link whose target is gone counts as absent here.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

// Strips one trailing "/" but keeps a lone "/", so the root stays "/" while "/a/b/" becomes
// "/a/b".
std::string itemPath(const ShellItem& item) {
  std::string path = item.id.path;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The clipboard and launcher start as the process-wide ones and stay pointers, so setClipboard and
// setLauncher can swap them later without owning them.
TShellControl::TShellControl(platform::Host& host, std::string className)
    : host_(host),
      browser_(host),
      className_(std::move(className)),
      clipboard_(&processClipboard()),
      launcher_(&defaultLauncher()) {}

// Detaching here keeps the link from calling into this control after it is destroyed.
TShellControl::~TShellControl() { setShellLink(nullptr); }

// Setting the same link again does nothing. The attach callback clears link_ when the link is
// destroyed first, so the destructor's detach never reaches a dead link.
void TShellControl::setShellLink(TShellViewLink* link) {
  if (link == link_) return;
  if (link_ != nullptr) link_->detach(*this);
  link_ = link;
  if (link_ != nullptr) link_->attach(*this, [this] { link_ = nullptr; });
}

void TShellControl::tellLinkFolderChanged(const ShellItemId& folder) {
  if (link_ != nullptr) link_->folderChanged(*this, folder);
}

void TShellControl::showError(const std::string& text) {
  host_.messageBox(text, "Vaultine 2005", platform::mb::kErrorOk);
}

// Removal from the view comes before OnOperation, so the handler already sees the updated view.
// Example: kDeleted (192 = 0xC0) has bit 0x40 and shares 0xC0 with 0x2C2, so it removes, reports
// and resyncs. kPastedCopy (289 = 0x121) does neither.
void TShellControl::report(int operation, const std::vector<std::string>& files,
                           const std::string& destination) {
  if (operation & shell_op::kRemoveFromView) removeFromView(files);
  if (OnOperation) OnOperation(*this, operation, files, destination);
  if ((operation & shell_op::kResyncLinked) && link_ != nullptr) {
    link_->broadcast(*this, link_code::kResync);
  }
}

TVerbResult TShellControl::runVerb(const std::string& verb, const std::vector<std::string>& paths,
                                   const std::string& folder) {
  // With an OnContextMenuSelect handler, the handler alone decides, even on a read-only control.
  const bool changesFiles = verb == "delete" || verb == "cut" || verb == "paste";
  if (browser_.OnContextMenuSelect) {
    bool execute = true;
    browser_.OnContextMenuSelect(browser_, verb, execute);
    if (!execute) return TVerbResult::NotDone;
  } else if (readOnly_ && changesFiles) {
    return TVerbResult::NotDone;
  }

  if (verb == "open") {
    // Each path is opened even after a failure, because open is called before `&& all`. An empty
    // list gives NotDone.
    bool all = !paths.empty();
    for (const std::string& path : paths) all = launcher_->open(path) && all;
    return all ? TVerbResult::Done : TVerbResult::NotDone;
  }
  if (verb == "copy" || verb == "cut") {
    if (paths.empty()) return TVerbResult::NotDone;
    putFiles(*clipboard_, verb == "cut", paths);
    // A copy passes an empty list, so any earlier cut marks are cleared.
    markCut(verb == "cut" ? paths : std::vector<std::string>{});
    return TVerbResult::Done;
  }
  if (verb == "delete") {
    std::vector<std::string> gone;
    for (const std::string& path : paths) {
      std::string error;
      // The error is shown, but whether the item still exists decides if it is reported.
      if (!moveToTrash(path, nullptr, &error)) showError(error);
      // Only what really left counts as deleted.
      if (!exists(path)) gone.push_back(path);
    }
    if (gone.empty()) return TVerbResult::NotDone;
    report(shell_op::kDeleted, gone, "");
    return TVerbResult::Done;
  }
  if (verb == "paste") {
    const auto files = readFiles(*clipboard_);
    if (!files || folder.empty()) return TVerbResult::NotDone;
    std::vector<std::string> pasted;
    // The begin/end hooks bracket the whole loop, so the view handles the pasted items once at the
    // end.
    beginPaste();
    for (const std::string& source : files->paths) {
      std::string error;
      const bool ok = files->cut ? moveInto(source, folder, nullptr, &error)
                                 : copyInto(source, folder, nullptr, &error);
      if (ok) {
        pasted.push_back(source);
      } else {
        showError(error);
      }
    }
    endPaste();
    if (pasted.empty()) return TVerbResult::NotDone;
    // What was cut is gone from where the clipboard says it is.
    if (files->cut) clipboard_->clear();
    // After a move the first source no longer exists. A move into its own folder leaves it in
    // place and is reported as a copy.
    report(exists(pasted.front()) ? shell_op::kPastedCopy : shell_op::kPastedMove, pasted, folder);
    return TVerbResult::Done;
  }
  return TVerbResult::NotDone;
}

bool TShellControl::dropInto(const std::vector<std::string>& paths, const std::string& folder,
                             TDropEffect effect) {
  // Only Copy and Move are carried out. None, Link, an empty list or no folder return false
  // without reporting.
  if (folder.empty() || paths.empty() ||
      (effect != TDropEffect::Copy && effect != TDropEffect::Move)) {
    return false;
  }
  std::vector<std::string> dropped;
  for (const std::string& source : paths) {
    std::string error;
    const bool ok = effect == TDropEffect::Move ? moveInto(source, folder, nullptr, &error)
                                                : copyInto(source, folder, nullptr, &error);
    if (ok) {
      dropped.push_back(source);
    } else {
      showError(error);
    }
  }
  if (dropped.empty()) return false;
  // kDroppedMove (10) shares bit 0x2 with 0x2C2, so linked controls resync. kDroppedCopy (9)
  // shares no bit and does not.
  report(effect == TDropEffect::Move ? shell_op::kDroppedMove : shell_op::kDroppedCopy, dropped,
         folder);
  return true;
}

}  // namespace vaultine::shell
