// The batch commands: options and PATHs are checked first (a usage error
// changes nothing), then the password or the wipe confirmation is had, then
// the batch model runs over the PATHs as if they were selected in the main
// window, and its end-of-batch reports become a list of problems and one
// summary line on standard error.
#include "cli/batch_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>

#include "cli/batch_session.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/password_input.h"
#include "platform/cli_help.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/printable.h"
#include "platform/terminal.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

enum class Kind { Encrypt, Decrypt, Wipe };

struct BatchOptions {
  Kind kind = Kind::Encrypt;
  std::string command;
  PasswordSource password;
  bool noChecker = false;
  // encrypt: the strong format unless --compat or --no-checker.
  bool strong = false;
  bool compat = false;
  bool keepNames = false;
  bool keepExt = false;
  bool deleteOriginals = false;  // --delete-originals / --delete-encrypted
  // A file with other hard links may be encrypted in place or deleted: its
  // other names keep the plaintext.
  bool allowLinked = false;
  std::optional<std::string> prefix;
  std::optional<std::string> ext;
  bool legacy = false;
  bool overwrite = false;
  bool yes = false;
  std::vector<std::string> paths;
};

struct UsageError {
  std::string message;
};

// The options each command takes, bound to their fields; one line each.
CommandLine commandLine(BatchOptions& opt) {
  CommandLine line(opt.command);
  if (opt.kind != Kind::Wipe) {
    line.flag("--password-stdin", opt.password.fromStdin)
        .option("--password-file", opt.password.file, "--password-file needs a file",
                Value::NonEmpty)
        .flag("--no-checker", opt.noChecker);
  }
  if (opt.kind == Kind::Encrypt) {
    line.flag("--strong", opt.strong)
        .flag("--compat", opt.compat)
        .flag("--keep-names", opt.keepNames)
        .flag("--keep-ext", opt.keepExt)
        .option("--prefix", opt.prefix, "--prefix needs a text")
        .option("--ext", opt.ext, "--ext needs an extension")
        .flag("--delete-originals", opt.deleteOriginals)
        .flag("--allow-linked", opt.allowLinked);
  }
  if (opt.kind == Kind::Decrypt) {
    line.flag("--delete-encrypted", opt.deleteOriginals)
        .flag("--legacy", opt.legacy)
        .flag("--overwrite", opt.overwrite);
  }
  if (opt.kind == Kind::Wipe) line.flag("--yes", opt.yes);
  return line;
}

// The checks across options, once they are read; a usage error as text.
std::optional<UsageError> checkOptions(const BatchOptions& opt) {
  if (opt.password.fromStdin && !opt.password.file.empty()) {
    return UsageError{platform::tr("give either --password-stdin or --password-file")};
  }
  if (opt.keepNames && (opt.prefix || opt.ext || opt.keepExt)) {
    return UsageError{platform::tr(
        "--keep-names encrypts in place: --prefix, --ext and --keep-ext do not apply")};
  }
  if (opt.ext && opt.keepExt) return UsageError{platform::tr("give either --ext or --keep-ext")};
  if (opt.ext && opt.ext->empty()) return UsageError{platform::tr("--ext needs an extension")};
  if ((opt.prefix && opt.prefix->find('/') != std::string::npos) ||
      (opt.ext && opt.ext->find('/') != std::string::npos)) {
    return UsageError{platform::tr("--prefix and --ext may not contain '/'")};
  }
  if (opt.legacy && opt.noChecker) {
    return UsageError{
        platform::tr("--legacy files always carry the password checker: drop --no-checker")};
  }
  if (opt.strong && opt.noChecker) {
    return UsageError{
        platform::tr("--strong files always carry their own password check: drop --no-checker")};
  }
  if (opt.strong && opt.compat) return UsageError{platform::tr("give either --strong or --compat")};
  if (opt.compat && opt.noChecker) {
    return UsageError{platform::tr("give either --compat or --no-checker")};
  }
  if (opt.paths.empty()) return UsageError{platform::tr("no PATH given")};
  return std::nullopt;
}

