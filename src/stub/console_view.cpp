// Terminal view: a host that answers the model's questions from the options
// or on the terminal, and prints its reports on standard error.
#include "stub/console_view.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/printable.h"
#include "platform/terminal.h"
#include "stub/captions.h"
#include "stub/stub_form.h"

namespace vaultine::stub {
namespace {

constexpr const char* kName = "vlt";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (text.find("  ") != std::string::npos) text.replace(text.find("  "), 2, " ");
  return text;
}

class ConsoleHost : public StubHost {
 public:
  ConsoleHost(const StubOptions& options, bool terminal) : options_(options), terminal_(terminal) {}

  int messageBox(const std::string& text, const std::string&, int flags) override {
    if (text == kExtractQuestion) {
      if (options_.yes) return platform::answer::kYes;
      const auto answer =
          terminal_ ? platform::readLine(std::string(kExtractQuestion) + " [y/N] ") : std::nullopt;
      const std::string a = lower(answer.value_or(""));
      return a == "y" || a == "yes" ? platform::answer::kYes : platform::answer::kNo;
    }
    if (flags == kYesNoCancelQuestion) {
      if (options_.overwrite) return platform::answer::kYes;
      if (!terminal_) return platform::answer::kNo;
      for (;;) {
        const auto answer =
            platform::readLine(platform::printableName(text) + " [y]es, [n]o, [c]ancel: ");
        if (!answer) return platform::answer::kCancel;
        const std::string a = lower(*answer);
        if (a == "y" || a == "yes") return platform::answer::kYes;
        if (a == "n" || a == "no") return platform::answer::kNo;
        if (a == "c" || a == "cancel") return platform::answer::kCancel;
      }
    }
    reports.push_back(text);
    std::cerr << kName << ": " << platform::printableName(oneLine(text)) << "\n";
    return platform::answer::kOk;
  }

  void showCompletion(const TForm1& form) override {
    const std::size_t done = form.Decrypted.size();
    std::cout << "Restored and decrypted " << done << (done == 1 ? " file" : " files") << " below "
              << platform::printableName(form.SelectedFolder) << "\n";
    for (const auto& file : form.Decrypted) {
      std::cout << "  " << platform::printableName(file) << "\n";
    }
    if (form.AllDone()) std::cout << kDoneText.plain() << "\n";
  }
  void showWrongPassword() override { std::cerr << kName << ": " << kWrongText.plain() << "\n"; }
  void showAbout() override {
    std::cout << kAboutTitle.plain() << "\n" << kAboutText.plain() << "\n";
  }
  void closeMainWindow() override { closed = true; }

  std::vector<std::string> reports;
  bool closed = false;

 private:
  const StubOptions& options_;
  bool terminal_;
};

std::string withoutLineEnd(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The password from the options or the terminal; an error text otherwise.
std::optional<std::string> readPassword(const StubOptions& options, bool terminal,
                                        std::string& error) {
  std::string line;
  if (options.passwordStdin) {
    if (!std::getline(std::cin, line) && line.empty()) {
      error = "no password on standard input";
      return std::nullopt;
    }
    return withoutLineEnd(line);
  }
  if (!options.passwordFile.empty()) {
    std::ifstream in(options.passwordFile, std::ios::binary);
    if (!in) {
      error = "cannot read password file \"" + platform::printableName(options.passwordFile) + "\"";
      return std::nullopt;
    }
    std::getline(in, line);
    return withoutLineEnd(line);
  }
  if (!terminal) {
    error =
        "no display and no terminal to ask the password on; use --password-stdin or "
        "--password-file";
    return std::nullopt;
  }
  auto typed = platform::readSecretLine("Password: ");
  if (!typed) error = "no password given";
  return typed;
}

void listStoredFiles(const TForm1& form) {
  std::cout << form.ListView.size() << (form.ListView.size() == 1 ? " file" : " files")
            << " stored:\n";
  for (const TListItem& item : form.ListView) {
    std::cout << "  " << platform::printableName(item.Caption) << "\t" << item.Date << "\t"
              << item.Time << "\t" << item.Size << "\t"
              << platform::printableName(platform::extractFilePath(item.fullPath())) << "\n";
  }
}

void reportProblems(const TForm1& form) {
  for (const auto& file : form.StayedEncrypted) {
    std::cerr << kName << ": stayed encrypted (the password does not open it): \""
              << platform::printableName(file) << "\"\n";
  }
  for (const auto& problem : form.NotDecrypted) {
    std::cerr << kName << ": not decrypted: " << platform::printableName(problem.reason) << "\n";
  }
  for (const auto& problem : form.NotRestored) {
    if (problem.path.empty()) continue;  // the archive error, already reported
    std::cerr << kName << ": not restored: \"" << platform::printableName(problem.path)
              << "\": " << platform::printableName(problem.reason) << "\n";
  }
  // Restored copies left when the restore was cancelled before its end.
  for (const auto& file : form.ListBox1) {
    std::cerr << kName << ": restore cancelled; left encrypted: \"" << platform::printableName(file)
              << "\"\n";
  }
}

}  // namespace

int runConsole(const StubOptions& options, const std::string& programFile) {
  const bool terminal = platform::haveTerminal();
  std::string destination;
  if (!options.dest.empty()) {
    destination = std::filesystem::path(platform::absolutePath(options.dest)).lexically_normal();
    if (!platform::isDirectory(destination)) {
      std::cerr << kName << ": the destination \"" << platform::printableName(options.dest)
                << "\" is not a folder\n";
      return kStubExitUsage;
    }
  }

  ConsoleHost host(options, terminal);
  TForm1 form(host, programFile);
  form.FormCreate();
  if (form.Corrupted) return kStubExitUsage;  // "File corrupted" is on standard error
  form.FormActivate();
  if (!destination.empty()) form.SelectedFolder = platform::includeTrailingSlash(destination);

  listStoredFiles(form);
  if (!options.yes && !terminal) {
    std::cerr << kName << ": no terminal to ask \"" << kExtractQuestion << "\" on; add --yes\n";
    return kStubExitUsage;
  }
  std::string error;
  const auto password = readPassword(options, terminal, error);
  if (!password) {
    std::cerr << kName << ": " << error << "\n";
    return kStubExitUsage;
  }
  form.EditPass = *password;
  form.Next2Click();

  if (std::find(host.reports.begin(), host.reports.end(), kEnterPassword) != host.reports.end()) {
    return kStubExitUsage;
  }
  if (form.PasswordRefused) return kStubExitNotDone;
  if (!form.Unpacked) {
    std::cerr << kName << ": nothing restored\n";
    return kStubExitNotDone;
  }
  reportProblems(form);
  if (form.ArchiveFailed && form.Decrypted.empty() && form.NotDecrypted.empty()) {
    return kStubExitUsage;
  }
  return form.AllDone() ? kStubExitOk : kStubExitNotDone;
}

}  // namespace vaultine::stub
