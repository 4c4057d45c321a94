// Looks the command-line tool's texts up in its tables.
#include "platform/translation.h"

namespace vaultine::platform {
namespace {

const MessageTables& tables() {
  static const MessageTables both{frenchTexts(), englishTexts()};
  return both;
}

}  // namespace

std::string tr(std::string_view source) { return std::string(translated(tables(), source)); }

std::string tr(std::string_view source, std::initializer_list<std::string_view> args) {
  return withArguments(translated(tables(), source), args);
}

}  // namespace vaultine::platform
