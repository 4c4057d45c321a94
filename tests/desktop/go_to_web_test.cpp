// Web launcher: the browser found through the store's HTML associations,
// its own arguments, the xdg-open fallback, the coded addresses, and the
// real process launcher.
#include "desktop/go_to_web.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/desktop_env.h"
#include "desktop/launcher.h"
#include "platform/web_site.h"

namespace vaultine::desktop {
namespace {

using Argv = std::vector<std::string>;
// The browser lookup reads the file associations from this root's hive.
constexpr auto HKCR = TMRegistryRoot::HKEYCLASSESROOT;

class GoToWebTest : public test::DesktopEnvTest {
 protected:
  // An empty value name sets the key's default value, which is what the association lookups read.
  void setDefault(const std::string& key, const std::string& value) {
    store.modify(HKCR, [&](RegHive& h) { h.create(key).setValue(RegValue::string("", value)); });
  }

  RegistryStore store;
  test::RecordingLauncher launcher;
  // web reads associations from store and starts programs through launcher, which records argument
  // vectors.
  TGoToWeb web{store, launcher};
};

TEST_F(GoToWebTest, TheRegisteredBrowserIsUpperCasedWithItsOwnArgumentsAside) {
  // .htm names the type htmlfile, whose open command names the browser. FindBrowser upper-cases
  // the program; BrowserArguments upper-cases the rest and drops %1 but keeps its quotes, hence
  // the leading space and the empty pair of quotes.
  setDefault(".htm", "htmlfile");
  setDefault("htmlfile\\shell\\open\\command",
             "\"C:\\Program Files\\Browser\\browser.exe\" -nohome \"%1\"");
  EXPECT_EQ(web.FindBrowser(), "C:\\PROGRAM FILES\\BROWSER\\BROWSER.EXE");
  EXPECT_EQ(web.BrowserArguments(), " -NOHOME \"\"");

  // The program starts with its registered spelling, which is what finds it
  // on a case-sensitive file system; the address is one argument.
  web.setUrl("https://www.vaultine.example/a b?x=1&y=$(id);`id`");
  EXPECT_TRUE(web.OpenUrl());
  ASSERT_EQ(launcher.started.size(), 1u);
  // The started vector keeps the registered case and turns the empty quotes into an empty
  // argument; the address goes last as a single argument.
  EXPECT_EQ(launcher.started[0], (Argv{"C:\\Program Files\\Browser\\browser.exe", "-nohome", "",
                                       "https://www.vaultine.example/a b?x=1&y=$(id);`id`"}));
}

TEST_F(GoToWebTest, BrowserCommandsTable) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> defaults;
    std::string browser;
    std::string arguments;
    Argv started;  // for the address "U"
  };
  // An unquoted program ends at the last word ending in .exe, .com or .bat, otherwise at the first
  // word; %1 and %u are removed from the arguments, so "surf.bat -a %1 -b" leaves "-A  -B" with
  // two spaces, and the address is appended after the remaining arguments.
  const std::vector<Case> cases = {
      {"the .HTML association when .HTM has none",
       {{".html", "webpage"}, {"webpage\\shell\\open\\command", "c:\\web\\view.exe %1"}},
       "C:\\WEB\\VIEW.EXE",
       "",
       {"c:\\web\\view.exe", "U"}},
      {"the extension's own command when its type has none",
       {{".htm", "nothing"}, {".htm\\shell\\open\\command", "surf.bat -a %1 -b"}},
       "SURF.BAT",
       "-A  -B",
       {"surf.bat", "-a", "-b", "U"}},
      {".SHTM is the last one asked",
       {{".shtm\\shell\\open\\command", "x.com"}},
       "X.COM",
       "",
       {"x.com", "U"}},
      {"the last ending found ends the program",
       {{".htm", "t"}, {"t\\shell\\open\\command", "a.exe b.com c %1"}},
       "A.EXE B.COM",
       "C",
       {"a.exe b.com", "c", "U"}},
      {"a Linux program: its first word",
       {{".htm", "t"}, {"t\\shell\\open\\command", "/usr/bin/firefox --new-window %u"}},
       "/USR/BIN/FIREFOX",
       "--NEW-WINDOW",
       {"/usr/bin/firefox", "--new-window", "U"}},
      {"a quoted Linux program",
       {{".htm", "t"}, {"t\\shell\\open\\command", "\"/opt/My Web/web\" \"%1\""}},
       "/OPT/MY WEB/WEB",
       "",
       {"/opt/My Web/web", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deleting the hive file empties HKCR, so each case starts with only its own associations.
    std::filesystem::remove(registryFile(HKCR));
    for (const auto& [key, value] : c.defaults) setDefault(key, value);
    EXPECT_EQ(web.FindBrowser(), c.browser);
    EXPECT_EQ(web.BrowserArguments(), c.arguments);
    launcher.started.clear();
    web.setUrl("U");
    web.OpenUrl();
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], c.started);
  }
}

