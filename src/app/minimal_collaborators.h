// Minimal working collaborators: a folder tree that holds a path, a file
// list that reads a real folder, and recorders for the rest. The full
// components replace them behind the same interfaces.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/collaborators.h"

namespace vaultine::app {

// Only holds the path it is given and reads nothing from the file system, so Refresh has nothing
// to do.
class SimpleFolderTree : public ShellFolderTree {
 public:
  std::string SelectedFolder() const override { return selected_; }
  void setSelectedFolder(const std::string& folder) override;
  void SelectParent() override;
  void Refresh() override {}

 private:
  // Starts empty until a folder is set.
  std::string selected_;
};

// Reads the folder only in setPath; Items returns a copy of the sorted names.
class SimpleFileList : public ShellFileList {
 public:
  std::string Path() const override { return path_; }
  void setPath(const std::string& folder) override;
  std::vector<std::string> Items() const override { return items_; }
  std::vector<std::string> SelectedNames() const override;
  void selectItem(int index) override;
  void setSelection(const std::vector<int>& indices) override;
  void SelectAllItems() override;
  // Rereads the same folder, which also clears the selection.
  void Reload() override { setPath(path_); }
  TViewStyle ViewStyle() const override { return style_; }
  void setViewStyle(TViewStyle style) override { style_ = style; }

 private:
  std::string path_;
  std::vector<std::string> items_;
  // Indices into items_; the set keeps them ordered and unique.
  std::set<int> selected_;
  // Icons until setViewStyle changes it.
  TViewStyle style_ = TViewStyle::Icons;
};

// Records the skin asked for; knows the entries Mn1 to Mn20.
class RecordingSkinHandler : public SkinHandler {
 public:
  bool MN1Click(const std::string& entryName) override;
  // Each accepted skin number, in call order; rejected names add nothing.
  std::vector<int> applied;
};

class RecordingTipsCommand : public TipsCommand {
 public:
  void SE12Click() override { ++opened; }
  int opened = 0;
};

class RecordingShellRegistration : public ShellRegistration {
 public:
  // Records the call and reports the requested state as the outcome.
  bool CB5Click(bool checked) override {
    calls.push_back(checked ? "CB5Click on" : "CB5Click off");
    return checked;
  }
  void Button8Click() override { calls.push_back("Button8Click"); }
  void Button7Click() override { calls.push_back("Button7Click"); }
  std::vector<std::string> calls;
};

class RecordingAnimation : public FormAnimation {
 public:
  // Counts the calls.
  void DisappearRectangle() override { ++played; }
  int played = 0;
};

class RecordingAbout : public AboutWindow {
 public:
  // Counts the calls.
  void ShowModal() override { ++shown; }
  int shown = 0;
};

class RecordingHelp : public HelpCommands {
 public:
  void SE13Click() override { calls.push_back("SE13Click"); }
  void SE7Click() override { calls.push_back("SE7Click"); }
  void Posezunequestion1Click() override { calls.push_back("Posezunequestion1Click"); }
  void AideHtml1Click() override { calls.push_back("AideHtml1Click"); }
  void AideHtml2Click() override { calls.push_back("AideHtml2Click"); }
  void Siteinternet1Click() override { calls.push_back("Siteinternet1Click"); }
  // One entry per call, in order.
  std::vector<std::string> calls;
};

// Keeps the window's visibility as state and records balloons.
class RecordingTray : public TrayControl {
 public:
  void HideMainWindow() override { windowVisible = false; }
  void RestoreMainWindow() override { windowVisible = true; }
  void ShowBalloon(const std::string& title, const std::string& text, int iconKind,
                   int timeoutSeconds) override {
    // One entry per balloon, its fields joined by "|": ShowBalloon("T", "x", 1, 5) records
    // "T|x|1|5".
    balloons.push_back(title + "|" + text + "|" + std::to_string(iconKind) + "|" +
                       std::to_string(timeoutSeconds));
  }
  // Starts true; only HideMainWindow and RestoreMainWindow change it.
  bool windowVisible = true;
  std::vector<std::string> balloons;
};

// A full set of the above.
Collaborators minimalCollaborators();

}  // namespace vaultine::app
