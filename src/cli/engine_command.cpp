// One encryption or decryption through a file engine: the strong engine by
// default, the compatibility engines as the main window sets them up with
// --compat (verifying) or --no-verif; --tir and --verif, which only the
// compatibility formats have, select them too (as they always did). Decryption picks the strong
// engine for a file that starts with the strong format's magic. "-" for IN or OUT goes through a
// private folder (engine_staging.h).
#include "cli/engine_command.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/command_line.h"
#include "cli/engine_staging.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/password_input.h"
#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_e.h"
#include "crypto/kvcrypt_s.h"
#include "platform/cli_help.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/printable.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

constexpr int32_t kMainTir = 582417;
constexpr const char* kMainVerif = "c2gqgvpgoblpbcmjpdujsmc";
constexpr int32_t kNonVerifyingTir = 618253;
constexpr const char* kStandardStream = "-";
// The name standard input is staged, and so stored, under.
constexpr const char* kStdinName = "stdin";

enum class Format { Strong, Verifying, NonVerifying };

struct EngineOptions {
  bool encrypt = false;
  PasswordSource password;
  std::optional<int32_t> tir;
  std::optional<std::string> verif;
  bool compat = false;
  bool noVerif = false;
  std::vector<std::string> operands;
};

int usage(const std::string& message) { return usageError("engine", message); }

int failure(const std::string& message, int status) {
  std::cerr << "vaultine-cli: " << platform::printableName(message) << "\n";
  return status;
}

std::optional<int32_t> parseTir(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The checks across options, once they are read.
std::optional<std::string> checkOptions(const EngineOptions& opt) {
  if (opt.password.fromStdin && !opt.password.file.empty()) {
    return platform::tr("give either --password-stdin or --password-file");
  }
  if (opt.compat && opt.noVerif) return platform::tr("give either --compat or --no-verif");
  if (opt.operands.size() != 2) return platform::tr("expects IN and OUT");
  if (opt.operands[0] == kStandardStream && opt.password.fromStdin) {
    return platform::tr(
        "standard input carries IN: give the password with --password-file or on the terminal");
  }
  return std::nullopt;
}

std::unique_ptr<crypto::KVFileEngine> makeEngine(Format format, const EngineOptions& opt) {
  switch (format) {
    case Format::Strong:
      return std::make_unique<crypto::TKVCryptS>();
    case Format::NonVerifying: {
      auto engine = std::make_unique<crypto::TKVCryptE>();
      engine->setTir(opt.tir.value_or(kNonVerifyingTir));
      return engine;
    }
    case Format::Verifying:
      break;
  }
  auto engine = std::make_unique<crypto::TKVCrypt>();
  engine->setVerif(opt.verif.value_or(kMainVerif));
  engine->setTir(opt.tir.value_or(kMainTir));
  return engine;
}

// The engine's text with the staged input named as the user named it.
std::string shownError(std::string text, const std::string& staged) {
  if (staged.empty()) return text;
  for (auto at = text.find(staged); at != std::string::npos; at = text.find(staged, at + 1)) {
    text.replace(at, staged.size(), kStandardStream);
  }
  return text;
}

// Wipes the password and the keys of the engine when the command ends.
struct SecretsWiper {
  crypto::KVFileEngine& engine;
  ~SecretsWiper() { engine.forgetSecrets(); }
};

}  // namespace

void printEngineHelp() { std::cout << platform::tr(platform::help::kEngine); }

