// The Help menu's commands that open documentation and web pages: local
// pages shipped beside the program (with the online help as fallback), the
// help contents, the overview topic, the question page and the web site.
// Pages and addresses open through GoToWeb1; questions go through the host,
// and so does the message naming an address that no program could open.
//
// The help files of the design map onto shipped HTML pages in the program
// folder: "vlt.hlp" (contents and index) is htmlhelp/index.html, the HTML
// Help file "vlt.chm" is the htmlhelp/ folder with its topic pages
// (overview.htm), the Flash help is assistant/index.htm.
#pragma once

#include <string>

#include "desktop/go_to_web.h"
#include "platform/host.h"

namespace vaultine::desktop {

class THelpCommands {
 public:
  // `programFolder`: the executable's folder, ending with "/".
  THelpCommands(platform::Host& host, std::string programFolder,
                RegistryStore& store = RegistryStore::standard(),
                Launcher& launcher = systemLauncher());

  // "Flash help": assistant/index.htm, else the online help when the user
  // does not answer No.
  void SE7Click();
  void Assistant1Click() { SE7Click(); }
  // "Help Html": htmlhelp/index.html, else the online help likewise.
  void AideHtml2Click();
  // "Help Htm": the HTML Help file at its topic "overview.htm".
  void AideHtml1Click();
  // "Contents": the help file at its contents and index.
  void SE13Click();
  void Sommaire1Click() { SE13Click(); }
  // "Ask a question" and "Internet".
  void Posezunequestion1Click();
  void Siteinternet1Click();

  // The page a help file and topic stand for; empty topic: contents.
  std::string helpPage(const std::string& helpFile, const std::string& topic) const;

  const std::string& ProgramFolder() const { return programFolder_; }
  // The program folder followed by "vlt.chm".
  std::string HelpFilePath;
  // The application's help file, "vlt.hlp" (found in the program folder).
  std::string ApplicationHelpFile = "vlt.hlp";

  TGoToWeb GoToWeb1;

 private:
  void openLocalOrOnline(const std::string& page, const std::string& question);
  // The help viewer's part: open the page, or say that it is missing.
  void showHelpPage(const std::string& page);
  void openAddress(const char* coded);
  // Opens GoToWeb1's address; says so when no program opens it.
  bool open();

  platform::Host& host_;
  std::string programFolder_;
};

}  // namespace vaultine::desktop
