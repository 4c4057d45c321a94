// The tip table and the tips window's navigation.
#include "ui/tips.h"

#include <algorithm>

namespace vaultine::ui {

TPointDirection pointDirection(const std::string& text) {
  if (text == "pdLeft") return TPointDirection::pdLeft;
  if (text == "pdRight") return TPointDirection::pdRight;
  if (text == "pdDown") return TPointDirection::pdDown;
  return TPointDirection::pdUp;
}

// Built on first call and shared afterwards. Rows are columns LB1 to LB9 and the six entries in
// each are tips 1 to 6, with every coordinate kept as decimal text for display() to convert.
const TTipTable& tipTable() {
  static const TTipTable table{{{
      {"Open the directory with the files or directories to encrypt or decrypt",
       "Select files and directories to encrypt and decrypt", "Enter the password",
       "Confirme the password", "Click on \"Encrypt\",  \"Decrypt\" ",
       "You can automaticaly rename files to encrypt"},
      {"Double click on the directory to open it or click on the + sign",
       "When you select a directory, you also select all its files and sub directories",
       "Be carefull with your country law", "No confirmation to decrypt",
       "You can compil the encrypted files in an EXE stand alone file",
       "When you decrypt all the files will be renamed with the origin names and extensions"},
      {"pdLeft", "pdRight", "pdUp", "pdUp", "pdUp", "pdUp"},
      {"296", "304", "243", "395", "198", "278"},
      {"264", "312", "192", "192", "160", "176"},
      {"192", "360", "230", "382", "185", "263"},
      {"232", "272", "182", "182", "139", "162"},
      {"105", "193", "65", "65", "65", "184"},
      {"145", "137", "25", "25", "35", "30"},
  }}};
  return table;
}

// The early return means repeated activations keep the current tip. Only the first activation
// after the main window sets freshOpening to false starts again at tip 1, with Next on and Last
// off.
void TTipsModel::FormActivate(bool showAtStartup) {
  if (freshOpening) return;
  freshOpening = true;
  index_ = 0;
  nextEnabled_ = true;
  lastEnabled_ = false;
  showAtStartup_ = showAtStartup;
}

void TTipsModel::B2Click() {
  // The index is clamped to 5. Reaching tip 6 (index 5) turns Next off, and any index above 0
  // turns Last on.
  index_ = std::min(index_ + 1, kTipCount - 1);
  if (index_ > 4) nextEnabled_ = false;
  if (index_ > 0) lastEnabled_ = true;
}

void TTipsModel::B1Click() {
  // The index is clamped to 0. Back at tip 1, Last turns off, and any index below 5 turns Next on
  // again.
  index_ = std::max(index_ - 1, 0);
  if (index_ < 1) lastEnabled_ = false;
  if (index_ < 5) nextEnabled_ = true;
}

// This reads row index_ of every column, converting columns 3 to 8 with stoi. For example, index 0
// gives caption "Help 1/6", arrow at 296,264 pointing left, and ellipse {192, 232, 105, 145}.
TipDisplay TTipsModel::display() const {
  const auto& lb = tipTable().LB;
  const auto i = static_cast<std::size_t>(index_);
  const auto number = [&](int column) {
    return std::stoi(lb[static_cast<std::size_t>(column)][i]);
  };
  TipDisplay d;
  d.caption = "Help " + std::to_string(index_ + 1) + "/6";
  d.title = lb[0][i];
  d.sentence = lb[1][i];
  d.direction = pointDirection(lb[2][i]);
  d.arrowLeft = number(3);
  d.arrowTop = number(4);
  d.ellipse = {number(5), number(6), number(7), number(8)};
  d.picture = index_;
  return d;
}

}  // namespace vaultine::ui