TEST_F(GoToWebTest, WithoutARegisteredBrowserXdgOpenTakesTheAddress) {
  // With no association, FindBrowser is empty and the address goes to xdg-open; OpenUrl returns
  // false once the launcher cannot start it.
  EXPECT_EQ(web.FindBrowser(), "");
  web.setUrl("/usr/share/doc/vaultine/index.html");
  EXPECT_TRUE(web.OpenUrl());
  EXPECT_EQ(launcher.started,
            (std::vector<Argv>{Argv{"xdg-open", "/usr/share/doc/vaultine/index.html"}}));
  launcher.startSucceeds = false;
  EXPECT_FALSE(web.OpenUrl());
}

// Every coded page is on the program's one web site, the one the
// stand-alone program's links lead to.
TEST(CodedAddresses, DecodeToTheProgramsPages) {
  const std::string site = platform::kWebSiteAddress;
  EXPECT_EQ(site, "https://www.vaultine.example/");
  EXPECT_EQ(decodeAddress(address::kWebSite), site);
  EXPECT_EQ(decodeAddress(address::kOnlineHelp), site + "help/linux/index.html");
  EXPECT_EQ(decodeAddress(address::kQuestionPage), site + "ask.html");
  EXPECT_EQ(decodeAddress(address::kAboutLabel4), site + "news.html");
  // Each character takes three decimal digits, so 104, 116, 116 and 112 spell http; the two
  // leftover digits of 10411 are dropped.
  EXPECT_EQ(decodeAddress("104116116112"), "http");
  EXPECT_EQ(decodeAddress("10411"), "h");  // a short last group is ignored
  // Bytes are encoded unsigned, so 0xE9 becomes 233 rather than a negative number.
  EXPECT_EQ(encodeAddress("a\xe9"), "097233");
  EXPECT_EQ(decodeAddress(encodeAddress("mailto:x@y.example")), "mailto:x@y.example");
}

TEST(SystemLauncher, RunsProgramsFromAnArgumentVector) {
  SystemLauncher launcher;
  // The argument is data, never a command line.
  const auto r = launcher.run({"sh", "-c", "printf '%s|' \"$0\" \"$1\"; exit 3", "a b", "$(id)"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.output, "a b|$(id)|");

  // A program that cannot be found counts as not started for both run and start.
  EXPECT_FALSE(launcher.run({"/no/such/program"}).started);
  EXPECT_FALSE(launcher.start({"/no/such/program"}));
  EXPECT_TRUE(launcher.start({"true"}));

  // The wait of 200 ends long before the sleep does, so run reports started with exitCode -1.
  const auto slow = launcher.run({"sleep", "10"}, 200);
  EXPECT_TRUE(slow.started);
  EXPECT_EQ(slow.exitCode, -1);
}

TEST(SystemLauncher, AWatchedStartFailsOnlyWhenTheProgramFailsAtOnce) {
  SystemLauncher launcher;
  struct Case {
    std::vector<std::string> argv;
    bool opened;
  };
  // startWatched is true when the program exits 0 or is still running when the wait of 500 ends; a
  // nonzero exit, death by signal or a missing program gives false.
  const Case cases[] = {
      {{"sh", "-c", "exit 0"}, true},
      {{"sh", "-c", "echo no method >&2; exit 3"}, false},
      {{"sh", "-c", "kill -9 $$"}, false},
      {{"sleep", "2"}, true},  // a browser that stays: still running at the end of the wait
      {{"/no/such/program"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(launcher.startWatched(c.argv, 500), c.opened) << c.argv.back();
  }
}

TEST(SystemLauncher, FindsProgramsOnThePath) {
  // A bare name is looked up on PATH and comes back as a full path; an existing absolute path
  // comes back unchanged; unknown or empty names give empty text.
  EXPECT_EQ(findProgram("sh").back(), 'h');
  EXPECT_EQ(findProgram("/bin/sh"), "/bin/sh");
  EXPECT_EQ(findProgram("no-such-program-here"), "");
  EXPECT_EQ(findProgram(""), "");
}

}  // namespace
}  // namespace vaultine::desktop
