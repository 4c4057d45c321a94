// Stand-alone files as a recipient may get them: cut short by an
// interrupted download or with a byte changed anywhere. A sealed file (every
// file vaultine-cli sfx makes) answers each with a message that starts with
// its own name and exit status 2, never a signal, and writes nothing; a file
// its user may only execute says it cannot read itself; the program alone
// says it carries no files; and an archive appended the earlier way, with
// no seal, still restores (a damaged copy of it is named, the rest
// restored).
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "exebuilder/seal_layout.h"
#include "exebuilder/standalone.h"
#include "exebuilder/stream.h"
#include "standalone_maker.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
namespace seal = vaultine::exebuilder::seal;

// The name the recipient runs the file by: every message starts with it.
constexpr const char* kName = "Parcel.exe";
// runProcess's status when execve refused the program.
constexpr int kNotStarted = 127;

std::string someBytes(std::size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Two files, one of them large enough for the archive to span several of
// the cut table's 64 KiB steps.
const std::map<std::string, std::string>& originals() {
  static const std::map<std::string, std::string> files = {
      {"data/big.bin", someBytes(200 * 1024, 7)}, {"data/small.txt", "small and whole\n"}};
  return files;
}

std::map<std::string, std::string> restoredBelow(const std::string& root) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) tree[fs::relative(e.path(), root).string()] = readFile(e.path());
  }
  return tree;
}

ProcessResult runAs(const std::string& file, const std::string& dest,
                    const std::vector<std::string>& before = {}) {
  std::vector<std::string> args = before;
  args.insert(args.end(), {file, "--console", "--password-stdin", "--yes", "--dest", dest});
  return runProcess(args, "pw\n");
}

// Where the parts of a stand-alone file lie.
struct Parts {
  int64_t record = 0;      // the seal record
  int64_t payload = 0;     // the packed program, after the program header table
  int64_t program = 0;     // the archive's start
  int64_t archiveEnd = 0;  // the trailer's start
  int64_t size = 0;
  int64_t rodataMiddle = 0;  // a byte of the loader's read-only data
};

Parts partsOf(const std::string& path) {
  exebuilder::TFileStream in;
  EXPECT_TRUE(in.openRead(path));
  const auto found = exebuilder::readSeal(in);
  EXPECT_TRUE(found.has_value());
  Parts parts;
  if (!found) return parts;
  parts.record = found->recordOffset;
  parts.payload = found->payloadOffset;
  parts.program = found->programSize;
  parts.size = in.size();
  parts.archiveEnd = parts.size - 4;
  // The loader's largest allocated section that is neither code nor
  // written: its read-only data (the decoder's dictionary).
  const std::string bytes = readFile(path);
  Elf64_Ehdr elf{};
  std::memcpy(&elf, bytes.data(), sizeof elf);
  uint64_t largest = 0;
  for (int k = 0; k < elf.e_shnum; ++k) {
    Elf64_Shdr s{};
    std::memcpy(&s, bytes.data() + elf.e_shoff + k * sizeof s, sizeof s);
    if (s.sh_type == SHT_PROGBITS && (s.sh_flags & SHF_ALLOC) != 0 &&
        (s.sh_flags & (SHF_EXECINSTR | SHF_WRITE)) == 0 && s.sh_size > largest) {
      largest = s.sh_size;
      parts.rodataMiddle = static_cast<int64_t>(s.sh_offset + s.sh_size / 2);
    }
  }
  return parts;
}

class SealedFile : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    for (const auto& [name, content] : originals()) {
      fs::create_directories(fs::path(dir / name).parent_path());
      writeFile(dir / name, content);
    }
    std::vector<std::string> args{VAULTINE_CLI, "sfx", "--password-stdin", "-o", dir / "built.exe"};
    if (GetParam()) args.push_back("--compat");
    args.push_back(dir / "data");
    const ProcessResult built = runProcess(args, "pw\n");
    ASSERT_EQ(built.exitCode, 0) << built.err;
    good = readFile(dir / "built.exe");
    parts = partsOf(dir / "built.exe");
    ASSERT_GT(parts.payload, parts.record);
    ASSERT_GT(parts.program, parts.payload);
    ASSERT_GT(parts.archiveEnd, parts.program);
  }

  // Runs `bytes` as kName (after `before`, a program that starts it); what
  // it restored is in `restored`.
  ProcessResult run(const std::string& bytes, const std::string& where,
                    const std::vector<std::string>& before = {}) {
    const std::string folder = dir / where;
    fs::create_directories(folder + "/out");
    writeFile(folder + "/" + kName, bytes);
    EXPECT_EQ(::chmod((folder + "/" + kName).c_str(), 0755), 0);
    ProcessResult result = runAs(folder + "/" + kName, folder + "/out", before);
    restored = restoredBelow(folder + "/out");
    return result;
  }

  TempDir dir;
  std::string good;
  Parts parts;
  std::map<std::string, std::string> restored;
};

