// The self-decrypting program's tables. Each source text is written exactly
// as the program passes it to tr(); %1, %2 stand for names and numbers put
// in as they are. The scrambled captions are looked up by their plain text.
#include "stub/stub_texts.h"

#include "stub/stub_options.h"

namespace vaultine::stub {
namespace {

using platform::TranslatedText;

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
    {"the archive is damaged; nothing of it was written",
     "l'archive est endommagée ; rien n'en a été écrit"},
    {"the archive is damaged before its data", "l'archive est endommagée avant ses données"},
    {"its name holds a control character", "son nom contient un caractère de contrôle"},
    {"its stored path does not stay below the destination",
     "son chemin enregistré ne reste pas sous la destination"},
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

}  // namespace

std::string tr(std::string_view source) {
  return std::string(platform::translated(kTables, source));
}

std::string tr(std::string_view source, std::initializer_list<std::string_view> args) {
  return platform::withArguments(platform::translated(kTables, source), args);
}

std::span<const platform::TranslatedText> stubFrenchTexts() { return kFrench; }
std::span<const platform::TranslatedText> stubEnglishTexts() { return kTables.english; }

}  // namespace vaultine::stub
