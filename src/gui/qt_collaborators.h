// Qt versions of the main window's collaborators: About window, tips window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/collaborators.h"
#include "platform/host.h"

namespace vaultine::gui {

class QtAbout : public app::AboutWindow {
 public:
  explicit QtAbout(QWidget* parent) : parent_(parent) {}
  void ShowModal() override;

 private:
  QPointer<QWidget> parent_;
};

class QtTips : public app::TipsCommand {
 public:
  explicit QtTips(QWidget* parent) : parent_(parent) {}
  void SE12Click() override;

 private:
  QPointer<QWidget> parent_;
};

// TForm2, the note shown when the program could not register its start at
// log-on for every user.
void showAutorunNote(QWidget* parent);

}  // namespace vaultine::gui
