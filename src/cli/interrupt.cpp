// What a command says when a signal came while it still asked its questions.
#include "cli/interrupt.h"

#include <iostream>

#include "cli/exit_codes.h"
#include "platform/translation.h"

namespace vaultine::cli {

int stoppedAtPrompt() {
  std::cerr << "vaultine-cli: " << platform::tr("stopped") << "\n";
  return kExitNotDone;
}

}  // namespace vaultine::cli
