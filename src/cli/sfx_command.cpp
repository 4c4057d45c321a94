// The sfx command: options, target and PATHs are checked first (a usage
// error changes nothing), then the password is had, then the batch model's
// stand-alone build runs over the PATHs with the save dialog answered by
// TARGET, and what it did becomes problem lines and one summary line.
#include "cli/sfx_command.h"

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
#include "exebuilder/standalone.h"
#include "exebuilder/web_page.h"
#include "platform/cli_help.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/printable.h"
#include "platform/terminal.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

// SfxHost matches this text exactly to answer it from --yes; any other message goes to the default
// CliHost.
constexpr const char* kOverwriteQuestion = "The file already exists. Overwrite ?";

struct SfxOptions {
  std::string target;
  PasswordSource password;
  bool deleteOriginals = false;
  // Only checked against --compat. The format itself is set from !compat when the form is filled.
  bool strong = false;  // the default; --compat for the compatibility format
  bool compat = false;
  bool html = false;
  bool yes = false;
  std::vector<std::string> paths;
};

int usage(const std::string& message) { return usageError("sfx", message); }

// The options of sfx bound to their fields; one line each.
CommandLine commandLine(SfxOptions& opt) {
  // Each option binds to a field of `opt` by reference, so `opt` must outlive the returned
  // CommandLine; runSfxCommand keeps both in one scope.
  CommandLine line("sfx");
  line.option("-o|--output", opt.target, "-o needs the target file", Value::NonEmpty)
      .flag("--password-stdin", opt.password.fromStdin)
      .option("--password-file", opt.password.file, "--password-file needs a file", Value::NonEmpty)
      .flag("--delete-originals", opt.deleteOriginals)
      .flag("--strong", opt.strong)
      .flag("--compat", opt.compat)
      .flag("--html", opt.html)
      .flag("--yes", opt.yes);
  return line;
}

// The checks across options, once they are read.
std::optional<std::string> checkOptions(const SfxOptions& opt) {
  // The checks run in order and the first failure is the one reported.
  if (opt.password.fromStdin && !opt.password.file.empty()) {
    return platform::tr("give either --password-stdin or --password-file");
  }
  if (opt.strong && opt.compat) return platform::tr("give either --strong or --compat");
  if (opt.target.empty()) return platform::tr("no target given (-o TARGET)");
  if (opt.paths.empty()) return platform::tr("no PATH given");
  return std::nullopt;
}

// The path is made absolute and normalised without touching the disk, then its trailing slashes
// are cut, "/" excepted. For example, "docs/./a/" from /home/u becomes "/home/u/docs/a".
std::string normalisedPath(const std::string& argument) {
  std::string path = std::filesystem::path(platform::absolutePath(argument)).lexically_normal();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// PATHs made absolute and checked; the same file or folder named twice is
// kept once. The target as the build will name it.
std::optional<std::string> resolve(SfxOptions& opt) {
  // Device and inode pairs catch the same file reached through two names, such as a hard link or a
  // link to a listed path.
  std::vector<std::string> resolved;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const std::string& argument : opt.paths) {
    if (argument.empty()) return platform::tr("an empty PATH was given");
    const std::string path = normalisedPath(argument);
    if (path == "/") return platform::tr("refusing to work on the whole file system (\"/\")");
    struct stat st {};
    // lstat checks the name itself, so a dangling link passes here. Its stat then fails, and only
    // the string comparison below can drop it as a duplicate.
    if (::lstat(path.c_str(), &st) != 0) return platform::tr("cannot find \"%1\"", {argument});
    if (::stat(path.c_str(), &st) == 0 && !seen.insert({st.st_dev, st.st_ino}).second) continue;
    // The first spelling of a path is kept, in the order given.
    if (std::find(resolved.begin(), resolved.end(), path) == resolved.end()) {
      resolved.push_back(path);
    }
  }
  opt.paths = std::move(resolved);

  // The extension is added after normalising, so the checks below test the exact name the build
  // writes.
  opt.target = opt.html ? exebuilder::withHtmlExtension(normalisedPath(opt.target))
                        : exebuilder::withExeExtension(normalisedPath(opt.target));
  const std::string folder = platform::extractFilePath(opt.target);
  if (!platform::isDirectory(folder))
    return platform::tr("the folder of \"%1\" does not exist", {opt.target});
  if (platform::isDirectory(opt.target)) return platform::tr("\"%1\" is a folder", {opt.target});
  // An existing target is refused before the password is asked, so nothing changes. With --yes,
  // SfxHost later answers the overwrite question with yes.
  if (platform::pathExists(opt.target) && !opt.yes) {
    return platform::tr("\"%1\" already exists; add --yes to replace it", {opt.target});
  }
  return std::nullopt;
}

