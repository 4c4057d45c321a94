// Main window layout: folder tree, the two notebook pages, the password
// and option panel, status line.
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/main_window.h"
#include "gui/password_aids.h"
#include "gui/shell_list_view.h"
#include "gui/shell_tree_view.h"
#include "gui/translations.h"

namespace vaultine::gui {
namespace {

// Each button's tooltip repeats its caption. The page is the connection's context, so the click
// handler is dropped when the page is destroyed.
QPushButton* button(QWidget* parent, const char* name, const QString& text,
                    const std::function<void()>& onClick) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setToolTip(text);
  QObject::connect(b, &QPushButton::clicked, parent, onClick);
  return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

// A password field inside the frame that blinks red when it must be filled.
QLineEdit* passwordField(QWidget* parent, const char* name, const char* frameName, QFrame*& frame) {
  // The frame, not the edit, is what callers place in a layout, so it is handed back through the
  // reference. The 2-pixel margin leaves a band of the frame showing around the edit.
  frame = new QFrame(parent);
  frame->setObjectName(frameName);
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* edit = new QLineEdit(frame);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  // Typing or pasting stops at app::kPasswordMaxLength characters.
  edit->setMaxLength(app::kPasswordMaxLength);
  layout->addWidget(edit);
  return edit;
}

}  // namespace

// Page order sets the stack's indexes: the file page is index 0 and the undecrypted page is index
// 1, the "page 1" of the batch lists.
void MainWindow::buildWidgets() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* splitter = new QSplitter(Qt::Horizontal, central);

  tree_ = new ShellTreeView(splitter);
  tree_->setObjectName("ShellTree1");
  tree_->setMinimumWidth(180);

  pages_ = new QStackedWidget(splitter);
  pages_->setObjectName("NB");
  pages_->addWidget(buildFilePage());
  pages_->addWidget(buildUndecryptedPage());
  // Index 1 of the splitter is the page stack (the tree is index 0), so extra width goes to the
  // pages. The initial split is 220 px of tree and 557 px of pages.
  splitter->setStretchFactor(1, 3);
  splitter->setSizes({220, 557});

  // Stretch 1 gives the splitter all spare height; the options panel and the status row keep their
  // natural heights.
  layout->addWidget(splitter, 1);
  layout->addWidget(buildOptionsPanel());

  auto* statusRow = new QHBoxLayout;
  status_ = new QLabel(central);
  status_->setObjectName("La6");
  progress_ = new QProgressBar(central);
  progress_->setObjectName("SkinProgressBar1");
  progress_->setTextVisible(false);
  statusRow->addWidget(status_, 1);
  // The status text and the bar share the row's width equally, and the bar shows no percentage.
  statusRow->addWidget(progress_, 1);
  layout->addLayout(statusRow);
  setCentralWidget(central);
}

