// The tips window as a model: the six tips as the window's hidden list
// boxes hold them (texts, coordinates as decimal texts), the current tip,
// the Last/Next rules and what the window shows for a tip. The Qt window
// (gui/tips_window.h) only draws this state.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vaultine::ui {

constexpr int kTipCount = 6;

enum class TPointDirection { pdLeft, pdRight, pdUp, pdDown };

// "pdLeft", "pdRight", "pdUp", "pdDown"; anything else points up.
TPointDirection pointDirection(const std::string& text);

struct TipControlGeometry {
  int left, top, width, height;
};

// The tip table, one list per column, six rows each: LB1 titles, LB2
// sentences, LB3 arrow directions, LB4/LB5 arrow left and top, LB6-LB9
// ellipse left, top, width and height (in the panel's coordinates).
struct TTipTable {
  std::array<std::vector<std::string>, 9> LB;
};
const TTipTable& tipTable();

// What the window shows for one tip.
struct TipDisplay {
  std::string caption;  // "Help i/6"
  std::string title;
  std::string sentence;
  TPointDirection direction = TPointDirection::pdUp;
  int arrowLeft = 0, arrowTop = 0;
  TipControlGeometry ellipse{};
  int picture = 0;  // IM1 .. IM6 as 0 .. 5
};

class TTipsModel {
 public:
  // The window's activation. Only the first one after the main window
  // cleared the fresh-opening flag starts again at tip 1.
  void FormActivate(bool showAtStartup);
  void B2Click();  // Next
  void B1Click();  // Last

  int index() const { return index_; }
  bool nextEnabled() const { return nextEnabled_; }
  bool lastEnabled() const { return lastEnabled_; }
  bool showAtStartup() const { return showAtStartup_; }
  void setShowAtStartup(bool on) { showAtStartup_ = on; }
  TipDisplay display() const;

  // Kept by the main window: cleared before each showing.
  bool freshOpening = false;

 private:
  int index_ = 0;
  bool nextEnabled_ = true;
  bool lastEnabled_ = false;
  bool showAtStartup_ = true;
};

// Fixed places and sizes of the tips window's controls.
namespace tips_layout {
constexpr TipControlGeometry kClient{0, 0, 636, 519};
constexpr TipControlGeometry kP1{16, 16, 603, 489};
constexpr TipControlGeometry kImage1{8, 40, 150, 150};
constexpr TipControlGeometry kL1{184, 24, 409, 48};
constexpr TipControlGeometry kL2{184, 80, 400, 41};
constexpr TipControlGeometry kImage2{184, 120, 409, 314};
constexpr TipControlGeometry kArrow{0, 0, 41, 49};
constexpr TipControlGeometry kB1{352, 448, 75, 25};
constexpr TipControlGeometry kB2{432, 448, 75, 25};
constexpr TipControlGeometry kB3{512, 448, 75, 25};
constexpr TipControlGeometry kCB1{16, 450, 120, 17};
}  // namespace tips_layout

}  // namespace vaultine::ui
