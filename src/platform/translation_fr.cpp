// French texts of the command-line programs. Each source text is written
// exactly as the program writes it; %1, %2 stand for names and numbers that
// are put in as they are. A source text missing here is shown untranslated.
#include "platform/cli_help.h"
#include "platform/translation.h"

namespace vaultine::platform {
namespace {

// Each pair is a source text and its French. A source must match what the program passes to tr()
// byte for byte, or the text is shown untranslated. The help entries are keyed by the help::
// constants themselves, so rewording an English help text still finds its entry, whose French must
// then be updated by hand. Counts have a singular and a plural entry, and the caller picks the
// source. Entries that begin with "; " or ", " are fragments, and their French keeps its own
// leading space. Texts with %1 in this table are matched only whole, as tr(source, args) passes
// them; trReport fits patterns against kFrenchReports alone.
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
     "Utilisation : vaultine-cli encrypt [MOT DE PASSE] [--strong | --compat | --no-checker]\n"
     "           [--keep-names | [--prefix TEXTE] [--ext EXT | --keep-ext]]\n"
     "           [--delete-originals] [--allow-linked] CHEMIN...\n"
     "\n"
     "Chiffre chaque fichier des CHEMINs (un dossier désigne tous les fichiers qu'il contient).\n"
     "Chaque fichier est écrit à côté de lui-même sous un nom numéroté (F000001.vlt, ...),\n"
     "dans le format fort sauf si --compat ou --no-checker est donné.\n"
     "\n"
     "MOT DE PASSE est --password-stdin (la première ligne de l'entrée standard) ou\n"
     "--password-file FICHIER (sa première ligne) ; sans l'un ni l'autre, il est demandé\n"
     "dans le terminal.\n"
     "Le mot de passe est demandé deux fois dans le terminal.\n"
     "  --strong            le format fort, par défaut : un chiffrement authentifié\n"
     "                      (Argon2id et XChaCha20-Poly1305) que seule cette version lit\n"
     "  --compat            le format de compatibilité avec contrôle du mot de passe,\n"
     "                      celui que lisent les versions précédentes\n"
     "  --no-checker        le format de compatibilité sans contrôle du mot de passe\n"
     "  --keep-names        chiffrer chaque fichier sur place, sous son propre nom\n"
     "  --prefix TEXTE      début des noms numérotés (F par défaut)\n"
     "  --ext EXT           extension des noms numérotés (vlt par défaut)\n"
     "  --keep-ext          les noms numérotés gardent l'extension de chaque fichier\n"
     "  --delete-originals  supprimer chaque original une fois chiffré\n"
     "  --allow-linked      avec --keep-names ou --delete-originals, chiffrer aussi les\n"
     "                      fichiers qui ont d'autres liens physiques (ces noms gardent le\n"
     "                      texte en clair) ; sans cette option ils sont refusés et nommés\n"},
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
     "sur la sortie d'erreur) ou arrêt, 2 erreur d'utilisation ou entrée incorrecte\n"
     "(rien n'a changé). Les liens, tubes et périphériques d'un dossier sont laissés\n"
     "de côté, nommés et comptés à part ; à eux seuls ils ne donnent pas le code 1.\n"},
    {help::kSfx,
     "Utilisation : vaultine-cli sfx -o CIBLE [MOT DE PASSE] [--strong | --compat] [--html]\n"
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
     "  --strong             porter des fichiers forts (Argon2id et XChaCha20-Poly1305) :\n"
     "                       le défaut\n"
     "  --compat             porter plutôt des fichiers au format de compatibilité,\n"
     "                       celui que lisent les versions précédentes\n"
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
    {help::kEngine,
     "Utilisation : vaultine-cli engine encrypt [MOT DE PASSE] [--compat | --no-verif]\n"
     "                          [--tir N] [--verif TEXTE] IN|- OUT|-\n"
     "              vaultine-cli engine decrypt [MOT DE PASSE] [--compat | --no-verif]\n"
     "                          [--tir N] [--verif TEXTE] IN|- OUTDIR|-\n"
     "\n"
     "Un appel d'un moteur de fichiers sur un fichier.\n"
     "  encrypt   écrit IN chiffré dans OUT (n'écrase jamais, garde IN) ; affiche OUT.\n"
     "            Le format fort (Argon2id et XChaCha20-Poly1305) sauf si --compat,\n"
     "            --no-verif, --tir ou --verif est donné\n"
     "  decrypt   restaure IN dans OUTDIR sous son nom enregistré (n'écrase jamais) ;\n"
     "            affiche le chemin écrit. Un fichier fort est reconnu à ses premiers\n"
     "            octets ; les options choisissent parmi les formats de compatibilité\n"
     "  -         IN lu sur l'entrée standard (enregistré sous le nom \"stdin\"), OUT\n"
     "            ou OUTDIR écrit sur la sortie standard (rien d'autre n'y est affiché) ;\n"
     "            les données passent par un dossier temporaire privé, supprimé à la fin\n"
     "\n"
     "MOT DE PASSE est --password-stdin ou --password-file FICHIER ; sans l'un ni l'autre,\n"
     "le mot de passe est demandé dans le terminal. Avec IN -, l'entrée standard porte\n"
     "les données : donnez le mot de passe avec --password-file ou dans le terminal.\n"
     "  --compat        le format de compatibilité avec texte de vérification et les\n"
     "                  constantes de la fenêtre principale, celui que lisent les\n"
     "                  versions précédentes\n"
     "  --no-verif      le format de compatibilité sans texte de vérification\n"
     "  --tir N         plage du flux de clé d'un format de compatibilité (582417 par\n"
     "                  défaut ; 618253 avec --no-verif)\n"
     "  --verif TEXTE   texte de vérification du format de compatibilité qui en a un\n"
     "                  (celui de la fenêtre principale par défaut)\n"
     "\n"
     "Code de sortie : 0 fait, 1 mot de passe erroné, sortie existante ou arrêt,\n"
     "2 erreur d'utilisation ou entrée illisible.\n"},
    {"missing encrypt or decrypt", "encrypt ou decrypt manque"},
    {"expects IN and OUT", "attend IN et OUT"},
    {"\"%1\" is not a folder", "« %1 » n'est pas un dossier"},
    {"give either --compat or --no-verif", "donnez soit --compat soit --no-verif"},
    {"standard input carries IN: give the password with --password-file or on the terminal",
     "l'entrée standard porte IN : donnez le mot de passe avec --password-file ou dans le "
     "terminal"},
    {"cannot make a private temporary folder below \"%1\": %2",
     "impossible de créer un dossier temporaire privé sous « %1 » : %2"},
    {"cannot stage standard input: %1", "impossible de recopier l'entrée standard : %1"},
    {"cannot read standard input: %1", "impossible de lire l'entrée standard : %1"},
    {"cannot write to standard output: %1", "impossible d'écrire sur la sortie standard : %1"},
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
    {"give either --strong or --compat", "donnez soit --strong soit --compat"},
    {"give either --compat or --no-checker", "donnez soit --compat soit --no-checker"},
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
    // Summaries of the work.
    {"%1 file", "%1 fichier"},
    {"%1 files", "%1 fichiers"},
    {"%1 byte", "%1 octet"},
    {"%1 bytes", "%1 octets"},
    {"wrong password: \"%1\"", "mot de passe erroné : « %1 »"},
    {"warning: %1", "attention : %1"},
    {"at least one file could not be wiped", "au moins un fichier n'a pas pu être détruit"},
    {"stopped; %1, the others are left as they were",
     "arrêté ; %1, les autres sont laissés tels quels"},
    {"no files to encrypt in the given paths", "aucun fichier à chiffrer dans les chemins donnés"},
    {"no files to decrypt in the given paths",
     "aucun fichier à déchiffrer dans les chemins donnés"},
    {"no files to wipe in the given paths", "aucun fichier à détruire dans les chemins donnés"},
    {"%1 did not run", "%1 ne s'est pas exécuté"},
    {"%1, not everything (see above)", "%1, pas tout (voir ci-dessus)"},
    {"encrypted %1 of %2; %3 not encrypted (listed above)",
     "%1 sur %2 chiffrés ; %3 non chiffrés (listés ci-dessus)"},
    {"decrypted %1 of %2; %3 not decrypted (listed above)",
     "%1 sur %2 déchiffrés ; %3 non déchiffrés (listés ci-dessus)"},
    {"wiped %1 of %2; %3 not wiped (listed above)",
     "%1 sur %2 détruits ; %3 non détruits (listés ci-dessus)"},
    {"; --overwrite replaces existing files", " ; --overwrite remplace les fichiers existants"},
    {"; skipped: %1", " ; laissés de côté : %1"},
    {"no files to put in \"%1\"", "aucun fichier à mettre dans « %1 »"},
    {"encrypted copy left on disk: \"%1\"", "copie chiffrée laissée sur le disque : « %1 »"},
    {"stopped; \"%1\" was built, its encrypted copies were not all removed",
     "arrêté ; « %1 » a été créé, ses copies chiffrées n'ont pas toutes été supprimées"},
    {"stopped; \"%1\" was not built", "arrêté ; « %1 » n'a pas été créé"},
    {"\"%1\" was not built", "« %1 » n'a pas été créé"},
    {"built \"%1\" with %2 (compression rate %3 %)",
     "« %1 » créé avec %2 (taux de compression %3 %)"},
    {"; %1 not encrypted (listed above)", " ; %1 non chiffrés (listés ci-dessus)"},
    {"stored %1 (%2) in \"%3\", compression rate %4 %",
     "%1 (%2) rangé(s) dans « %3 », taux de compression %4 %"},
    {"Title: %1", "Titre : %1"},
    {"restored %1", "restauré(s) : %1"},
    {", %1 not restored", ", %1 non restaurés"},
    {", left %1 as they were (--mode all replaces existing files)",
     ", %1 laissés tels quels (--mode all remplace les fichiers existants)"},
    {"not restored: \"%1\": %2", "non restauré : « %1 » : %2"},
    {"nothing restored", "rien n'a été restauré"},
    {"stopped", "arrêté"},
    {"cannot read \"%1\"", "impossible de lire « %1 »"},
    {"volume \"%1\" is missing", "le volume « %1 » manque"},
    {"Volume \"%1\" is missing. Put it in place and press Enter (q to stop): ",
     "Le volume « %1 » manque. Mettez-le en place et appuyez sur Entrée (q pour arrêter) : "},
    {"restoring to the stored paths needs a terminal to ask on; add --yes",
     "restaurer aux chemins enregistrés demande un terminal où poser la question ; ajoutez --yes"},
    {"The archive restores to these paths:", "L'archive restaure à ces chemins :"},
    {"Restore %1 to these paths? [y/N] ", "Restaurer %1 à ces chemins ? [y/N] "},
    {"nothing matched", "aucun fichier ne correspond"},
    {"--yes replaces it", "--yes le remplace"},
    {"extract would not restore \"%1\": %2", "extract ne restaurerait pas « %1 » : %2"},
    {"the archive's file list names other files than its entries; the entries are listed",
     "la liste de fichiers de l'archive nomme d'autres fichiers que ses entrées ; les entrées sont "
     "listées"},
    {"%1 entries would not be restored", "%1 entrées ne seraient pas restaurées"},
    // The archive's errors.
    {"Cannot read file", "Impossible de lire le fichier"},
    {"Overwriting file failed", "L'écrasement du fichier a échoué"},
    {"Cannot read archive", "Impossible de lire l'archive"},
    {"Cannot write to archive", "Impossible d'écrire dans l'archive"},
    {"Invalid archive type", "Type d'archive non valide"},
    {"Compression error", "Erreur de compression"},
    {"Cannot create temporary file to save the file IDs",
     "Impossible de créer le fichier temporaire où enregistrer les identifiants de fichiers"},
};

