// Every vaultine-cli command reads its options the same way: `--opt=value`
// and `--opt value` mean the same, -h and --help print the command's help,
// and a bad option gets the same two-line usage error and exit status 2.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/command_line.h"
#include "platform/fs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// The child runs with the source texts whatever the caller's language.
ProcessResult cli(std::vector<std::string> args, const std::string& input = "") {
  // env clears LANGUAGE and sets LC_ALL=C, then runs VAULTINE_CLI with the caller's arguments,
  // which follow it unchanged.
  args.insert(args.begin(), {"/usr/bin/env", "LANGUAGE=", "LC_ALL=C", VAULTINE_CLI});
  return runProcess(args, input);
}

// Table-driven check of CommandLine::parse. Each case gives either the values the bound fields
// must hold afterwards or the exact error text parse must return.
TEST(CommandLine, BindsOptionsToFields) {
  struct Case {
    std::vector<std::string> args;
    bool yes;
    std::optional<std::string> dest;
    std::string file;
    std::vector<std::string> operands;
    std::optional<std::string> error;
  };
  // "--dest=" binds an empty string because --dest accepts one. --file is registered with
  // Value::NonEmpty, so both "--file \"\"" and "--file=" fail with its message. After "--",
  // "--yes" and "-" are operands.
  const Case cases[] = {
      {{"--dest", "d", "a"}, false, "d", "", {"a"}, {}},
      {{"--dest=d", "a"}, false, "d", "", {"a"}, {}},
      {{"a", "--dest=", "b"}, false, "", "", {"a", "b"}, {}},
      {{"--dest", "-x", "a"}, false, "-x", "", {"a"}, {}},   // a value is taken as it stands
      {{"-fF", "-f", "G", "a"}, false, {}, "G", {"a"}, {}},  // the last one counts
      {{"--file=F", "--yes", "--", "--yes", "-"}, true, {}, "F", {"--yes", "-"}, {}},
      {{"", "-"}, false, {}, "", {"", "-"}, {}},
      {{"--bogus", "a"}, false, {}, "", {}, "unknown option '--bogus'"},
      {{"--bogus=1"}, false, {}, "", {}, "unknown option '--bogus'"},
      {{"-yes"}, false, {}, "", {}, "unknown option '-yes'"},
      {{"--yes=1"}, false, {}, "", {}, "--yes takes no value"},
      {{"a", "--dest"}, false, {}, "", {}, "--dest needs a folder"},
      {{"--file", ""}, false, {}, "", {}, "--file needs a file"},
      {{"--file="}, false, {}, "", {}, "--file needs a file"},
  };
  for (const Case& c : cases) {
    bool yes = false;
    std::optional<std::string> dest;
    std::string file;
    // A fresh CommandLine and fresh fields for every case, so no value from an earlier case can
    // satisfy a later one.
    cli::CommandLine line("test");
    line.flag("--yes", yes)
        .option("--dest", dest, "--dest needs a folder")
        .option("-f|--file", file, "--file needs a file", cli::Value::NonEmpty);
    const auto error = line.parse(c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error) << what;
    // After an error the fields may hold partial results, so only the error is compared.
    if (c.error) continue;
    EXPECT_EQ(yes, c.yes) << what;
    EXPECT_EQ(dest, c.dest) << what;
    EXPECT_EQ(file, c.file) << what;
    EXPECT_EQ(line.operands(), c.operands) << what;
    EXPECT_FALSE(line.helpAsked()) << what;
  }
}

// A help option anywhere before "--" makes parse succeed, even after an unknown option. The second
// parse on the same object shows that helpAsked and operands reflect only the latest call.
TEST(CommandLine, HelpWinsOverEverythingBeforeTheEndOfOptions) {
  bool yes = false;
  cli::CommandLine line("test");
  line.flag("--yes", yes);
  EXPECT_EQ(line.parse({"--bogus", "-h"}), std::nullopt);
  EXPECT_TRUE(line.helpAsked());
  EXPECT_EQ(line.parse({"--", "--help"}), std::nullopt);
  EXPECT_FALSE(line.helpAsked());
  EXPECT_EQ(line.operands(), std::vector<std::string>{"--help"});
}

