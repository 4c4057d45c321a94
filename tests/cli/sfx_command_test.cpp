// vaultine-cli sfx as scripts call it: usage errors change nothing, the
// target gets ".exe" and the executable bit, an existing target is only
// replaced with --yes, and the copies it carries are strong unless --compat.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// Prepends the tool and "sfx"; by default "pw" is fed on standard input.
ProcessResult sfx(std::vector<std::string> args, const std::string& input = "pw\n") {
  args.insert(args.begin(), {VAULTINE_CLI, "sfx"});
  return runProcess(args, input);
}

// Every case must exit 2 with its message, and afterwards the folder must hold only the three
// starting files, with Old.exe unchanged.
TEST(CliSfx, UsageErrorsChangeNothing) {
  TempDir dir;
  writeFile(dir / "a.txt", "a");
  writeFile(dir / "Old.exe", "old");
  writeFile(dir / "prog.exe", "a program to protect");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    const char* message;
  };
  // The "Old" target already exists once ".exe" is added, and the case without --password-stdin
  // has no terminal to ask from.
  const Case cases[] = {
      {{"--password-stdin", dir / "a.txt"}, "pw\n", "no target given"},
      {{"-o", dir / "New", "--password-stdin"}, "pw\n", "no PATH given"},
      {{"-o", dir / "New", "--password-stdin", dir / "missing"}, "pw\n", "cannot find"},
      {{"-o", dir / "no/such/New", "--password-stdin", dir / "a.txt"}, "pw\n", "does not exist"},
      {{"-o", dir / "Old", "--password-stdin", dir / "a.txt"}, "pw\n", "add --yes"},
      {{"-o", dir / "New", "--password-stdin", dir / "a.txt"}, "\n", "the password is empty"},
      {{"-o", dir / "New", dir / "a.txt"}, "", "no terminal"},
      {{"-o", dir / "PROG", "--yes", "--password-stdin", dir / "prog.exe"},
       "pw\n",
       "You can not choose a file to encrypt"},
      {{"-o", dir / "New", "--bogus", dir / "a.txt"}, "pw\n", "unknown option '--bogus'"},
      {{"-o", dir / "New", "--strong", "--compat", "--password-stdin", dir / "a.txt"},
       "pw\n",
       "give either --strong or --compat"},
      {{"-o", dir / "New", "--no-checker", "--password-stdin", dir / "a.txt"},
       "pw\n",
       "unknown option '--no-checker'"},
  };
  for (const Case& c : cases) {
    const auto run = sfx(c.args, c.input);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "Old.exe", "prog.exe"}));
  EXPECT_EQ(readFile(dir / "Old.exe"), "old");
}

TEST(CliSfx, BuildsAnExecutableAndReplacesOnlyWithYes) {
  TempDir dir;
  writeFile(dir / "a.txt", "a");
  writeFile(dir / "pw", "secret\nignored\n");
  // The target "Out.txt" becomes "Out.txt.exe", and its others-execute bit is checked below.
  const auto built = sfx({"--password-file", dir / "pw", "-o", dir / "Out.txt", dir / "a.txt"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_NE(built.err.find("built \"" + dir / "Out.txt.exe\" with 1 file"), std::string::npos)
      << built.err;
  EXPECT_NE(fs::status(dir / "Out.txt.exe").permissions() & fs::perms::others_exec,
            fs::perms::none);
  const auto size = fs::file_size(dir / "Out.txt.exe");

  writeFile(dir / "b.txt", "b");
  // Replacing needs --yes; with two files instead of one, the new executable must be larger.
  const auto replaced =
      sfx({"--password-stdin", "--yes", "-o", dir / "Out.txt", dir / "a.txt", dir / "b.txt"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_GT(fs::file_size(dir / "Out.txt.exe"), size);
}

// The encrypted copies an executable carries: its archive (from the offset
// its last four bytes give to just before them) restored by `archive
// extract` below `folder`, read back as path -> content.
std::map<std::string, std::string> carriedCopies(const std::string& exe,
                                                 const std::string& folder) {
  // The last four bytes hold a native-endian int32 offset, and the archive runs from that offset
  // to just before them. For a 1000-byte file giving 600, that is 396 bytes at 600..995. The file
  // must be at least four bytes long.
  const std::string bytes = readFile(exe);
  int32_t start = 0;
  std::memcpy(&start, bytes.data() + bytes.size() - 4, 4);
  const std::string archive = folder + ".arc";
  writeFile(archive, bytes.substr(static_cast<std::size_t>(start), bytes.size() - 4 - start));
  const auto r =
      runProcess({VAULTINE_CLI, "archive", "extract", "--dest", folder, "--full-path", archive});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, std::string> copies;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // Keys are paths relative to folder; --full-path recreates each stored path below it.
    if (e.is_regular_file()) copies[fs::relative(e.path(), folder)] = readFile(e.path());
  }
  return copies;
}

TEST(CliSfx, CarriesStrongCopiesUnlessCompat) {
  struct Case {
    std::vector<std::string> options;
    bool strong;
  };
  // No option and --strong must give strong copies; only --compat gives the others.
  const Case cases[] = {{{}, true}, {{"--strong"}, true}, {{"--compat"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    TempDir dir;
    writeFile(dir / "a.txt", "first");
    writeFile(dir / "b.txt", "second");
    std::vector<std::string> args{"--password-stdin", "-o", dir / "Files"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {dir / "a.txt", dir / "b.txt"});
    const auto built = sfx(args);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    fs::create_directories(dir / "carried");
    const auto copies = carriedCopies(dir / "Files.exe", dir / "carried");
    ASSERT_EQ(copies.size(), 2u);
    for (const auto& [name, content] : copies) {
      // A strong copy is recognised by its leading "VLTSTRG" bytes.
      EXPECT_EQ(content.rfind("VLTSTRG", 0) == 0, c.strong) << name;
    }
  }
}

}  // namespace
}  // namespace vaultine::test
