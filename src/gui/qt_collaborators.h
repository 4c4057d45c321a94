// Qt versions of the main window's collaborators: About window, tips window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/collaborators.h"
#include "batch/batch_form.h"
#include "platform/host.h"

namespace vaultine::gui {

class QtAbout : public app::AboutWindow {
 public:
  explicit QtAbout(QWidget* parent) : parent_(parent) {}
  void ShowModal() override;

 private:
  QPointer<QWidget> parent_;
};

class TForm4;

// SE12Click on the tips window TForm4, made at its first showing.
class QtTips : public app::TipsCommand {
 public:
  QtTips(QWidget* parent, platform::Host& host, batch::ProgramState& program,
         std::function<std::string()> settingsFile);
  void SE12Click() override;
  TForm4* window();

 private:
  QPointer<QWidget> parent_;
  platform::Host& host_;
  batch::ProgramState& program_;
  std::function<std::string()> settingsFile_;
  QPointer<TForm4> window_;
};

// TForm2, the note shown when the program could not register its start at
// log-on for every user.
void showAutorunNote(QWidget* parent);

}  // namespace vaultine::gui
