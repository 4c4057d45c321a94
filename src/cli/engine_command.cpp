// One encryption or decryption through a file engine, as the main window
// sets the engines up (verifying format with its constants by default).
#include "cli/engine_command.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "cli/command_line.h"
#include "cli/exit_codes.h"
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

struct EngineOptions {
  bool encrypt = false;
  PasswordSource password;
  std::optional<int32_t> tir;
  std::string verif = kMainVerif;
  bool noVerif = false;
  std::vector<std::string> operands;
};

int usage(const std::string& message) { return usageError("engine", message); }

std::optional<int32_t> parseTir(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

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
      .flag("--no-verif", opt.noVerif);
  if (auto error = line.parse({args.begin() + 1, args.end()})) return line.usageError(*error);
  if (line.helpAsked()) {
    printEngineHelp();
    return kExitOk;
  }
  if (tir && !(opt.tir = parseTir(*tir)))
    return usage(platform::tr("--tir needs a 32-bit integer"));
  opt.operands = line.operands();
  if (opt.operands.size() != 2) return usage(platform::tr("expects IN and OUT"));
  const std::string& in = opt.operands[0];
  const std::string& out = opt.operands[1];
  if (!platform::fileExists(in)) {
    std::cerr << "vaultine-cli: "
              << platform::tr("cannot read \"%1\"", {platform::printableName(in)}) << "\n";
    return kExitUsage;
  }
  if (!opt.encrypt && !platform::isDirectory(out)) {
    std::cerr << "vaultine-cli: "
              << platform::tr("\"%1\" is not a folder", {platform::printableName(out)}) << "\n";
    return kExitUsage;
  }

  // The engines here read only the compatibility formats: a strong file
  // would only ever be "a wrong password" to them.
  if (!opt.encrypt && crypto::isStrongFile(in)) {
    std::cerr << "vaultine-cli: "
              << platform::tr(
                     "\"%1\" is a strong file; the engine command reads only the "
                     "compatibility formats. Decrypt it with: vaultine-cli decrypt PATH",
                     {platform::printableName(in)})
              << "\n";
    return kExitUsage;
  }

  PasswordResult password = readPassword(opt.password, opt.encrypt);
  if (!password.password) {
    std::cerr << "vaultine-cli: " << password.error << "\n";
    return kExitUsage;
  }
  // An empty password would make a file anyone opens; the batch commands
  // refuse it the same way.
  if (opt.encrypt && password.password->empty()) {
    std::cerr << "vaultine-cli engine: " << platform::tr("the password is empty") << "\n";
    return kExitUsage;
  }

  std::unique_ptr<crypto::KVFileEngine> engine;
  if (opt.noVerif) {
    engine = std::make_unique<crypto::TKVCryptE>();
    engine->setTir(opt.tir.value_or(kNonVerifyingTir));
  } else {
    auto verifying = std::make_unique<crypto::TKVCrypt>();
    verifying->setVerif(opt.verif);
    verifying->setTir(opt.tir.value_or(kMainTir));
    engine = std::move(verifying);
  }
  engine->setPassword(*password.password);
  engine->setInFile(in);
  engine->setOverwrite(false);
  engine->setDeleteFileIn(false);
  engine->setRenameOnCrypt(false);
  engine->setRenameOnDecrypt(true);
  engine->setOutFile(
      opt.encrypt ? out : platform::includeTrailingSlash(out) + platform::extractFileName(in));

  bool succeeded = false;
  engine->OnSuccess = [&](crypto::KVFileEngine&) { succeeded = true; };
  if (opt.encrypt) {
    engine->Crypt();
  } else {
    engine->Decrypt();
  }
  if (succeeded) {
    std::cout << platform::printableName(engine->writtenFile()) << "\n";
    return kExitOk;
  }
  std::cerr << "vaultine-cli: "
            << platform::printableName(platform::trReport(engine->lastErrorText())) << "\n";
  switch (engine->lastError()) {
    case crypto::EngineError::OpenInput:
      return kExitUsage;
    default:
      return kExitNotDone;
  }
}

}  // namespace vaultine::cli
