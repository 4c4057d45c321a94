// vaultine-cli speaks the desktop's language: French under a French locale
// (or a LANGUAGE list that names French first), the source texts for a
// language without a table; names, numbers and file names stay as they are.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/fs.h"
#include "platform/translation.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

ProcessResult cliIn(const std::vector<std::string>& environment, std::vector<std::string> args,
                    const std::string& input = "") {
  std::vector<std::string> command{"/usr/bin/env", "-u", "LANGUAGE",   "-u",
                                   "LC_ALL",       "-u", "LC_MESSAGES"};
  command.insert(command.end(), environment.begin(), environment.end());
  command.push_back(VAULTINE_CLI);
  command.insert(command.end(), args.begin(), args.end());
  return runProcess(command, input);
}

TEST(CliLanguage, PickedFromTheEnvironment) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* picked;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "fr"},
      {nullptr, nullptr, nullptr, "fr_CA", "fr"},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", ""},  // no table: source texts
      {nullptr, nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, nullptr, nullptr, ""},
      {nullptr, "en_GB.UTF-8", nullptr, "fr_FR.UTF-8", "en"},  // LC_ALL comes first
      {nullptr, nullptr, "fr_BE.UTF-8", "en_US.UTF-8", "fr"},
      {"de:fr:en", nullptr, nullptr, "en_US.UTF-8", "fr"},  // the first with a table
      {"de", nullptr, nullptr, "fr_FR.UTF-8", "fr"},
      {"fr", nullptr, nullptr, "C", ""},  // LANGUAGE counts only with a locale
      {"", nullptr, nullptr, "fr_FR@euro", "fr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::pickMessageLanguage(c.language, c.lcAll, c.lcMessages, c.lang), c.picked)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

// A translation keeps every %N of its source text, and each source text is
// in a table once.
TEST(CliLanguage, TablesKeepThePlaceholders) {
  auto placeholders = [](std::string_view text) {
    std::multiset<char> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1]);
    }
    return found;
  };
  for (const auto& table :
       {platform::frenchTexts(), platform::englishTexts(), platform::frenchReportTexts()}) {
    std::set<std::string_view> sources;
    for (const auto& entry : table) {
      EXPECT_TRUE(sources.insert(entry.source).second) << entry.source;
      EXPECT_EQ(placeholders(entry.source), placeholders(entry.text)) << entry.source;
      EXPECT_NE(entry.source, entry.text);
    }
  }
}

TEST(CliLanguage, FrenchUnderAFrenchLocale) {
  const std::vector<std::string> french{"LANG=fr_FR.UTF-8"};
  auto r = cliIn(french, {"encrypt", "--bogus", "x"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "vaultine-cli encrypt: option inconnue « --bogus »\n"
            "Essayez « vaultine-cli encrypt --help ».\n");

  r = cliIn(french, {"sfx", "--password-stdin", "-o"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "vaultine-cli sfx: -o demande le fichier cible");

  // Every help is French, its option names kept.
  const std::vector<std::vector<std::string>> helps{
      {"--help"},    {"encrypt", "--help"}, {"decrypt", "-h"},     {"wipe", "--help"},
      {"sfx", "-h"}, {"archive", "--help"}, {"desktop", "--help"}, {"engine", "--help"}};
  for (const auto& help : helps) {
    r = cliIn(french, help);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.starts_with("Utilisation : vaultine-cli")) << r.out;
    EXPECT_EQ(r.out.find("Usage"), std::string::npos) << r.out;
  }
  r = cliIn(french, {"encrypt", "--help"});
  EXPECT_NE(r.out.find("  --keep-names        chiffrer chaque fichier"), std::string::npos);

  // The work itself: the summary is French, the names written are not.
  TempDir dir;
  writeFile(dir / "a.txt", "alpha");
  r = cliIn(french, {"encrypt", "--password-stdin", dir / "a.txt"}, "pw\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "vaultine-cli: 1 fichier chiffré\n");
  EXPECT_TRUE(platform::fileExists(dir / "F000001.vlt"));
  r = cliIn(french, {"decrypt", "--password-stdin", "--overwrite", dir / "F000001.vlt"}, "pw\n");
  EXPECT_EQ(r.err, "vaultine-cli: 1 fichier déchiffré\n");
}

// The summaries of archive, sfx and the batch commands, and the batch
// model's reasons they print, are French; names, numbers and the archive
// list's own lines are not.
TEST(CliLanguage, FrenchSummariesAndReasons) {
  const std::vector<std::string> french{"LANG=fr_FR.UTF-8"};
  TempDir dir;
  ::mkdir((dir / "src").c_str(), 0700);
  writeFile(dir / "src/a.txt", "alpha");
  ASSERT_EQ(::symlink("a.txt", (dir / "src/link").c_str()), 0);

  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    std::string out;  // a part of standard output ("" for any)
    std::string err;  // a part of standard error ("" for any)
  };
  const Case cases[] = {
      {{"archive", "create", "--title", "Notes", dir / "x.arc", dir / "src/*.txt"},
       "",
       0,
       "",
       "vaultine-cli: 1 fichier (55 octets) rangé(s) dans « " + dir / "x.arc" +
           " », taux de compression "},
      {{"archive", "list", dir / "x.arc"}, "", 0, "Titre : Notes\n", ""},
      {{"archive", "list", dir / "x.arc"}, "", 0, "\n1 fichier, ", ""},
      {{"archive", "list", dir / "none.arc"}, "", 2, "", "vaultine-cli: impossible de lire « "},
      {{"archive", "extract", "--dest", dir / "out", dir / "x.arc"},
       "",
       0,
       "",
       "vaultine-cli: restauré(s) : 1 fichier\n"},
      {{"sfx", "--password-stdin", "-o", dir / "Files.exe", dir / "src/a.txt"},
       "pw\n",
       0,
       "",
       "vaultine-cli: « " + dir / "Files.exe" + " » créé avec 1 fichier (taux de compression "},
      // A reason of the batch model, translated by its pattern with the
      // name kept.
      {{"encrypt", "--password-stdin", dir / "src/link"},
       "pw\n",
       1,
       "",
       "vaultine-cli: « " + dir / "src/link" +
           " » a été laissé de côté : c'est un lien symbolique (les liens ne sont pas suivis)\n"},
      // The skipped link is counted apart from the file acted on.
      {{"encrypt", "--password-stdin", dir / "src"},
       "pw\n",
       0,
       "",
       "vaultine-cli: 1 fichier chiffré ; laissés de côté : 1\n"},
  };
  ::mkdir((dir / "out").c_str(), 0700);
  for (const Case& c : cases) {
    const auto r = cliIn(french, c.args, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.front() << " " << c.args[1] << "\n" << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST(CliLanguage, SourceTextsWithoutATable) {
  for (const std::vector<std::string>& environment :
       std::vector<std::vector<std::string>>{{"LANG=de_DE.UTF-8"},
                                             {"LANG=C", "LANGUAGE=fr"},
                                             {"LANG=fr_FR.UTF-8", "LC_ALL=C.UTF-8"}}) {
    const auto r = cliIn(environment, {"wipe", "--bogus"});
    EXPECT_EQ(r.err,
              "vaultine-cli wipe: unknown option '--bogus'\n"
              "Try 'vaultine-cli wipe --help'.\n")
        << environment.front();
  }
}

}  // namespace
}  // namespace vaultine::test
