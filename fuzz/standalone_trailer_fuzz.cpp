// Fuzzes what the self-decrypting program reads first from its own file:
// the seal record, the 4-byte trailer, then the archive title and file list at the offset it
// gives, then the title comparison a typed password goes through.
#include <cstdlib>
#include <vector>

#include "exebuilder/backup_file.h"
#include "exebuilder/standalone.h"
#include "exebuilder/stream.h"
#include "fuzz_support.h"

using namespace vaultine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  exebuilder::TMemoryStream file(std::string(reinterpret_cast<const char*>(data), size));
  // The seal record, read before the trailer: whatever it says stays
  // within the bounds the reader promises.
  if (const auto seal = exebuilder::readSeal(file)) {
    if (seal->recordOffset < 0 || seal->payloadOffset <= seal->recordOffset ||
        seal->programSize < seal->payloadOffset || seal->archiveSize < 0) {
      std::abort();
    }
  }
  const exebuilder::Trailer trailer = exebuilder::readTrailer(file);
  if (trailer.kind != exebuilder::Trailer::Kind::Archive) return 0;
  if (trailer.offset < 0 || trailer.offset >= static_cast<int64_t>(size)) std::abort();
  if (!file.seek(trailer.offset)) return 0;
  exebuilder::TBackupFile reader;
  std::vector<std::string> lines;
  std::string title;
  if (!reader.ReadArchiveInfoFromStream(&file, &lines, title)) return 0;
  (void)(exebuilder::passwordTitle("password") == title);
  return 0;
}