// Each command: its help under -h and --help, and the same usage error for
// an option it does not know, a value given to a switch and a missing value.
TEST(CliCommandLine, EveryCommandHasHelpAndTheSameUsageErrors) {
  // An empty aSwitch or valued means the command has no such option, and that check is skipped.
  struct Case {
    std::vector<std::string> command;  // as typed before the options
    std::string name;                  // as the usage errors name it
    std::string aSwitch;
    std::string valued;  // an option with a value, given last without it
    std::string missing;
  };
  const Case cases[] = {
      {{"encrypt"}, "encrypt", "--strong", "--prefix", "--prefix needs a text"},
      {{"decrypt"}, "decrypt", "--legacy", "--password-file", "--password-file needs a file"},
      {{"wipe"}, "wipe", "--yes", "", ""},
      {{"sfx"}, "sfx", "--yes", "-o", "-o needs the target file"},
      {{"archive", "create"}, "archive", "--no-file-list", "--title", "--title needs a value"},
      {{"archive", "list"}, "archive", "", "", ""},
      {{"archive", "extract"}, "archive", "--yes", "--dest", "--dest needs a folder"},
      {{"engine", "encrypt"}, "engine", "--no-verif", "--tir", "--tir needs a 32-bit integer"},
      {{"desktop"}, "desktop", "", "", ""},
  };
  for (const Case& c : cases) {
    const std::string what = ::testing::PrintToString(c.command);
    // Builds the full argument list: the command words as typed, then the extra arguments.
    auto with = [&](std::vector<std::string> more) {
      std::vector<std::string> args = c.command;
      args.insert(args.end(), more.begin(), more.end());
      return cli(args);
    };
    for (const char* help : {"-h", "--help"}) {
      const auto r = with({help});
      EXPECT_EQ(r.exitCode, 0) << what << " " << help;
      // Help goes to standard output with status 0. Both archive subcommands name themselves just
      // "archive".
      EXPECT_TRUE(r.out.starts_with("Usage: vaultine-cli " + c.name)) << what << "\n" << r.out;
    }
    const std::string tryHelp = "Try 'vaultine-cli " + c.name + " --help'.\n";
    auto expectUsageError = [&](const std::vector<std::string>& more, const std::string& message) {
      const auto r = with(more);
      EXPECT_EQ(r.exitCode, 2) << what << " " << ::testing::PrintToString(more);
      // The exact two-line error on standard error. For encrypt: "vaultine-cli encrypt: unknown
      // option '--bogus'" and then "Try 'vaultine-cli encrypt --help'.".
      EXPECT_EQ(r.err, "vaultine-cli " + c.name + ": " + message + "\n" + tryHelp) << what;
      EXPECT_EQ(r.out, "") << what;
    };
    expectUsageError({"--bogus", "x"}, "unknown option '--bogus'");
    // The unknown name is reported without its "=1" value.
    expectUsageError({"--bogus=1", "x"}, "unknown option '--bogus'");
    if (!c.aSwitch.empty())
      expectUsageError({c.aSwitch + "=1", "x"}, c.aSwitch + " takes no value");
    // The valued option comes after the operand "x", so nothing follows it to serve as its value.
    if (!c.valued.empty()) expectUsageError({"x", c.valued}, c.missing);
  }
}

// `--opt=value` and `--opt value` do the same work.
TEST(CliCommandLine, ValuesJoinedOrSeparate) {
  // Each spelling pair must run with status 0 and leave the named file in dir. Both archives are
  // then listed and one is extracted, to show the joined and separate values were taken alike.
  TempDir dir;
  writeFile(dir / "a.txt", "alpha");
  writeFile(dir / "pw", "secret\n");
  const std::string password = dir / "pw";
  struct Case {
    std::vector<std::string> args;
    std::string made;  // a file the command writes
  };
  // Prefix G gives "G000001.vlt", and --ext=x replaces the extension. sfx adds ".exe" to the -o
  // name. The "Three" case joins the short option and its value with no "=".
  const Case cases[] = {
      {{"encrypt", "--password-file", password, "--prefix", "G", dir / "a.txt"}, "G000001.vlt"},
      {{"encrypt", "--password-file=" + password, "--prefix=H", "--ext=x", dir / "a.txt"},
       "H000001.x"},
      {{"sfx", "-o", dir / "One", "--password-file", password, dir / "a.txt"}, "One.exe"},
      {{"sfx", "--output=" + dir / "Two", "--password-file=" + password, dir / "a.txt"}, "Two.exe"},
      {{"sfx", "-o" + dir / "Three", "--password-file=" + password, dir / "a.txt"}, "Three.exe"},
      {{"archive", "create", "--level=max", "--title=T", dir / "a.arc", dir / "a.txt"}, "a.arc"},
      {{"archive", "create", "--level", "max", "--title", "T", dir / "b.arc", dir / "a.txt"},
       "b.arc"},
  };
  for (const Case& c : cases) {
    const auto r = cli(c.args);
    EXPECT_EQ(r.exitCode, 0) << ::testing::PrintToString(c.args) << "\n" << r.err;
    EXPECT_TRUE(platform::fileExists(dir / c.made)) << c.made;
  }
  // Both archives must report title T, so --title reached the archive in either spelling.
  for (const char* archive : {"a.arc", "b.arc"}) {
    const auto listed = cli({"archive", "list", dir / archive});
    EXPECT_TRUE(listed.out.starts_with("Title: T\n")) << listed.out;
  }
  const auto extracted =
      cli({"archive", "extract", "--dest=" + dir / "out", "--mode=all", dir / "a.arc"});
  EXPECT_EQ(extracted.exitCode, 0) << extracted.err;
  // With --mode=all the file is restored under out, followed by the source folder's full path and
  // then a.txt.
  EXPECT_EQ(readFile(dir / "out" + dir.path() + "a.txt"), "alpha");
}

}  // namespace
}  // namespace vaultine::test
