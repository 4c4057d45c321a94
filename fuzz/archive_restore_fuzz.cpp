// Fuzzes the archive reader from memory: ReadArchiveInfoFromStream, then
// RestoreFromStream into a scratch folder, both in full-path mode (stored
// folders recreated) so that stored names with "..", "/" or odd bytes are
// tried. Nothing may be written outside the scratch folder.
#include <vector>

#include "exebuilder/backup_file.h"
#include "exebuilder/stream.h"
#include "fuzz_support.h"

using namespace vaultine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::Scratch scratch;
  scratch.reset();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    exebuilder::TMemoryStream stream(bytes);
    exebuilder::TBackupFile reader;
    std::vector<std::string> list;
    std::string title;
    (void)reader.ReadArchiveInfoFromStream(&stream, &list, title);
  }
  {
    exebuilder::TMemoryStream stream(bytes);
    exebuilder::TBackupFile reader;
    reader.setRestoreFullPath(true);
    (void)reader.RestoreFromStream(&stream, scratch.out().string());
  }
  scratch.requireNothingOutside();
  return 0;
}
