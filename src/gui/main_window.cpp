// Main window: creation of the model with its Qt collaborators, and the
// two-way binding between widgets and model state.
#include "gui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>

#include "app/minimal_collaborators.h"
#include "app/shell_registration_adapter.h"
#include "app/shell_views_adapter.h"
#include "desktop/autorun_note.h"
#include "gui/app_icon.h"
#include "gui/qt_collaborators.h"
#include "gui/qt_tray_backend.h"
#include "gui/resource_paths.h"
#include "gui/shell_list_view.h"
#include "gui/shell_tree_view.h"
#include "gui/skin_applier.h"
#include "gui/window_placement.h"
#include "ui/form_anim.h"

namespace vaultine::gui {
namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

void setCheckedQuietly(QCheckBox* box, bool checked) {
  if (box->isChecked() == checked) return;
  const QSignalBlocker block(box);
  box->setChecked(checked);
}

void setTextQuietly(QLineEdit* edit, const std::string& text) {
  if (edit->text() == qs(text)) return;
  const QSignalBlocker block(edit);
  edit->setText(qs(text));
}

void showFrame(QFrame* frame, bool visible) {
  frame->setStyleSheet(visible ? "QFrame#" + frame->objectName() + " { border: 2px solid red; }"
                               : "QFrame#" + frame->objectName() +
                                     " { border: 2px solid transparent; }");
}

}  // namespace

MainWindow::MainWindow(QtHost& host, batch::ProgramState& program,
                       std::vector<std::string> commandLine, std::string programFile)
    : host_(host) {
  endProgram = [] { QCoreApplication::quit(); };
  setObjectName("Form1");
  buildWidgets();
  host_.setMainWidget(this);

  app::Collaborators parts = app::shellCollaborators(host_);
  auto tray = std::make_unique<app::TrayAdapter>(host_, *new QtTrayBackend(host_, this),
                                                 new QtTrayWindow(this));
  app::TrayAdapter* trayPtr = tray.get();
  parts.tray = std::move(tray);
  parts.about = std::make_unique<QtAbout>(this);
  parts.tips =
      std::make_unique<QtTips>(this, host_, program, [this] { return form_->settingsFile(); });
  auto skins = std::make_unique<SkinApplier>(host_, *this);
  SkinApplier* skinsPtr = skins.get();
  parts.skins = std::move(skins);
  parts.animation = std::make_unique<ui::TKVFormAnim>(this, host_);
  auto shell = std::make_unique<app::ShellRegistrationAdapter>(program, programFile);
  auto& integration = shell->integration();
  integration.MainWindowVisible = [this] { return isVisible(); };
  integration.ShowAutorunNote = [this] { showAutorunNote(this); };
  integration.IconPng = [] { return appIconPng(256); };
  parts.shell = std::move(shell);
  // The help pages sit beside the program or under the installed share folder.
  parts.help =
      std::make_unique<app::HelpCommandsAdapter>(host_, resourceFolder(programFile) + "vaultine");

  app::TForm1Options options;
  options.commandLine = std::move(commandLine);
  options.programFile = std::move(programFile);
  form_ = std::make_unique<app::TForm1>(host_, program, std::move(parts), options);
  trayPtr->setMenu(form_->PopupMenu1());

  buildMenusAndToolbar();
  bindModel();
  skinsPtr->attach(*this);
  host_.setSyncHook([this] { syncFromModel(); });

  setWindowTitle(app::kCaption);
  place();
  syncFromModel();
}

// At least the size the layout needs; centred when no position was stored,
// else where it was, brought back onto the nearest screen when it now lies
// off every screen.
void MainWindow::place() {
  resize(QSize(form_->Width, form_->Height).expandedTo(minimumSizeHint()));
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  if (form_->StoredPosition) {
    move(onNearestScreen(QRect(QPoint(form_->Left, form_->Top), size()), screens).topLeft());
  } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
    move(centredOn(size(), primary->availableGeometry()).topLeft());
  }
}

MainWindow::~MainWindow() {
  // The views outlive the form's shell models (child widgets go last).
  tree_->detach();
  fileList_->detach();
  host_.setSyncHook(nullptr);
}

void MainWindow::run(const std::function<void()>& handler) {
  handler();
  syncFromModel();
}