// Also with the addresses fixed (no randomisation), as a debugger runs it.
TEST_P(SealedFile, IntactFileRestoresEveryFile) {
  std::vector<std::vector<std::string>> starts = {{}};
  if (fs::exists("/usr/bin/setarch")) starts.push_back({"/usr/bin/setarch", "x86_64", "-R"});
  for (const auto& before : starts) {
    SCOPED_TRACE(before.empty() ? "as it is" : "without address randomisation");
    const ProcessResult result = run(good, before.empty() ? "intact" : "fixed", before);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(restored, originals());
  }
}

// Every cut length from one byte to one short of the whole, in 64 KiB steps
// and at every part boundary and its neighbours.
TEST_P(SealedFile, CutFileSaysHowMuchIsThereAndWritesNothing) {
  const int64_t whole = static_cast<int64_t>(good.size());
  std::set<int64_t> cuts;
  for (int64_t n = 1; n < whole; n += 64 * 1024) cuts.insert(n);
  for (const int64_t boundary : {parts.record, parts.record + int64_t{seal::kSize}, parts.payload,
                                 parts.program, parts.program + 12, parts.archiveEnd, whole - 1}) {
    for (const int64_t n : {boundary - 1, boundary, boundary + 1}) {
      if (n >= 1 && n < whole) cuts.insert(n);
    }
  }
  for (const int64_t n : cuts) {
    SCOPED_TRACE("cut to " + std::to_string(n) + " of " + std::to_string(whole) + " bytes");
    const ProcessResult result = run(good.substr(0, static_cast<std::size_t>(n)), "cut");
    EXPECT_EQ(result.signal, 0);
    EXPECT_TRUE(restored.empty());
    if (n < parts.payload) {
      // The kernel cannot read the program header table: nothing runs.
      EXPECT_EQ(result.exitCode, kNotStarted) << result.err;
      continue;
    }
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.err, std::string(kName) + ": File corrupted: the file is incomplete (" +
                              std::to_string(n) + " of " + std::to_string(whole) + " bytes).\n");
  }
}

