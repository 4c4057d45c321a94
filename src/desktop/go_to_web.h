// TGoToWeb: opens a web address or a local page in the user's browser.
// The browser is the program that the registry store associates with HTML
// pages (HKEY_CLASSES_ROOT ".HTM", ".HTML", ".SHTML", ".SHTM"); when the
// store names none, the desktop's own opener, xdg-open, takes the address.
// Programs are started from an argument vector: the address is always one
// argument of its own and never changes which program runs.
//
// Also here: the coded form of the program's web addresses (the decimal
// character codes in groups of three digits) and the addresses themselves.
#pragma once

#include <string>
#include <string_view>

#include "desktop/launcher.h"
#include "desktop/registry_store.h"

namespace vaultine::desktop {

// Rebuilds an address from its groups of three decimal digits; a last
// group of fewer than three digits is ignored.
std::string decodeAddress(std::string_view digits);
std::string encodeAddress(std::string_view text);

namespace address {
// Online help: the fallback of the Flash help and of the HTML pages.
constexpr const char* kOnlineHelp =
    "104116116112115058047047119119119046118097117108116105110101046101120097109112108101047104"
    "101108112047108105110117120047105110100101120046104116109108";
// Web site: the Internet menu item and the about window's first two labels.
constexpr const char* kWebSite =
    "104116116112115058047047119119119046118097117108116105110101046101120097109112108101047";
// Ask a question.
constexpr const char* kQuestionPage =
    "104116116112115058047047119119119046118097117108116105110101046101120097109112108101047097"
    "115107046104116109108";
// The about window's fourth label.
constexpr const char* kAboutLabel4 =
    "104116116112115058047047119119119046118097117108116105110101046101120097109112108101047110"
    "101119115046104116109108";
}  // namespace address

// What the user is told when no program opens a page, with its address so
// that it can be copied into a browser by hand.
std::string noBrowserMessage(const std::string& url);

class TGoToWeb {
 public:
  explicit TGoToWeb(RegistryStore& store = RegistryStore::standard(),
                    Launcher& launcher = systemLauncher());

  const std::string& Url() const { return url_; }
  void setUrl(std::string value) { url_ = std::move(value); }
  // Only kept; nothing uses it to send mail.
  const std::string& EMail() const { return email_; }
  void setEMail(std::string value) { email_ = std::move(value); }

  // The browser program registered for HTML pages, upper-cased, with its
  // own arguments set aside in BrowserArguments(); empty when none is
  // registered. "%1" and every other "%" with the character after it are
  // dropped from the registered command.
  std::string FindBrowser();
  // The own arguments found by the last FindBrowser, upper-cased.
  const std::string& BrowserArguments() const { return arguments_; }

  // Starts the browser with its own arguments and the address (xdg-open
  // with the address when no browser is registered). False when no program
  // opens the page: the browser or xdg-open cannot start, or ends with a
  // failure within LaunchGraceMs. Nothing is shown to the user here; the
  // callers say it (THelpCommands, the about window).
  bool OpenUrl();

  // How long a starting program is watched for a failure.
  int LaunchGraceMs = 2500;

 private:
  RegistryStore* store_;
  Launcher* launcher_;
  std::string url_;
  std::string email_;
  std::string arguments_;
  // The browser and its arguments in the case they were registered with,
  // which is what a Linux file system needs to find the program.
  std::string program_;
  std::string programArguments_;
};

}  // namespace vaultine::desktop
