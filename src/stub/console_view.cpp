// Terminal view: a host that answers the model's questions from the options
// or on the terminal, and prints its reports on standard error.
#include "stub/console_view.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/printable.h"
#include "platform/terminal.h"
#include "stub/captions.h"
#include "stub/stub_form.h"
#include "stub/stub_texts.h"

namespace vaultine::stub {
namespace {

// The file's name as the recipient started it: every report starts with it.
std::string& reportName() {
  // Set by runConsole before anything is reported.
  static std::string name;
  return name;
}

// Output goes through stdio rather than iostreams: the C++ stream library
// would double the program's size.
void print(const std::string& text) { std::fputs(text.c_str(), stdout); }
// For example, with the name "prog" and the text "nothing restored" the line is "prog: nothing
// restored".
void report(const std::string& text) {
  std::fputs((reportName() + ": " + text + "\n").c_str(), stderr);
}

// Bytes pass through unsigned char because std::tolower takes only values an unsigned char holds
// (or EOF).
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Line ends become spaces and runs of spaces shrink to one, so "a\n\nb" becomes "a b" and a
// message fits one report line.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (text.find("  ") != std::string::npos) text.replace(text.find("  "), 2, " ");
  return text;
}

class ConsoleHost : public StubHost {
 public:
  ConsoleHost(const StubOptions& options, bool terminal) : options_(options), terminal_(terminal) {}

  // The extract question is recognised by its translated text and the overwrite question by its
  // flags; any other message is printed, kept and answered OK.
  int messageBox(const std::string& text, const std::string&, int flags) override {
    if (text == tr(kExtractQuestion)) {
      if (options_.yes) return platform::answer::kYes;
      // Without a terminal nothing is read and the empty answer counts as No; only "y" or "yes",
      // in any case, is Yes.
      const auto answer = terminal_ ? platform::readLine(text + tr(" [y/N] ")) : std::nullopt;
      const std::string a = lower(answer.value_or(""));
      return a == "y" || a == "yes" ? platform::answer::kYes : platform::answer::kNo;
    }
    if (flags == kYesNoCancelQuestion) {
      // --overwrite answers Yes to every such question; without it and without a terminal the
      // answer is No.
      if (options_.overwrite) return platform::answer::kYes;
      if (!terminal_) return platform::answer::kNo;
      // Asks again until the answer is recognised; end of input answers Cancel.
      for (;;) {
        const auto answer =
            platform::readLine(platform::printableName(text) + tr(" [y]es, [n]o, [c]ancel: "));
        if (!answer) return platform::answer::kCancel;
        const std::string a = lower(*answer);
        if (a == "y" || a == "yes") return platform::answer::kYes;
        if (a == "n" || a == "no") return platform::answer::kNo;
        if (a == "c" || a == "cancel") return platform::answer::kCancel;
      }
    }
    // Kept so that runConsole can look for the enter-password message after the restore.
    reports.push_back(text);
    report(platform::printableName(oneLine(text)));
    return platform::answer::kOk;
  }

  void showCompletion(const TForm1& form) override {
    // One file reads "file"; any other count, zero included, reads "files".
    const std::size_t done = form.Decrypted.size();
    print(tr(done == 1 ? "Restored and decrypted %1 file below %2"
                       : "Restored and decrypted %1 files below %2",
             {std::to_string(done), platform::printableName(form.SelectedFolder)}) +
          "\n");
    for (const auto& file : form.Decrypted) {
      const bool replaced =
          std::find(form.Replaced.begin(), form.Replaced.end(), file) != form.Replaced.end();
      print("  " + platform::printableName(file) +
            (replaced ? tr(" (replaced the file that was there)") : "") + "\n");
    }
    // The completion message is printed only when everything was done.
    if (form.AllDone()) print(tr(kDoneText.plain()) + "\n");
  }
  void showWrongPassword() override { report(tr(kWrongText.plain())); }
  void showAbout() override {
    print(tr(kAboutTitle.plain()) + "\n" + tr(kAboutText.plain()) + "\n");
  }
  // The terminal has no window to close; the request is only recorded.
  void closeMainWindow() override { closed = true; }

  std::vector<std::string> reports;
  bool closed = false;