// Absolute, without "." and ".." steps or a trailing "/", so that the same
// file named twice is listed once.
std::string normalisedPath(const std::string& argument) {
  std::string path = std::filesystem::path(platform::absolutePath(argument)).lexically_normal();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Every PATH made absolute and checked to exist; the same file or folder
// named twice is kept once.
std::optional<UsageError> resolvePaths(BatchOptions& opt) {
  std::vector<std::string> resolved;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const std::string& argument : opt.paths) {
    if (argument.empty()) return UsageError{platform::tr("an empty PATH was given")};
    const std::string path = normalisedPath(argument);
    if (path == "/")
      return UsageError{platform::tr("refusing to work on the whole file system (\"/\")")};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
      return UsageError{platform::tr("cannot find \"%1\"", {argument})};
    if (::stat(path.c_str(), &st) == 0 && !seen.insert({st.st_dev, st.st_ino}).second) continue;
    if (std::find(resolved.begin(), resolved.end(), path) == resolved.end()) {
      resolved.push_back(path);
    }
  }
  opt.paths = std::move(resolved);
  return std::nullopt;
}

// The wipe question on the terminal; false unless answered yes.
bool confirmWipe(const BatchOptions& opt) {
  const char* kOneQuestion =
      "Wipe \"%1\" for ever? Every file is overwritten three times and deleted; folders are "
      "kept, emptied. [y/N] ";
  const char* kManyQuestion =
      "Wipe %1 paths for ever? Every file is overwritten three times and deleted; folders are "
      "kept, emptied. [y/N] ";
  auto answer = platform::readLine(
      opt.paths.size() == 1
          ? platform::tr(kOneQuestion, {platform::printableName(opt.paths.front())})
          : platform::tr(kManyQuestion, {std::to_string(opt.paths.size())}));
  if (!answer) return false;
  std::string text = *answer;
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text == "y" || text == "yes";
}

bool startsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// A report the command turns into its own lines (from the model's lists),
// rather than printing its text.
bool isKnownReport(const HostReport& report) {
  // A success may name the skipped entries below it; they are said apart.
  return report.text == "Done" || startsWith(report.text, "Done with success") ||
         startsWith(report.text, "These files could not be encrypted") ||
         startsWith(report.text, "These files could not be decrypted") ||
         startsWith(report.text, "These items of the selection were left") ||
         startsWith(report.text, "At least one file could no") ||
         startsWith(report.text, batch::kEraseWarningText) ||  // said from Warnings()
         report.caption == "Error durint the decryption" ||
         (report.flags == platform::mb::kErrorOk && report.caption == batch::kCaption);
}

bool isEmptyListReport(const HostReport& report) {
  return report.flags == platform::mb::kWarningOk && startsWith(report.text, "You must sel");
}

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string files(std::size_t count) {
  return platform::tr(count == 1 ? "%1 file" : "%1 files", {std::to_string(count)});
}

// What is said when the paths hold nothing to work on, by kind.
constexpr const char* kNoFiles[3] = {"no files to encrypt in the given paths",
                                     "no files to decrypt in the given paths",
                                     "no files to wipe in the given paths"};

// "encrypted 3 files", in the user's language.
std::string doneFiles(Kind kind, std::size_t count) {
  static constexpr const char* kTexts[3][2] = {{"encrypted 1 file", "encrypted %1 files"},
                                               {"decrypted 1 file", "decrypted %1 files"},
                                               {"wiped 1 file", "wiped %1 files"}};
  const auto row = static_cast<std::size_t>(kind);
  return platform::tr(kTexts[row][count == 1 ? 0 : 1], {std::to_string(count)});
}

void applyOptions(const BatchOptions& opt, std::string_view password, CliBatchForm& form) {
  form.EdPasse.Text.assign(password);
  form.EdConfirme.Text.assign(password);
  form.CB4.setChecked(!opt.noChecker);
  form.CB6.setChecked(opt.legacy);
  form.CBStrong.setChecked(opt.kind == Kind::Encrypt && !opt.compat && !opt.noChecker);
  form.CB1.setChecked(!opt.keepNames);
  form.CB2.setChecked(!opt.keepExt);
  if (opt.prefix) form.EdNoms.Text = *opt.prefix;
  if (opt.ext) form.EdExt.Text = *opt.ext;
  form.ChOrigine.setChecked(opt.deleteOriginals);
  form.KVCrypt1.setDeleteFileIn(opt.deleteOriginals);
  form.KVCrypt2.setDeleteFileIn(opt.deleteOriginals);
  // The desktop program always deletes a legacy file once it is decrypted;
  // on the command line nothing is deleted unless asked for.
  form.Kv2400.setDeleteFileIn(opt.deleteOriginals);
  for (crypto::KVFileEngine* engine : {static_cast<crypto::KVFileEngine*>(&form.KVCrypt1),
                                       static_cast<crypto::KVFileEngine*>(&form.KVCrypt2),
                                       static_cast<crypto::KVFileEngine*>(&form.KVCrypt3)}) {
    engine->setAllowLinked(opt.allowLinked);
  }
}

