// The option parser shared by every vaultine-cli command.
#include "cli/command_line.h"

#include <iostream>

#include "cli/exit_codes.h"
#include "platform/printable.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

// Splits at each "|" and keeps empty pieces between bars. "-y|--yes" gives {"-y", "--yes"}, and an
// empty text gives no names.
std::vector<std::string> splitNames(std::string_view names) {
  std::vector<std::string> list;
  while (!names.empty()) {
    const auto bar = names.find('|');
    list.emplace_back(names.substr(0, bar));
    if (bar == std::string_view::npos) break;
    names.remove_prefix(bar + 1);
  }
  return list;
}

}  // namespace

CommandLine::CommandLine(std::string command) : command_(std::move(command)) {}

CommandLine& CommandLine::flag(std::string_view names, bool& target) {
  // Only a pointer to `target` is kept, so `target` must outlive `parse`. `find` returns the first
  // match, so an earlier registration of a name shadows a later one.
  options_.push_back({.names = splitNames(names), .flag = &target});
  return *this;
}

CommandLine& CommandLine::option(std::string_view names, std::string& target, const char* missing,
                                 Value rule) {
  options_.push_back(
      {.names = splitNames(names), .text = &target, .missing = missing, .rule = rule});
  return *this;
}

CommandLine& CommandLine::option(std::string_view names, std::optional<std::string>& target,
                                 const char* missing, Value rule) {
  options_.push_back(
      {.names = splitNames(names), .optionalText = &target, .missing = missing, .rule = rule});
  return *this;
}

const CommandLine::Option* CommandLine::find(std::string_view name) const {
  for (const Option& option : options_) {
    for (const std::string& n : option.names) {
      if (n == name) return &option;
    }
  }
  return nullptr;
}

std::optional<std::string> CommandLine::store(const Option& option,
                                              const std::string& value) const {
  // The check runs before storing, so a rejected empty value leaves the target as it was.
  if (option.rule == Value::NonEmpty && value.empty()) return platform::tr(option.missing);
  if (option.text) *option.text = value;
  if (option.optionalText) *option.optionalText = value;
  return std::nullopt;
}

std::optional<std::string> CommandLine::parse(const std::vector<std::string>& args) {
  // Both are reset so that `parse` can run again on the same object.
  operands_.clear();
  help_ = false;
  // Help is found before any other check. "--bogus -h" prints help rather than an error, even
  // where "-h" would have been an option's value.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      help_ = true;
      return std::nullopt;
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      operands_.insert(operands_.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    // Empty words, plain words and a lone "-" are operands. Operands and options may be
    // interleaved.
    if (a.empty() || a[0] != '-' || a == "-") {
      operands_.push_back(a);
      continue;
    }
    std::string name = a;
    std::optional<std::string> attached;
    if (a.starts_with("--")) {
      // Splits at the first "=" only: "--out=a=b" gives name "--out" and value "a=b". "--out="
      // attaches an empty value.
      if (const auto equals = a.find('='); equals != std::string::npos) {
        name = a.substr(0, equals);
        attached = a.substr(equals + 1);
      }
    } else if (a.size() > 2) {
      // -oVALUE: only a one-letter option with a value takes the rest.
      const Option* shortOption = find(a.substr(0, 2));
      // A flag never takes an attached rest, and flags are not bundled. "-ab" is looked up whole,
      // so it is unknown unless "-ab" itself is registered.
      if (shortOption && !shortOption->flag) {
        name = a.substr(0, 2);
        attached = a.substr(2);
      }
    }
    const Option* option = find(name);
    if (!option) return platform::tr("unknown option '%1'", {name});
    if (option->flag) {
      // "--flag=" is rejected as well, because even an empty attached value counts.
      if (attached) return platform::tr("%1 takes no value", {name});
      *option->flag = true;
      continue;
    }
    if (!attached) {
      if (i + 1 >= args.size()) return platform::tr(option->missing);
      // The next argument is taken as it stands, even when it starts with "-". With no argument
      // left, the option's `missing` message is returned.
      attached = args[++i];
    }
    if (auto error = store(*option, *attached)) return error;
  }
  return std::nullopt;
}

int CommandLine::usageError(const std::string& message) const {
  return cli::usageError(command_, message);
}

int usageError(const std::string& command, const std::string& message) {
  std::cerr << "vaultine-cli " << command << ": " << platform::printableName(message) << "\n"
            << platform::tr("Try 'vaultine-cli %1 --help'.", {command}) << "\n";
  return kExitUsage;
}

}  // namespace vaultine::cli
