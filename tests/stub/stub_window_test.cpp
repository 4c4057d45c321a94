// The stand-alone program as its recipient meets it: its window under Xvfb
// with a real window manager (openbox) running, which frames, places and
// focuses windows as a desktop does; the fall back to the terminal when the
// display has no font; and the privacy of what it restores, by either route.
// Nothing it does may leave a file in the recipient's home.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// The first lines of the scripts below: an Xvfb server on a free display
// whose number it writes to the file named by $5, DISPLAY set to it and its
// process id in $x.
constexpr const char* kStartXvfb =
    "/usr/bin/Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>\"$5\" 2>/dev/null & x=$!\n"
    "for i in $(seq 100); do [ -s \"$5\" ] && break; sleep 0.1; done\n"
    "export DISPLAY=\":$(cat \"$5\")\"\n";
// Then openbox, with a home of its own ($8), in $o once it has taken the
// screen.
constexpr const char* kStartOpenbox =
    "HOME=\"$8\" /usr/bin/openbox --sm-disable >/dev/null 2>&1 & o=$!\n"
    "\"$2\" wm >/dev/null || { kill $o $x; wait; exit 1; }\n";

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

int valueAfter(const std::string& text, const std::string& key, int fallback = -1) {
  const auto at = text.find(key);
  return at == std::string::npos ? fallback : std::atoi(text.c_str() + at + key.size());
}

class StandaloneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    fs::create_directories(dir / "data/sub folder");
    writeFile(dir / "data/one file.txt", "first file");
    writeFile(dir / "data/sub folder/two.txt", "second file");
    fs::create_directories(home);
    fs::create_directories(wmHome);
  }
  // A stand-alone file of data/ with the password "pw".
  std::string build(const std::vector<std::string>& format) {
    std::vector<std::string> args{VAULTINE_CLI, "sfx", "--password-stdin"};
    args.insert(args.end(), format.begin(), format.end());
    args.insert(args.end(), {"-o", dir / "Files.exe", dir / "data"});
    fs::remove(dir / "Files.exe");
    const auto run = runProcess(args, "pw\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return dir / "Files.exe";
  }
  // Runs `body` after kStartXvfb (and kStartOpenbox with `windowManager`);
  // the body ends with the program's exit status in $s. Arguments: $1 the
  // stand-alone file, $2 x-drive, $3 x-screenshot, $4 `dest`, $6 `picture`,
  // $7 the recipient's home.
  ProcessResult runScript(const std::string& program, const std::string& dest,
                          const std::string& picture, bool windowManager, const std::string& body) {
    const std::string script = std::string(kStartXvfb) + (windowManager ? kStartOpenbox : "") +
                               "umask 022\n" + body +
                               "kill $o $x 2>/dev/null; wait; exit ${r:-0}\n";
    return runProcess({"/bin/sh", "-c", script, "sh", program, X_DRIVE, X_SCREENSHOT, dest,
                       dir / "display", picture, home, wmHome});
  }
  // Everything below `root`, with its mode, as "path mode" lines in order.
  static std::string modes(const std::string& root) {
    std::map<std::string, mode_t> found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      found[fs::relative(e.path(), root).string()] = modeOf(e.path());
    }
    std::string lines;
    for (const auto& [path, mode] : found) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(mode));
      lines += path + " " + octal + "\n";
    }
    return lines;
  }

  TempDir dir;
  const std::string home = dir / "home";
  const std::string wmHome = dir / "wm-home";
};

// What the restore makes below DEST: the folder of the selection and its
// subfolder 0700, the files 0600, whatever the umask (022 here) lets through.
constexpr const char* kPrivateRestore =
    "data 700\n"
    "data/one file.txt 600\n"
    "data/sub folder 700\n"
    "data/sub folder/two.txt 600\n";

