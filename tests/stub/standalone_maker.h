// Stand-alone files made in a test without the builder: any program bytes,
// then an archive of temporary encrypted copies (each file with a password
// of its own, so a test can store one that does not verify), then the
// trailer. Also the archive's entry names as they stand in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vaultine::test {

struct StoredFile {
  std::string relativePath;  // below the source folder
  std::string content;
  std::string password;  // the file is encrypted with this password
};

struct Standalone {
  std::string path;                 // the stand-alone file
  std::string sourceFolder;         // where the originals were, ending in "/"
  std::vector<std::string> copies;  // stored names, in order
};

// Writes `program` + an archive titled for `password` + the trailer under
// `dir`/name. The originals and the copies are removed afterwards. `strong`
// makes what a strong build makes: strong copies (at the smallest Argon2id
// cost) under a verifier title.
Standalone makeStandalone(const TempDir& dir, const std::string& name, const std::string& program,
                          const std::string& password, const std::vector<StoredFile>& files,
                          bool strong = false);

// The archive that starts at `offset` of `bytes`: its title, FILE:LIST
// presence and the names of its entries in order (without FILE:LIST).
struct ArchiveEntries {
  bool ok = false;
  std::string title;
  bool fileList = false;
  std::vector<std::string> names;
};
ArchiveEntries readArchiveEntries(const std::string& bytes, int64_t offset);
// Whether a stand-alone file's title lets `password` in: the header check
// of a strong build or the verifier of a compatibility one.
bool titleAccepts(const std::string& title, const std::string& password);

// A stand-in for the packed program with a seal record and nothing to run:
// an ELF header whose program header table (one empty entry) follows the
// record, then a few bytes in place of the packed program.
std::string sealedProgram();
// Fills in the seal of the stand-alone file at `path` (one made from
// sealedProgram()), as the builder does.
void sealStandalone(const std::string& path);

// The int32 at the end of `bytes`.
int32_t trailerOf(const std::string& bytes);
std::string int32Bytes(int32_t value);

}  // namespace vaultine::test