// The batch host, with the save dialog answered by TARGET and the overwrite
// question by --yes.
class SfxHost : public CliHost {
 public:
  SfxHost(std::string target, bool yes) : target_(std::move(target)), yes_(yes) {}

  // Every save dialog gets TARGET, whatever the request says.
  std::optional<std::string> saveFileDialog(const platform::SaveDialogRequest&) override {
    return target_;
  }
  int messageBox(const std::string& text, const std::string& caption, int flags) override {
    if (text == kOverwriteQuestion) return yes_ ? platform::answer::kYes : platform::answer::kNo;
    return CliHost::messageBox(text, caption, flags);
  }

 private:
  std::string target_;
  bool yes_;
};

// Newlines become spaces, then each double space is halved until none is left. For example, "a\n
// b" becomes "a  b", then "a b".
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (text.find("  ") != std::string::npos) text.replace(text.find("  "), 2, " ");
  return text;
}

std::string files(std::size_t count) {
  return platform::tr(count == 1 ? "%1 file" : "%1 files", {std::to_string(count)});
}

// Statuses are decided in this order: an empty list or a refused target gives usage (2), then a
// stop, then an unbuilt target (both 1), and only after that comes the summary.
int reportOutcome(const CliBatchForm& form, const SfxHost& host) {
  const batch::StandaloneBuild& build = form.LastBuild();
  for (const auto& failure : build.notEncrypted) {
    std::cerr << "vaultine-cli: " << platform::printableName(platform::trReport(failure.reason))
              << "\n";
  }
  bool emptyList = false;
  bool refused = false;
  for (const auto& report : host.reports) {
    // A report starting "You must select" marks an empty work list.
    if (report.text.rfind("You must select", 0) == 0) {
      emptyList = true;
    } else if (report.flags == platform::mb::kErrorOk && !build.started) {
      // The target checks: the program itself, a file of the work list.
      std::cerr << "vaultine-cli sfx: "
                << platform::printableName(oneLine(platform::trReport(report.text))) << "\n";
      refused = true;
    } else if (!build.created || report.caption == "Error") {
      std::cerr << "vaultine-cli: "
                << platform::printableName(oneLine(platform::trReport(report.text))) << "\n";
    }
  }
  // An empty list is reported in place of a refusal when both occurred.
  if (emptyList) {
    std::cerr << "vaultine-cli sfx: "
              << platform::tr("no files to put in \"%1\"", {platform::printableName(build.target)})
              << "\n";
    return kExitUsage;
  }
  if (refused) return kExitUsage;
  for (const auto& copy : build.leftCopies) {
    std::cerr << "vaultine-cli: "
              << platform::tr("encrypted copy left on disk: \"%1\"",
                              {platform::printableName(copy)})
              << "\n";
  }
  // A stop can come from the host's interrupt or from the build itself.
  if (host.stopped || build.stopped) {
    if (build.created) {
      std::cerr << "vaultine-cli: "
                << platform::tr(
                       "stopped; \"%1\" was built, its encrypted copies were not all removed",
                       {platform::printableName(build.target)})
                << "\n";
    } else {
      // The program is written nameless and named only when complete: an
      // earlier file under the target's name is as it was.
      std::cerr << "vaultine-cli: "
                << platform::tr("stopped; \"%1\" was not built",
                                {platform::printableName(build.target)})
                << "\n";
    }
    return kExitNotDone;
  }
  if (!build.created) {
    std::cerr << "vaultine-cli: "
              << platform::tr("\"%1\" was not built", {platform::printableName(build.target)})
              << "\n";
    return kExitNotDone;
  }
  // Only problems whose reason starts with "cannot wipe" are counted here; they make the status 1.
  bool wipeFailed = false;
  for (const auto& problem : form.Problems()) {
    if (problem.reason.rfind("cannot wipe", 0) != 0) continue;
    std::cerr << "vaultine-cli: " << platform::printableName(platform::trReport(problem.reason))
              << "\n";
    wipeFailed = true;
  }
  // Originals that were to go but stayed: said, the file still counted.
  for (const auto& kept : build.keptOriginals) {
    std::cerr << "vaultine-cli: "
              << platform::tr("warning: %1",
                              {platform::printableName(platform::trReport(kept.reason))})
              << "\n";
  }
  for (const auto& skipped : form.Skipped())
    std::cerr << "vaultine-cli: " << platform::printableName(platform::trReport(skipped.reason))
              << "\n";
  // The progress bar's Max, clamped at 0, is the file count. Failures are subtracted without going
  // below 0. For example, a total of 10 with 3 not encrypted gives 7, and a total of 2 with 5
  // gives 0.
  const auto total = static_cast<std::size_t>(std::max(form.SkinProgressBar1.Max, 0));
  const std::size_t stored = total - std::min(total, build.notEncrypted.size());
  std::cerr << "vaultine-cli: "
            << platform::tr("built \"%1\" with %2 (compression rate %3 %)",
                            {platform::printableName(build.target), files(stored),
                             std::to_string(build.compressionRatio)});
  if (!build.notEncrypted.empty()) {
    std::cerr << platform::tr("; %1 not encrypted (listed above)",
                              {std::to_string(build.notEncrypted.size())});
  }
  // Skipped links, pipes and devices are counted apart, never as a failure.
  if (!form.Skipped().empty()) {
    std::cerr << platform::tr("; skipped: %1", {std::to_string(form.Skipped().size())});
  }
  std::cerr << "\n";
  // Kept originals and skipped entries never change the status; failed files and failed wipes do.
  return build.notEncrypted.empty() && !wipeFailed ? kExitOk : kExitNotDone;
}

}  // namespace