// A recipient's whole path through the window under openbox: the window
// opens in the middle of the screen with the destination given on the
// command line selected and in view in the tree, and written out below it;
// the Confirm question stays until it is answered; the files come back
// private; the home holds nothing afterwards. The first picture is kept in
// the build folder (vlt-stub-window-openbox.png).
TEST_F(StandaloneWindow, RestoresUnderAWindowManager) {
  if (!fs::exists("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
  const std::string program = build({"--compat"});
  // Deep enough that the selected folder cannot be in view unless the tree
  // scrolls to it.
  std::string dest = dir / "out";
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}) {
    dest += std::string("/") + name;
  }
  fs::create_directories(dest);
  const std::string picture = std::string(VAULTINE_BUILD_DIR) + "/vlt-stub-window-openbox.png";
  fs::remove(picture);
  // The tree lies at (15, 84), 450 by 176; the destination's line below it.
  const auto run =
      runScript(program, dest, picture, true,
                "HOME=\"$7\" \"$1\" --dest \"$4\" & p=$!\n"
                "\"$3\" Vaultine \"$6\" 20 15 84 450 176 || r=1\n"
                "echo label; \"$3\" Vaultine /dev/null 20 15 263 450 22 || r=1\n"
                "\"$2\" wait Vaultine 480 type pw key Return stays Confirm 0 2 key Return "
                "wait Vaultine 380 key Return || { kill $p; r=1; }\n"
                "wait $p; echo \"program $?\"\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  ASSERT_NE(run.out.find("program 0"), std::string::npos) << run.out << run.err;
  const std::string tree = run.out.substr(0, run.out.find("label"));
  const std::string label = run.out.substr(tree.size());
  // Centred: the window manager's frame may shift it by its border and title.
  const auto at = tree.find("at ");
  ASSERT_NE(at, std::string::npos) << run.out;
  int x = 0;
  int y = 0;
  ASSERT_EQ(std::sscanf(tree.c_str() + at, "at %d %d", &x, &y), 2) << run.out;
  EXPECT_NEAR(x, (800 - 480) / 2, 12) << run.out;
  EXPECT_NEAR(y, (600 - 470) / 2, 30) << run.out;
  // The selected folder's bar is in view on the first picture.
  EXPECT_GE(valueAfter(tree, "selected rows "), 10) << run.out;
  // The destination's path is written out on one line.
  EXPECT_EQ(valueAfter(label, "ink rows "), 1) << run.out;
  EXPECT_GT(valueAfter(label, "right "), 200) << run.out;

  EXPECT_EQ(readFile(dest + "/data/one file.txt"), "first file");
  EXPECT_EQ(modes(dest), kPrivateRestore);
  EXPECT_TRUE(fs::is_empty(home)) << modes(home);
}

// A damaged file's "File corrupted" box stays under openbox until it is
// answered, and the program then ends with status 2.
TEST_F(StandaloneWindow, FileCorruptedStaysUntilAnsweredUnderAWindowManager) {
  if (!fs::exists("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
  const std::string program = build({});
  std::string bytes = readFile(program);
  // A trailer that points past the file's end.
  const auto size = static_cast<uint32_t>(bytes.size());
  bytes.replace(bytes.size() - 4, 4, std::string(reinterpret_cast<const char*>(&size), 4));
  writeFile(program, bytes);
  const auto run = runScript(program, dir / "data", "", true,
                             "HOME=\"$7\" \"$1\" --dest \"$4\" & p=$!\n"
                             "\"$2\" stays 'Vaultine 2005' 0 3 key Return || { kill $p; r=1; }\n"
                             "wait $p; echo \"program $?\"\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("stays done"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("program 2"), std::string::npos) << run.out << run.err;
  EXPECT_TRUE(fs::is_empty(home)) << modes(home);
}

// On a display where no font can be found (as over ssh -X from a server
// without fonts) the program says so in one line and restores in the
// terminal, in either format; its files are private there too.
TEST_F(StandaloneWindow, WithoutFontsFallsBackToTheTerminal) {
  writeFile(dir / "empty-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{}, std::vector<std::string>{"--compat"}}) {
    const std::string program = build(format);
    const std::string dest = dir / ("out" + std::to_string(format.size()));
    fs::create_directories(dest);
    const auto run =
        runScript(program, dest, "", false,
                  "echo pw | HOME=\"$7\" FONTCONFIG_FILE=\"$8/../empty-fonts.conf\" "
                  "\"$1\" --dest \"$4\" --password-stdin --yes; echo \"program $?\"\n");
    EXPECT_NE(run.out.find("program 0"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("Files.exe: no font to draw the window with on the display :"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.find("Unable to find fonts"), std::string::npos) << run.err;
    EXPECT_EQ(modes(dest), kPrivateRestore);
    EXPECT_TRUE(fs::is_empty(home)) << modes(home);
  }
}

}  // namespace
}  // namespace vaultine::test
