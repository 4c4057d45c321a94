// TForm2: the note shown when start at log-on is switched on while the main
// window is visible. A fixed dialog without border icons, centred on the
// screen, with a picture on the left, six lines of text and one button that
// closes it. The Qt front end draws it from this model.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vaultine::desktop {

class TForm2 {
 public:
  static constexpr int kClientWidth = 622;
  static constexpr int kClientHeight = 150;

  static const std::string& Caption();
  // The six lines, in order; the fifth is empty.
  static const std::vector<std::string>& Lines();
  static const std::string& Button1Caption();

  bool Visible() const { return visible_; }
  // Shows the note; OnShowModal lets the front end run its modal loop.
  void ShowModal();
  // The button: closes the note.
  void Button1Click() { Close(); }
  void Close();

  std::function<void()> OnShowModal;
  std::function<void()> OnClose;

 private:
  bool visible_ = false;
};

}  // namespace vaultine::desktop
