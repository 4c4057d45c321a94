// The folder check every batch passes before it touches a file: the work
// list is made of CurrentFolder and the names the file list shows, so a
// relative CurrentFolder would resolve against the process's working folder
// and reach files the user never selected.
#include "batch/batch_form.h"

namespace vaultine::batch {

bool TBatchForm::refuseRelativeFolder() {
  if (!CurrentFolder.empty() && CurrentFolder.front() == '/') return false;
  reportError("Internal error: the folder of the selection (\"" + CurrentFolder +
              "\") is not an absolute path.\nNothing was done.");
  ResetFeedback();
  return true;
}

}  // namespace vaultine::batch
