// The archive subcommands: options to component properties, the volume
// prompts answered from the terminal (or refused without one), and the
// outcome as one summary line and an exit status.
#include "cli/archive_command.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/dos_file.h"
#include "platform/cli_help.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/printable.h"
#include "platform/terminal.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

using exebuilder::TBackupFile;

// Every usage error of this command goes through usageError under the name "archive", so each
// subcommand's messages carry the same prefix.
int usage(const std::string& message) { return usageError("archive", message); }

// "1 file", "3 files"; "1 byte", "3 bytes".
std::string files(int64_t n) {
  return platform::tr(n == 1 ? "%1 file" : "%1 files", {std::to_string(n)});
}
std::string bytes(int64_t n) {
  return platform::tr(n == 1 ? "%1 byte" : "%1 bytes", {std::to_string(n)});
}

// A DOS date-time as "YYYY-MM-DD HH:MM:SS".
std::string dateText(int32_t dos) {
  const auto v = static_cast<uint32_t>(dos);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", (v >> 25) + 1980,
                (v >> 21) & 0x0F, (v >> 16) & 0x1F, (v >> 11) & 0x1F, (v >> 5) & 0x3F,
                (v & 0x1F) * 2);
  return text;
}

// A percentage bar on standard error when it is a terminal, redrawn at most
// ten times a second.
class ProgressBar {
 public:
  // Whether to draw at all is decided once, at construction, from standard error being a terminal.
  // clear() still runs when nothing was drawn, and it then prints nothing.
  ProgressBar() : shown_(platform::stderrIsTerminal()) {}
  // Clearing on destruction wipes a half-drawn bar on every return path, so the next message
  // starts on a clean line.
  ~ProgressBar() { clear(); }
  // Also where a Ctrl-C, SIGTERM or SIGHUP (see interrupt.h) stops the
  // operation: progress comes after every piece.
  void attach(TBackupFile& backup) {
    // The handler keeps a pointer to this bar, so the bar must stay alive while the backup can
    // still report progress. The stop check runs whether or not the bar is shown, so interrupts
    // work without a terminal too.
    backup.OnProgress = [this](TBackupFile&, const std::string& name, exebuilder::TPercentage p,
                               bool& go) {
      if (interruptRequested()) go = false;
      if (shown_) draw(name, p);
    };
  }
  void clear() {
    // "\r" returns to the line start and ESC[K erases to its end, leaving the cursor where a
    // following message can be printed.
    if (drawn_) std::cerr << "\r\x1b[K" << std::flush;
    drawn_ = false;
  }

