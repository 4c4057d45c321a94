// Stand-alone files for tests, and a reader of the entry names that needs
// nothing of the archive component.
#include "standalone_maker.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_s.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/seal_layout.h"
#include "exebuilder/standalone.h"
#include "platform/codepage.h"

namespace vaultine::test {
namespace {

// Reads four bytes at `at` as a little-endian 32-bit value, the lowest byte first; the caller must
// make sure four bytes are there.
int32_t int32At(const std::string& bytes, std::size_t at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
  }
  return static_cast<int32_t>(v);
}

}  // namespace

// Inverse of int32At: writes `value` as four little-endian bytes, so int32Bytes(1) gives 01 00 00
// 00.
std::string int32Bytes(int32_t value) {
  std::string out(4, '\0');
  for (int k = 0; k < 4; ++k) {
    out[k] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * k)) & 0xFF);
  }
  return out;
}

// The trailer is the last four bytes, so `bytes` must hold at least four.
int32_t trailerOf(const std::string& bytes) { return int32At(bytes, bytes.size() - 4); }

Standalone makeStandalone(const TempDir& dir, const std::string& name, const std::string& program,
                          const std::string& password, const std::vector<StoredFile>& files,
                          bool strong) {
  namespace fs = std::filesystem;
  // Switches the crypto to its test limits before any strong engine is made, so strong copies stay
  // quick to make.
  if (strong) crypto::testing::setStrongTestLimits(true);
  Standalone result;
  result.path = dir / name;
  result.sourceFolder = dir / "src/";
  // Shared by all files, so each copy takes the next free number, and names already taken on disk
  // are skipped.
  int counter = 1;
  std::string strongCheck;  // a strong build checks the password against a file's header
  std::map<std::string, std::unique_ptr<crypto::TKVCryptS>> strongEngines;
  for (const StoredFile& file : files) {
    const std::string original = result.sourceFolder + file.relativePath;
    fs::create_directories(fs::path(original).parent_path());
    writeFile(original, file.content);
    const std::string folder = fs::path(original).parent_path().string() + "/";
    std::string copy = exebuilder::temporaryCopyName(folder, counter);
    while (fs::exists(copy)) copy = exebuilder::temporaryCopyName(folder, ++counter);
    crypto::TKVCrypt verifying;
    verifying.setTir(582417);
    verifying.setVerif("c2gqgvpgoblpbcmjpdujsmc");
    // One strong engine per password, as one build has one: its files
    // share a salt and a key.
    auto& kept = strongEngines[file.password];
    // Files with the same password reuse one engine; with a new password, a fresh engine is made.
    if (!kept) kept = std::make_unique<crypto::TKVCryptS>();
    crypto::TKVCryptS& strongEngine = *kept;
    // Only one engine encrypts each file: the strong one when `strong` is set, otherwise the
    // verifying one.
    crypto::KVFileEngine& engine = strong ? static_cast<crypto::KVFileEngine&>(strongEngine)
                                          : static_cast<crypto::KVFileEngine&>(verifying);
    engine.setPassword(file.password);
    engine.setRenameOnCrypt(false);
    // The original is deleted once it has been encrypted into `copy`, so only the copies remain to
    // be archived.
    engine.setDeleteFileIn(true);
    engine.setInFile(original);
    engine.setOutFile(copy);
    engine.Crypt();
    EXPECT_TRUE(fs::exists(copy)) << engine.lastErrorText();
    result.copies.push_back(copy);
    // The title comes from a file encrypted with the archive's own password; if there are several
    // such files, the last one's check wins.
    if (strong && file.password == password) strongCheck = strongEngine.lastPasswordCheck();
  }

  writeFile(result.path, program);
  exebuilder::TFileStream out;
  EXPECT_TRUE(out.openAppend(result.path));
  exebuilder::TBackupFile archive;
  // File IDs are stored, so the archive also carries the FILE:LIST entry that readArchiveEntries
  // recognises.
  archive.setSaveFileID(true);
  archive.setBackupTitle(strong ? strongCheck
                                : exebuilder::passwordTitle(platform::toCodePageBytes(password)));
  EXPECT_TRUE(archive.BackupToStream(result.copies, &out));
  // The trailer records where the archive starts, which is the program's length; trailerOf reads
  // it back.
  EXPECT_TRUE(out.writeAll(int32Bytes(static_cast<int32_t>(program.size()))));
  out.close();
  for (const auto& copy : result.copies) fs::remove(copy);
  return result;
}

