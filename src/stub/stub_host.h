// How the self-decrypting program's main window model reaches its view: the
// FLTK windows or the terminal. Message boxes, the pause for pending events
// and the 100 ms closing timer come from platform::Host; the windows of the
// program's own (completion, wrong password, about) and the closing of the
// main window come from here.
#pragma once

#include <string>

#include "platform/host.h"

namespace vaultine::stub {

class TForm1;

// Flags of the overwrite question: Yes, No and Cancel with the question icon.
constexpr int kYesNoCancelQuestion = 35;

class StubHost : public platform::QueueHost {
 public:
  // The completion window (TForm2), modal; `form` tells what was done.
  virtual void showCompletion(const TForm1& form) = 0;
  // The wrong-password window (TForm3), modal.
  virtual void showWrongPassword() = 0;
  // The About window (TForm4), modal; closing it shows the main window again.
  virtual void showAbout() = 0;
  virtual void hideMainWindow() {}
  // Closing the main window ends the program.
  virtual void closeMainWindow() = 0;
  // The model changed what the main window shows (progress, labels).
  virtual void changed() {}
  // Opens a web address (the link labels).
  virtual void openWebAddress(const std::string& address) { (void)address; }
};

}  // namespace vaultine::stub
