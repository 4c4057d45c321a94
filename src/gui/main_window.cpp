// Main window: creation of the model with its Qt collaborators, and the
// two-way binding between widgets and model state.
#include "gui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <functional>
#include <string_view>

#include "app/minimal_collaborators.h"
#include "app/shell_registration_adapter.h"
#include "app/shell_views_adapter.h"
#include "desktop/autorun_note.h"
#include "gui/app_icon.h"
#include "gui/password_aids.h"
#include "gui/qt_collaborators.h"
#include "gui/qt_tray_backend.h"
#include "gui/resource_paths.h"
#include "gui/shell_list_view.h"
#include "gui/shell_tree_view.h"
#include "gui/skin_applier.h"
#include "gui/translations.h"
#include "gui/window_keys.h"
#include "gui/window_placement.h"
#include "platform/secrets.h"
#include "ui/form_anim.h"

namespace vaultine::gui {
namespace {

void setCheckedQuietly(QCheckBox* box, bool checked) {
  if (box->isChecked() == checked) return;
  const QSignalBlocker block(box);
  box->setChecked(checked);
}

// True when the field's text changed.
bool setTextQuietly(QLineEdit* edit, std::string_view text) {
  const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (edit->text() == wanted) return false;
  const QSignalBlocker block(edit);
  edit->setText(wanted);
  return true;
}

// Copies a password field's text into the batch model's locked text; the
// UTF-8 bytes made on the way are wiped.
void takePassword(const QString& text, platform::SecretText& into) {
  QByteArray bytes = text.toUtf8();
  into.assign(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  platform::wipeBytes(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

void showFrame(QFrame* frame, bool visible) {
  const QString sheet =
      visible ? "QFrame#" + frame->objectName() + " { border: 2px solid red; }"
              : "QFrame#" + frame->objectName() + " { border: 2px solid transparent; }";
  // Setting a style sheet restyles the frame and all it holds, even when
  // it is the same one: on every sync of a batch that cost more than the
  // files.
  if (frame->styleSheet() != sheet) frame->setStyleSheet(sheet);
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
  auto* trayBackend = new QtTrayBackend(host_, this);
  // The balloon says "Click here" to open the window: the menu's Show.
  trayBackend->onBalloonClicked = [this] { form_->ShowWindow1Click(); };
  auto tray = std::make_unique<app::TrayAdapter>(host_, *trayBackend, new QtTrayWindow(this));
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
  buildKeyboard();
  describeControls();
  setAcceptDrops(true);
  skinsPtr->attach(*this);
  host_.setSyncHook([this] { syncFromModel(); });

  setWindowTitle(modelText(app::kCaption));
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
      takePassword(text, form_->EdPasse.Text);
      form_->EdPasseChange();
    });
    updatePasswordAids();
  });
  QObject::connect(confirmation_, &QLineEdit::textEdited, this, [this](const QString& text) {
    run([&] {
      takePassword(text, form_->EdConfirme.Text);
      form_->EdConfirmeChange();
    });
    updatePasswordAids();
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
  // The list's own menu runs the toolbar's commands on its selection.
  if (list != nullptr) {
    const auto entry = [this](const QString& caption, void (app::TForm1::*handler)()) {
      return shell::TShellMenuItem{caption.toStdString(), [this, handler] {
                                     run([this, handler] { (*form_.*handler)(); });
                                   }};
    };
    list->list().PopupMenu = {entry(tr("Encrypt"), &app::TForm1::SE2Click),
                              entry(tr("Decrypt"), &app::TForm1::SE3Click),
                              entry(tr("Delete securely"), &app::TForm1::SE9Click)};
  }
}

void MainWindow::buildKeyboard() {
  // Return in the confirmation runs Encrypt once both fields agree.
  QObject::connect(confirmation_, &QLineEdit::returnPressed, this, [this] {
    if (confirmation_->text().isEmpty() || confirmation_->text() != password_->text()) return;
    run([this] { form_->SE2Click(); });
  });
  const std::pair<const char*, QKeySequence> buttonKeys[] = {
      {"SkinButton23", QKeySequence(Qt::Key_F5)},
      {"SkinButton19", QKeySequence(Qt::ALT | Qt::Key_Up)}};
  for (const auto& [name, key] : buttonKeys) {
    auto* button = findChild<QPushButton*>(name);
    button->setShortcut(key);
    button->setToolTip(
        QStringLiteral("%1 (%2)").arg(button->text(), key.toString(QKeySequence::NativeText)));
  }
  // Escape during a batch asks the Stop question (the batch asks it at
  // its next step); at other times Escape is left to the focused control.
  stop_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stop_->setObjectName("StopShortcut");
  stop_->setEnabled(false);
  QObject::connect(stop_, &QShortcut::activated, this, [this] {
    if (form_->BatchRunning()) run([this] { form_->SE10Click(); });
  });
  // These keys are the window's even in a field that has a use for them.
  new WindowKeys(this, [this] {
    std::vector<QKeySequence> keys = {QKeySequence(Qt::CTRL | Qt::Key_E),
                                      QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::Key_F1),
                                      QKeySequence(Qt::Key_F5), QKeySequence(Qt::ALT | Qt::Key_Up)};
    if (stop_->isEnabled()) keys.emplace_back(Qt::Key_Escape);
    return keys;
  });
}

// What a screen reader says for each control: its name, and as its
// description the hint a mouse user gets. The tab order is the reading
// order: the tree, the file page from top to bottom, then the password
// and option panel row by row.
void MainWindow::describeControls() {
  const struct {
    QWidget* widget;
    QString name;
    QString description;
  } described[] = {
      {tree_, tr("Folders"), tr("The folder tree: the selected folder is listed beside it")},
      {fileList_, tr("Files"), tr("The files and folders of the selected folder")},
      {undecrypted_, modelText("Undecrypted files list"),
       tr("Files the last password did not decrypt")},
      {password_, tr("Password"), tr("The password that encrypts or decrypts the selection")},
      {confirmation_, tr("Password confirmation"), tr("The same password once more")},
      {prefix_, tr("Name prefix"), tr("The start of the encrypted files' names")},
      {extension_, tr("Extension"), tr("The extension of the encrypted files")},
      {progress_, tr("Progress"), tr("How far the running command is")},
      {status_, tr("Status"), tr("What the program is doing")},
      {folderStatus_, tr("Folder status"), tr("How many files the selected folder holds")},
      {selectionStatus_, tr("Selection status"), tr("How many items are selected")},
  };
  for (const auto& d : described) {
    d.widget->setAccessibleName(d.name);
    d.widget->setAccessibleDescription(d.description);
  }
  for (QWidget* view : fileList_->findChildren<QAbstractItemView*>()) {
    view->setAccessibleName(fileList_->accessibleName());
    view->setAccessibleDescription(fileList_->accessibleDescription());
  }
  for (auto* button : findChildren<QAbstractButton*>()) {
    if (button->accessibleDescription().isEmpty()) {
      button->setAccessibleDescription(button->toolTip().isEmpty() ? button->text()
                                                                   : button->toolTip());
    }
  }
  // The toolbar's buttons are read by their hints.
  for (QAction* action : toolbar_->actions()) {
    if (QWidget* button = toolbar_->widgetForAction(action)) {
      button->setAccessibleName(action->text());
      button->setAccessibleDescription(action->toolTip());
    }
  }

  // Tab follows the reading order, the options below the list read column
  // by column: the password is typed twice in a row (Tab from the first
  // field reaches the confirmation, not the check box beside it), then the
  // left column's boxes, then the right column's.
  const char* readingOrder[] = {"ShellTree1",
                                "SkinButton23",
                                "SkinButton13",
                                "SkinButton15",
                                "SkinButton14",
                                "SkinButton20",
                                "SkinButton17",
                                "SkinButton18",
                                "SkinButton19",
                                "SkinButton21",
                                "ShellList1",
                                "ChOrigine",
                                "SkinListBox3",
                                "SkinButton1",
                                "SkinButton9",
                                "SkinButton11",
                                "SkinButton12",
                                "SkinButton2",
                                "SkinSpeedButton5",
                                "EdPasse",
                                "EdConfirme",
                                "CB3",
                                "CBStrong",
                                "CB1",
                                "EdNoms",
                                "CB2",
                                "EdExt",
                                "CB4",
                                "CB6"};
  QWidget* previous = nullptr;
  for (const char* name : readingOrder) {
    auto* widget = findChild<QWidget*>(name);
    if (widget == nullptr) continue;
    if (previous != nullptr) setTabOrder(previous, widget);
    previous = widget;
  }
}

void MainWindow::updatePasswordAids() {
  strength_->setPassword(password_->text());
  const bool differ =
      !confirmation_->text().isEmpty() && confirmation_->text() != password_->text();
  mismatch_->setVisible(differ);
  confirmation_->setAccessibleDescription(differ ? mismatch_->text()
                                                 : tr("The same password once more"));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  if (paths.empty()) return;
  event->acceptProposedAction();
  activateWindow();
  run([&] { form_->DropItems(paths); });
}

void MainWindow::openRequested(const std::vector<std::string>& paths) {
  if (!isVisible()) {
    run([this] { form_->ShowWindow1Click(); });
  } else if (isMinimized()) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
  }
  raise();
  activateWindow();
  if (!paths.empty()) run([&] { form_->DropItems(paths); });
}

void MainWindow::syncFromModel() {
  if (!form_ || syncing_) return;
  syncing_ = true;
  auto& f = *form_;
  f.SyncFolderStatus();
  const bool passwordChanged = setTextQuietly(password_, f.EdPasse.Text.view());
  if (setTextQuietly(confirmation_, f.EdConfirme.Text.view()) || passwordChanged)
    updatePasswordAids();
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
  status_->setText(modelText(f.La6.Caption));
  stop_->setEnabled(f.BatchRunning());
  // Whole files from the model, and the engine's progress inside the current one.
  constexpr int kSteps = 1000;
  progress_->setMaximum(std::max(1, f.SkinProgressBar1.Max) * kSteps);
  const double done = f.SkinProgressBar1.Position + f.CurrentFileProgress();
  progress_->setValue(std::min(static_cast<int>(done * kSteps), progress_->maximum()));
  folderStatus_->setText(modelText(f.Label2.Caption));
  // Drawn anew only when the picture (or the style that draws it) changed.
  const QString picture = QString::fromStdString(f.Image1.Picture) + "@" +
                          QString::number(reinterpret_cast<quintptr>(style()));
  if (folderPicture_->property("picture").toString() != picture) {
    folderPicture_->setProperty("picture", picture);
    folderPicture_->setPixmap(style()
                                  ->standardIcon(f.Image1.Picture == "Image2"
                                                     ? QStyle::SP_DirIcon
                                                     : QStyle::SP_DirOpenIcon)
                                  .pixmap(32, 32));
  }
  selectionStatus_->setText(modelText(f.Label3.Caption));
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
  refreshPageSizes();
}

// Qt brings the nested layouts of a hidden widget up to date only when it
// is shown: the page not shown kept the sizes its button rows had before
// their texts and fonts were final, and the window widened by itself when
// that page came up. Invalidated, they give the stack the largest page's
// minimum from the start.
void MainWindow::refreshPageSizes() {
  const std::function<void(QLayout*)> invalidate = [&invalidate](QLayout* layout) {
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
      if (QLayout* inner = layout->itemAt(i)->layout()) invalidate(inner);
    }
  };
  for (int i = 0; i < pages_->count(); ++i) {
    if (QLayout* layout = pages_->widget(i)->layout()) invalidate(layout);
  }
  pages_->updateGeometry();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::LanguageChange) {
    refreshPageSizes();
  }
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
