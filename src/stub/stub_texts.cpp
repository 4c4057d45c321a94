// The self-decrypting program's tables. Each source text is written exactly
// as the program passes it to tr(); %1, %2 stand for names and numbers put
// in as they are. The scrambled captions are looked up by their plain text.
#include "stub/stub_texts.h"

#include <optional>
#include <vector>

#include "stub/stub_options.h"

namespace vaultine::stub {
namespace {

using platform::TranslatedText;

// French for each source text. The left text must match, byte for byte, what is passed to tr() or
// componentReason(), including leading or trailing spaces such as " [y/N] ". The placeholders %1
// and %2 may move within the French text, and the arguments follow them. The usage help is keyed
// by kUsageText itself. The component reasons here are also the lookup keys that componentReason()
// uses for its patterns, so each pattern in kComponentReasons needs its own row to be translated.
constexpr TranslatedText kFrench[] = {
    // The window and its boxes.
    {"Destination directory", "Dossier de destination"},
    {"Password", "Mot de passe"},
    {"Decrypt", "Déchiffrer"},
    {"About", "À propos"},
    {"Close", "Fermer"},
    {"Confirm", "Confirmer"},
    {"&Yes", "&Oui"},
    {"&No", "&Non"},
    {"&Cancel", "&Annuler"},
    {"Selection %1 file(s), %2 bytes", "Sélection %1 fichier(s), %2 octets"},
    {"The files go to:", "Les fichiers vont dans :"},
    {"Extraction ...  %1% done", "Extraction ...  %1 % effectués"},
    {"%1 file(s) restored and decrypted; the others are listed below.",
     "%1 fichier(s) restauré(s) et déchiffré(s) ; les autres sont listés ci-dessous."},
    // The scrambled captions, by their plain text.
    {"Your files are back in the destination folder.",
     "Vos fichiers sont de retour dans le dossier de destination."},
    {"Wrong password: nothing has been written.", "Mot de passe erroné : rien n'a été écrit."},
    {"Vaultine self-decrypting archive", "Archive auto-déchiffrante Vaultine"},
    {"It gives back the files it carries once the right password is typed.",
     "Elle rend les fichiers qu'elle porte une fois le bon mot de passe tapé."},
    {"Files protected with Vaultine", "Fichiers protégés par Vaultine"},
    // Questions and messages.
    {"File corrupted", "Fichier endommagé"},
    {"This file carries no files to restore.", "Ce fichier ne porte aucun fichier à restaurer."},
    {"cannot read its own file (%1)", "impossible de lire son propre fichier (%1)"},
    {"the check of the file was stopped; nothing has been written",
     "la vérification du fichier a été arrêtée ; rien n'a été écrit"},
    {"Extract and decrypt all files ?", "Extraire et déchiffrer tous les fichiers ?"},
    {"You must enter a password", "Vous devez entrer un mot de passe"},
    {"The file \"%1\" already exists. Overwrite it ?",
     "Le fichier \"%1\" existe déjà. L'écraser ?"},
    {" [y]es, [n]o, [c]ancel: ", " [y] oui, [n] non, [c] annuler : "},
    {" [y/N] ", " [y] oui, [N] non : "},
    {"Password: ", "Mot de passe : "},
    // The archive component's errors met while restoring.
    {"Cannot read file", "Impossible de lire le fichier"},
    {"Cannot read archive", "Impossible de lire l'archive"},
    {"Invalid archive type", "Type d'archive non valide"},
    {"Overwriting file failed", "L'écrasement du fichier a échoué"},
    {"Compression error", "Erreur de compression"},
    // What became of the files.
    {"%1 file stored:", "%1 fichier enregistré :"},
    {"%1 files stored:", "%1 fichiers enregistrés :"},
    {"Restored and decrypted %1 file below %2", "%1 fichier restauré et déchiffré sous %2"},
    {"Restored and decrypted %1 files below %2", "%1 fichiers restaurés et déchiffrés sous %2"},
    {" (replaced the file that was there)", " (a remplacé le fichier qui était là)"},
    {"nothing restored", "rien n'a été restauré"},
    {"not decrypted (the password does not open it); nothing of it was written: %1",
     "non déchiffré (le mot de passe ne l'ouvre pas) ; rien n'en a été écrit : %1"},
    {"kept %1: a file of that name was already there and was not replaced",
     "%1 gardé : un fichier de ce nom était déjà là et n'a pas été remplacé"},
    {"not decrypted: %1", "non déchiffré : %1"},
    {"not restored: %1: %2", "non restauré : %1 : %2"},
    {"not decrypted: %1: %2", "non déchiffré : %1 : %2"},
    {"restore cancelled; nothing of it was written: %1",
     "restauration annulée ; rien n'en a été écrit : %1"},
    {"the restore was stopped; nothing of it was written",
     "la restauration a été arrêtée ; rien n'en a été écrit"},
    {"the decryption was stopped; nothing of it was written",
     "le déchiffrement a été arrêté ; rien n'en a été écrit"},
    {"its data in the archive is damaged; nothing of it was kept",
     "ses données dans l'archive sont endommagées ; rien n'en a été gardé"},
    {"it was not written", "il n'a pas été écrit"},
    {"restoring it failed (%1); nothing of it was kept",
     "sa restauration a échoué (%1) ; rien n'en a été gardé"},
    {"the archive is damaged before its data", "l'archive est endommagée avant ses données"},
    {"the archive holds no entry of this name (a damaged name?)",
     "l'archive ne contient aucune entrée de ce nom (un nom endommagé ?)"},
    {"the list of stored files does not name it",
     "la liste des fichiers enregistrés ne le nomme pas"},
    {"damaged compressed data", "données compressées endommagées"},
    {"File corrupted (more data than the archive lists for it)",
     "Fichier endommagé (plus de données que l'archive n'en annonce pour lui)"},
    {"Not enough memory to check the password: nothing has been written. Close other programs "
     "and try again.",
     "Pas assez de mémoire pour vérifier le mot de passe : rien n'a été écrit. Fermez d'autres "
     "programmes et réessayez."},
    {"its name holds a control character", "son nom contient un caractère de contrôle"},
    {"its stored path does not stay below the destination",
     "son chemin enregistré ne reste pas sous la destination"},
    // The archive component's reasons (componentReason).
    {"the file there is read-only", "le fichier déjà là est en lecture seule"},
    {"a folder is in the way", "un dossier est en travers"},
    {"a symbolic link is in the way", "un lien symbolique est en travers"},
    {"something other than a file is in the way", "autre chose qu'un fichier est en travers"},
    {"its path leaves the destination", "son chemin sort de la destination"},
    {"the name is too long", "le nom est trop long"},
    {"it has no file name", "il n'a pas de nom de fichier"},
    {"changed while the batch ran", "modifié pendant le traitement"},
    {"another entry of this archive was restored under this name",
     "une autre entrée de cette archive a été restaurée sous ce nom"},
    {"the name is too long: %1", "le nom est trop long : %1"},
    {"a symbolic link is in the way: %1", "un lien symbolique est en travers : %1"},
    {"a file is in the way: %1", "un fichier est en travers : %1"},
    {"the folder %1 cannot be made: %2", "le dossier %1 ne peut pas être créé : %2"},
    {"the folder %1 cannot be opened: %2", "le dossier %1 ne peut pas être ouvert : %2"},
    {"the folder %1 keeps changing", "le dossier %1 ne cesse de changer"},
    {"decryption was cancelled; nothing of it was written",
     "le déchiffrement a été annulé ; rien n'en a été écrit"},
    // The command line.
    {"--dest needs a folder", "--dest demande un dossier"},
    {"--password-file needs a file", "--password-file demande un fichier"},
    {"unknown argument '%1'", "argument inconnu « %1 »"},
    {"give either --password-stdin or --password-file",
     "donnez soit --password-stdin soit --password-file"},
    {"no password on standard input", "aucun mot de passe sur l'entrée standard"},
    {"cannot read password file \"%1\"", "impossible de lire le fichier de mot de passe \"%1\""},
    {"no display and no terminal to ask the password on; use --password-stdin or "
     "--password-file",
     "ni affichage ni terminal où demander le mot de passe ; utilisez --password-stdin ou "
     "--password-file"},
    {"no password given", "aucun mot de passe donné"},
    {"no font to draw the window with on the display %1; working in the terminal",
     "aucune police pour dessiner la fenêtre sur l'affichage %1 ; travail dans le terminal"},
    {"the destination \"%1\" is not a folder", "la destination \"%1\" n'est pas un dossier"},
    {"no terminal to ask \"%1\" on; add --yes",
     "aucun terminal où demander \"%1\" ; ajoutez --yes"},
    {kUsageText,
     "Utilisation : %1 [--console] [--dest DOSSIER] [--password-stdin | --password-file "
     "FICHIER]\n"
     "           [--yes] [--overwrite]\n"
     "\n"
     "Restaure sous DOSSIER (par défaut : le dossier courant) les fichiers chiffrés que\n"
     "ce programme porte, en recréant leurs dossiers, et les déchiffre sous leurs noms\n"
     "d'origine. Avec un affichage, il ouvre une fenêtre ; avec --console, ou sans\n"
     "affichage, il travaille dans le terminal.\n"
     "\n"
     "  --console          travailler dans le terminal même avec un affichage\n"
     "  --dest DOSSIER     le dossier de destination\n"
     "  --password-stdin   lire le mot de passe sur la première ligne de l'entrée standard\n"
     "  --password-file F  lire le mot de passe sur la première ligne de F\n"
     "  --yes              répondre Oui à \"Extraire et déchiffrer tous les fichiers ?\"\n"
     "  --overwrite        remplacer les fichiers qui sont déjà là\n"
     "\n"
     "Code de sortie : 0 tous les fichiers restaurés et déchiffrés, 1 mot de passe erroné\n"
     "ou des fichiers non restaurés, 2 erreur d'utilisation ou fichier endommagé.\n"},
};

// Every source text is English: a recipient whose language has no table
// reads English, as an English one does.
constexpr platform::MessageTables kTables{kFrench, {}};

// The component's reasons; those with %1, %2 are matched against a reason
// as patterns, the parts between the placeholders taken as they are.
constexpr std::string_view kComponentReasons[] = {
    "the file there is read-only",
    "a folder is in the way",
    "a symbolic link is in the way",
    "something other than a file is in the way",
    "its path leaves the destination",
    "the name is too long",
    "it has no file name",
    "changed while the batch ran",
    "another entry of this archive was restored under this name",
    "the name is too long: %1",
    "a symbolic link is in the way: %1",
    "a file is in the way: %1",
    "the folder %1 cannot be made: %2",
    "the folder %1 cannot be opened: %2",
    "the folder %1 keeps changing",
};

// The values of %1, %2 when `text` has the form of `pattern` (its
// placeholders in order, each once).
std::optional<std::vector<std::string_view>> matchPattern(std::string_view pattern,
                                                          std::string_view text) {
  // Splits the pattern into the literal pieces around its placeholders. "the folder %1 cannot be
  // made: %2" gives "the folder ", " cannot be made: " and "" (the empty piece after %2).
  std::vector<std::string_view> literals;
  for (std::size_t at = 0;;) {
    const auto mark = pattern.find('%', at);
    // When no '%' is left, npos as the length takes the rest of the pattern.
    literals.push_back(pattern.substr(at, mark == std::string_view::npos ? mark : mark - at));
    if (mark == std::string_view::npos) break;
    // Steps over '%' and the single digit after it, so placeholders are assumed to be one digit
    // long.
    at = mark + 2;
  }
  // A pattern with no placeholder matches only a text equal to it, and yields no values.
  if (literals.size() == 1) {
    return text == pattern ? std::optional(std::vector<std::string_view>{}) : std::nullopt;
  }
  // The text must open with the first piece and close with the last piece. The values lie between
  // these two pieces.
  if (!text.starts_with(literals.front()) || !text.ends_with(literals.back())) return {};
  std::vector<std::string_view> values;
  // The values are searched only between the end of the prefix and the start of the suffix.
  std::size_t at = literals.front().size();
  const std::size_t end = text.size() - literals.back().size();
  // This rejects a text too short to hold the prefix and the suffix apart. For example, "the
  // folder keeps changing" against "the folder %1 keeps changing" has a prefix of 11 characters
  // and a suffix of 15 characters, but only 25 characters in all. So `end` is 10, which is below
  // `at` (11), and the text does not match.
  if (at > end) return {};
  // Each middle piece closes one value. The first occurrence after `at` is taken, so a value ends
  // at the first place where the next piece appears.
  for (std::size_t i = 1; i + 1 < literals.size(); ++i) {
    const auto found = text.find(literals[i], at);
    // A middle piece found within the suffix region would make the values overlap the suffix, so
    // the text does not match.
    if (found == std::string_view::npos || found + literals[i].size() > end) return {};
    values.push_back(text.substr(at, found - at));
    at = found + literals[i].size();
  }
  // The last value runs up to the suffix. With the example pattern, "the folder /a b cannot be
  // made: No space" gives "/a b" and "No space".
  values.push_back(text.substr(at, end - at));
  return values;
}

}  // namespace

// Looks `source` up in kTables and returns the text unchanged otherwise. Any "%1" in the result
// stays as it is.
std::string tr(std::string_view source) {
  return std::string(platform::translated(kTables, source));
}

// Looks up first, then fills the placeholders, so each argument lands where the translated text
// puts it. For example, "kept %1: ..." becomes "%1 gardé : ...".
std::string tr(std::string_view source, std::initializer_list<std::string_view> args) {
  return platform::withArguments(platform::translated(kTables, source), args);
}

// Translates a reason given by the archive component. The patterns are tried in table order, and
// the first match wins. The bare "the name is too long" only matches exactly, so "the name is too
// long: x" falls through to the later "%1" pattern and keeps "x".
std::string componentReason(const std::string& reason) {
  for (const std::string_view pattern : kComponentReasons) {
    const auto values = matchPattern(pattern, reason);
    if (!values) continue;
    // One pass over the translation: a value holding "%1" is never read again.
    const std::string_view translation = platform::translated(kTables, pattern);
    std::string text;
    for (std::size_t i = 0; i < translation.size(); ++i) {
      // This is the placeholder's index: '1' gives 0 and '2' gives 1. At the last character there
      // is no digit, so the index is -1.
      const int n = i + 1 < translation.size() ? translation[i + 1] - '1' : -1;
      // A '%' at the end, or one followed by anything other than a digit that has a value, is
      // copied unchanged.
      if (translation[i] == '%' && n >= 0 && n < static_cast<int>(values->size())) {
        text += (*values)[static_cast<std::size_t>(n)];
        // Skips the digit that was just replaced.
        ++i;
      } else {
        text += translation[i];
      }
    }
    return text;
  }
  // No pattern matched, so the whole reason is looked up as an ordinary source text.
  return tr(reason);
}

// The patterns, in the same order that componentReason() tries them.
std::span<const std::string_view> componentReasonTexts() { return kComponentReasons; }

// The French rows, the same array that tr() searches.
std::span<const platform::TranslatedText> stubFrenchTexts() { return kFrench; }
// The English member of kTables, that is, the `{}` second entry in its initializer.
std::span<const platform::TranslatedText> stubEnglishTexts() { return kTables.english; }

}  // namespace vaultine::stub