 private:
  const StubOptions& options_;
  bool terminal_;
};

// The first line of `in` without its line end; empty optional when `in`
// ends before a line starts.
std::optional<std::string> firstLine(std::FILE* in) {
  // Reads byte by byte up to the line end, so nothing after the first line is consumed.
  std::string line;
  int c = 0;
  while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  // An input that ends at once gives no line, while an empty line "\n" gives "".
  if (c == EOF && line.empty()) return std::nullopt;
  // A line ending "\r\n" loses its "\r" too: "pw\r\n" gives "pw".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The password from the options or the terminal; an error text otherwise.
std::optional<std::string> readPassword(const StubOptions& options, bool terminal,
                                        std::string& error) {
  // The sources are tried in order: standard input, then the password file, then the terminal
  // prompt.
  if (options.passwordStdin) {
    auto line = firstLine(stdin);
    if (!line) error = tr("no password on standard input");
    return line;
  }
  if (!options.passwordFile.empty()) {
    // The "e" mode (a glibc extension) opens the file close-on-exec.
    std::FILE* in = std::fopen(options.passwordFile.c_str(), "rbe");
    if (in == nullptr) {
      error =
          tr("cannot read password file \"%1\"", {platform::printableName(options.passwordFile)});
      return std::nullopt;
    }
    auto line = firstLine(in);
    std::fclose(in);
    // An empty password file gives an empty password rather than an error.
    return line.value_or("");
  }
  if (!terminal) {
    error =
        tr("no display and no terminal to ask the password on; use --password-stdin or "
           "--password-file");
    return std::nullopt;
  }
  auto typed = platform::readSecretLine(tr("Password: "));
  if (!typed) error = tr("no password given");
  return typed;
}

void listStoredFiles(const TForm1& form) {
  // One file reads "file"; any other count reads "files".
  const std::size_t count = form.ListView.size();
  print(tr(count == 1 ? "%1 file stored:" : "%1 files stored:", {std::to_string(count)}) + "\n");
  for (const TListItem& item : form.ListView) {
    print("  " + platform::printableName(item.Caption) + "\t" + item.Date + "\t" + item.Time +
          "\t" + item.Size + "\t" +
          platform::printableName(platform::extractFilePath(item.fullPath())) + "\n");
  }
  // What the window shows under its list: how much is selected (all of it).
  print(form.Label0 + "\n");
}

void reportProblems(const TForm1& form) {
  for (const std::string& line : form.ReportLines()) report(platform::printableName(line));
}

}  // namespace

int runConsole(const StubOptions& options, const std::string& programFile,
               const std::string& programName) {
  // Set first, so every report below starts with the program's name.
  reportName() = programName;
  const bool terminal = platform::haveTerminal();
  std::string destination;
  if (!options.dest.empty()) {
    // lexically_normal drops "." and ".." by text alone, e.g. "/tmp/x/../y" becomes "/tmp/y",
    // before the folder test.
    destination = std::filesystem::path(platform::absolutePath(options.dest)).lexically_normal();
    if (!platform::isDirectory(destination)) {
      report(tr("the destination \"%1\" is not a folder", {platform::printableName(options.dest)}));
      return kStubExitUsage;
    }
  }

  ConsoleHost host(options, terminal);
  TForm1 form(host, programFile);
  form.FormCreate();
  // The form has already reported the corruption.
  if (form.Corrupted) return kStubExitUsage;  // "File corrupted" is on standard error
  form.FormActivate();
  // Assigned after FormActivate, so the option has the last word over whatever activation left in
  // SelectedFolder.
  if (!destination.empty()) form.SelectedFolder = platform::includeTrailingSlash(destination);

  // The listing is printed before any question, even when the run then stops for want of a
  // terminal.
  listStoredFiles(form);
  // The extract question could be neither answered by --yes nor asked, so the run stops before the
  // password is read.
  if (!options.yes && !terminal) {
    report(tr("no terminal to ask \"%1\" on; add --yes", {tr(kExtractQuestion)}));
    return kStubExitUsage;
  }
  std::string error;
  const auto password = readPassword(options, terminal, error);
  if (!password) {
    report(error);
    return kStubExitUsage;
  }
  form.EditPass = *password;
  // The restore runs here; its questions come back through host.messageBox.
  form.Next2Click();

  // The enter-password message among the reports makes the run a usage error.
  if (std::find(host.reports.begin(), host.reports.end(), tr(kEnterPassword)) !=
      host.reports.end()) {
    return kStubExitUsage;
  }
  if (form.PasswordRefused || form.CheckFailed) return kStubExitNotDone;
  if (!form.Unpacked) {
    report(tr("nothing restored"));
    return kStubExitNotDone;
  }
  // The problems are printed first; the form's ExitStatus then gives the exit code.
  reportProblems(form);
  return form.ExitStatus();
}

}  // namespace vaultine::stub
