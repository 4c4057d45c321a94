// Help menu commands.
#include "desktop/help_commands.h"

#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::desktop {

// The folder is given a trailing slash, so that every path below is a plain concatenation.
THelpCommands::THelpCommands(platform::Host& host, std::string programFolder, RegistryStore& store,
                             Launcher& launcher)
    : GoToWeb1(store, launcher),
      host_(host),
      programFolder_(platform::includeTrailingSlash(programFolder)) {
  HelpFilePath = programFolder_ + "vlt.chm";
}

// A page that exists opens directly; otherwise only an explicit No stops, and any other answer
// opens the online help.
void THelpCommands::openLocalOrOnline(const std::string& page, const std::string& question) {
  if (platform::fileExists(page)) {
    GoToWeb1.setUrl(page);
    open();
    return;
  }
  if (host_.messageBox(question, "Flash help", platform::mb::kWarningYesNo) ==
      platform::answer::kNo) {
    return;
  }
  openAddress(address::kOnlineHelp);
}

void THelpCommands::SE7Click() {
  openLocalOrOnline(programFolder_ + "assistant/index.htm",
                    "Flash help not found on your computer.\nDo you want to see the online help ?");
}

void THelpCommands::AideHtml2Click() {
  openLocalOrOnline(programFolder_ + "htmlhelp/index.html",
                    "Flash help not found on your computer\nDo you want to see the online help ?");
}

// Example: the help file "vlt.hlp" with the folder "/opt/v/" and no topic gives
// "/opt/v/htmlhelp/index.html", assuming extractFilePath returns the folder with its slash.
std::string THelpCommands::helpPage(const std::string& helpFile, const std::string& topic) const {
  // A help file named without a folder is looked for in the program folder.
  const std::string file =
      helpFile.find('/') == std::string::npos ? programFolder_ + helpFile : helpFile;
  return platform::extractFilePath(file) + "htmlhelp/" + (topic.empty() ? "index.html" : topic);
}

// Unlike openLocalOrOnline, a missing page gives an error and no online fallback.
void THelpCommands::showHelpPage(const std::string& page) {
  if (!platform::fileExists(page)) {
    host_.messageBox("Cannot find the help page " + page + ".", "Help", platform::mb::kErrorOk);
    return;
  }
  GoToWeb1.setUrl(page);
  open();
}

void THelpCommands::AideHtml1Click() { showHelpPage(helpPage(HelpFilePath, "overview.htm")); }

void THelpCommands::SE13Click() { showHelpPage(helpPage(ApplicationHelpFile, "")); }

// The coded address is decoded before it becomes GoToWeb1's address.
void THelpCommands::openAddress(const char* coded) {
  GoToWeb1.setUrl(decodeAddress(coded));
  open();
}

// The warning names the address, so the user can open it by hand when no browser started.
bool THelpCommands::open() {
  if (GoToWeb1.OpenUrl()) return true;
  host_.messageBox(noBrowserMessage(GoToWeb1.Url()), "Vaultine 2005", platform::mb::kWarningOk);
  return false;
}

void THelpCommands::Posezunequestion1Click() { openAddress(address::kQuestionPage); }

void THelpCommands::Siteinternet1Click() { openAddress(address::kWebSite); }

}  // namespace vaultine::desktop
