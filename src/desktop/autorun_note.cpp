// The autorun note's texts and its show/close state.
#include "desktop/autorun_note.h"

namespace vaultine::desktop {

// A function-local static is built on the first call and returned by reference, so the reference
// stays valid for the rest of the program.
const std::string& TForm2::Caption() {
  static const std::string caption = "Démarrage automatique";
  return caption;
}

const std::vector<std::string>& TForm2::Lines() {
  static const std::vector<std::string> lines = {
      "Vaultine démarrera automatiquement au démarrage de l'ordinateur.",
      "Il démarrera toujours en mode caché. ",
      "C'est à dire avec le petit icone en forme de coffre fort, en bas à droite de l'écran.",
      "Il suffira de cliquer sur l'icone pour afficher le programme.",
      "",
      "Si vous désirez que Vaultine démarre normalement affiché sur votre écran, vous devez "
      "décocher la case de démarrage automatique",
  };
  return lines;
}

const std::string& TForm2::Button1Caption() {
  static const std::string caption = "Button1";
  return caption;
}

void TForm2::ShowModal() {
  visible_ = true;
  // visible_ is set before OnShowModal runs, so a modal loop running inside the callback sees the
  // note as visible.
  if (OnShowModal) OnShowModal();
}

void TForm2::Close() {
  // Closing a note that is already hidden does nothing, so OnClose runs at most once per show,
  // even when both Button1Click and Close fire.
  if (!visible_) return;
  visible_ = false;
  if (OnClose) OnClose();
}

}  // namespace vaultine::desktop
