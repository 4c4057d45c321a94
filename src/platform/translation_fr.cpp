// French texts of the command-line programs. Each source text is written
// exactly as the program writes it; %1, %2 stand for names and numbers that
// are put in as they are. A source text missing here is shown untranslated.
#include "platform/cli_help.h"
#include "platform/translation.h"

namespace vaultine::platform {
namespace {

constexpr TranslatedText kFrench[] = {
    {help::kMain,
     "Utilisation : vaultine-cli COMMANDE [OPTIONS] ...\n"
     "\n"
     "Protège des fichiers par un mot de passe.\n"
     "\n"
     "Commandes :\n"
     "  encrypt CHEMIN...        chiffrer fichiers et dossiers (voir encrypt --help)\n"
     "  decrypt CHEMIN...        déchiffrer fichiers et dossiers (voir decrypt --help)\n"
     "  wipe CHEMIN...           détruire des fichiers pour toujours ; les dossiers sont vidés\n"
     "  sfx -o CIBLE CHEMIN...   créer un exécutable autonome qui se déchiffre lui-même\n"
     "  engine encrypt|decrypt   un appel du moteur sur un fichier (voir engine --help)\n"
     "  archive create|list|extract  archives de morceaux compressés (voir archive --help)\n"
     "  desktop register|unregister  les entrées de vaultine sur le bureau\n"
     "\n"
     "  --version                afficher la version\n"
     "  --help                   afficher cette aide\n"
     "\n"
     "Les mots de passe ne sont jamais pris en argument : utilisez --password-stdin,\n"
     "--password-file FICHIER, ou répondez à la question dans le terminal.\n"},
    {help::kEncrypt,
     "Utilisation : vaultine-cli encrypt [MOT DE PASSE] [--strong | --no-checker]\n"
     "           [--keep-names | [--prefix TEXTE] [--ext EXT | --keep-ext]]\n"
     "           [--delete-originals] CHEMIN...\n"
     "\n"
     "Chiffre chaque fichier des CHEMINs (un dossier désigne tous les fichiers qu'il contient).\n"
     "Chaque fichier est écrit à côté de lui-même sous un nom numéroté (F000001.vlt, ...).\n"
     "\n"
     "MOT DE PASSE est --password-stdin (la première ligne de l'entrée standard) ou\n"
     "--password-file FICHIER (sa première ligne) ; sans l'un ni l'autre, il est demandé\n"
     "dans le terminal.\n"
     "Le mot de passe est demandé deux fois dans le terminal.\n"
     "  --strong            chiffrement fort : un format authentifié (Argon2id\n"
     "                      et XChaCha20-Poly1305) que seule cette version lit\n"
     "  --no-checker        écrire le format sans contrôle du mot de passe\n"
     "  --keep-names        chiffrer chaque fichier sur place, sous son propre nom\n"
     "  --prefix TEXTE      début des noms numérotés (F par défaut)\n"
     "  --ext EXT           extension des noms numérotés (vlt par défaut)\n"
     "  --keep-ext          les noms numérotés gardent l'extension de chaque fichier\n"
     "  --delete-originals  supprimer chaque original une fois chiffré\n"},
    {help::kDecrypt,
     "Utilisation : vaultine-cli decrypt [MOT DE PASSE] [--no-checker] [--legacy] [--overwrite]\n"
     "           [--delete-encrypted] CHEMIN...\n"
     "\n"
     "Déchiffre chaque fichier des CHEMINs (un dossier désigne tous les fichiers qu'il\n"
     "contient) sous le nom qui y est enregistré, à côté du fichier chiffré. Les\n"
     "fichiers forts sont reconnus d'eux-mêmes, quelles que soient les options.\n"
     "\n"
     "MOT DE PASSE est --password-stdin (la première ligne de l'entrée standard) ou\n"
     "--password-file FICHIER (sa première ligne) ; sans l'un ni l'autre, il est demandé\n"
     "dans le terminal.\n"
     "  --no-checker        lire des fichiers écrits sans contrôle du mot de passe\n"
     "  --legacy            lire des fichiers de la version précédente\n"
     "  --overwrite         remplacer les fichiers qui existent sous les noms enregistrés\n"
     "  --delete-encrypted  supprimer chaque fichier chiffré une fois déchiffré\n"},
    {help::kWipe,
     "Utilisation : vaultine-cli wipe [--yes] CHEMIN...\n"
     "\n"
     "Détruit pour toujours chaque fichier des CHEMINs : trois passes d'écrasement, un\n"
     "nom neutre, puis la suppression. Les dossiers sont vidés, pas supprimés.\n"
     "\n"
     "  --yes   ne pas demander de confirmation (obligatoire sans terminal)\n"},
    {help::kExitStatus,
     "Code de sortie : 0 tous les fichiers traités, 1 des fichiers non traités (listés\n"
     "sur la sortie d'erreur), 2 erreur d'utilisation ou entrée incorrecte (rien n'a changé).\n"},
    {help::kSfx,
     "Utilisation : vaultine-cli sfx -o CIBLE [MOT DE PASSE] [--strong] [--html]\n"
     "           [--delete-originals] [--yes] CHEMIN...\n"
     "\n"
     "Crée CIBLE, un exécutable autonome qui porte chiffré chaque fichier des CHEMINs\n"
     "(un dossier désigne tous les fichiers qu'il contient), demande le mot de passe\n"
     "quand on le lance et les restaure n'importe où. \".exe\" est ajouté à CIBLE s'il\n"
     "ne s'y termine pas déjà (\".html\" avec --html).\n"
     "\n"
     "MOT DE PASSE est --password-stdin (la première ligne de l'entrée standard) ou\n"
     "--password-file FICHIER (sa première ligne) ; sans l'un ni l'autre, il est demandé\n"
     "deux fois dans le terminal.\n"
     "  -o, --output CIBLE   l'exécutable à créer\n"
     "  --strong             porter des fichiers forts (Argon2id et XChaCha20-Poly1305) et\n"
     "                       ne garder qu'un vérificateur Argon2id du mot de passe\n"
     "  --html               créer plutôt CIBLE.html : une page web qui déchiffre les\n"
     "                       mêmes fichiers dans tout navigateur, hors ligne (jusqu'à\n"
     "                       %1 Mio de fichiers)\n"
     "  --delete-originals   supprimer chaque original une fois chiffré\n"
     "  --yes                remplacer CIBLE s'il existe\n"
     "\n"
     "Lancez CIBLE avec --console (ou sans affichage) pour restaurer dans le terminal :\n"
     "  CIBLE [--console] [--dest DOSSIER] [--password-stdin | --password-file FICHIER]\n"
     "        [--yes] [--overwrite]\n"
     "\n"
     "Code de sortie : 0 créé avec tous les fichiers, 1 créé sans certains fichiers (listés\n"
     "sur la sortie d'erreur) ou non créé, 2 erreur d'utilisation ou entrée incorrecte\n"
     "(rien n'a changé).\n"},
    {help::kArchive,
     "Utilisation : vaultine-cli archive create [--title TEXTE] [--level "
     "fastest|none|default|max]\n"
     "                                  [--volume-size OCTETS] [--no-file-list] ARCHIVE MASQUE...\n"
     "       vaultine-cli archive list ARCHIVE\n"
     "       vaultine-cli archive extract [--dest DOSSIER [--full-path] | --to-stored-paths "
     "[--yes]]\n"
     "                                    [--mode all|no-overwrite|newer|existing|existing-newer] "
     "ARCHIVE\n"
     "\n"
     "Range des fichiers dans une archive de morceaux compressés, la liste et la restaure.\n"
     "  MASQUE           un dossier et un masque de noms (DOSSIER/*.txt) ; ajoutez \" /s\" (dans "
     "le\n"
     "                   même argument) pour inclure tous les dossiers en dessous\n"
     "  --title TEXTE    titre enregistré dans l'en-tête de l'archive\n"
     "  --level N        compression des morceaux (fastest par défaut)\n"
     "  --volume-size N  découper en volumes ARCHIVE, NOM.002, NOM.003, ... d'au plus\n"
     "                   N octets (au moins 16489)\n"
     "  --no-file-list   ne pas enregistrer la liste des fichiers en première entrée\n"
     "  (sans --dest)    restaurer sous le dossier courant, avec les dossiers enregistrés\n"
     "                   (le / initial d'un chemin enregistré est retiré)\n"
     "  --dest DOSSIER   restaurer sous DOSSIER, par nom de fichier\n"
     "  --full-path      recréer les dossiers enregistrés sous DOSSIER\n"
     "  --to-stored-paths  restaurer chaque fichier à son chemin enregistré ; les chemins sont\n"
     "                   listés et une question est posée dans le terminal d'abord\n"
     "  --yes            restaurer aux chemins enregistrés sans demander\n"
     "  --mode M         quels fichiers restaurer (no-overwrite par défaut : les fichiers\n"
     "                   existants sont laissés tels quels ; all les remplace)\n"
     "\n"
     "Code de sortie : 0 fait, 1 des fichiers non traités, 2 erreur d'utilisation ou archive "
     "illisible.\n"},
    {help::kDesktop,
     "Utilisation : vaultine-cli desktop register|unregister\n"
     "\n"
     "  register    écrire les entrées du gestionnaire de fichiers, le type de fichier,\n"
     "              l'entrée de menu et son icône du programme vaultine (et l'entrée de\n"
     "              démarrage automatique si son option Autorun est active), y compris\n"
     "              celles supprimées auparavant\n"
     "  unregister  supprimer tous les fichiers que Vaultine a écrits pour le bureau et\n"
     "              qui lui appartiennent encore ; vos propres fichiers sont laissés tels quels\n"},
    {"unknown option '%1'", "option inconnue « %1 »"},
    {"%1 takes no value", "%1 ne prend pas de valeur"},
    {"Try 'vaultine-cli %1 --help'.", "Essayez « vaultine-cli %1 --help »."},
    {"Try 'vaultine-cli --help'.", "Essayez « vaultine-cli --help »."},
    {"unknown command '%1'", "commande inconnue « %1 »"},
    {"unknown operation '%1'", "opération inconnue « %1 »"},
    {"--password-file needs a file", "--password-file demande un fichier"},
    {"--prefix needs a text", "--prefix demande un texte"},
    {"--ext needs an extension", "--ext demande une extension"},
    {"-o needs the target file", "-o demande le fichier cible"},
    {"--title needs a value", "--title demande une valeur"},
    {"--level needs a value", "--level demande une valeur"},
    {"--volume-size needs a value", "--volume-size demande une valeur"},
    {"--dest needs a folder", "--dest demande un dossier"},
    {"--mode needs a value", "--mode demande une valeur"},
    {"--tir needs a 32-bit integer", "--tir demande un entier de 32 bits"},
    {"--verif needs a text", "--verif demande un texte"},
    {"--legacy files always carry the password checker: drop --no-checker",
     "les fichiers --legacy portent toujours le contrôle du mot de passe : retirez --no-checker"},
    {"--strong files always carry their own password check: drop --no-checker",
     "les fichiers --strong portent toujours leur propre contrôle du mot de passe : retirez "
     "--no-checker"},
    {"--keep-names encrypts in place: --prefix, --ext and --keep-ext do not apply",
     "--keep-names chiffre sur place : --prefix, --ext et --keep-ext ne s'appliquent pas"},
    {"--level takes fastest, none, default or max", "--level prend fastest, none, default ou max"},
    {"--mode takes all, no-overwrite, newer, existing or existing-newer",
     "--mode prend all, no-overwrite, newer, existing ou existing-newer"},
    {"--prefix and --ext may not contain '/'", "--prefix et --ext ne peuvent pas contenir « / »"},
    {"--to-stored-paths and --dest exclude each other", "--to-stored-paths et --dest s'excluent"},
    {"--volume-size takes a number of bytes from %1 to 2147483647",
     "--volume-size prend un nombre d'octets de %1 à 2147483647"},
    {"Password: ", "Mot de passe : "},
    {"Confirm password: ", "Confirmez le mot de passe : "},
    {"\"%1\" already exists; add --yes to replace it",
     "« %1 » existe déjà ; ajoutez --yes pour le remplacer"},
    {"\"%1\" is a folder", "« %1 » est un dossier"},
    {"an empty PATH was given", "un CHEMIN vide a été donné"},
    {"cannot find \"%1\"", "« %1 » introuvable"},
    {"cannot read password file \"%1\"", "impossible de lire le fichier de mot de passe « %1 »"},
    {"create expects ARCHIVE and at least one FILESPEC",
     "create attend ARCHIVE et au moins un MASQUE"},
    {"expects register|unregister", "attend register|unregister"},
    {"extract expects ARCHIVE", "extract attend ARCHIVE"},
    {"list expects ARCHIVE", "list attend ARCHIVE"},
    {"missing create, list or extract", "create, list ou extract manque"},
    {"give either --ext or --keep-ext", "donnez soit --ext soit --keep-ext"},
    {"give either --password-stdin or --password-file",
     "donnez soit --password-stdin soit --password-file"},
    {"no PATH given", "aucun CHEMIN donné"},
    {"no password given", "aucun mot de passe donné"},
    {"no password on standard input", "aucun mot de passe sur l'entrée standard"},
    {"no target given (-o TARGET)", "aucune cible donnée (-o CIBLE)"},
    {"no terminal to ask the password on; use --password-stdin or --password-file",
     "aucun terminal où demander le mot de passe ; utilisez --password-stdin ou --password-file"},
    {"no terminal to confirm on; add --yes to wipe without asking",
     "aucun terminal où confirmer ; ajoutez --yes pour détruire sans demander"},
    {"nothing wiped", "rien n'a été détruit"},
    {"refusing to work on the whole file system (\"/\")",
     "refus de travailler sur tout le système de fichiers (« / »)"},
    {"the folder of \"%1\" does not exist", "le dossier de « %1 » n'existe pas"},
    {"the password is empty", "le mot de passe est vide"},
    {"the two passwords differ", "les deux mots de passe diffèrent"},
    {"encrypted 1 file", "1 fichier chiffré"},
    {"encrypted %1 files", "%1 fichiers chiffrés"},
    {"decrypted 1 file", "1 fichier déchiffré"},
    {"decrypted %1 files", "%1 fichiers déchiffrés"},
    {"wiped 1 file", "1 fichier détruit"},
    {"wiped %1 files", "%1 fichiers détruits"},
    {"Wipe \"%1\" for ever? Every file is overwritten three times and deleted; folders are kept, "
     "emptied. [y/N] ",
     "Détruire « %1 » pour toujours ? Chaque fichier est écrasé trois fois puis supprimé ; les "
     "dossiers sont gardés, vidés. [y/N] "},
    {"Wipe %1 paths for ever? Every file is overwritten three times and deleted; folders are kept, "
     "emptied. [y/N] ",
     "Détruire %1 chemins pour toujours ? Chaque fichier est écrasé trois fois puis supprimé ; les "
     "dossiers sont gardés, vidés. [y/N] "},
};

}  // namespace

std::span<const TranslatedText> frenchTexts() { return kFrench; }

}  // namespace vaultine::platform
