// Item sizes for the file list's icon and list styles; see the header.
#include "gui/uniform_item_delegate.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <algorithm>

namespace vaultine::gui {
namespace {

// Names wider than this many average characters are cut short in the list
// styles rather than widening every column.
constexpr int kMostCharacters = 48;
// Room between two neighbouring cells of the icon grid.
constexpr int kGridGap = 4;

}  // namespace

UniformItemDelegate::UniformItemDelegate(QListView& view)
    : QStyledItemDelegate(&view), view_(view) {
  QAbstractItemModel* model = view.model();
  QObject::connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
    widestText_.clear();
    widest_ = 0;
    measure(0, model->rowCount() - 1);
  });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, this,
                   [this](const QModelIndex&, int first, int last) { measure(first, last); });
  QObject::connect(model, &QAbstractItemModel::dataChanged, this,
                   [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     measure(topLeft.row(), bottomRight.row());
                   });
  measure(0, model->rowCount() - 1);
}

void UniformItemDelegate::measure(int first, int last) {
  const QFontMetrics metrics = view_.fontMetrics();
  const QAbstractItemModel* model = view_.model();
  for (int row = first; row <= last; ++row) {
    const QString text = model->index(row, 0).data(Qt::DisplayRole).toString();
    // Most names are short: only one that could be wider is measured.
    if (text.size() * metrics.maxWidth() <= widest_) continue;
    const int width = metrics.horizontalAdvance(text);
    if (width > widest_) {
      widest_ = width;
      widestText_ = text;
    }
  }
}

QSize UniformItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  if (view_.viewMode() == QListView::IconMode && view_.gridSize().isValid()) {
    return view_.gridSize() - QSize(kGridGap, kGridGap);
  }
  const QSize own = QStyledItemDelegate::sizeHint(option, index);
  const QFontMetrics& metrics = option.fontMetrics;
  // The font may have changed since the names were measured.
  const int widest = std::min(metrics.horizontalAdvance(widestText_),
                              metrics.averageCharWidth() * kMostCharacters);
  const int ownText = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
  return {std::max(own.width(), own.width() - ownText + widest), own.height()};
}

void UniformItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (view_.viewMode() == QListView::IconMode) {
    option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
  }
}

}  // namespace vaultine::gui