TEST_P(SealedFile, ChangedByteAnywhereIsFileCorruptedAndWritesNothing) {
  const std::size_t fileList = good.find("FILE:LIST", static_cast<std::size_t>(parts.program));
  ASSERT_NE(fileList, std::string::npos);
  const struct {
    const char* region;
    int64_t at;
    const char* says;  // besides "File corrupted"
  } cases[] = {
      {"ELF header (its ABI byte, which the kernel ignores)", EI_OSABI, "(loader)"},
      {"loader's read-only data", parts.rodataMiddle, "(loader)"},
      {"record: magic", parts.record, "(record)"},
      {"record: archive size", parts.record + int64_t{seal::kArchiveSizeField}, ""},
      {"record: archive hash", parts.record + int64_t{seal::kArchiveHashField} + 5, ""},
      {"record: loader hash", parts.record + int64_t{seal::kLoaderHashField}, "(loader)"},
      {"packed program's header", parts.payload + 9, ""},
      {"packed program's streams", (parts.payload + parts.program) / 2, ""},
      {"archive header", parts.program + 1, ""},
      {"file list", static_cast<int64_t>(fileList) + 40, ""},
      {"a stored file's data", parts.archiveEnd - 200, ""},
      {"trailer", parts.archiveEnd + 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.region);
    ASSERT_GT(c.at, 0);
    std::string bytes = good;
    bytes[static_cast<std::size_t>(c.at)] ^= 0x24;
    const ProcessResult result = run(bytes, "changed");
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.err.rfind(std::string(kName) + ": File corrupted", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_TRUE(restored.empty());
  }
}

TEST_P(SealedFile, BytesAfterTheEndAreFileCorrupted) {
  const ProcessResult result = run(good + "x", "longer");
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_NE(result.err.find("File corrupted: the file has bytes after its end"), std::string::npos)
      << result.err;
  EXPECT_TRUE(restored.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, SealedFile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Compat" : "Strong"; });

// Another user's file: with mode 0711 they may start it but not read it,
// and it says so; with 0755 it reads itself (the program alone then says
// it carries no files). Root reads every file, so as root the file is run
// as nobody.
TEST(SealedFileAccess, AnotherUsersFileSaysWhetherItCanReadItself) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the file as another user";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv to drop root";
  const struct {
    mode_t mode;
    const char* says;
  } cases[] = {
      {0711, ": cannot read its own file (Permission denied).\n"},
      {0755, ": This file carries no files to restore.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    fs::create_directories(dir / "out");
    ASSERT_EQ(::chown((dir / "out").c_str(), 65534, 65534), 0);
    writeFile(dir / kName, readFile(VLT_STUB));
    ASSERT_EQ(::chmod((dir / kName).c_str(), c.mode), 0);
    const ProcessResult result =
        runAs(dir / kName, dir / "out",
              {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (result.exitCode == 126 || result.exitCode == kNotStarted) {
      GTEST_SKIP() << "nobody may not reach the test folder here";
    }
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.err, kName + std::string(c.says));
  }
}

TEST(SealedFileAccess, ProgramAloneSaysItCarriesNoFiles) {
  TempDir dir;
  fs::create_directories(dir / "out");
  writeFile(dir / kName, readFile(VLT_STUB));
  ASSERT_EQ(::chmod((dir / kName).c_str(), 0755), 0);
  const ProcessResult result = runAs(dir / kName, dir / "out");
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_EQ(result.err, std::string(kName) + ": This file carries no files to restore.\n");
  EXPECT_EQ(result.out, "") << "no list, no password asked";
}

// An archive appended to the program with no seal filled in, as files were
// built before the seal: read by its trailer alone, as before. A damaged
// strong copy is named and nothing changed comes back; a cut is "File
// corrupted"; no signal in any case.
TEST(SealedFileAccess, UnsealedArchiveRestoresAsBefore) {
  TempDir dir;
  const std::string program = readFile(VLT_STUB);
  const std::map<std::string, std::string> files = {{"a.txt", someBytes(5000, 3)},
                                                    {"b.txt", "bee\n"}};
  std::vector<StoredFile> stored;
  for (const auto& [name, content] : files) stored.push_back({name, content, "pw"});
  const Standalone made = makeStandalone(dir, "unsealed.exe", program, "pw", stored, true);
  const std::string good = readFile(made.path);
  const struct {
    const char* damage;
    std::function<std::string()> bytes;
    std::set<int> exitCodes;
  } cases[] = {
      {"none", [&] { return good; }, {0}},
      {"a byte of a copy's data",
       [&] {
         std::string b = good;
         b[good.size() - 4 - 1500] ^= 0x01;
         return b;
       },
       {1, 2}},
      {"cut in the archive", [&] { return good.substr(0, good.size() - 100); }, {2}},
      {"cut at the program's end", [&] { return program; }, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    const std::string folder = dir / (std::string("run-") + c.damage);
    fs::create_directories(folder + "/out");
    writeFile(folder + "/" + kName, c.bytes());
    ASSERT_EQ(::chmod((folder + "/" + kName).c_str(), 0755), 0);
    const ProcessResult result = runAs(folder + "/" + kName, folder + "/out");
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(c.exitCodes.count(result.exitCode), 1u) << result.exitCode << "\n" << result.err;
    std::map<std::string, std::string> back;
    for (const auto& [path, content] : restoredBelow(folder + "/out")) {
      back[fs::path(path).filename().string()] = content;
    }
    if (result.exitCode == 0) {
      EXPECT_EQ(back, files);
    }
    for (const auto& [name, content] : back) {
      EXPECT_EQ(content, files.at(name)) << name << " came back changed";
    }
  }
}

}  // namespace
}  // namespace vaultine::test