int runEngineCommand(const std::vector<std::string>& args) {
  if (args.empty()) return usage(platform::tr("missing encrypt or decrypt"));
  if (args[0] == "--help" || args[0] == "-h") {
    printEngineHelp();
    return kExitOk;
  }
  EngineOptions opt;
  if (args[0] == "encrypt") {
    opt.encrypt = true;
  } else if (args[0] != "decrypt") {
    return usage(platform::tr("unknown operation '%1'", {args[0]}));
  }
  std::optional<std::string> tir;
  CommandLine line("engine");
  line.flag("--password-stdin", opt.password.fromStdin)
      .option("--password-file", opt.password.file, "--password-file needs a file")
      .option("--tir", tir, "--tir needs a 32-bit integer")
      .option("--verif", opt.verif, "--verif needs a text")
      .flag("--compat", opt.compat)
      .flag("--no-verif", opt.noVerif);
  if (auto error = line.parse({args.begin() + 1, args.end()})) return line.usageError(*error);
  if (line.helpAsked()) {
    printEngineHelp();
    return kExitOk;
  }
  if (tir && !(opt.tir = parseTir(*tir)))
    return usage(platform::tr("--tir needs a 32-bit integer"));
  opt.operands = line.operands();
  if (auto error = checkOptions(opt)) return usage(*error);
  const std::string& in = opt.operands[0];
  const std::string& out = opt.operands[1];
  const bool fromStdin = in == kStandardStream;
  const bool toStdout = out == kStandardStream;
  if (!fromStdin && !platform::fileExists(in)) {
    return failure(platform::tr("cannot read \"%1\"", {in}), kExitUsage);
  }
  if (!opt.encrypt && !toStdout && !platform::isDirectory(out)) {
    return failure(platform::tr("\"%1\" is not a folder", {out}), kExitUsage);
  }

  PasswordResult password;
  {
    // A stop at the prompt is a stop like any other: status 1, nothing changed.
    InterruptGuard promptGuard;
    password = readPassword(opt.password, opt.encrypt);
    if (interruptRequested()) return stoppedAtPrompt();
  }
  if (!password.password) return failure(password.error, kExitUsage);
  // An empty password would make a file anyone opens; the batch commands
  // refuse it the same way.
  if (opt.encrypt && password.password->empty()) {
    std::cerr << "vaultine-cli engine: " << platform::tr("the password is empty") << "\n";
    return kExitUsage;
  }

  InterruptGuard interruptGuard;
  StagingFolder staging;
  std::string inFile = in;
  std::string stagedIn;
  if (fromStdin || toStdout) {
    std::string error;
    if (!staging.create(error)) return failure(error, kExitNotDone);
    if (fromStdin) {
      stagedIn = inFile = staging.inputPath(kStdinName);
      if (!staging.stageStandardInput(kStdinName, error)) return failure(error, kExitNotDone);
    }
  }

  Format format = opt.noVerif                          ? Format::NonVerifying
                  : opt.compat || opt.tir || opt.verif ? Format::Verifying
                                                       : Format::Strong;
  if (!opt.encrypt) {
    // The first bytes say which engine reads the file; the options only
    // choose among the compatibility formats, which carry no mark.
    format = crypto::isStrongFile(inFile) ? Format::Strong
             : opt.noVerif                ? Format::NonVerifying
                                          : Format::Verifying;
  }
  const std::unique_ptr<crypto::KVFileEngine> engine = makeEngine(format, opt);
  const SecretsWiper wiper{*engine};
  engine->setPassword(password.password->view());
  engine->setInFile(inFile);
  engine->setOverwrite(false);
  engine->setDeleteFileIn(false);
  engine->setRenameOnCrypt(false);
  engine->setRenameOnDecrypt(true);
  engine->setStopCheck([] { return interruptRequested(); });
  // Decryption takes the stored name in the folder of the engine's OutFile.
  const std::string outFolder =
      toStdout ? staging.outputFolder() : platform::includeTrailingSlash(out);
  if (opt.encrypt) {
    engine->setOutFile(toStdout ? outFolder + kStdinName + ".vlt" : out);
  } else {
    engine->setOutFile(outFolder + platform::extractFileName(inFile));
  }

  bool succeeded = false;
  engine->OnSuccess = [&](crypto::KVFileEngine&) { succeeded = true; };
  if (opt.encrypt) {
    engine->Crypt();
  } else {
    engine->Decrypt();
  }
  if (succeeded) {
    if (!toStdout) {
      std::cout << platform::printableName(engine->writtenFile()) << "\n";
      return kExitOk;
    }
    std::string error;
    return copyToStandardOutput(engine->writtenFile(), error) ? kExitOk
                                                              : failure(error, kExitNotDone);
  }
  std::cerr << "vaultine-cli: "
            << platform::printableName(
                   platform::trReport(shownError(engine->lastErrorText(), stagedIn)))
            << "\n";
  switch (engine->lastError()) {
    case crypto::EngineError::OpenInput:
      return kExitUsage;
    default:
      return kExitNotDone;
  }
}

}  // namespace vaultine::cli
