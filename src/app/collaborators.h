// What the main window model needs from the components it owns but that
// live elsewhere (folder tree, file list, skins, tips, shell registration,
// window animation). Each is an interface; minimal working versions are in
// minimal_collaborators.h and the full components replace them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vaultine::app {

// One entry of the command table: a control and what clicking it runs.
struct TCommand {
  std::string control;
  std::string caption;  // caption or hint
  std::function<void()> run;
};

// A menu entry; `items` for a submenu, no `run` and empty caption for a separator.
struct TMenuEntry {
  std::string name;
  std::string caption;
  std::function<void()> run;
  std::vector<TMenuEntry> items;
  bool isDefault = false;
};

// ShellTree1: the folder tree.
class ShellFolderTree {
 public:
  virtual ~ShellFolderTree() = default;
  virtual std::string SelectedFolder() const = 0;
  // Selects a folder; raises OnChange when the selection changes.
  virtual void setSelectedFolder(const std::string& folder) = 0;
  // Selects the parent of the selected folder, when both exist.
  virtual void SelectParent() = 0;
  // Brings the display up to date with the disk.
  virtual void Refresh() = 0;

  std::function<void()> OnChange;
};

enum class TViewStyle { Icons, Report, List };

// ShellList1: the file list.
class ShellFileList {
 public:
  virtual ~ShellFileList() = default;
  virtual std::string Path() const = 0;
  // Shows a folder; setting it (even to the same folder) re-reads it.
  virtual void setPath(const std::string& folder) = 0;
  // Captions of the items, in display order.
  virtual std::vector<std::string> Items() const = 0;
  // How many items there are, without copying their captions.
  virtual std::size_t ItemCount() const { return Items().size(); }
  virtual std::vector<std::string> SelectedNames() const = 0;
  virtual void selectItem(int index) = 0;
  // Makes exactly these items the selection (the view's own selection).
  virtual void setSelection(const std::vector<int>& indices) {
    for (int i : indices) selectItem(i);
  }
  virtual void SelectAllItems() = 0;
  // Re-reads the folder and leaves nothing selected.
  virtual void Reload() = 0;
  // A large folder goes on being read after setPath and Reload return;
  // this reads the rest now, for a caller that needs every item.
  virtual void FinishPopulating() {}
  virtual TViewStyle ViewStyle() const = 0;
  virtual void setViewStyle(TViewStyle style) = 0;

  std::function<void()> OnSelectItem;
  // Every item of the folder is in (when shown or re-read, at once or later).
  std::function<void()> OnPopulated;
};

// The skin menu: MN1Click with the entry named "Mn<number>".
class SkinHandler {
 public:
  virtual ~SkinHandler() = default;
  // Applies the skin of the named menu entry (names compared without case);
  // false when no entry has that name.
  virtual bool MN1Click(const std::string& entryName) = 0;
};

// SE12Click: opens the tips window.
class TipsCommand {
 public:
  virtual ~TipsCommand() = default;
  virtual void SE12Click() = 0;
};

// Shell entries: the autorun box handler and the start-up registration.
class ShellRegistration {
 public:
  virtual ~ShellRegistration() = default;
  // Returns the option in force, which the desktop may have decided.
  virtual bool CB5Click(bool checked) = 0;
  virtual void Button8Click() = 0;  // context-menu verbs
  virtual void Button7Click() = 0;  // file association check
};

// KVFormAnim1.
class FormAnimation {
 public:
  virtual ~FormAnimation() = default;
  virtual void DisappearRectangle() = 0;
};

// TForm3, the About window.
class AboutWindow {
 public:
  virtual ~AboutWindow() = default;
  virtual void ShowModal() = 0;
};

// The Help menu's commands.
class HelpCommands {
 public:
  virtual ~HelpCommands() = default;
  virtual void SE13Click() = 0;               // Contents
  virtual void SE7Click() = 0;                // Flash help
  virtual void Posezunequestion1Click() = 0;  // Ask a question
  virtual void AideHtml1Click() = 0;          // Help Htm
  virtual void AideHtml2Click() = 0;          // Help Html
  virtual void Siteinternet1Click() = 0;      // Internet
};

// TrayIcon1 as the main window drives it.
class TrayControl {
 public:
  virtual ~TrayControl() = default;
  virtual void HideMainWindow() = 0;
  virtual void RestoreMainWindow() = 0;
  virtual void ShowBalloon(const std::string& title, const std::string& text, int iconKind,
                           int timeoutSeconds) = 0;
};

struct Collaborators {
  std::unique_ptr<ShellFolderTree> tree;
  std::unique_ptr<ShellFileList> list;
  std::unique_ptr<SkinHandler> skins;
  std::unique_ptr<TipsCommand> tips;
  std::unique_ptr<ShellRegistration> shell;
  std::unique_ptr<FormAnimation> animation;
  std::unique_ptr<AboutWindow> about;
  std::unique_ptr<HelpCommands> help;
  std::unique_ptr<TrayControl> tray;
};

}  // namespace vaultine::app
