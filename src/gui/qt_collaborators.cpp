// Qt tray icon, About window and tips window.
#include "gui/qt_collaborators.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include "desktop/autorun_note.h"

namespace vaultine::gui {

QtTray::QtTray(platform::Host& host, QMainWindow* window) : host_(host), window_(window) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  icon_ = new QSystemTrayIcon(QApplication::windowIcon(), window);
  menu_ = new QMenu(window);
  icon_->setContextMenu(menu_);
  // The hint "Vaultine" is kept but not shown as a tool tip.
  icon_->setToolTip(QString());
  QObject::connect(icon_, &QSystemTrayIcon::activated, window,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // A left press opens the menu too.
                     if (reason == QSystemTrayIcon::Trigger && menu_) menu_->popup(QCursor::pos());
                   });
  QObject::connect(icon_, &QSystemTrayIcon::messageClicked, window, [this] {
    for (auto& e : entries_) {
      if (e.isDefault && e.run) e.run();
    }
  });
  icon_->show();
}

QtTray::~QtTray() {
  if (icon_) icon_->hide();
}

void QtTray::setMenu(std::vector<app::TMenuEntry> entries) {
  entries_ = std::move(entries);
  if (!menu_) return;
  menu_->clear();
  for (auto& e : entries_) {
    if (e.caption.empty()) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(QString::fromStdString(e.caption));
    action->setObjectName(QString::fromStdString(e.name));
    if (e.isDefault) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
    auto run = e.run;
    QObject::connect(action, &QAction::triggered, menu_, [run] {
      if (run) run();
    });
  }
}

void QtTray::HideMainWindow() {
  if (!window_) return;
  if (!icon_) {
    window_->showMinimized();
    if (!saidNoTray_) {
      saidNoTray_ = true;
      host_.messageBox(
          "This desktop has no notification area: Vaultine is minimised to the taskbar instead.",
          "Vaultine", platform::mb::kInformationOk);
    }
    return;
  }
  window_->hide();
}

void QtTray::RestoreMainWindow() {
  if (!window_) return;
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

void QtTray::ShowBalloon(const std::string& title, const std::string& text, int iconKind,
                         int timeoutSeconds) {
  if (!icon_) return;
  const auto icon = iconKind == 1   ? QSystemTrayIcon::Information
                    : iconKind == 2 ? QSystemTrayIcon::Warning
                    : iconKind == 3 ? QSystemTrayIcon::Critical
                                    : QSystemTrayIcon::NoIcon;
  icon_->showMessage(QString::fromStdString(title),
                     QString::fromStdString(text).replace('\r', '\n'), icon, timeoutSeconds * 1000);
}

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
