// vaultine-cli engine encrypt|decrypt as scripts call it: exit statuses,
// what is printed, and that failures change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

ProcessResult cli(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, input);
}

TEST(CliEngine, EncryptsAndDecryptsWithEitherFormat) {
  struct Case {
    std::vector<std::string> formatArgs;
  };
  const Case cases[] = {{{}}, {{"--no-verif"}}, {{"--tir", "12345", "--verif", "other"}}};
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir / "r\xC3\xA9sum\xC3\xA9 1.txt", "my data");
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
    std::vector<std::string> enc{"engine", "encrypt", "--password-stdin"};
    enc.insert(enc.end(), c.formatArgs.begin(), c.formatArgs.end());
    enc.insert(enc.end(), {dir / "r\xC3\xA9sum\xC3\xA9 1.txt", dir / "x.vlt"});
    auto r = cli(enc, "pw\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, dir / "x.vlt\n");

    std::vector<std::string> dec{"engine", "decrypt", "--password-stdin"};
    dec.insert(dec.end(), c.formatArgs.begin(), c.formatArgs.end());
    dec.insert(dec.end(), {dir / "x.vlt", dir / "out"});
    r = cli(dec, "pw\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, dir / "out/r\xC3\xA9sum\xC3\xA9 1.txt\n");
    EXPECT_EQ(readFile(dir / "out/r\xC3\xA9sum\xC3\xA9 1.txt"), "my data");
  }
}

TEST(CliEngine, DefaultsAreTheMainWindowFormat) {
  // The sample was written with Tir 582417 and the main window's text.
  TempDir dir;
  auto r = cli({"engine", "decrypt", "--password-stdin",
                std::string(VAULTINE_TEST_DATA) + "/engine/hello.vlt", dir.path()},
               "secret\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "hello.txt"),
            readFile(std::string(VAULTINE_TEST_DATA) + "/engine/hello.txt"));
}

TEST(CliEngine, FailuresHaveTheirExitStatusAndChangeNothing) {
  TempDir dir;
  writeFile(dir / "a.txt", "data");
  writeFile(dir / "taken.vlt", "old");
  writeFile(dir / "pw", "pw\r\nsecond line\n");
  ASSERT_EQ(cli({"engine", "encrypt", "--password-file", dir / "pw", dir / "a.txt", dir / "a.vlt"})
                .exitCode,
            0);

  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exitCode;
  };
  const Case cases[] = {
      {{"engine", "decrypt", "--password-stdin", dir / "a.vlt", dir.path()}, "wrong\n", 1},
      {{"engine", "encrypt", "--password-stdin", dir / "a.txt", dir / "taken.vlt"}, "pw\n", 1},
      {{"engine", "decrypt", "--password-stdin", dir / "a.vlt", dir.path()},
       "pw\n",
       1},  // a.txt exists
      {{"engine", "encrypt", "--password-stdin", dir / "missing", dir / "b.vlt"}, "pw\n", 2},
      {{"engine", "decrypt", "--password-stdin", dir / "a.vlt", dir / "a.txt"}, "pw\n", 2},
      {{"engine", "encrypt", dir / "a.txt", dir / "b.vlt"}, "", 2},  // no terminal to ask on
      {{"engine", "encrypt", "--tir", "abc", "--password-stdin", dir / "a.txt", dir / "b.vlt"},
       "pw\n",
       2},
      {{"engine", "encrypt", "--password-stdin", dir / "a.txt"}, "pw\n", 2},
      {{"engine", "scramble"}, "", 2},
  };
  for (const auto& c : cases) {
    auto r = cli(c.args, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << c.args.back() << ": " << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_EQ(readFile(dir / "a.txt"), "data");
  EXPECT_EQ(readFile(dir / "taken.vlt"), "old");
  EXPECT_FALSE(platform::pathExists(dir / "b.vlt"));
}

TEST(CliEngine, DecryptOfAStrongFileNamesTheCommandThatReadsIt) {
  // Not "wrong password": no password would open it here.
  TempDir dir;
  const std::string strong = std::string(VAULTINE_TEST_DATA) + "/strong/hello.vlt";
  const auto r = cli({"engine", "decrypt", "--password-stdin", strong, dir.path()}, "secret\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("is a strong file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("vaultine-cli decrypt"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("rong password"), std::string::npos) << r.err;
  EXPECT_FALSE(platform::pathExists(dir / "hello.txt"));
}

TEST(CliEngine, HelpAndVersion) {
  EXPECT_EQ(cli({"--help"}).exitCode, 0);
  EXPECT_EQ(cli({"engine", "--help"}).exitCode, 0);
  auto r = cli({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("vaultine-cli"), std::string::npos);
}

}  // namespace
}  // namespace vaultine::test
