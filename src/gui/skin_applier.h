// The skin menus and MN1Click: the twenty stored skins offered in the
// toolbar's skin button (MN1 ... MN20) and in the main menu "Skins"
// (MO1 ... MO20), the chosen one marked in both; choosing one loads it into
// the skin data SD1 and applies it to the whole main window, with the
// skinned panels detached from it for "XP Bleu".
#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <string>

#include "app/collaborators.h"
#include "platform/host.h"
#include "ui/skin_engine.h"

class QMainWindow;
class QWidget;

namespace vaultine::gui {

class MainWindow;

class SkinApplier : public app::SkinHandler {
 public:
  SkinApplier(platform::Host& host, QMainWindow& window);

  // Entries "Mn<n>" or "Mo<n>" (any case), n from 1 to 20.
  bool MN1Click(const std::string& entryName) override;

  // Called once the main window's model and menus exist: adds the skin
  // button to the toolbar, gives the main menu's entries their names and
  // captions, marks the panels that follow the skin, and shows the current
  // skin again with all of that.
  void attach(MainWindow& window);

  int current() const { return current_; }
  ui::TSkinData& SD1() { return sd1_; }
  // The skinned panels SkinPanel1 ... (the widgets carrying the panel
  // property), in the window and its dialogs.
  QList<QWidget*> panels() const;
  // The mark of the chosen entry (the image list's picture 9).
  static QIcon markIcon();

 private:
  void select(int n);

  platform::Host& host_;
  QPointer<QMainWindow> window_;
  MainWindow* main_ = nullptr;
  ui::TSkinData sd1_;
  int current_ = 0;
};

// The skin number of a menu entry name, 0 when it names none.
int skinEntryNumber(const std::string& entryName);

}  // namespace vaultine::gui