// Texts that the batch model, the engines and the archive make, with the
// names and system reasons they fill in; the command-line tool translates
// them where it prints them (trReport).
constexpr TranslatedText kFrenchReports[] = {
    {"\"%1\" was skipped: %2", "« %1 » a été laissé de côté : %2"},
    {"cannot wipe \"%1\": %2", "impossible de détruire « %1 » : %2"},
    {"cannot encrypt \"%1\"", "impossible de chiffrer « %1 »"},
    {"cannot encrypt \"%1\": %2", "impossible de chiffrer « %1 » : %2"},
    {"\"%1\" is read-only", "« %1 » est en lecture seule"},
    {"\"%1\" already exists", "« %1 » existe déjà"},
    {"\"%1\" changed while the batch ran", "« %1 » a changé pendant le traitement"},
    {"Cannot create \"%1\": %2", "Impossible de créer « %1 » : %2"},
    {"Cannot overwrite \"%1\": %2", "Impossible d'écraser « %1 » : %2"},
    {"Cannot read \"%1\": %2", "Impossible de lire « %1 » : %2"},
    {"Cannot write \"%1\": %2", "Impossible d'écrire « %1 » : %2"},
    {"it is a symbolic link (links are not followed)",
     "c'est un lien symbolique (les liens ne sont pas suivis)"},
    {"it is read-only", "il est en lecture seule"},
    {"\"%1\" is one of the files to store", "« %1 » est l'un des fichiers à ranger"},
    {"\"%1\" is a folder", "« %1 » est un dossier"},
    {"another entry of this archive was restored under this name",
     "une autre entrée de cette archive a été restaurée sous ce nom"},
    {"Unsafe stored path", "Chemin enregistré dangereux"},
    {"it is in use", "il est en cours d'utilisation"},
    {"not a regular file", "pas un fichier ordinaire"},
    {"changed while the batch ran", "a changé pendant le traitement"},
    {"it has %1 other name(s) (hard links); wiping it would destroy the data under them too",
     "il a %1 autre(s) nom(s) (liens physiques) ; le détruire détruirait aussi les données sous "
     "ces noms"},
    {"it has %1 other name(s) (hard links); encrypting it here would leave the plaintext under "
     "them",
     "il a %1 autre(s) nom(s) (liens physiques) ; le chiffrer ici laisserait le texte en clair "
     "sous ces noms"},
    {"files on the %1 file system are not reliably erased by overwriting: it writes the new bytes "
     "elsewhere, and old copies or snapshots may remain",
     "les fichiers du système de fichiers %1 ne sont pas effacés de façon sûre par écrasement : il "
     "écrit les nouveaux octets ailleurs, et d'anciennes copies ou des instantanés peuvent rester"},
    {"files on a solid-state disk are not reliably erased by overwriting: the disk may keep the "
     "old data in blocks it has set aside",
     "les fichiers d'un disque SSD ne sont pas effacés de façon sûre par écrasement : le disque "
     "peut garder les anciennes données dans des blocs qu'il a mis de côté"},
    // The system's reasons.
    {"Permission denied", "Permission refusée"},
    {"Is a directory", "C'est un dossier"},
    {"No such file or directory", "Aucun fichier ou dossier de ce nom"},
    {"No space left on device", "Plus de place sur le périphérique"},
    {"Read-only file system", "Système de fichiers en lecture seule"},
};

}  // namespace

// Paired with englishTexts() in the function-local static of tables() in translation.cpp, which
// tr() searches; the array is constexpr, so it outlives every span handed out.
std::span<const TranslatedText> frenchTexts() { return kFrench; }
// Read only through reportTables() in translation.cpp, paired with an empty second table. trReport
// first tries a text whole, then fits it to each %N pattern here, giving every placeholder but the
// last the shortest value that lets the rest match, and runs each value through trReport again.
// For example, `cannot wipe "a": Permission denied` yields %1 = a and %2 = Permission denied, and
// the system reasons at the end of this table turn it into `impossible de détruire « a » :
// Permission refusée`.
std::span<const TranslatedText> frenchReportTexts() { return kFrenchReports; }

}  // namespace vaultine::platform
