// The Qt item model of one of the batch model's string lists (the work list,
// the items still to list, the undecrypted-files list). The batch model
// changes its lists in place, many thousand lines long, without telling
// anyone; sync() finds what changed since the last call and passes it on as
// the smallest row signals it can: runs of lines taken out (the front line
// of a finished search, deleted lines), runs of lines put in (the lines a
// listing found, in sorted order), a reset only when no line was kept. Views over it keep their
// scroll position and selection through a batch, and each sync costs one comparison of the lines,
// never a rebuild of the view's items. A large insertion (a whole work list of
// a hundred thousand files at once) comes in slices of kSliceRows rows, one
// slice per turn of the event loop, so that no turn waits for all of it; the
// rows are equal to the list again once the event loop has turned enough.
#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "batch/controls.h"

namespace vaultine::gui {

class ListBoxModel : public QAbstractListModel {
 public:
  // `list` must outlive the model (the window's lists live as long as its form).
  explicit ListBoxModel(const batch::TListBox& list, QObject* parent = nullptr);

  // The most rows one sync puts in; the rest follow on the next turns.
  static constexpr std::size_t kSliceRows = 4096;

  // Brings the rows in line with the list's lines (a large insertion: its
  // first slice, the others queued for the next turns of the event loop).
  void sync();
  // The line of a row as the list holds it.
  const std::string& line(int row) const { return shown_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // False when the slice ended before all the lines were in.
  bool insertRuns(std::size_t head, std::size_t tail);
  void syncLater();
  void removeRuns(std::size_t head, std::size_t tail);

  const batch::TListBox& list_;
  std::vector<std::string> shown_;  // the lines the rows show, in order
  bool syncQueued_ = false;
};

}  // namespace vaultine::gui
