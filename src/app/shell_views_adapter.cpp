// Adapters from the shell models to the main window's interfaces.
#include "app/shell_views_adapter.h"

#include "app/minimal_collaborators.h"
#include "shell/shell_namespace.h"

namespace vaultine::app {

// link_ is declared before tree_, so it is built first and destroyed last. Holding the shared
// pointer keeps the link alive for as long as tree_ may point at it.
ShellTreeAdapter::ShellTreeAdapter(platform::Host& host,
                                   std::shared_ptr<shell::TShellViewLink> link)
    : link_(std::move(link)), tree_(host) {
  tree_.Name = "ShellTree1";
  tree_.setShellLink(link_.get());
  tree_.setRootedAt(shell::SF_DESKTOP);
  tree_.setSpecialFolder(shell::SF_DRIVES);
  // The adapter's own OnChange is tested on every event, so it may be left unset or bound after
  // construction.
  tree_.OnChange = [this](shell::TShellFolderTree&) {
    if (OnChange) OnChange();
  };
}

// The callback that captures this is cleared and tree_ is detached from the shared link before the
// members are destroyed. The list adapter may still hold the link at that point.
ShellTreeAdapter::~ShellTreeAdapter() {
  tree_.OnChange = nullptr;
  tree_.setShellLink(nullptr);
}

// host_ is kept only for setPath's error box. The list joins the same link the tree uses when both
// are made by shellCollaborators.
ShellListAdapter::ShellListAdapter(platform::Host& host,
                                   std::shared_ptr<shell::TShellViewLink> link)
    : host_(host), link_(std::move(link)), list_(host) {
  list_.Name = "ShellList1";
  // Every file: "*.*" would hide names without a period, common here
  // (README, Makefile, programs), so they could not be chosen, a folder's
  // batch would take files the user never saw, and a decrypted one would
  // seem to vanish.
  list_.setFilter("*");
  list_.setSpecialFolder(shell::SF_DRIVES);
  list_.setShellLink(link_.get());
  list_.setMultiSelect(true);
  list_.setViewStyle(shell::vsIcon);
  list_.OnSelectItem = [this](shell::TShellFileList&) {
    if (OnSelectItem) OnSelectItem();
  };
  list_.OnPopulated = [this](shell::TShellFileList&) {
    if (OnPopulated) OnPopulated();
  };
}

// The teardown matches the tree adapter's: both lambdas that capture this are cleared, then the
// list leaves the shared link.
ShellListAdapter::~ShellListAdapter() {
  list_.OnSelectItem = nullptr;
  list_.OnPopulated = nullptr;
  list_.setShellLink(nullptr);
}

// An EShellError is shown in an error box and not rethrown, so the caller never sees it.
// Exceptions of other types pass through.
void ShellListAdapter::setPath(const std::string& folder) {
  try {
    list_.setPath(folder);
  } catch (const shell::EShellError& e) {
    host_.messageBox(e.what(), "Vaultine 2005", platform::mb::kErrorOk);
  }
}

// Only each item's caption is copied, in the list's own order.
std::vector<std::string> ShellListAdapter::Items() const {
  std::vector<std::string> captions;
  captions.reserve(list_.Items().size());
  for (const auto& item : list_.Items()) captions.push_back(item.caption);
  return captions;
}

// Any style other than report or list, icon included, is reported as Icons.
TViewStyle ShellListAdapter::ViewStyle() const {
  switch (list_.ViewStyle()) {
    case shell::vsReport:
      return TViewStyle::Report;
    case shell::vsList:
      return TViewStyle::List;
    default:
      return TViewStyle::Icons;
  }
}

void ShellListAdapter::setViewStyle(TViewStyle style) {
  switch (style) {
    case TViewStyle::Report:
      list_.setViewStyle(shell::vsReport);
      break;
    case TViewStyle::List:
      list_.setViewStyle(shell::vsList);
      break;
    case TViewStyle::Icons:
      list_.setViewStyle(shell::vsIcon);
      break;
  }
}

// One new link is shared by the tree and the list. The remaining parts stay as
// minimalCollaborators() made them.
Collaborators shellCollaborators(platform::Host& host) {
  Collaborators parts = minimalCollaborators();
  auto link = std::make_shared<shell::TShellViewLink>();
  parts.tree = std::make_unique<ShellTreeAdapter>(host, link);
  parts.list = std::make_unique<ShellListAdapter>(host, link);
  return parts;
}

}  // namespace vaultine::app
