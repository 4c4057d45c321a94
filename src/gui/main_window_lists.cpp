// The main window's batch lists: the undecrypted-files list on page 1 with
// its line count, and the hidden items-still-to-list and work lists, each a
// list view over a ListBoxModel of the form's list. A batch changes these
// lists between two turns of the event loop; the models pass on only what
// changed, so a sync costs the same whether the lists hold ten lines or a
// hundred thousand, apart from one comparison of the lines.
#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <algorithm>

#include "gui/list_box_model.h"
#include "gui/main_window.h"

namespace vaultine::gui {
namespace {

QListView* listBoxView(QWidget* parent, const char* name) {
  auto* view = new QListView(parent);
  view->setObjectName(name);
  // One line per row: the view never measures the rows one by one, so
  // adding rows to a long list costs no layout of the whole list.
  view->setUniformItemSizes(true);
  // Laid out a slice at a time: a list of a hundred thousand lines shown
  // or filled at once does not stop the window.
  view->setLayoutMode(QListView::Batched);
  view->setBatchSize(2000);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setTextElideMode(Qt::ElideMiddle);
  return view;
}

}  // namespace

void MainWindow::addListViews(QWidget* page, QBoxLayout* layout) {
  undecrypted_ = listBoxView(page, "SkinListBox3");
  undecrypted_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(undecrypted_, 1);
  undecryptedCount_ = new QLabel(page);
  undecryptedCount_->setObjectName("SkinListBox3Count");
  layout->addWidget(undecryptedCount_);
  // The hidden lists have views too, so that they can be looked at (and
  // are looked at by the tests) like the visible one.
  pending_ = listBoxView(page, "SkinListBox2");
  pending_->hide();
  workList_ = listBoxView(page, "ListBox1");
  workList_->hide();
}

void MainWindow::bindListViews() {
  undecryptedModel_ = new ListBoxModel(form_->SkinListBox3, this);
  pendingModel_ = new ListBoxModel(form_->SkinListBox2, this);
  workListModel_ = new ListBoxModel(form_->ListBox1, this);
  undecrypted_->setModel(undecryptedModel_);
  pending_->setModel(pendingModel_);
  workList_->setModel(workListModel_);
  const auto pushSelection = [this] {
    if (syncing_) return;
    std::vector<int> rows;
    for (const QModelIndex& index : undecrypted_->selectionModel()->selectedRows()) {
      rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    form_->SkinListBox3Selected = rows;
    form_->SkinListBox3.ItemIndex = form_->ListBox1.ItemIndex =
        undecrypted_->selectionModel()->currentIndex().row();
  };
  QObject::connect(undecrypted_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   pushSelection);
  QObject::connect(undecrypted_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   pushSelection);
}

void MainWindow::syncListViews() {
  pendingModel_->sync();
  workListModel_->sync();
  undecryptedModel_->sync();
  undecryptedCount_->setText(tr("Files in the list: %1").arg(undecryptedModel_->rowCount()));
  // The model's line becomes the current one, selected alone; the user's
  // own multiple selection stays while the model agrees with it.
  const int line = form_->SkinListBox3.ItemIndex;
  QItemSelectionModel* selection = undecrypted_->selectionModel();
  if (line >= 0 && line < undecryptedModel_->rowCount() &&
      selection->currentIndex().row() != line) {
    selection->setCurrentIndex(undecryptedModel_->index(line), QItemSelectionModel::ClearAndSelect);
  }
}

}  // namespace vaultine::gui
