// The self-decrypting program speaks the desktop's language: French under a
// French locale, English for LANGUAGE=en, and English, its source texts, for
// a language it has no table for or none at all (every text, the selection
// summary included, which was once French there). Its tables hold
// every text it passes to tr(), found in its sources as the GUI's catalogue
// check finds the window's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "exebuilder/backup_file.h"
#include "standalone_maker.h"
#include "stub/captions.h"
#include "stub/stub_form.h"
#include "stub/stub_options.h"
#include "stub/stub_texts.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

ProcessResult stubIn(const std::vector<std::string>& environment, std::vector<std::string> args,
                     const std::string& input) {
  std::vector<std::string> command{"/usr/bin/env", "-u", "LANGUAGE",   "-u",
                                   "LC_ALL",       "-u", "LC_MESSAGES"};
  command.insert(command.end(), environment.begin(), environment.end());
  command.insert(command.end(), args.begin(), args.end());
  return runProcess(command, input);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(StubLanguage, ConsoleFollowsTheDesktopLanguage) {
  struct Case {
    std::vector<std::string> environment;
    const char* stored;     // standard output, before the password
    const char* selection;  // the selection summary (a pattern: the size is the copy's)
    const char* restored;   // standard output after the right password
    const char* done;       // the completion message
    const char* wrong;      // standard error after a wrong password
    const char* unknown;    // standard error for an unknown option
    const char* usage;      // the start of --help
  };
  const Case cases[] = {
      {{"LANG=fr_FR.UTF-8"},
       "1 fichier enregistré :",
       R"(Sélection 1 fichier\(s\), \d+ octets)",
       "1 fichier restauré et déchiffré sous ",
       "Vos fichiers sont de retour dans le dossier de destination.",
       "Files.exe: Mot de passe erroné : rien n'a été écrit.",
       "argument inconnu « --bogus »",
       "Utilisation : "},
      {{"LANG=fr_FR.UTF-8", "LANGUAGE=en"},
       "1 file stored:",
       R"(Selection 1 file\(s\), \d+ bytes)",
       "Restored and decrypted 1 file below ",
       "Your files are back in the destination folder.",
       "Files.exe: Wrong password: nothing has been written.",
       "unknown argument '--bogus'",
       "Usage: "},
      // No table, or no language: the source texts, English.
      {{"LANG=de_DE.UTF-8"},
       "1 file stored:",
       R"(Selection 1 file\(s\), \d+ bytes)",
       "Restored and decrypted 1 file below ",
       "Your files are back in the destination folder.",
       "Files.exe: Wrong password: nothing has been written.",
       "unknown argument '--bogus'",
       "Usage: "},
      {{"LANG=C"},
       "1 file stored:",
       R"(Selection 1 file\(s\), \d+ bytes)",
       "Restored and decrypted 1 file below ",
       "Your files are back in the destination folder.",
       "Files.exe: Wrong password: nothing has been written.",
       "unknown argument '--bogus'",
       "Usage: "},
  };
  TempDir dir;
  const auto sa =
      makeStandalone(dir, "Files.exe", readFile(VLT_STUB), "pw", {{"a.txt", "alpha", "pw"}});
  fs::permissions(sa.path, fs::perms::owner_exec, fs::perm_options::add);
  for (const Case& c : cases) {
    const std::string out = dir / ("out-" + c.environment.back());
    fs::create_directories(out);
    const std::vector<std::string> restore{sa.path, "--console",        "--dest",
                                           out,     "--password-stdin", "--yes"};
    auto run = stubIn(c.environment, restore, "wrong\n");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(contains(run.out, std::string(c.stored) + "\n")) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(std::string(c.selection) + "\n"))) << run.out;
    EXPECT_TRUE(contains(run.err, std::string(c.wrong) + "\n")) << run.err;

    run = stubIn(c.environment, restore, "pw\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, c.restored + out + "/\n")) << run.out;
    EXPECT_TRUE(contains(run.out, std::string(c.done) + "\n")) << run.out;
    // Names are never translated.
    EXPECT_EQ(readFile(out + sa.sourceFolder + "a.txt"), "alpha");

    run = stubIn(c.environment, {sa.path, "--bogus"}, "");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(contains(run.err, c.unknown)) << run.err;
    run = stubIn(c.environment, {sa.path, "--help"}, "");
    EXPECT_TRUE(run.out.starts_with(std::string(c.usage) + "Files.exe [--console]")) << run.out;
  }
}

// The archive component's reasons for a file it did not restore come in the
// recipient's language too, with the path they name as it is: a link
// planted in place of a stored folder is refused, and said so.
TEST(StubLanguage, ComponentReasonsFollowTheDesktopLanguage) {
  struct Case {
    std::vector<std::string> environment;
    const char* reason;  // before the quoted path of the link
  };
  const Case cases[] = {
      {{"LANG=fr_FR.UTF-8"}, "\" : un lien symbolique est en travers : \""},
      {{"LANG=C"}, "\": a symbolic link is in the way: \""},
  };
  TempDir dir;
  const auto sa = makeStandalone(dir, "Files.exe", readFile(VLT_STUB), "pw",
                                 {{"sub/b.txt", "beta", "pw"}, {"a.txt", "alpha", "pw"}});
  fs::permissions(sa.path, fs::perms::owner_exec, fs::perm_options::add);
  fs::create_directories(dir / "elsewhere");
  int n = 0;
  for (const Case& c : cases) {
    const std::string out = dir / ("out" + std::to_string(n++));
    fs::create_directories(out + sa.sourceFolder);
    fs::create_directory_symlink(dir / "elsewhere", out + sa.sourceFolder + "sub");
    const auto run = stubIn(
        c.environment, {sa.path, "--console", "--dest", out, "--password-stdin", "--yes"}, "pw\n");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(contains(run.err, c.reason)) << run.err;
    EXPECT_TRUE(contains(run.err, out + sa.sourceFolder + "sub\"\n")) << run.err;
    EXPECT_EQ(readFile(out + sa.sourceFolder + "a.txt"), "alpha");
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  }
}

