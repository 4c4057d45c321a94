// The main window's controls reduced to their state, so the window can be
// built and driven without a windowing system. The Qt views mirror these.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/secrets.h"

namespace vaultine::batch {

struct TControl {
  bool Visible = true;
  bool Enabled = true;
};

struct TLabel : TControl {
  std::string Caption;
};

struct TEdit : TControl {
  std::string Text;
  int MaxLength = 0;  // characters; 0 is no limit
};

// A password field: its text lives only in locked, wiped memory.
struct TPasswordEdit : TControl {
  platform::SecretText Text;
  int MaxLength = 0;  // characters; 0 is no limit
};

struct TProgressBar : TControl {
  int Min = 0;
  int Max = 100;
  int Position = 0;
};

struct TListBox : TControl {
  std::vector<std::string> Items;
  int ItemIndex = -1;
};

struct TNotebook : TControl {
  int PageIndex = 0;
};

// A toolbar button that stays pressed (the page buttons).
struct TSpeedButton : TControl {
  bool Down = false;
};

struct TShape : TControl {};

struct TImage : TControl {
  std::string Picture;  // name of the picture shown
};

// Setting Checked from code runs OnClick exactly as a user click does, also
// when the state does not change.
class TCheckBox : public TControl {
 public:
  bool Checked() const { return checked_; }
  void setChecked(bool value) {
    checked_ = value;
    if (OnClick) OnClick();
  }
  std::function<void()> OnClick;

 private:
  bool checked_ = false;
};

}  // namespace vaultine::batch
