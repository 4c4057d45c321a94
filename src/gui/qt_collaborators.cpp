// Qt About window and the tips command.
#include "gui/qt_collaborators.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "desktop/autorun_note.h"
#include "gui/about_window.h"
#include "gui/tips_window.h"
#include "gui/translations.h"

namespace vaultine::gui {

namespace {

// Modal: exec() returns only when the dialog closes. The label, layout and buttons are children of
// the stack dialog, so they go with it.
void showTextDialog(QWidget* parent, const QString& title, const QString& text) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(text, &dialog);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QCoreApplication::translate("MainWindow", "Close"),
                     QDialogButtonBox::AcceptRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
}

}  // namespace

void showAutorunNote(QWidget* parent) {
  QString text;
  // Each line is translated on its own and ended with a newline; trimmed() then drops the last
  // newline.
  for (const auto& line : desktop::TForm2::Lines()) text += modelText(line) + "\n";
  showTextDialog(parent, modelText(desktop::TForm2::Caption()), text.trimmed());
}

void QtAbout::ShowModal() {
  TForm3 about(parent_);
  about.exec();
  // parent_ is a QPointer, so it reads as null when the parent was destroyed while the About
  // window was open.
  if (parent_) parent_->activateWindow();
}

QtTips::QtTips(QWidget* parent, platform::Host& host, batch::ProgramState& program,
               std::function<std::string()> settingsFile)
    : parent_(parent), host_(host), program_(program), settingsFile_(std::move(settingsFile)) {}

TForm4* QtTips::window() {
  // Made at the first call and kept. Because window_ is a QPointer, a window destroyed in between
  // is made anew.
  if (!window_) window_ = new TForm4(host_, program_, settingsFile_, parent_);
  return window_;
}

void QtTips::SE12Click() {
  TForm4* tips = window();
  // freshOpening is cleared before exec(), so this opening of the tips window is not treated as a
  // fresh one.
  tips->model().freshOpening = false;
  tips->exec();
}

}  // namespace vaultine::gui