// The C++ literal that starts at `code[at]` (a '"'), its escapes read,
// appended to `text`; the index of its closing quote.
std::size_t readLiteral(const std::string& code, std::size_t at, std::string& text) {
  std::size_t i = at + 1;
  for (; i < code.size() && code[i] != '"'; ++i) {
    if (code[i] != '\\') {
      text += code[i];
      continue;
    }
    const char e = code[++i];
    if (e == 'n') {
      text += '\n';
    } else if (e == 't') {
      text += '\t';
    } else if (e == 'x') {
      unsigned value = 0;
      while (i + 1 < code.size() && std::isxdigit(static_cast<unsigned char>(code[i + 1]))) {
        value =
            value * 16 + static_cast<unsigned>(std::stoi(std::string(1, code[++i]), nullptr, 16));
      }
      text += static_cast<char>(value & 0xFF);
    } else {
      text += e;  // \" \\ \'
    }
  }
  return i;
}

// The texts given as literals to tr() in `code`: every literal of a call's
// first argument (both of "a" : "b"), adjacent literals joined.
std::vector<std::string> literalSources(const std::string& code) {
  std::vector<std::string> found;
  for (auto at = code.find("tr("); at != std::string::npos; at = code.find("tr(", at + 3)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_')) {
      continue;  // str(, ptr(, ...
    }
    std::string current;
    auto flush = [&] {
      if (!current.empty()) found.push_back(current);
      current.clear();
    };
    int depth = 0;
    for (std::size_t i = at + 3; i < code.size(); ++i) {
      const char c = code[i];
      if (c == '"') {
        i = readLiteral(code, i, current);
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) continue;
      flush();
      if (c == '(' || c == '{' || c == '[') {
        ++depth;
      } else if (c == ')' || c == '}' || c == ']') {
        if (depth-- == 0) break;
      } else if (c == ',' && depth == 0) {
        break;
      }
    }
    flush();
  }
  return found;
}

// Every text the program passes to tr(): the literals of its sources, and
// the texts it passes by name.
std::set<std::string> programSources() {
  std::set<std::string> sources;
  for (const auto& entry : fs::directory_iterator(VAULTINE_SOURCE_DIR "/src/stub")) {
    const auto extension = entry.path().extension();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream code;
    code << in.rdbuf();
    for (std::string& text : literalSources(code.str())) sources.insert(std::move(text));
  }
  for (const char* named :
       {stub::kCorrupted, stub::kNoFiles, stub::kExtractQuestion, stub::kEnterPassword,
        stub::kConfirmCaption, stub::kUsageText, stub::kNoMemoryForCheck,
        exebuilder::TBackupFile::kDamagedData, exebuilder::TBackupFile::kOverlongData}) {
    sources.insert(named);
  }
  for (const stub::ScrambledText& caption :
       {stub::kDoneText, stub::kWrongText, stub::kAboutTitle, stub::kAboutText, stub::kFilesText}) {
    sources.insert(caption.plain());
  }
  for (const std::string_view reason : stub::componentReasonTexts())
    sources.insert(std::string(reason));
  // The archive component's errors, which the model shows as it reports them.
  for (int code :
       {exebuilder::backup_error::kCannotReadFile, exebuilder::backup_error::kOverwritingFailed,
        exebuilder::backup_error::kCannotReadArchive, exebuilder::backup_error::kInvalidArchiveType,
        exebuilder::backup_error::kCompressionError}) {
    sources.insert(exebuilder::backupErrorText(code));
  }
  return sources;
}

std::multiset<char> placeholders(std::string_view text) {
  std::multiset<char> found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1]);
  }
  return found;
}

// French has every text; English every text written in French (the ones
// with letters beyond ASCII; there are none now, and the table is empty). No entry is left over
// from a text the program no longer shows, and each keeps its source's placeholders.
TEST(StubLanguage, TablesHoldEveryText) {
  const std::set<std::string> sources = programSources();
  ASSERT_GT(sources.size(), 40u);  // the scan found the program's texts
  std::set<std::string_view> french;
  for (const auto& entry : stub::stubFrenchTexts()) {
    EXPECT_TRUE(french.insert(entry.source).second) << "twice: " << entry.source;
    EXPECT_TRUE(sources.contains(std::string(entry.source))) << "unused: " << entry.source;
    EXPECT_EQ(placeholders(entry.source), placeholders(entry.text)) << entry.source;
  }
  std::set<std::string_view> english;
  for (const auto& entry : stub::stubEnglishTexts()) {
    EXPECT_TRUE(english.insert(entry.source).second) << "twice: " << entry.source;
    EXPECT_TRUE(sources.contains(std::string(entry.source))) << "unused: " << entry.source;
    EXPECT_EQ(placeholders(entry.source), placeholders(entry.text)) << entry.source;
  }
  for (const std::string& source : sources) {
    EXPECT_TRUE(french.contains(source)) << "no French text for: " << source;
    const bool ascii = std::all_of(source.begin(), source.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
      EXPECT_TRUE(english.contains(source)) << "no English text for: " << source;
    }
  }
}

}  // namespace
}  // namespace vaultine::test