QWidget* MainWindow::buildFilePage() {
  auto* page = new QWidget;
  page->setObjectName("P0");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);

  // Two rows, so that the window keeps its design width.
  auto* buttons = new QGridLayout;
  // Each pair is a button and the grid row it goes in: 0 for the view buttons, 1 for the selection
  // and folder buttons.
  const std::pair<QPushButton*, int> row[] = {
      {button(page, "SkinButton23", tr("Refresh"),
              [this] { run([this] { form_->SkinButton23Click(); }); }),
       0},
      {button(page, "SkinButton13", tr("Icons"),
              [this] { run([this] { form_->SkinButton13Click(); }); }),
       0},
      {button(page, "SkinButton15", tr("Report"),
              [this] { run([this] { form_->SkinButton15Click(); }); }),
       0},
      {button(page, "SkinButton14", tr("List"),
              [this] { run([this] { form_->SkinButton14Click(); }); }),
       0},
      {button(page, "SkinButton17", tr("Select all"),
              [this] { run([this] { form_->SkinButton17Click(); }); }),
       1},
      {button(page, "SkinButton18", tr("Select none"),
              [this] { run([this] { form_->SkinSpeedButton7Click(); }); }),
       1},
      {button(page, "SkinButton19", tr("Parent directory"),
              [this] { run([this] { form_->SkinSpeedButton8Click(); }); }),
       1},
  };
  // column[r] is the next free column in row r. After the loop, row 0 holds four buttons and row 1
  // holds three, so column is {4, 3}. "Last" then lands at (0, 4) and "Next" at (1, 3), each
  // closing its row.
  int column[2] = {0, 0};
  for (auto [b, r] : row) buttons->addWidget(b, r, column[r]++);
  back_ = button(page, "SkinButton20", tr("Last"),
                 [this] { run([this] { form_->SkinSpeedButton9Click(); }); });
  next_ = button(page, "SkinButton21", tr("Next"),
                 [this] { run([this] { form_->SkinSpeedButton10Click(); }); });
  buttons->addWidget(back_, 0, column[0]);
  buttons->addWidget(next_, 1, column[1]);
  layout->addLayout(buttons);

  auto* folderRow = new QHBoxLayout;
  folderPicture_ = new QLabel(page);
  folderPicture_->setObjectName("Image1");
  folderStatus_ = new QLabel(page);
  folderStatus_->setObjectName("Label2");
  folderRow->addWidget(folderPicture_);
  folderRow->addWidget(folderStatus_, 1);
  layout->addLayout(folderRow);
  // This hint label is not kept; nothing updates it later.
  layout->addWidget(new QLabel(
      tr("Change directory : Double click below or click on the left tree panel"), page));

  // Stretch 1 gives the file list all the page's spare height; the labels and the check box keep
  // theirs.
  fileList_ = new ShellListView(page);
  fileList_->setObjectName("ShellList1");
  layout->addWidget(fileList_, 1);

  selectionStatus_ = new QLabel(page);
  selectionStatus_->setObjectName("Label3");
  layout->addWidget(selectionStatus_);
  // The delete-originals box sits on the file page, not in the options panel, so it is hidden
  // while page 1 shows.
  deleteOriginals_ =
      checkBox(page, "ChOrigine", tr("Delete the original files after encrypt or decrypt"));
  layout->addWidget(deleteOriginals_);
  return page;
}

// Between the caption and the buttons, addListViews adds the visible list (stretch 1), its count
// label and the two hidden lists.
QWidget* MainWindow::buildUndecryptedPage() {
  auto* page = new QWidget;
  page->setObjectName("P1");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(tr("Undecrypted files list because a wrong password"), page));
  addListViews(page, layout);
  // Two columns, the two ways to decrypt side by side at the bottom: in
  // three, the row with the long compatibility button was wider than the
  // file page and the window widened when this page came up.
  auto* buttons = new QGridLayout;
  buttons->addWidget(button(page, "SkinButton1", tr("Move up the line"),
                            [this] { run([this] { form_->SkinButton1Click(); }); }),
                     0, 0);
  buttons->addWidget(button(page, "SkinButton9", tr("Move down the line"),
                            [this] { run([this] { form_->SkinButton9Click(); }); }),
                     0, 1);
  buttons->addWidget(button(page, "SkinButton11", tr("Delete the selected lines"),
                            [this] { run([this] { form_->SkinButton11Click(); }); }),
                     1, 0);
  buttons->addWidget(button(page, "SkinButton12", tr("Clear the list"),
                            [this] { run([this] { form_->SkinButton12Click(); }); }),
                     1, 1);
  buttons->addWidget(button(page, "SkinButton2", tr("Decrypt the listed files"),
                            [this] { run([this] { form_->SkinButton2Click(); }); }),
                     2, 0);
  buttons->addWidget(
      button(page, "SkinSpeedButton5", tr("Decrypt the listed files compatible Vaultine 2004"),
             [this] { run([this] { form_->SkinSpeedButton5Click(); }); }),
      2, 1);
  layout->addLayout(buttons);
  return page;
}

