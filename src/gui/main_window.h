// The main window: Qt widgets bound to the TForm1 model. Widgets hold no
// logic: each signal hands the user's input to the model and calls its
// handler; syncFromModel() then shows the model's state.
#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "gui/qt_host.h"
#include "gui/shell_view_support.h"

class QAction;
class QBoxLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QShortcut;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace vaultine::gui {

class ListBoxModel;
class ShellListView;
class ShellTreeView;
class StrengthMeter;

class MainWindow : public QMainWindow {
  Q_DECLARE_TR_FUNCTIONS(MainWindow)

 public:
  MainWindow(QtHost& host, batch::ProgramState& program, std::vector<std::string> commandLine,
             std::string programFile);
  ~MainWindow() override;

  app::TForm1& form() { return *form_; }
  // Shows the model's state in the widgets.
  void syncFromModel();
  // A later start's paths: the window comes forward (out of the tray too)
  // and selects them, as if they were dropped on it.
  void openRequested(const std::vector<std::string>& paths);
  // Runs when a close is confirmed: quits the event loop (tests replace it).
  std::function<void()> endProgram;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Files and folders dropped from a file manager ("text/uri-list").
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildWidgets();
  void place();
  QWidget* buildFilePage();
  QWidget* buildUndecryptedPage();
  QWidget* buildOptionsPanel();
  void buildMenusAndToolbar();
  // Keys that are no menu entry's: Escape, Return in the confirmation.
  void buildKeyboard();
  // Accessible names and descriptions, and the tab order.
  void describeControls();
  void setToolbarText(bool on);
  // The strength meter and the mismatch mark follow the fields.
  void updatePasswordAids();
  void bindModel();
  // Runs a model handler, then shows the result.
  void run(const std::function<void()>& handler);
  // Puts the folder tree and the file list views on the shell models.
  void bindShellViews();

  QtHost& host_;
  // Outlives the form, whose shell models copy and paste through it.
  QtShellClipboard clipboard_;
  std::unique_ptr<app::TForm1> form_;
  bool firstShow_ = true;
  bool syncing_ = false;

  ShellTreeView* tree_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  ShellListView* fileList_ = nullptr;
  // The batch lists: the undecrypted files (page 1), and the hidden items
  // still to list and work list, each over a model of the form's list.
  QListView* undecrypted_ = nullptr;
  QListView* pending_ = nullptr;
  QListView* workList_ = nullptr;
  QLabel* undecryptedCount_ = nullptr;
  ListBoxModel* undecryptedModel_ = nullptr;
  ListBoxModel* pendingModel_ = nullptr;
  ListBoxModel* workListModel_ = nullptr;
  // The batch list views (main_window_lists.cpp): made on page 1, put on
  // models of the form's lists, brought up to date at each sync.
  void addListViews(QWidget* page, QBoxLayout* layout);
  void bindListViews();
  void syncListViews();
  void refreshPageSizes();
  QLabel* folderStatus_ = nullptr;
  QLabel* folderPicture_ = nullptr;
  QLabel* selectionStatus_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QFrame* passwordFrame_ = nullptr;
  QFrame* confirmationFrame_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QLineEdit* extension_ = nullptr;
  QCheckBox* deleteOriginals_ = nullptr;
  QCheckBox* changeNames_ = nullptr;
  QCheckBox* changeExtensions_ = nullptr;
  QCheckBox* standAlone_ = nullptr;
  QCheckBox* passwordChecker_ = nullptr;
  QCheckBox* legacy_ = nullptr;
  QCheckBox* strong_ = nullptr;
  StrengthMeter* strength_ = nullptr;
  QAction* mismatch_ = nullptr;  // the mark in the confirmation field
  QToolBar* toolbar_ = nullptr;
  QAction* toolbarText_ = nullptr;  // Show > Show text under toolbar icons
  QShortcut* stop_ = nullptr;       // Escape, while a batch runs
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
};

}  // namespace vaultine::gui
