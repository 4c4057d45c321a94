// What a stand-alone build (TBatchForm::Button3Click) did, for callers that
// report it in their own words (the command-line tool) rather than through
// the end-of-build message.
#pragma once

#include <string>
#include <vector>

namespace vaultine::batch {

struct StandaloneBuild {
  struct Failure {
    std::string path;
    std::string reason;
  };
  // The file chosen, ".exe" appended where needed; empty when no target was
  // chosen.
  std::string target;
  // The checks passed and the self-decrypting program was written there.
  bool started = false;
  // The archive and the trailer were written: the target is complete.
  bool created = false;
  // The user stopped the build.
  bool stopped = false;
  // Files of the work list that could not be encrypted: they are not in the
  // target (and the originals were kept).
  std::vector<Failure> notEncrypted;
  // Temporary encrypted copies left on disk. The copies are nameless and the
  // originals go only after the target is complete, so none is ever left;
  // kept for callers that still report them.
  std::vector<std::string> leftCopies;
  // Originals that were to be deleted once the target was complete but
  // stayed (changed meanwhile, read-only), and why.
  std::vector<Failure> keptOriginals;
  // The compression rate shown at the end.
  int compressionRatio = 0;
};

}  // namespace vaultine::batch