// Problems on standard error, then the summary line; returns the exit status.
int reportOutcome(const BatchOptions& opt, const CliBatchForm& form, const CliHost& host,
                  const batch::ProgramState& program, int handledBeforeStop) {
  std::set<std::string> notDone;
  bool unexplained = false;
  if (opt.kind == Kind::Decrypt) {
    for (const std::string& file : form.ListBox2.Items) {
      std::cerr << "vaultine-cli: "
                << platform::tr("wrong password: \"%1\"", {platform::printableName(file)}) << "\n";
      notDone.insert(file);
    }
  }
  for (const auto& problem : form.Problems()) {
    std::cerr << "vaultine-cli: " << platform::printableName(platform::trReport(problem.reason))
              << "\n";
    notDone.insert(problem.path);
  }
  // Warnings are said but leave the file counted as done.
  for (const auto& warning : form.Warnings()) {
    std::cerr << "vaultine-cli: "
              << platform::tr("warning: %1",
                              {platform::printableName(platform::trReport(warning.reason))})
              << "\n";
  }
  for (const auto& problem : form.unreadable) {
    std::cerr << "vaultine-cli: " << platform::printableName(platform::trReport(problem.reason))
              << "\n";
    notDone.insert(problem.path);
  }
  if (opt.kind == Kind::Wipe && program.WipeFailed && form.Problems().empty()) {
    std::cerr << "vaultine-cli: " << platform::tr("at least one file could not be wiped") << "\n";
    unexplained = true;
  }
  bool emptyList = false;
  for (const auto& report : host.reports) {
    if (isEmptyListReport(report)) {
      emptyList = true;
    } else if (!isKnownReport(report)) {
      std::cerr << "vaultine-cli: "
                << platform::printableName(oneLine(platform::trReport(report.text))) << "\n";
      unexplained = true;
    }
  }

  // Links, pipes, devices and sockets the listing left alone: each named
  // with its reason, counted apart in the summary, never a file not done.
  if (!emptyList) {
    for (const auto& skipped : form.Skipped()) {
      std::cerr << "vaultine-cli: " << platform::printableName(platform::trReport(skipped.reason))
                << "\n";
    }
  }
  const std::string skippedPart =
      form.Skipped().empty()
          ? ""
          : platform::tr("; skipped: %1", {std::to_string(form.Skipped().size())});

  if (host.stopped) {
    std::cerr << "vaultine-cli: "
              << platform::tr("stopped; %1, the others are left as they were",
                              {doneFiles(opt.kind, static_cast<std::size_t>(handledBeforeStop))})
              << "\n";
    return kExitNotDone;
  }
  if (emptyList) {
    for (const auto& skipped : form.Skipped()) {
      std::cerr << "vaultine-cli: " << platform::printableName(platform::trReport(skipped.reason))
                << "\n";
      unexplained = true;
    }
    std::cerr << "vaultine-cli: " << platform::tr(kNoFiles[static_cast<std::size_t>(opt.kind)])
              << "\n";
    return unexplained ? kExitNotDone : kExitOk;
  }
  if (!form.completed) {
    std::cerr << "vaultine-cli: " << platform::tr("%1 did not run", {opt.command}) << "\n";
    return kExitNotDone;
  }
  const auto total = static_cast<std::size_t>(std::max(form.SkinProgressBar1.Max, 0));
  if (notDone.empty() && !unexplained) {
    std::cerr << "vaultine-cli: " << doneFiles(opt.kind, total) << skippedPart << "\n";
    return kExitOk;
  }
  const std::size_t failed = std::min(notDone.size(), total);
  if (failed == 0) {
    // Every listed file was handled, but something else went wrong (a
    // folder that could not be read, said above).
    std::cerr << "vaultine-cli: "
              << platform::tr("%1, not everything (see above)", {doneFiles(opt.kind, total)})
              << skippedPart << "\n";
    return kExitNotDone;
  }
  static constexpr const char* kPartly[3] = {"encrypted %1 of %2; %3 not encrypted (listed above)",
                                             "decrypted %1 of %2; %3 not decrypted (listed above)",
                                             "wiped %1 of %2; %3 not wiped (listed above)"};
  std::cerr << "vaultine-cli: "
            << platform::tr(kPartly[static_cast<std::size_t>(opt.kind)],
                            {std::to_string(total - failed), files(total), std::to_string(failed)});
  std::cerr << skippedPart;
  if (form.outputExisted) std::cerr << platform::tr("; --overwrite replaces existing files");
  std::cerr << "\n";
  return kExitNotDone;
}

