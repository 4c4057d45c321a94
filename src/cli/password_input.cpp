// Password input for the command-line tool.
#include "cli/password_input.h"

#include <fstream>
#include <iostream>

#include "platform/terminal.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

std::string withoutLineEnd(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

PasswordResult readPassword(const PasswordSource& source, bool confirm) {
  PasswordResult result;
  std::string line;
  if (source.fromStdin) {
    if (!std::getline(std::cin, line) && line.empty()) {
      result.error = platform::tr("no password on standard input");
      return result;
    }
    result.password = withoutLineEnd(line);
    return result;
  }
  if (!source.file.empty()) {
    std::ifstream in(source.file, std::ios::binary);
    if (!in) {
      result.error = platform::tr("cannot read password file \"%1\"", {source.file});
      return result;
    }
    std::getline(in, line);
    result.password = withoutLineEnd(line);
    return result;
  }
  if (!platform::haveTerminal()) {
    result.error =
        platform::tr("no terminal to ask the password on; use --password-stdin or --password-file");
    return result;
  }
  auto first = platform::readSecretLine(platform::tr("Password: "));
  if (!first) {
    result.error = platform::tr("no password given");
    return result;
  }
  if (confirm) {
    auto second = platform::readSecretLine(platform::tr("Confirm password: "));
    if (!second || *second != *first) {
      result.error = platform::tr("the two passwords differ");
      return result;
    }
  }
  result.password = *first;
  return result;
}

}  // namespace vaultine::cli