void MainWindow::bindModel() {
  auto& f = *form_;
  // A confirmed close ends the program, also when the window is hidden in
  // the tray (a hidden window's close would not end the event loop).
  f.OnClosed = [this] {
    close();
    if (endProgram) endProgram();
  };
  f.WindowVisible = [this] { return isVisible() && !isMinimized(); };
  QObject::connect(password_, &QLineEdit::textEdited, this, [this](const QString& text) {
    run([&] {
      form_->EdPasse.Text = text.toStdString();
      form_->EdPasseChange();
    });
  });
  QObject::connect(confirmation_, &QLineEdit::textEdited, this, [this](const QString& text) {
    run([&] {
      form_->EdConfirme.Text = text.toStdString();
      form_->EdConfirmeChange();
    });
  });
  QObject::connect(prefix_, &QLineEdit::textEdited, this,
                   [this](const QString& text) { form_->EdNoms.Text = text.toStdString(); });
  QObject::connect(extension_, &QLineEdit::textEdited, this,
                   [this](const QString& text) { form_->EdExt.Text = text.toStdString(); });
  const std::pair<QCheckBox*, batch::TCheckBox*> boxes[] = {{deleteOriginals_, &f.ChOrigine},
                                                            {changeNames_, &f.CB1},
                                                            {changeExtensions_, &f.CB2},
                                                            {standAlone_, &f.CB3},
                                                            {passwordChecker_, &f.CB4},
                                                            {legacy_, &f.CB6},
                                                            {strong_, &f.CBStrong}};
  for (auto [widget, box] : boxes) {
    QObject::connect(widget, &QCheckBox::clicked, this,
                     [this, box = box](bool checked) { run([&] { box->setChecked(checked); }); });
  }

  bindShellViews();
  bindListViews();
}

void MainWindow::bindShellViews() {
  auto* tree = dynamic_cast<app::ShellTreeAdapter*>(&form_->ShellTree1());
  auto* list = dynamic_cast<app::ShellListAdapter*>(&form_->ShellList1());
  if (tree != nullptr) {
    tree->tree().setClipboard(&clipboard_);
    tree_->attach(tree->tree());
  }
  if (list != nullptr) {
    list->list().setClipboard(&clipboard_);
    fileList_->attach(list->list());
  }
  // What the views do to the models shows in the whole window (the status
  // texts follow the list's selection, the list follows the tree).
  tree_->onModelChanged = [this] { syncFromModel(); };
  fileList_->onModelChanged = [this] { syncFromModel(); };
  QObject::connect(tree_, &QTreeView::clicked, this,
                   [this] { run([this] { form_->ShellTree1Click(); }); });
}

void MainWindow::syncFromModel() {
  if (!form_ || syncing_) return;
  syncing_ = true;
  auto& f = *form_;
  setTextQuietly(password_, f.EdPasse.Text);
  setTextQuietly(confirmation_, f.EdConfirme.Text);
  setTextQuietly(prefix_, f.EdNoms.Text);
  setTextQuietly(extension_, f.EdExt.Text);
  prefix_->setVisible(f.EdNoms.Visible);
  extension_->setVisible(f.EdExt.Visible);
  showFrame(passwordFrame_, f.Shape1.Visible);
  showFrame(confirmationFrame_, f.Shape2.Visible);
  setCheckedQuietly(deleteOriginals_, f.ChOrigine.Checked());
  setCheckedQuietly(changeNames_, f.CB1.Checked());
  setCheckedQuietly(changeExtensions_, f.CB2.Checked());
  changeExtensions_->setVisible(f.CB2.Visible);
  setCheckedQuietly(standAlone_, f.CB3.Checked());
  setCheckedQuietly(passwordChecker_, f.CB4.Checked());
  setCheckedQuietly(legacy_, f.CB6.Checked());
  setCheckedQuietly(strong_, f.CBStrong.Checked());
  status_->setText(qs(f.La6.Caption));
  // Whole files from the model, and the engine's progress inside the current one.
  constexpr int kSteps = 1000;
  progress_->setMaximum(std::max(1, f.SkinProgressBar1.Max) * kSteps);
  const double done = f.SkinProgressBar1.Position + f.CurrentFileProgress();
  progress_->setValue(std::min(static_cast<int>(done * kSteps), progress_->maximum()));
  folderStatus_->setText(qs(f.Label2.Caption));
  folderPicture_->setPixmap(
      style()
          ->standardIcon(f.Image1.Picture == "Image2" ? QStyle::SP_DirIcon : QStyle::SP_DirOpenIcon)
          .pixmap(32, 32));
  selectionStatus_->setText(qs(f.Label3.Caption));
  back_->setEnabled(f.SkinButton20.Enabled);
  next_->setEnabled(f.SkinButton21.Enabled);
  pages_->setCurrentIndex(f.NB.PageIndex);

  tree_->sync();
  fileList_->sync();

  syncListViews();
  syncing_ = false;
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  form_->FormShow();
  if (firstShow_) {
    firstShow_ = false;
    form_->FormActivate();
  }
  syncFromModel();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) form_->FormActivate();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  form_->Left = x();
  form_->Top = y();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  form_->Width = width();
  form_->Height = height();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (form_->Closed) {
    event->accept();
    return;
  }
  if (form_->FormClose() == app::TCloseAction::caFree) {
    form_->Closed = true;
    event->accept();
    if (endProgram) endProgram();
  } else {
    event->ignore();
  }
  syncFromModel();
}

}  // namespace vaultine::gui
