// The one option parser of every vaultine-cli command. A command binds each
// option to the field it sets, one line per option:
//
//   CommandLine line("sfx");
//   line.option("-o|--output", opt.target, "-o needs the target file", Value::NonEmpty)
//       .flag("--strong", opt.strong);
//   if (auto error = line.parse(args)) return line.usageError(*error);
//   if (line.helpAsked()) { printSfxHelp(); return kExitOk; }
//
// Every command then takes `--opt=value` and `--opt value` (and `-oVALUE`
// for a one-letter option), `-h`/`--help` anywhere before `--`, `--` before
// operands that start with "-", and prints its usage errors in one form:
//   vaultine-cli COMMAND: MESSAGE
//   Try 'vaultine-cli COMMAND --help'.
// A value is taken as it stands, even when it starts with "-" (a prefix or
// a file name may). Given twice, an option keeps its last value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaultine::cli {

enum class Value { AnyText, NonEmpty };

class CommandLine {
 public:
  // `command` as the usage errors name it ("encrypt", "archive").
  explicit CommandLine(std::string command);

  // A switch. `names` are separated by "|": "-y|--yes".
  CommandLine& flag(std::string_view names, bool& target);
  // An option with a value. `missing` (a source text, translated when
  // shown) is the usage error when the value is absent, or empty while
  // `rule` is NonEmpty.
  CommandLine& option(std::string_view names, std::string& target, const char* missing,
                      Value rule = Value::AnyText);
  CommandLine& option(std::string_view names, std::optional<std::string>& target,
                      const char* missing, Value rule = Value::AnyText);

  // Reads `args` (the arguments after the command's name); the usage error,
  // in the user's language, when they do not fit. With -h or --help
  // nothing else is checked.
  std::optional<std::string> parse(const std::vector<std::string>& args);

  bool helpAsked() const { return help_; }
  const std::vector<std::string>& operands() const { return operands_; }

  // Prints `message` in the shared form; returns the usage exit status.
  int usageError(const std::string& message) const;

 private:
  struct Option {
    std::vector<std::string> names;
    bool* flag = nullptr;
    std::string* text = nullptr;
    std::optional<std::string>* optionalText = nullptr;
    const char* missing = nullptr;
    Value rule = Value::AnyText;
  };
  const Option* find(std::string_view name) const;
  std::optional<std::string> store(const Option& option, const std::string& value) const;

  std::string command_;
  std::vector<Option> options_;
  std::vector<std::string> operands_;
  bool help_ = false;
};

// The shared usage-error form for a message of `command`; returns the usage
// exit status. For errors found after parsing.
int usageError(const std::string& command, const std::string& message);

}  // namespace vaultine::cli