 private:
  void draw(const std::string& name, int percent) {
    const auto now = std::chrono::steady_clock::now();
    // Redraws closer than 100 ms apart are dropped, except the first draw and the 100% one, so the
    // bar always ends on its final state.
    if (drawn_ && percent < 100 && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    // Each '#' stands for 5 percent of a 20-cell bar. For example, 47% gives 9 '#' and 11 spaces.
    const int filled = percent / 5;
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(20 - filled), ' ') << "] " << percent << "% "
              << platform::printableName(name.substr(name.size() > 50 ? name.size() - 50 : 0))
              << "\x1b[K" << std::flush;
    drawn_ = true;
  }

  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

// Volumes of a restore: a present volume is taken at once; a missing one is
// asked for on the terminal, and ends the restore without one.
void attachVolumePrompt(TBackupFile& backup, const std::string& archive, bool writing,
                        ProgressBar& bar) {
  // The archive name is copied into the handler, but the bar is held by reference and must outlive
  // the backup's use of OnNeedDisk.
  backup.OnNeedDisk = [archive, writing, &bar](TBackupFile&, uint16_t disk, bool& go) {
    // When writing, go is left untouched, so the backup carries on with the next volume.
    if (writing) return;  // every volume is written beside the first
    char digits[8];
    // The disk number becomes a three-digit extension. For example, disk 2 gives ".002", which
    // changeFileExt puts in place of the archive's extension.
    std::snprintf(digits, sizeof digits, ".%03u", static_cast<unsigned>(disk));
    const std::string volume = exebuilder::changeFileExt(archive, digits);
    if (platform::fileExists(volume)) return;
    // The bar line is erased first, so the message or the question does not run into it.
    bar.clear();
    if (!platform::haveTerminal()) {
      std::cerr << "vaultine-cli: "
                << platform::tr("volume \"%1\" is missing", {platform::printableName(volume)})
                << "\n";
      go = false;
      return;
    }
    const auto answer = platform::readLine(
        platform::tr("Volume \"%1\" is missing. Put it in place and press Enter (q to stop): ",
                     {platform::printableName(volume)}));
    // End of input or q/Q stops the restore. Any other answer, including a bare Enter, leaves go
    // as it was.
    if (!answer || *answer == "q" || *answer == "Q") go = false;
  };
}

// Prints why an operation failed; returns its exit status.
int reportFailure(const TBackupFile& backup, int reportedCode) {
  // The backup's raised error text wins. Next comes the code saved by the caller's OnError
  // handler, turned into text. With neither, the operation was stopped by the progress or volume
  // handlers.
  if (!backup.RaisedError().empty()) {
    std::cerr << "vaultine-cli: " << platform::trReport(backup.RaisedError()) << "\n";
  } else if (reportedCode != 0) {
    std::cerr << "vaultine-cli: " << platform::tr(exebuilder::backupErrorText(reportedCode))
              << "\n";
  } else {
    std::cerr << "vaultine-cli: " << platform::tr("stopped") << "\n";
  }
  if (!backup.ErrorDetail().empty()) {
    std::string detail = backup.ErrorDetail();
    std::size_t at = 0;
    // Each line of the detail is printed indented on its own. For "a\nb", the first pass prints
    // "a", the second finds no newline, prints "b" (substr with npos takes the rest) and breaks.
    while (at <= detail.size()) {
      const auto end = detail.find('\n', at);
      std::cerr << "vaultine-cli:   "
                << platform::printableName(platform::trReport(detail.substr(at, end - at))) << "\n";
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  // A raised error counts as a usage-status failure; a reported code or a stop gives kExitNotDone.
  return backup.RaisedError().empty() ? kExitNotDone : kExitUsage;
}

// Matching is exact and case-sensitive; any other text gives nullopt, which create turns into a
// usage error.
std::optional<exebuilder::TCompressionLevel> parseLevel(const std::string& text) {
  using exebuilder::TCompressionLevel;
  if (text == "fastest") return TCompressionLevel::clFastest;
  if (text == "none") return TCompressionLevel::clNone;
  if (text == "default") return TCompressionLevel::clDefault;
  if (text == "max") return TCompressionLevel::clMax;
  return std::nullopt;
}

// These are the five accepted --mode words. Unknown text gives nullopt, so extract can refuse it
// before anything is read.
std::optional<exebuilder::TRestoreMode> parseMode(const std::string& text) {
  using exebuilder::TRestoreMode;
  if (text == "all") return TRestoreMode::rmAll;
  if (text == "no-overwrite") return TRestoreMode::rmNoOverwrite;
  if (text == "newer") return TRestoreMode::rmNewer;
  if (text == "existing") return TRestoreMode::rmExisting;
  if (text == "existing-newer") return TRestoreMode::rmExistingNewer;
  return std::nullopt;
}

// The arguments after the operation's name.
std::vector<std::string> afterOperation(const std::vector<std::string>& args) {
  // runArchiveCommand has already checked that args is not empty, so begin() + 1 is valid.
  return {args.begin() + 1, args.end()};
}

int create(const std::vector<std::string>& args) {
  std::optional<std::string> title;
  std::optional<std::string> level;
  std::optional<std::string> volumeSize;
  bool noFileList = false;
  bool yes = false;
  CommandLine line("archive");
  line.option("--title", title, "--title needs a value")
      .option("--level", level, "--level needs a value")
      .option("--volume-size", volumeSize, "--volume-size needs a value")
      .flag("--no-file-list", noFileList)
      .flag("--yes", yes);
  if (auto error = line.parse(afterOperation(args))) return line.usageError(*error);
  if (line.helpAsked()) {
    printArchiveHelp();
    return kExitOk;
  }
  // Options are applied before the operands are checked, but nothing is written until Backup runs,
  // so every usage error below leaves the disk untouched.
  TBackupFile backup;
  backup.setSaveFileID(!noFileList);
  backup.setReplaceArchive(yes);
  if (title) backup.setBackupTitle(platform::toCodePageBytes(*title));
  if (level) {
    const auto parsed = parseLevel(*level);
    if (!parsed) return usage(platform::tr("--level takes fastest, none, default or max"));
    backup.setCompressionLevel(*parsed);
  }
  if (volumeSize) {
    const std::string& value = *volumeSize;
    char* end = nullptr;
    // The whole text must be a base-10 number within range. For example, "64k" stops at 'k' and is
    // refused. A value too large for strtoll is clamped and then fails the INT32_MAX test.
    const long long size = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || size < TBackupFile::kMinVolumeSize || size > INT32_MAX) {
      return usage(platform::tr("--volume-size takes a number of bytes from %1 to 2147483647",
                                {std::to_string(TBackupFile::kMinVolumeSize)}));
    }
    backup.setMaxSize(static_cast<int32_t>(size));
  }
  const std::vector<std::string>& operands = line.operands();
  if (operands.size() < 2)
    return usage(platform::tr("create expects ARCHIVE and at least one FILESPEC"));
  const std::string& archive = operands[0];
  const std::vector<std::string> specs(operands.begin() + 1, operands.end());
  int reported = 0;
  // OnError only records the code; reportFailure prints it once the backup has returned.
  backup.OnError = [&](TBackupFile&, int code, const std::string&) { reported = code; };
  InterruptGuard interruptGuard;
  ProgressBar bar;
  bar.attach(backup);
  // Passing writing=true makes the volume handler a no-op while creating.
  attachVolumePrompt(backup, archive, true, bar);
  const bool done = backup.Backup(specs, archive);
  bar.clear();
  // The two known failures get their own wording before the general report. "Nothing matched" is a
  // not-done status; an existing archive is a usage error, with the hint that --yes replaces it.
  if (!done && backup.RaisedError() == TBackupFile::kNothingMatched) {
    std::cerr << "vaultine-cli: " << platform::tr("nothing matched") << "\n";
    return kExitNotDone;
  }
  if (!done && backup.RaisedError().ends_with("\" already exists")) {
    std::cerr << "vaultine-cli: " << platform::trReport(backup.RaisedError()) << "; "
              << platform::tr("--yes replaces it") << "\n";
    return kExitUsage;
  }
  if (!done) return reportFailure(backup, reported);
  std::cerr << "vaultine-cli: "
            << platform::tr(
                   "stored %1 (%2) in \"%3\", compression rate %4 %",
                   {files(backup.FilesDone()), bytes(backup.TotalSize()),
                    platform::printableName(archive), std::to_string(backup.CompressionRatio())})
            << "\n";
  return kExitOk;
}

int list(const std::vector<std::string>& args) {
  CommandLine line("archive");
  if (auto error = line.parse(afterOperation(args))) return line.usageError(*error);
  if (line.helpAsked()) {
    printArchiveHelp();
    return kExitOk;
  }
  if (line.operands().size() != 1) return usage(platform::tr("list expects ARCHIVE"));
  const std::string& archive = line.operands()[0];
  if (!platform::fileExists(archive)) {
    std::cerr << "vaultine-cli: "
              << platform::tr("cannot read \"%1\"", {platform::printableName(archive)}) << "\n";
    return kExitUsage;
  }
  TBackupFile backup;
  int reported = 0;
  backup.OnError = [&](TBackupFile&, int code, const std::string&) { reported = code; };
  std::string title;
  // The stored list is read here too: a damaged one is refused as such.
  std::vector<std::string> storedList;
  // The stored file list is read here as well, so an archive whose list is damaged is refused
  // before anything is printed.
  if (!backup.ReadArchiveInfo(archive, &storedList, title)) {
    std::cerr << "vaultine-cli: " << platform::tr(exebuilder::backupErrorText(reported)) << ": \""
              << platform::printableName(archive) << "\"\n";
    return kExitUsage;
  }
  std::cout << platform::tr("Title: %1",
                            {platform::printableName(platform::fromCodePageBytes(title))})
            << "\n";
  // The entries themselves, named as extract would write them below its
  // destination: a file-ID list is only what the archive says of itself.
  ProgressBar bar;
  // The bar is never attached here, so it only erases nothing before a volume prompt; listing
  // draws no progress.
  attachVolumePrompt(backup, archive, false, bar);
  int64_t listed = 0;
  int64_t refused = 0;
  // Entries extract would refuse go to standard error and are counted apart. They do not change
  // the exit status, which stays kExitOk after a complete walk.
  const bool walked = backup.Preview(archive, [&](const TBackupFile::TEntryPreview& entry) {
    if (!entry.refusal.empty()) {
      std::cerr << "vaultine-cli: "
                << platform::tr(
                       "extract would not restore \"%1\": %2",
                       {platform::printableName(entry.stored), platform::trReport(entry.refusal)})
                << "\n";
      ++refused;
      return;
    }
    char size[32];
    // Sizes are right-aligned in 13 columns; a negative listedSize, meaning no size, shows as "-".
    std::snprintf(size, sizeof size, "%13s",
                  entry.listedSize < 0 ? "-" : std::to_string(entry.listedSize).c_str());
    std::cout << dateText(entry.date) << " " << size << "  "
              << platform::printableName(entry.target) << "\n";
    ++listed;
  });
  if (!walked) return reportFailure(backup, reported);
  // The file count is of listed entries only, while the byte total is the backup's own TotalSize.
  std::cout << files(listed) << ", " << bytes(backup.TotalSize()) << "\n";
  if (backup.ListDisagrees()) {
    std::cerr << "vaultine-cli: "
              << platform::tr(
                     "the archive's file list names other files than its entries; "
                     "the entries are listed")
              << "\n";
  }
  if (refused > 0) {
    std::cerr << "vaultine-cli: "
              << platform::tr("%1 entries would not be restored", {std::to_string(refused)})
              << "\n";
  }
  return kExitOk;
}

// Every stored path the archive would restore, for the question before a
// restore to the stored paths; false when the archive cannot be walked.
bool storedPaths(const std::string& archive, std::vector<std::string>& paths) {
  TBackupFile walker;
  // Each entry's stored name is recorded and doRestore is cleared, so the walk writes no file.
  walker.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t, bool& doRestore) {
    paths.push_back(name);
    doRestore = false;
  };
  // No question is asked here: a missing volume simply ends the walk, and Restore then reports
  // failure.
  walker.OnNeedDisk = [&archive](TBackupFile&, uint16_t disk, bool& go) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03u", static_cast<unsigned>(disk));
    go = platform::fileExists(exebuilder::changeFileExt(archive, digits));
  };
  // The empty destination matches extract's --to-stored-paths run, so the names seen are the ones
  // that run would use.
  return walker.Restore(archive, "");
}