// The grid has four columns: labels, password fields, the name and extension boxes, and their text
// fields. In rows 2 and 3, the stand-alone and strong boxes span the first two columns.
QWidget* MainWindow::buildOptionsPanel() {
  auto* panel = new QWidget;
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* passwordLabel = new QLabel(tr("Password"), panel);
  grid->addWidget(passwordLabel, 0, 0);
  // passwordField fills passwordFrame_; the frame, not the bare edit, goes into the cell.
  password_ = passwordField(panel, "EdPasse", "Shape1", passwordFrame_);
  // The buddy ties each label to the field it names.
  passwordLabel->setBuddy(password_);
  // The meter sits under the field, inside its cell, so that the rows of
  // the panel keep their places.
  auto* passwordCell = new QVBoxLayout;
  passwordCell->setSpacing(0);
  passwordCell->addWidget(passwordFrame_);
  // The meter sits in the same cell as the password frame, under it, with no spacing between them.
  strength_ = new StrengthMeter(panel);
  passwordCell->addWidget(strength_);
  grid->addLayout(passwordCell, 0, 1);
  auto* confirmationLabel = new QLabel(tr("Password confirmation"), panel);
  grid->addWidget(confirmationLabel, 1, 0);
  confirmation_ = passwordField(panel, "EdConfirme", "Shape2", confirmationFrame_);
  confirmationLabel->setBuddy(confirmation_);
  // The confirmation frame goes straight into its cell; it has no meter under it.
  grid->addWidget(confirmationFrame_, 1, 1);
  addRevealAction(password_);
  addRevealAction(confirmation_);
  // The mark sits at the field's trailing edge and starts hidden. updatePasswordAids shows it as
  // the two fields change.
  mismatch_ = confirmation_->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                       QLineEdit::TrailingPosition);
  mismatch_->setObjectName("PasswordMismatch");
  mismatch_->setText(tr("The two passwords differ"));
  // The tooltip repeats the text, so hovering the icon names the mismatch.
  mismatch_->setToolTip(mismatch_->text());
  mismatch_->setVisible(false);

  changeNames_ = checkBox(panel, "CB1", tr("Change the names"));
  prefix_ = new QLineEdit(panel);
  prefix_->setObjectName("EdNoms");
  // The prefix takes at most 100 characters and the extension at most 3.
  prefix_->setMaxLength(100);
  changeExtensions_ = checkBox(panel, "CB2", tr("Change the extensions"));
  extension_ = new QLineEdit(panel);
  extension_->setObjectName("EdExt");
  extension_->setMaxLength(3);
  standAlone_ = checkBox(panel, "CB3", tr("Compile the encrypted files in a stand alone EXE"));
  passwordChecker_ = checkBox(panel, "CB4", tr("Password checker"));
  legacy_ = checkBox(panel, "CB6", tr("2004 decryption compatibility"));
  // The strong box's caption and hint come from the batch constants through modelText, like the
  // model's other captions, rather than through tr().
  strong_ = new QCheckBox(modelText(batch::kStrongCaption), panel);
  strong_->setObjectName("CBStrong");
  strong_->setToolTip(modelText(batch::kStrongHint));
  grid->addWidget(changeNames_, 0, 2);
  grid->addWidget(prefix_, 0, 3);
  grid->addWidget(changeExtensions_, 1, 2);
  grid->addWidget(extension_, 1, 3);
  grid->addWidget(standAlone_, 2, 0, 1, 2);
  grid->addWidget(passwordChecker_, 2, 2);
  grid->addWidget(legacy_, 2, 3);
  grid->addWidget(strong_, 3, 0, 1, 2);
  // The boxes and fields that come and go with "Change the names" keep
  // their room, so ticking it moves nothing under the mouse.
  for (QWidget* w : std::initializer_list<QWidget*>{prefix_, changeExtensions_, extension_}) {
    // sizePolicy() returns a copy, so the policy is changed and then set back on the widget.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  return panel;
}

}  // namespace vaultine::gui
