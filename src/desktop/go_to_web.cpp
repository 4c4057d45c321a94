// Browser lookup in the registry store and address opening.
#include "desktop/go_to_web.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vaultine::desktop {
namespace {

// Each byte goes through unsigned char, so bytes above 127 reach toupper as non-negative values;
// the length stays the same, which FindBrowser relies on when it uses one cut position on both
// cases.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Only spaces are trimmed, not tabs; an all-blank text gives an empty string, e.g. "  -new  "
// gives "-new".
std::string trimBlanks(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Reads the key's unnamed (default) value; a missing key, a missing value or a type other than
// String or ExpandString all give an empty text.
std::string defaultText(const RegHive& hive, const std::string& key) {
  const RegKey* k = hive.find(key);
  const RegValue* v = k ? k->value("") : nullptr;
  return v && (v->type == RegType::String || v->type == RegType::ExpandString) ? v->data
                                                                               : std::string();
}

// Splits a parameter text the way a Windows program reads its command
// line: blanks separate, double quotes group, and "" is an empty argument.
std::vector<std::string> splitParameters(const std::string& text) {
  // Example: `-a "b c" ""` gives "-a", "b c" and an empty argument; quotes inside a word join with
  // it, so `a"b c"` gives "ab c".
  std::vector<std::string> out;
  std::string current;
  bool inWord = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) out.push_back(current);
      current.clear();
      inWord = false;
    } else {
      current += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(current);
  return out;
}

}  // namespace

// Each group of three digits becomes one character, e.g. "065066" gives "AB"; a non-digit stops
// decoding and returns what was built so far.
std::string decodeAddress(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i + 3 <= digits.size(); i += 3) {
    int code = 0;
    for (std::size_t j = i; j < i + 3; ++j) {
      if (!std::isdigit(static_cast<unsigned char>(digits[j]))) return out;
      code = code * 10 + (digits[j] - '0');
    }
    out += static_cast<char>(code);
  }
  return out;
}

// Each byte is written as its code 0–255 in three digits with leading zeros, e.g. 'A' (65) gives
// "065", which decodeAddress reads back.
std::string encodeAddress(std::string_view text) {
  std::string out;
  for (char c : text) {
    const int code = static_cast<unsigned char>(c);
    out += static_cast<char>('0' + code / 100);
    out += static_cast<char>('0' + code / 10 % 10);
    out += static_cast<char>('0' + code % 10);
  }
  return out;
}

std::string noBrowserMessage(const std::string& url) {
  return "No program is set up to open web pages\n\n" + url;
}

TGoToWeb::TGoToWeb(RegistryStore& store, Launcher& launcher)
    : store_(&store),
      launcher_(&launcher),
      url_("https://www.vaultine.example/download.html"),
      email_("info@vaultine.example") {}

// The results are cleared first, so a failed lookup leaves nothing from an earlier call.
std::string TGoToWeb::FindBrowser() {
  arguments_.clear();
  program_.clear();
  programArguments_.clear();
  const RegHive classes = store_->load(TMRegistryRoot::HKEYCLASSESROOT);
  std::string command;
  // For each extension in turn, the open command of the class it names is tried first, then the
  // extension's own open command; the first non-empty command wins.
  for (const char* ext : {".HTM", ".HTML", ".SHTML", ".SHTM"}) {
    const std::string type = defaultText(classes, ext);
    if (!type.empty()) command = defaultText(classes, type + "\\shell\\open\\command");
    if (command.empty())
      command = defaultText(classes, std::string(ext) + "\\shell\\open\\command");
    if (!command.empty()) break;
  }
  if (command.empty()) return {};

  std::string original;  // without the "%" codes
  // Each '%' is dropped together with the character after it, e.g. `firefox %u` becomes `firefox
  // `.
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '%') {
      ++i;
    } else {
      original += command[i];
    }
  }
  const std::string upperCommand = upper(original);
  std::size_t end = std::string::npos;
  // The cut goes after whichever of the three endings lies furthest right, e.g. `"C:\B.EXE"` has
  // ".EXE" at 5, so the cut is at 9, before the closing quote.
  for (const char* ending : {".EXE", ".BAT", ".COM"}) {
    const auto at = upperCommand.rfind(ending);
    if (at != std::string::npos && (end == std::string::npos || at + 4 > end)) end = at + 4;
  }
  // Example: `firefox ` cuts at 7, giving the program "firefox"; for `"/opt/b b/run" -x` the cut
  // falls after the closing quote.
  if (end == std::string::npos) {
    // A Linux program has no ending to look for: its first word (quoted or
    // not) is the program and the rest its own arguments.
    const auto start = original.find_first_not_of(' ');
    if (start == std::string::npos) {
      end = original.size();
    } else if (original[start] == '"') {
      const auto close = original.find('"', start + 1);
      end = close == std::string::npos ? original.size() : close + 1;
    } else {
      end = original.find(' ', start);
      if (end == std::string::npos) end = original.size();
    }
  }
  // The program part loses leading blanks and one surrounding quote on each side; the rest is
  // trimmed of blanks and then of leading quotes.
  auto split = [end](const std::string& text, std::string& program, std::string& arguments) {
    program = text.substr(0, end);
    const auto first = program.find_first_not_of(' ');
    program = first == std::string::npos ? std::string() : program.substr(first);
    if (!program.empty() && program[0] == '"') program.erase(0, 1);
    if (!program.empty() && program.back() == '"') program.pop_back();
    arguments = trimBlanks(text.substr(end));
    arguments.erase(0, arguments.find_first_not_of('"') == std::string::npos
                           ? arguments.size()
                           : arguments.find_first_not_of('"'));
  };
  std::string browser;
  // The returned name and arguments_ are upper-cased, while program_ keeps the registered case so
  // that it can be found and started.
  split(upperCommand, browser, arguments_);
  split(original, program_, programArguments_);
  return browser;
}

// The lookup runs again at each call, so a changed association takes effect without a restart.
bool TGoToWeb::OpenUrl() {
  FindBrowser();
  std::vector<std::string> argv;
  if (program_.empty()) {
    argv = {"xdg-open", url_};
  } else {
    argv.push_back(program_);
    // The address is appended last as its own element, after the browser's arguments, which are
    // split the Windows way.
    for (auto& a : splitParameters(programArguments_)) argv.push_back(std::move(a));
    argv.push_back(url_);
  }
  return launcher_->startWatched(argv, LaunchGraceMs);
}

}  // namespace vaultine::desktop
