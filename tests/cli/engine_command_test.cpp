// vaultine-cli engine encrypt|decrypt as scripts call it: the format each
// option writes, "-" for standard input and output, exit statuses, what is
// printed, and that failures change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

ProcessResult cli(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, input);
}

bool isStrong(const std::string& bytes) { return bytes.rfind("VLTSTRG", 0) == 0; }

// The strong format unless --compat, --no-verif or an option only the
// compatibility formats have; each file comes back with the same options
// (decrypt finds a strong file by itself).
TEST(CliEngine, EncryptsAndDecryptsWithEveryFormat) {
  struct Case {
    std::vector<std::string> formatArgs;
    bool strong;
  };
  const Case cases[] = {{{}, true},
                        {{"--compat"}, false},
                        {{"--no-verif"}, false},
                        {{"--compat", "--tir", "12345", "--verif", "other"}, false},
                        // Only the compatibility formats have these.
                        {{"--tir", "12345", "--verif", "other"}, false},
                        {{"--no-verif", "--tir", "12345"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.formatArgs));
    TempDir dir;
    writeFile(dir / "r\xC3\xA9sum\xC3\xA9 1.txt", "my data");
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
    std::vector<std::string> enc{"engine", "encrypt", "--password-stdin"};
    enc.insert(enc.end(), c.formatArgs.begin(), c.formatArgs.end());
    enc.insert(enc.end(), {dir / "r\xC3\xA9sum\xC3\xA9 1.txt", dir / "x.vlt"});
    auto r = cli(enc, "pw\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, dir / "x.vlt\n");
    EXPECT_EQ(isStrong(readFile(dir / "x.vlt")), c.strong);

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
      {{"engine", "encrypt", "--password-stdin", "--compat", "--no-verif", dir / "a.txt",
        dir / "b.vlt"},
       "pw\n",
       2},
      {{"engine", "encrypt", "--password-stdin", "--strong", dir / "a.txt", dir / "b.vlt"},
       "pw\n",
       2},
      // Standard input carries IN: it cannot carry the password too.
      {{"engine", "encrypt", "--password-stdin", "-", dir / "b.vlt"}, "pw\ndata", 2},
      {{"engine", "decrypt", "--password-stdin", "-", dir.path()}, "pw\n", 2},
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

// The first bytes choose the engine, whatever the options say; a strong
// file that does not open is a wrong password (status 1) and leaves nothing.
TEST(CliEngine, DecryptsAStrongFileByItsFirstBytes) {
  const std::string sample = std::string(VAULTINE_TEST_DATA) + "/strong/hello.vlt";
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{}, {"--no-verif"}, {"--compat", "--tir", "1"}}) {
    SCOPED_TRACE(::testing::PrintToString(options));
    TempDir dir;
    std::vector<std::string> args{"engine", "decrypt", "--password-stdin"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {sample, dir.path()});
    auto r = cli(args, "secret\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, dir / "hello.txt\n");
    EXPECT_EQ(readFile(dir / "hello.txt"),
              readFile(std::string(VAULTINE_TEST_DATA) + "/strong/hello.txt"));

    r = cli(args, "Secret\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("rong password"), std::string::npos) << r.err;
  }
}

// "-" for IN, OUT or OUTDIR: the data goes through a private folder below
// TMPDIR that is gone at the end, standard output carries only the data,
// and standard input is stored under the name "stdin".
TEST(CliEngine, StandardInputAndOutputInEveryFormat) {
  struct Case {
    std::vector<std::string> formatArgs;
    bool strong;
    bool checksPassword;
  };
  const Case cases[] = {
      {{}, true, true}, {{"--compat"}, false, true}, {{"--no-verif"}, false, false}};
  const std::string data = randomBytes(300000, 3) + std::string(5, '\0');
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.formatArgs));
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "tmp").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0700), 0);
    writeFile(dir / "pw", "pw\n");
    const auto run = [&](const char* operation, std::vector<std::string> operands,
                         const std::string& input) {
      std::vector<std::string> args{"/usr/bin/env", "TMPDIR=" + dir / "tmp", VAULTINE_CLI, "engine",
                                    operation,      "--password-file",       dir / "pw"};
      args.insert(args.end(), c.formatArgs.begin(), c.formatArgs.end());
      args.insert(args.end(), operands.begin(), operands.end());
      return runProcess(args, input);
    };

    const auto encrypted = run("encrypt", {"-", "-"}, data);
    ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
    EXPECT_EQ(isStrong(encrypted.out), c.strong);
    EXPECT_GT(encrypted.out.size(), data.size());
    writeFile(dir / "x.vlt", encrypted.out);

    const auto toStdout = run("decrypt", {dir / "x.vlt", "-"}, "");
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_TRUE(bytesEqual(toStdout.out, data));

    const auto fromStdin = run("decrypt", {"-", dir / "out"}, encrypted.out);
    ASSERT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, dir / "out/stdin\n");
    EXPECT_TRUE(bytesEqual(readFile(dir / "out/stdin"), data));

    const auto toFile = run("encrypt", {"-", dir / "y.vlt"}, "short");
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(toFile.out, dir / "y.vlt\n");
    EXPECT_EQ(isStrong(readFile(dir / "y.vlt")), c.strong);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "y.vlt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the staged input was private

    // A wrong password: nothing on standard output (the format without
    // verification cannot tell), nothing left behind.
    writeFile(dir / "pw", "wrong\n");
    const auto refused = run("decrypt", {"-", "-"}, readFile(dir / "y.vlt"));
    if (c.checksPassword) {
      EXPECT_EQ(refused.exitCode, 1) << refused.err;
      EXPECT_EQ(refused.out, "");
    }

    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
  }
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
