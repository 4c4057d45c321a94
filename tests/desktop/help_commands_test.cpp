// Help menu: local pages or the online help after the question, the help
// contents and overview pages, the coded web addresses, and the pages that
// ship with the program.
#include "desktop/help_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/desktop_env.h"
#include "platform/fs.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace vaultine::desktop {
namespace {

using Argv = std::vector<std::string>;
using platform::answer::kNo;
using platform::answer::kYes;
using platform::mb::kWarningYesNo;

class HelpCommandsTest : public test::DesktopEnvTest {
 protected:
  // A fresh THelpCommands replaces the previous one, so the returned reference is valid only until
  // the next call.
  THelpCommands& help(const std::string& programFolder) {
    commands = std::make_unique<THelpCommands>(host, programFolder, store, launcher);
    return *commands;
  }
  // Writes a stub page under dir/prog at the relative path, creating its folders, and returns the
  // page's full path.
  std::string page(const std::string& relative) {
    const std::string path = dir / ("prog/" + relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::writeFile(path, "<html></html>");
    return path;
  }
  // What was opened, as xdg-open's argument.
  std::vector<std::string> opened() const {
    std::vector<std::string> out;
    // xdg-open is started with the page or address as its last argument.
    for (const auto& argv : launcher.started) out.push_back(argv.back());
    return out;
  }

  test::ScriptedHost host;
  RegistryStore store;
  test::RecordingLauncher launcher;
  std::unique_ptr<THelpCommands> commands;
};

TEST_F(HelpCommandsTest, LocalPagesOpenWithoutAQuestion) {
  auto& h = help(dir / "prog");
  EXPECT_EQ(h.HelpFilePath, dir / "prog/vlt.chm");
  const std::string flash = page("assistant/index.htm");
  const std::string html = page("htmlhelp/index.html");
  const std::string overview = page("htmlhelp/overview.htm");
  // Each page exists, so each command opens it through xdg-open with no question; Sommaire1Click
  // opens the same index.html as AideHtml2Click.
  h.Assistant1Click();
  h.AideHtml2Click();
  h.AideHtml1Click();
  h.Sommaire1Click();
  EXPECT_EQ(opened(), (std::vector<std::string>{flash, html, overview, html}));
  EXPECT_EQ(launcher.started[0], (Argv{"xdg-open", flash}));
  EXPECT_TRUE(host.asked.empty());
}

TEST_F(HelpCommandsTest, MissingLocalPagesOfferTheOnlineHelp) {
  struct Case {
    void (THelpCommands::*command)();
    const char* question;
  };
  // No local pages exist here, so each command asks a yes/no warning: No opens nothing, Yes opens
  // the decoded online help address.
  for (const Case& c :
       {Case{&THelpCommands::SE7Click,
             "Flash help not found on your computer.\nDo you want to see the online help ?"},
        Case{&THelpCommands::AideHtml2Click,
             "Flash help not found on your computer\nDo you want to see the online help ?"}}) {
    launcher.started.clear();
    // A new object each round, so nothing carries over from the previous command.
    auto& h = help(dir / "prog");
    host.expect(c.question, kNo, kWarningYesNo);
    (h.*c.command)();
    EXPECT_TRUE(launcher.started.empty()) << "No opens nothing";
    host.expect(c.question, kYes, kWarningYesNo);
    (h.*c.command)();
    EXPECT_EQ(opened(),
              std::vector<std::string>{"https://www.vaultine.example/help/linux/index.html"});
  }
  ASSERT_EQ(host.asked.size(), 4u);
  for (const auto& q : host.asked) EXPECT_EQ(q.caption, "Flash help");
}

TEST_F(HelpCommandsTest, AMissingHelpPageIsReported) {
  // The overview page has no online fallback: its absence gives an error box naming the full path,
  // and nothing is opened.
  auto& h = help(dir / "prog");
  host.expect("Cannot find the help page " + dir.path() + "prog/htmlhelp/overview.htm.",
              platform::answer::kOk, platform::mb::kErrorOk);
  h.AideHtml1Click();
  EXPECT_TRUE(launcher.started.empty());
}

TEST_F(HelpCommandsTest, WebCommandsOpenTheirAddresses) {
  // These open their decoded addresses directly, without checking for local files.
  auto& h = help(dir / "prog");
  h.Posezunequestion1Click();
  h.Siteinternet1Click();
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://www.vaultine.example/ask.html",
                                                "https://www.vaultine.example/"}));
}