int runBatch(const BatchOptions& opt, std::string_view password) {
  batch::ProgramState program;
  CliHost host;
  host.overwrite = opt.overwrite;
  CliBatchForm form(host, program, opt.paths);
  applyOptions(opt, password, form);

  InterruptGuard interruptGuard;
  ProgressLine progress;
  const bool showProgress = platform::stderrIsTerminal();
  int handled = 0;
  host.onMessages = [&] {
    if (interruptRequested() && !host.interrupted) {
      host.interrupted = true;
      program.StopRequested = true;
    }
    handled = form.DoneCount();
    if (showProgress) progress.update(form);
  };

  switch (opt.kind) {
    case Kind::Encrypt:
      form.SE2Click();
      break;
    case Kind::Decrypt:
      form.SE3Click();
      break;
    case Kind::Wipe:
      form.SE9Click();
      break;
  }
  progress.clear();
  return reportOutcome(opt, form, host, program, handled);
}

}  // namespace

bool isBatchCommand(const std::string& command) {
  return command == "encrypt" || command == "decrypt" || command == "wipe";
}

void printBatchHelp(const std::string& command) {
  const char* help = command == "encrypt"   ? platform::help::kEncrypt
                     : command == "decrypt" ? platform::help::kDecrypt
                                            : platform::help::kWipe;
  std::cout << platform::tr(help) << "\n" << platform::tr(platform::help::kExitStatus);
}

int runBatchCommand(const std::string& command, const std::vector<std::string>& args) {
  BatchOptions opt;
  opt.command = command;
  opt.kind = command == "encrypt"   ? Kind::Encrypt
             : command == "decrypt" ? Kind::Decrypt
                                    : Kind::Wipe;
  CommandLine line = commandLine(opt);
  if (auto error = line.parse(args)) return line.usageError(*error);
  if (line.helpAsked()) {
    printBatchHelp(command);
    return kExitOk;
  }
  opt.paths = line.operands();
  if (auto error = checkOptions(opt)) return usageError(command, error->message);
  if (auto error = resolvePaths(opt)) return usageError(command, error->message);

  PasswordResult result;
  // Ctrl-C, SIGTERM or SIGHUP while a question is asked is a stop like any
  // other: nothing is changed and the status is 1. The batch has its own.
  std::optional<InterruptGuard> promptGuard(std::in_place);
  if (opt.kind == Kind::Wipe) {
    if (!opt.yes) {
      if (!platform::haveTerminal()) {
        std::cerr << "vaultine-cli wipe: "
                  << platform::tr("no terminal to confirm on; add --yes to wipe without asking")
                  << "\n";
        return kExitUsage;
      }
      const bool confirmed = confirmWipe(opt);
      if (interruptRequested()) return stoppedAtPrompt();
      if (!confirmed) {
        std::cerr << "vaultine-cli: " << platform::tr("nothing wiped") << "\n";
        return kExitNotDone;
      }
    }
  } else {
    result = readPassword(opt.password, opt.kind == Kind::Encrypt);
    if (interruptRequested()) return stoppedAtPrompt();
    if (!result.password) {
      return usageError(command, result.error);
    }
    if (result.password->empty()) {
      return usageError(command, platform::tr("the password is empty"));
    }
  }
  promptGuard.reset();
  return runBatch(opt, result.password ? result.password->view() : std::string_view());
}

}  // namespace vaultine::cli
