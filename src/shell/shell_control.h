// What the folder tree and the file list share: the link, the navigator,
// the clipboard and launcher they use, the context-menu verbs and how file
// operations are reported.
//
// Operation codes reported through OnOperation (Files are full paths):
//   4, 5, 134  the selected items were dragged out (other, copy, move);
//   9, 10      items were dropped in (copy, move), Destination the folder;
//   144        items vanished from the shown folder (found by the refresh);
//   192        items were moved to the Trash;
//   289, 290   the clipboard was pasted (copy, move), Destination the folder;
//   512        an item was renamed, Destination its new name.
// A code with bit 0x40 removes the reported items from the view first; a
// code with any of the bits 0x2C2 then asks the linked controls to
// resynchronise with the disk.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "shell/shell_browser.h"
#include "shell/shell_clipboard.h"
#include "shell/shell_launcher.h"
#include "shell/shell_link.h"

namespace vaultine::shell {

namespace shell_op {
constexpr int kDraggedOther = 4;
constexpr int kDraggedCopy = 5;
constexpr int kDroppedCopy = 9;
constexpr int kDroppedMove = 10;
constexpr int kDraggedMove = 134;
constexpr int kVanished = 144;
constexpr int kDeleted = 192;
constexpr int kPastedCopy = 289;
constexpr int kPastedMove = 290;
constexpr int kRenamed = 512;
constexpr int kRemoveFromView = 0x40;
constexpr int kResyncLinked = 0x2C2;
}  // namespace shell_op

// An entry of a control's own popup menu (shown before the shell's verbs).
struct TShellMenuItem {
  std::string caption;
  std::function<void()> onClick;
};

// A shell verb as a context menu shows it.
struct TShellVerb {
  std::string verb;  // "open", "cut", "copy", "paste", "delete", "rename"
  std::string caption;
  bool enabled = true;
  bool isDefault = false;
};

enum class TVerbResult {
  Done,
  NotDone,    // cancelled, refused or failed
  StartEdit,  // "rename": the view starts editing the caption
};

enum class TShellKey { Delete, A, C, V, X, F2, F5, F10, Backspace, Enter, ContextMenu, Other };

// What the view does after a key the control handled.
enum class TKeyAction { None, Handled, StartEdit, ShowContextMenu };

enum class TDropEffect { None, Copy, Move, Link };

class TShellControl : public TShellLinkClient {
 public:
  using TOnOperation =
      std::function<void(TShellControl& Sender, int Operation,
                         const std::vector<std::string>& Files, const std::string& Destination)>;

  TShellControl(platform::Host& host, std::string className);
  ~TShellControl() override;
  TShellControl(const TShellControl&) = delete;
  TShellControl& operator=(const TShellControl&) = delete;

  TShellViewLink* ShellLink() const { return link_; }
  void setShellLink(TShellViewLink* link);

  bool OleDragDrop() const { return oleDragDrop_; }
  void setOleDragDrop(bool value) { oleDragDrop_ = value; }
  bool ShellContextMenu() const { return shellContextMenu_; }
  void setShellContextMenu(bool value) { shellContextMenu_ = value; }
  // A read-only control refuses "delete", "cut" and "paste" (unless an
  // OnContextMenuSelect handler decides).
  bool ReadOnly() const { return readOnly_; }
  void setReadOnly(bool value) { readOnly_ = value; }
  // True while the form that owns the control is being loaded.
  bool Loading() const { return loading_; }
  void setLoading(bool value) { loading_ = value; }

  std::string Version() const { return className_ + " V2.4"; }
  // The control's name, for the host's focus requests ("ShellList1").
  std::string Name;

  TShellBrowser& Browser() { return browser_; }
  const TShellBrowser& Browser() const { return browser_; }
  void setOnContextMenuSelect(TShellBrowser::TOnContextMenuSelectEvent handler) {
    browser_.OnContextMenuSelect = std::move(handler);
  }

  // Where copies, cuts and drags go, and what opens files; the defaults are
  // the process clipboard and xdg-open.
  void setClipboard(TShellClipboard* clipboard) { clipboard_ = clipboard; }
  TShellClipboard& Clipboard() const { return *clipboard_; }
  void setLauncher(TShellLauncher* launcher) { launcher_ = launcher; }

  std::vector<TShellMenuItem> PopupMenu;
  TOnOperation OnOperation;

 protected:
  // Runs a shell verb (other than "rename") on `paths`; "paste" goes into
  // `folder`. Asks OnContextMenuSelect first.
  TVerbResult runVerb(const std::string& verb, const std::vector<std::string>& paths,
                      const std::string& folder);
  // Copies or moves dropped items into `folder` and reports them.
  bool dropInto(const std::vector<std::string>& paths, const std::string& folder,
                TDropEffect effect);
  // Reports an operation with the rules of its code.
  void report(int operation, const std::vector<std::string>& files, const std::string& destination);
  void showError(const std::string& text);
  bool clipboardHasFiles() const { return readFiles(*clipboard_).has_value(); }
  void tellLinkFolderChanged(const ShellItemId& folder);

  // Removes the items of these paths from the view (code bit 0x40).
  virtual void removeFromView(const std::vector<std::string>& paths) = 0;
  // Draws these items as cut (and no others).
  virtual void markCut(const std::vector<std::string>& paths) = 0;
  // Around a paste into this control's own folder.
  virtual void beginPaste() {}
  virtual void endPaste() {}

  platform::Host& host_;
  TShellBrowser browser_;

 private:
  std::string className_;
  TShellViewLink* link_ = nullptr;
  TShellClipboard* clipboard_;
  TShellLauncher* launcher_;
  bool oleDragDrop_ = true;
  bool shellContextMenu_ = true;
  bool readOnly_ = false;
  bool loading_ = false;
};

// The full path of an item without the trailing "/" of a folder.
std::string itemPath(const ShellItem& item);

}  // namespace vaultine::shell
