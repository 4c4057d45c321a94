// The main menu and the toolbar, built from the model's command table so
// every entry runs exactly the model's operation. The captions are the
// model's, translated where they are shown; the window adds the menus'
// mnemonics, the shortcuts (shown in the menus and in the toolbar's
// tooltips) and the short labels the toolbar shows under its icons when
// Show > "Show text under toolbar icons" is on.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <map>

#include "gui/main_window.h"
#include "gui/translations.h"

namespace vaultine::gui {
namespace {

QStyle::StandardPixmap iconFor(const std::string& control) {
  static const std::map<std::string, QStyle::StandardPixmap> icons = {
      {"SE2", QStyle::SP_DialogSaveButton},   {"SE3", QStyle::SP_DialogOpenButton},
      {"SE9", QStyle::SP_TrashIcon},          {"SE10", QStyle::SP_BrowserStop},
      {"SE11", QStyle::SP_TitleBarMinButton}, {"SE12", QStyle::SP_MessageBoxInformation},
      {"SE13", QStyle::SP_DialogHelpButton},  {"SE7", QStyle::SP_MessageBoxQuestion},
      {"SE6", QStyle::SP_FileDialogInfoView}, {"SE8", QStyle::SP_DialogCloseButton},
      {"SE5", QStyle::SP_FileDialogListView}, {"SE4", QStyle::SP_DirIcon}};
  auto it = icons.find(control);
  return it == icons.end() ? QStyle::SP_FileIcon : it->second;
}

// The top menus' captions with their mnemonics.
const std::map<std::string, const char*>& menuCaptions() {
  static const std::map<std::string, const char*> captions = {
      {"Fichiers1", QT_TRANSLATE_NOOP("MainWindow", "&Files")},
      {"Afficher1", QT_TRANSLATE_NOOP("MainWindow", "&Show")},
      {"Skins1", QT_TRANSLATE_NOOP("MainWindow", "S&kins")},
      {"Aide1", QT_TRANSLATE_NOOP("MainWindow", "&Help")},
      {"Quitter1", QT_TRANSLATE_NOOP("MainWindow", "&Close")}};
  return captions;
}

// Menu entries and the keys that run them.
const std::map<std::string, QKeySequence>& menuKeys() {
  static const std::map<std::string, QKeySequence> keys = {
      {"Crypter1", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {"Dcrypter1", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"Sommaire1", QKeySequence(Qt::Key_F1)}};
  return keys;
}

// The toolbar's commands that have a key, as the menu entries above.
const std::map<std::string, std::string>& toolbarMenuEntries() {
  static const std::map<std::string, std::string> entries = {
      {"SE2", "Crypter1"}, {"SE3", "Dcrypter1"}, {"SE13", "Sommaire1"}};
  return entries;
}

// The labels under the toolbar's icons: the hints are too long for that.
const std::map<std::string, const char*>& toolbarLabels() {
  static const std::map<std::string, const char*> labels = {
      {"SE2", QT_TRANSLATE_NOOP("MainWindow", "Encrypt")},
      {"SE3", QT_TRANSLATE_NOOP("MainWindow", "Decrypt")},
      {"SE9", QT_TRANSLATE_NOOP("MainWindow", "Delete")},
      {"SE10", QT_TRANSLATE_NOOP("MainWindow", "Stop")},
      {"SE5", QT_TRANSLATE_NOOP("MainWindow", "Undecrypted")},
      {"SE4", QT_TRANSLATE_NOOP("MainWindow", "Files")},
      {"SE11", QT_TRANSLATE_NOOP("MainWindow", "Minimize")},
      {"SE12", QT_TRANSLATE_NOOP("MainWindow", "Tips")},
      {"SE13", QT_TRANSLATE_NOOP("MainWindow", "Help")},
      {"SE7", QT_TRANSLATE_NOOP("MainWindow", "Flash help")},
      {"SE6", QT_TRANSLATE_NOOP("MainWindow", "About")},
      {"SE8", QT_TRANSLATE_NOOP("MainWindow", "Close")}};
  return labels;
}

}  // namespace

void MainWindow::buildMenusAndToolbar() {
  const auto bind = [this](QAction* action, const std::function<void()>& handler) {
    QObject::connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
  };
  std::function<void(QMenu*, const std::vector<app::TMenuEntry>&)> addEntries =
      [&](QMenu* menu, const std::vector<app::TMenuEntry>& entries) {
        for (const auto& e : entries) {
          if (e.caption.empty()) {
            menu->addSeparator();
            continue;
          }
          if (!e.items.empty()) {
            QMenu* sub = menu->addMenu(modelText(e.caption));
            sub->setObjectName(QString::fromStdString(e.name));
            addEntries(sub, e.items);
            continue;
          }
          QAction* action = menu->addAction(modelText(e.caption));
          action->setObjectName(QString::fromStdString(e.name));
          if (auto key = menuKeys().find(e.name); key != menuKeys().end()) {
            action->setShortcut(key->second);
          }
          bind(action, e.run);
        }
      };
  for (const auto& top : form_->MainMenu()) {
    auto caption = menuCaptions().find(top.name);
    const QString text =
        caption == menuCaptions().end() ? modelText(top.caption) : tr(caption->second);
    if (top.items.empty()) {
      QAction* action = menuBar()->addAction(text);
      action->setObjectName(QString::fromStdString(top.name));
      bind(action, top.run);
      continue;
    }
    QMenu* menu = menuBar()->addMenu(text);
    menu->setObjectName(QString::fromStdString(top.name));
    addEntries(menu, top.items);
    if (top.name == "Afficher1") {
      menu->addSeparator();
      toolbarText_ = menu->addAction(tr("Show text under toolbar icons"));
      toolbarText_->setObjectName("ToolbarText");
      toolbarText_->setCheckable(true);
      QObject::connect(toolbarText_, &QAction::toggled, this, [this](bool on) {
        form_->ToolbarText = on;
        setToolbarText(on);
      });
    }
  }

  toolbar_ = addToolBar(tr("Commands"));
  toolbar_->setObjectName("ToolBar");
  toolbar_->setMovable(false);
  const char* toolbarOrder[] = {"SE2",  "SE3",  "SE9",  "SE10", "SE5", "SE4",
                                "SE11", "SE12", "SE13", "SE7",  "SE6", "SE8"};
  const auto commands = form_->CommandTable();
  for (const char* control : toolbarOrder) {
    for (const auto& c : commands) {
      if (c.control != control) continue;
      const QString hint = modelText(c.caption);
      QAction* action = toolbar_->addAction(style()->standardIcon(iconFor(c.control)), hint);
      action->setObjectName(QString::fromStdString(c.control));
      action->setIconText(tr(toolbarLabels().at(c.control)));
      QString tip = hint;
      // The key is the menu entry's (one key, one action), named here.
      if (auto entry = toolbarMenuEntries().find(c.control); entry != toolbarMenuEntries().end()) {
        if (auto key = menuKeys().find(entry->second); key != menuKeys().end()) {
          tip += QStringLiteral(" (%1)").arg(key->second.toString(QKeySequence::NativeText));
        }
      }
      action->setToolTip(tip);
      bind(action, c.run);
    }
  }
  toolbarText_->setChecked(form_->ToolbarText);
  setToolbarText(form_->ToolbarText);
}

void MainWindow::setToolbarText(bool on) {
  toolbar_->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

}  // namespace vaultine::gui