TEST_F(HelpCommandsTest, WithoutABrowserTheUserIsToldTheAddress) {
  // With every start failing, each address, whether a web address or a local path, is shown to the
  // user in a warning captioned Vaultine 2005.
  auto& h = help(dir / "prog");
  const std::string local = page("htmlhelp/overview.htm");
  launcher.startSucceeds = false;
  for (const std::string& url : {std::string("https://www.vaultine.example/"), local}) {
    host.expect("No program is set up to open web pages\n\n" + url, platform::answer::kOk,
                platform::mb::kWarningOk);
  }
  h.Siteinternet1Click();
  h.AideHtml1Click();
  EXPECT_EQ(host.asked.back().caption, "Vaultine 2005");
}

// The real xdg-open of the machine with no browser anywhere on the path.
TEST_F(HelpCommandsTest, TheRealLauncherWithNoBrowserShowsTheMessage) {
  const std::string xdgOpen = findProgram("xdg-open");
  if (xdgOpen.empty()) GTEST_SKIP() << "xdg-open is not installed";
  // PATH holds only links to the tools listed that exist here, so xdg-open can find no browser to
  // hand the address to.
  const std::string bin = dir / "bin/";
  std::filesystem::create_directories(bin);
  // Only the tools xdg-open itself needs.
  for (const char* tool : {"sh",       "xdg-open", "xdg-mime", "sed",      "grep", "cut", "head",
                           "tr",       "basename", "dirname",  "readlink", "cat",  "awk", "file",
                           "mimetype", "uname",    "which",    "id",       "ls",   "expr"}) {
    const std::string found = findProgram(tool);
    if (!found.empty()) std::filesystem::create_symlink(found, bin + tool);
  }
  env.set("PATH", bin);
  env.set("DISPLAY", ":0");
  // systemLauncher() runs xdg-open for real, and its failure must lead to the same warning as a
  // failed start.
  THelpCommands h(host, dir / "prog", store, systemLauncher());
  host.expect("No program is set up to open web pages\n\nhttps://www.vaultine.example/",
              platform::answer::kOk, platform::mb::kWarningOk);
  h.Siteinternet1Click();
}

TEST_F(HelpCommandsTest, TheShippedPagesAreFoundWhereTheProgramLooks) {
  const std::string shipped = std::string(VAULTINE_RESOURCES) + "/help/";
  // The resource folder serves as the program folder, so the shipped pages must sit at the
  // relative paths the commands open.
  auto& h = help(shipped);
  h.SE7Click();
  h.AideHtml2Click();
  h.AideHtml1Click();
  h.SE13Click();
  EXPECT_EQ(opened(), (std::vector<std::string>{
                          shipped + "assistant/index.htm", shipped + "htmlhelp/index.html",
                          shipped + "htmlhelp/overview.htm", shipped + "htmlhelp/index.html"}));
  // Every local link of the shipped pages leads to a shipped file.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = test::readFile(entry.path());
    for (auto at = text.find("href=\""); at != std::string::npos;
         at = text.find("href=\"", at + 1)) {
      // The target is the text between href=" and the next quote; web, mail and in-page links are
      // skipped.
      const std::string target = text.substr(at + 6, text.find('"', at + 6) - at - 6);
      if (target.rfind("http", 0) == 0 || target.rfind("mailto:", 0) == 0 || target[0] == '#')
        continue;
      // A #fragment is cut off, and the file is resolved against the linking page's own folder.
      const std::string file = target.substr(0, target.find('#'));
      EXPECT_TRUE(platform::fileExists((entry.path().parent_path() / file).string()))
          << entry.path() << " links to " << target;
    }
  }
}

}  // namespace
}  // namespace vaultine::desktop