int extract(const std::vector<std::string>& args) {
  std::optional<std::string> dest;
  std::optional<std::string> mode;
  bool fullPath = false;
  bool toStoredPaths = false;
  bool yes = false;
  CommandLine line("archive");
  line.option("--dest", dest, "--dest needs a folder", Value::NonEmpty)
      .option("--mode", mode, "--mode needs a value")
      .flag("--full-path", fullPath)
      .flag("--to-stored-paths", toStoredPaths)
      .flag("--yes", yes);
  if (auto error = line.parse(afterOperation(args))) return line.usageError(*error);
  if (line.helpAsked()) {
    printArchiveHelp();
    return kExitOk;
  }
  TBackupFile backup;
  // Nothing already there is replaced unless asked for.
  backup.setRestoreMode(exebuilder::TRestoreMode::rmNoOverwrite);
  if (mode) {
    const auto parsed = parseMode(*mode);
    if (!parsed)
      return usage(
          platform::tr("--mode takes all, no-overwrite, newer, existing or existing-newer"));
    backup.setRestoreMode(*parsed);
  }
  if (toStoredPaths && dest)
    return usage(platform::tr("--to-stored-paths and --dest exclude each other"));
  if (line.operands().size() != 1) return usage(platform::tr("extract expects ARCHIVE"));
  const std::string& archive = line.operands()[0];
  if (!platform::fileExists(archive)) {
    std::cerr << "vaultine-cli: "
              << platform::tr("cannot read \"%1\"", {platform::printableName(archive)}) << "\n";
    return kExitUsage;
  }
  // Below the destination (the current folder by default) the stored
  // folders are kept and a leading "/" dropped: two files of the same name
  // from two folders never meet. --full-path is kept for older scripts.
  if (!dest && !toStoredPaths) dest = ".";
  (void)fullPath;
  backup.setRestoreFullPath(true);
  if (toStoredPaths && !yes) {
    std::vector<std::string> paths;
    // The archive is walked before the terminal is checked, so an unreadable archive is reported
    // as such even without a terminal.
    if (!storedPaths(archive, paths)) {
      std::cerr << "vaultine-cli: "
                << platform::tr("cannot read \"%1\"", {platform::printableName(archive)}) << "\n";
      return kExitUsage;
    }
    if (!platform::haveTerminal()) {
      std::cerr << "vaultine-cli: "
                << platform::tr(
                       "restoring to the stored paths needs a terminal to ask on; add --yes")
                << "\n";
      return kExitUsage;
    }
    std::cerr << platform::tr("The archive restores to these paths:") << "\n";
    for (const std::string& path : paths)
      std::cerr << "  " << platform::printableName(path) << "\n";
    std::optional<std::string> answer;
    {
      // Ctrl-C at the question is a stop like any other: status 1.
      const InterruptGuard promptGuard;
      answer = platform::readLine(platform::tr("Restore %1 to these paths? [y/N] ",
                                               {files(static_cast<int64_t>(paths.size()))}));
      if (interruptRequested()) return stoppedAtPrompt();
    }
    // Only "y", "Y" or "yes" go ahead. End of input, an empty line or any other text restores
    // nothing, with a not-done status.
    if (!answer || (*answer != "y" && *answer != "Y" && *answer != "yes")) {
      std::cerr << "vaultine-cli: " << platform::tr("nothing restored") << "\n";
      return kExitNotDone;
    }
  }
  int reported = 0;
  backup.OnError = [&](TBackupFile&, int code, const std::string&) { reported = code; };
  int64_t skipped = 0;
  // This counts entries that arrive with doRestore already false, which the summary reports as
  // files left as they were under the restore mode.
  backup.OnRestoreFile = [&](TBackupFile&, std::string&, int32_t, bool& doRestore) {
    if (!doRestore) ++skipped;
  };
  ProgressBar bar;
  int64_t refused = 0;
  // A single file's failure does not end the restore. It is printed after clearing the bar and
  // counted, and any count above zero makes the exit status kExitNotDone.
  backup.OnRestoreFailed = [&](TBackupFile&, const std::string& name, const std::string& why) {
    bar.clear();
    std::cerr << "vaultine-cli: "
              << platform::tr("not restored: \"%1\": %2",
                              {platform::printableName(name),
                               platform::printableName(platform::trReport(why))})
              << "\n";
    ++refused;
  };
  InterruptGuard interruptGuard;
  bar.attach(backup);
  attachVolumePrompt(backup, archive, false, bar);
  // With --to-stored-paths, dest is empty here, so the stored paths themselves are used.
  const bool done = backup.Restore(archive, dest.value_or(""));
  bar.clear();
  if (!done) return reportFailure(backup, reported);
  std::cerr << "vaultine-cli: " << platform::tr("restored %1", {files(backup.FilesDone())});
  if (refused > 0) std::cerr << platform::tr(", %1 not restored", {std::to_string(refused)});
  if (skipped > 0) {
    std::cerr << platform::tr(", left %1 as they were (--mode all replaces existing files)",
                              {std::to_string(skipped)});
  }
  std::cerr << "\n";
  return refused > 0 ? kExitNotDone : kExitOk;
}

}  // namespace

void printArchiveHelp() { std::cout << platform::tr(platform::help::kArchive); }

int runArchiveCommand(const std::vector<std::string>& args) {
  // Help is taken here only as the first argument. After an operation name, each subcommand's
  // CommandLine handles it.
  if (args.empty()) return usage(platform::tr("missing create, list or extract"));
  const std::string& op = args[0];
  if (op == "--help" || op == "-h") {
    printArchiveHelp();
    return kExitOk;
  }
  // Each subcommand gets the full argument list, including its own name, which afterOperation
  // drops.
  if (op == "create") return create(args);
  if (op == "list") return list(args);
  if (op == "extract") return extract(args);
  return usage(platform::tr("unknown operation '%1'", {op}));
}

}  // namespace vaultine::cli
