// Item sizes for the file list's icon and list styles.
//
// The list view gives every item one size, so that a folder of many
// thousand items is laid out at once, and it takes that size from the last
// row: every name longer than the last one was cut short. This delegate
// gives each row the size that fits them all: the grid cell in the icon
// style, the widest name's room in the list styles (up to a limit, so one
// very long name does not make every column as wide).
#pragma once

#include <QListView>
#include <QString>
#include <QStyledItemDelegate>

namespace vaultine::gui {

class UniformItemDelegate : public QStyledItemDelegate {
 public:
  // Follows the rows of the view's model, which must be set already.
  explicit UniformItemDelegate(QListView& view);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  // Icons' names centred under them: the cell is wider than most names.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  void measure(int first, int last);

  QListView& view_;
  QString widestText_;
  int widest_ = 0;  // widestText_'s width in the view's font when measured
};

}  // namespace vaultine::gui