std::string sealedProgram() {
  namespace seal = exebuilder::seal;
  // The seal record sits just after the 64-byte ELF header, the one 56-byte program header follows
  // it, and the payload starts after that.
  constexpr std::size_t kRecordAt = 64, kTableAt = kRecordAt + seal::kSize,
                        kPayloadAt = kTableAt + 56;
  std::string program(kPayloadAt, '\0');
  program += std::string(100, 'p');
  auto* bytes = reinterpret_cast<unsigned char*>(program.data());
  std::memcpy(bytes,
              "\x7f"
              "ELF",
              4);
  seal::writeU64(bytes + 32, kTableAt);  // e_phoff
  bytes[56] = 1;                         // e_phnum
  std::memcpy(bytes + kRecordAt, seal::kMagic, sizeof seal::kMagic);
  seal::writeU64(bytes + kRecordAt + seal::kPayloadAtField, kPayloadAt);
  // The recorded program size includes the 100 filler bytes, so it equals the whole returned
  // string.
  seal::writeU64(bytes + kRecordAt + seal::kProgramSizeField, program.size());
  return program;
}

void sealStandalone(const std::string& path) {
  exebuilder::TMemoryStream file(readFile(path));
  const auto found = exebuilder::readSeal(file);
  ASSERT_TRUE(found.has_value());
  // Everything between the program and the four-byte trailer is archive: a 1000-byte file with a
  // 100-byte program gives 896.
  const int64_t archiveSize = file.size() - 4 - found->programSize;
  const auto hash = exebuilder::hashArchive(file, found->programSize, archiveSize);
  ASSERT_TRUE(hash.has_value());
  ASSERT_TRUE(exebuilder::writeSeal(file, *found, archiveSize, *hash));
  writeFile(path, file.bytes());
}

bool titleAccepts(const std::string& title, const std::string& password) {
  // A strong title is checked through a strong engine; any other title goes to the verifier check.
  if (crypto::isStrongPasswordCheck(title)) {
    crypto::TKVCryptS engine;
    engine.setPassword(password);
    return engine.checkPassword(title) == crypto::PasswordCheck::Accepted;
  }
  return crypto::checkStrongVerifier(title, password) == crypto::PasswordCheck::Accepted;
}

// The layout is a title length, the title and 8 more bytes, then entries; each entry has a name
// length, the name and 8 bytes, then length-prefixed chunks ending in a zero.
ArchiveEntries readArchiveEntries(const std::string& bytes, int64_t offset) {
  ArchiveEntries result;
  auto at = static_cast<std::size_t>(offset);
  auto need = [&](std::size_t n) { return at + n <= bytes.size(); };
  if (!need(4)) return result;
  const int32_t titleLength = int32At(bytes, at);
  at += 4;
  if (titleLength < 0 || !need(static_cast<std::size_t>(titleLength) + 8)) return result;
  result.title = bytes.substr(at, static_cast<std::size_t>(titleLength));
  at += static_cast<std::size_t>(titleLength) + 8;
  for (;;) {
    if (!need(4)) return result;
    const int32_t nameLength = int32At(bytes, at);
    at += 4;
    // A zero name length ends the archive; it is the only way to reach ok = true.
    if (nameLength == 0) break;
    if (nameLength < 0 || !need(static_cast<std::size_t>(nameLength) + 8)) return result;
    const std::string entry = bytes.substr(at, static_cast<std::size_t>(nameLength));
    at += static_cast<std::size_t>(nameLength) + 4 + 4;  // name, date, "EC2\0"
    if (entry == "FILE:LIST") {
      // fileList is set only when FILE:LIST comes before every other name.
      result.fileList = result.names.empty();
    } else {
      result.names.push_back(entry);
    }
    for (;;) {
      if (!need(4)) return result;
      const int32_t chunk = int32At(bytes, at);
      at += 4;
      if (chunk == 0) break;
      // The sign of a chunk length is dropped for skipping, so both -12 and 12 skip 12 bytes.
      at += static_cast<std::size_t>(chunk < 0 ? -int64_t{chunk} : chunk);
    }
  }
  result.ok = true;
  return result;
}

}  // namespace vaultine::test
