// The list model of a batch list: finds the changed run of lines by the
// common beginning and end of the shown and the current lines.
#include "gui/list_box_model.h"

#include <QTimer>
#include <algorithm>
#include <iterator>

namespace vaultine::gui {

ListBoxModel::ListBoxModel(const batch::TListBox& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), shown_(list.Items) {}

namespace {

using Lines = std::vector<std::string>;

// Whether a[aFrom, aTo) is what is left of b[bFrom, bTo) with some lines taken out.
bool isPartOf(const Lines& a, std::size_t aFrom, std::size_t aTo, const Lines& b, std::size_t bFrom,
              std::size_t bTo) {
  for (std::size_t j = bFrom; aFrom < aTo && j < bTo; ++j) {
    if (a[aFrom] == b[j]) ++aFrom;
  }
  return aFrom == aTo;
}

}  // namespace

void ListBoxModel::sync() {
  const Lines& lines = list_.Items;
  const std::size_t before = shown_.size();
  const std::size_t now = lines.size();
  const std::size_t shorter = std::min(before, now);
  std::size_t head = 0;
  while (head < shorter && shown_[head] == lines[head]) ++head;
  if (head == before && head == now) return;
  std::size_t tail = 0;
  while (tail < shorter - head && shown_[before - 1 - tail] == lines[now - 1 - tail]) ++tail;
  // The changed runs lie in shown_[head, before - tail) and lines[head, now - tail).
  const std::size_t newEnd = now - tail;
  if (before - tail - head < newEnd - head &&
      isPartOf(shown_, head, before - tail, lines, head, newEnd)) {
    if (!insertRuns(head, tail)) syncLater();
  } else if (isPartOf(lines, head, newEnd, shown_, head, before - tail)) {
    removeRuns(head, tail);
  } else if (head == 0 && tail == 0) {
    // Nothing kept: another list took this one's place.
    beginResetModel();
    shown_ = lines;
    endResetModel();
  } else {
    const std::size_t removed = before - head - tail;
    beginRemoveRows({}, static_cast<int>(head), static_cast<int>(head + removed) - 1);
    const auto at = shown_.begin() + static_cast<std::ptrdiff_t>(head);
    shown_.erase(at, at + static_cast<std::ptrdiff_t>(removed));
    endRemoveRows();
    if (!insertRuns(head, tail)) syncLater();
  }
}

void ListBoxModel::syncLater() {
  if (syncQueued_) return;
  syncQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    syncQueued_ = false;
    sync();
  });
}

// Every line of shown_ between `head` and the last `tail` is also in the
// list, in the same order: the list's other lines come in as runs of rows.
bool ListBoxModel::insertRuns(std::size_t head, std::size_t tail) {
  const Lines& lines = list_.Items;
  const std::size_t newEnd = lines.size() - tail;
  std::size_t i = head;
  std::size_t j = head;
  std::size_t budget = kSliceRows;
  const auto kept = [&](std::size_t at) {
    return i < shown_.size() - tail && shown_[i] == lines[at];
  };
  while (j < newEnd) {
    if (kept(j)) {
      ++i;
      ++j;
      continue;
    }
    if (budget == 0) return false;
    std::size_t end = j + 1;
    while (end < newEnd && end - j < budget && !kept(end)) ++end;
    budget -= end - j;
    beginInsertRows({}, static_cast<int>(i), static_cast<int>(i + end - j) - 1);
    shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(i),
                  lines.begin() + static_cast<std::ptrdiff_t>(j),
                  lines.begin() + static_cast<std::ptrdiff_t>(end));
    endInsertRows();
    i += end - j;
    j = end;
  }
  return true;
}

// Every line of the list between `head` and the last `tail` is also in
// shown_, in the same order: shown_'s other lines leave as runs of rows.
void ListBoxModel::removeRuns(std::size_t head, std::size_t tail) {
  const Lines& lines = list_.Items;
  const std::size_t newEnd = lines.size() - tail;
  std::size_t i = head;
  std::size_t j = head;
  const auto kept = [&](std::size_t at) { return j < newEnd && shown_[at] == lines[j]; };
  while (i < shown_.size() - tail) {
    if (kept(i)) {
      ++i;
      ++j;
      continue;
    }
    std::size_t end = i + 1;
    while (end < shown_.size() - tail && !kept(end)) ++end;
    beginRemoveRows({}, static_cast<int>(i), static_cast<int>(end) - 1);
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i),
                 shown_.begin() + static_cast<std::ptrdiff_t>(end));
    endRemoveRows();
  }
}

int ListBoxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() ||
      (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
    return {};
  }
  // Converted when a row is drawn: a view draws only the rows on screen.
  const std::string& text = line(index.row());
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vaultine::gui
