// The main menu and the toolbar, built from the model's command table so
// every entry runs exactly the model's operation.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <map>

#include "gui/main_window.h"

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

}  // namespace

void MainWindow::buildMenusAndToolbar() {
  std::function<void(QMenu*, const std::vector<app::TMenuEntry>&)> addEntries =
      [&](QMenu* menu, const std::vector<app::TMenuEntry>& entries) {
        for (const auto& e : entries) {
          if (e.caption.empty()) {
            menu->addSeparator();
            continue;
          }
          if (!e.items.empty()) {
            QMenu* sub = menu->addMenu(QString::fromStdString(e.caption));
            sub->setObjectName(QString::fromStdString(e.name));
            addEntries(sub, e.items);
            continue;
          }
          QAction* action = menu->addAction(QString::fromStdString(e.caption));
          action->setObjectName(QString::fromStdString(e.name));
          auto handler = e.run;
          QObject::connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
        }
      };
  for (const auto& top : form_->MainMenu()) {
    if (top.items.empty()) {
      QAction* action = menuBar()->addAction(QString::fromStdString(top.caption));
      action->setObjectName(QString::fromStdString(top.name));
      auto handler = top.run;
      QObject::connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
      continue;
    }
    QMenu* menu = menuBar()->addMenu(QString::fromStdString(top.caption));
    menu->setObjectName(QString::fromStdString(top.name));
    addEntries(menu, top.items);
  }

  auto* toolbar = addToolBar("Commands");
  toolbar->setObjectName("ToolBar");
  toolbar->setMovable(false);
  const char* toolbarOrder[] = {"SE2",  "SE3",  "SE9",  "SE10", "SE5", "SE4",
                                "SE11", "SE12", "SE13", "SE7",  "SE6", "SE8"};
  const auto commands = form_->CommandTable();
  for (const char* control : toolbarOrder) {
    for (const auto& c : commands) {
      if (c.control != control) continue;
      QAction* action = toolbar->addAction(style()->standardIcon(iconFor(c.control)),
                                           QString::fromStdString(c.caption));
      action->setObjectName(QString::fromStdString(c.control));
      action->setToolTip(QString::fromStdString(c.caption));
      auto handler = c.run;
      QObject::connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
    }
  }
}

}  // namespace vaultine::gui
