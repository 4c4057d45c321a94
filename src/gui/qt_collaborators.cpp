// Qt About window and tips window.
#include "gui/qt_collaborators.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "desktop/autorun_note.h"

namespace vaultine::gui {

namespace {

void showTextDialog(QWidget* parent, const QString& title, const QString& text) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(text, &dialog);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton("Close", QDialogButtonBox::AcceptRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
}

}  // namespace

void showAutorunNote(QWidget* parent) {
  QString text;
  for (const auto& line : desktop::TForm2::Lines()) text += QString::fromStdString(line) + "\n";
  showTextDialog(parent, QString::fromStdString(desktop::TForm2::Caption()), text.trimmed());
}

void QtAbout::ShowModal() {
  showTextDialog(parent_, "About",
                 "Vaultine 2005 for Linux\n\nProtects files with a password: encrypts, decrypts, "
                 "wipes, and builds stand-alone self-decrypting files.");
}

void QtTips::SE12Click() {
  showTextDialog(parent_, "Tips",
                 "Select files and folders in the list, type your password twice and click "
                 "Encrypt. Keep your password safe: a forgotten password cannot be recovered.");
}

}  // namespace vaultine::gui