void printSfxHelp() {
  // The page limit is shown in whole mebibytes, rounded down.
  const std::string limit = std::to_string(exebuilder::kPageLimitBytes / (1024 * 1024));
  std::cout << platform::tr(platform::help::kSfx, {limit});
}

int runSfxCommand(const std::vector<std::string>& args) {
  SfxOptions opt;
  CommandLine line = commandLine(opt);
  if (auto error = line.parse(args)) return line.usageError(*error);
  if (line.helpAsked()) {
    printSfxHelp();
    return kExitOk;
  }
  opt.paths = line.operands();
  // Options, then paths, are all checked before the password is asked, so a usage error leaves
  // everything unchanged.
  if (auto error = checkOptions(opt)) return usage(*error);
  if (auto error = resolve(opt)) return usage(*error);

  PasswordResult result;
  {
    // A stop at the prompt is a stop like any other: status 1, nothing changed.
    InterruptGuard promptGuard;
    result = readPassword(opt.password, true);
    if (interruptRequested()) return stoppedAtPrompt();
  }
  // The error text from readPassword is used when no password could be had; an empty password is
  // refused separately.
  if (!result.password) return usage(result.error);
  if (result.password->empty()) return usage(platform::tr("the password is empty"));

  batch::ProgramState program;
  SfxHost host(opt.target, opt.yes);
  CliBatchForm form(host, program, opt.paths);
  // The same password goes in both fields, so the form's own confirmation always matches.
  form.EdPasse.Text.assign(result.password->view());
  form.EdConfirme.Text.assign(result.password->view());
  form.ChOrigine.setChecked(opt.deleteOriginals);
  form.KVCrypt1.setDeleteFileIn(opt.deleteOriginals);
  form.CB3.setChecked(true);
  // The strong format is used unless --compat was given.
  form.CBStrong.setChecked(!opt.compat);

  InterruptGuard interruptGuard;
  ProgressLine progress;
  const bool showProgress = platform::stderrIsTerminal();
  // The form calls this while it works. The first interrupt seen sets StopRequested once, guarded
  // by host.interrupted. Progress is drawn only on a terminal.
  host.onMessages = [&] {
    if (interruptRequested() && !host.interrupted) {
      host.interrupted = true;
      program.StopRequested = true;
    }
    if (showProgress) progress.update(form);
  };
  form.SE2Click();
  // The progress line is cleared before reporting, so the messages start on a clean line.
  progress.clear();
  return reportOutcome(form, host);
}

}  // namespace vaultine::cli
