// TForm4, the tips window: six tips, each a title, a sentence, a small
// picture and the main window's screenshot with a red arrow and a red
// ellipse on the part concerned. The navigation rules live in
// ui::TTipsModel; this window draws the model and stores the "Show at
// startup" box.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <string>

#include "batch/batch_form.h"
#include "platform/host.h"
#include "ui/tips.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vaultine::gui {

class TipsPanel;
class TipsArrow;
class TipsEllipse;

class TForm4 : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(TForm4)

 public:
  // `settingsFile` gives the settings file's path when the box is stored.
  TForm4(platform::Host& host, batch::ProgramState& program,
         std::function<std::string()> settingsFile, QWidget* parent = nullptr);

  ui::TTipsModel& model() { return model_; }
  // The panel's caption, "Help i/6".
  QString panelCaption() const;
  ui::TPointDirection arrowDirection() const;

  void B1Click();   // Last
  void B2Click();   // Next
  void CB1Click();  // Show at startup

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void done(int result) override;

 private:
  void FormActivate();
  void displayTip();
  void storeShowAtStartup();
  void fitTextColours();

  platform::Host& host_;
  batch::ProgramState& program_;
  std::function<std::string()> settingsFile_;
  ui::TTipsModel model_;

  TipsPanel* P1_ = nullptr;
  QLabel* image1_ = nullptr;
  QLabel* L1_ = nullptr;
  QLabel* L2_ = nullptr;
  QLabel* image2_ = nullptr;
  TipsArrow* arrow_ = nullptr;
  TipsEllipse* shape_ = nullptr;
  QPushButton* B1_ = nullptr;
  QPushButton* B2_ = nullptr;
  QPushButton* B3_ = nullptr;
  QCheckBox* CB1_ = nullptr;
};

}  // namespace vaultine::gui
