// The command-line tool's help texts, each written once: the commands print
// them through tr() and the French table keys its translations by them
// (translation_fr.cpp).
#pragma once

namespace vaultine::platform::help {

// vaultine-cli --help.
inline constexpr const char* kMain =
    "Usage: vaultine-cli COMMAND [OPTIONS] ...\n"
    "\n"
    "Protects files with a password.\n"
    "\n"
    "Commands:\n"
    "  encrypt PATH...          encrypt files and folders (see encrypt --help)\n"
    "  decrypt PATH...          decrypt files and folders (see decrypt --help)\n"
    "  wipe PATH...             destroy files for ever; folders are emptied\n"
    "  sfx -o TARGET PATH...    build a stand-alone self-decrypting executable\n"
    "  engine encrypt|decrypt   one engine call on one file (see engine --help)\n"
    "  archive create|list|extract  archives of compressed pieces (see archive --help)\n"
    "  desktop register|unregister  vaultine's desktop entries\n"
    "\n"
    "  --version                print the version\n"
    "  --help                   print this help\n"
    "\n"
    "Passwords are never taken as argument values: use --password-stdin,\n"
    "--password-file FILE, or answer the prompt on the terminal.\n";

// encrypt --help (kExitStatus follows it).
inline constexpr const char* kEncrypt =
    "Usage: vaultine-cli encrypt [PASSWORD] [--strong | --compat | --no-checker]\n"
    "           [--keep-names | [--prefix TEXT] [--ext EXT | --keep-ext]]\n"
    "           [--delete-originals] [--allow-linked] PATH...\n"
    "\n"
    "Encrypts every file of the PATHs (a folder means every file below it).\n"
    "Each file is written beside itself under a numbered name (F000001.vlt, ...),\n"
    "in the strong format unless --compat or --no-checker is given.\n"
    "\n"
    "PASSWORD is --password-stdin (the first line of standard input) or\n"
    "--password-file FILE (its first line); without either it is asked on the\n"
    "terminal.\n"
    "The password is asked twice on the terminal.\n"
    "  --strong            the strong format, the default: authenticated encryption\n"
    "                      (Argon2id and XChaCha20-Poly1305) that only this version\n"
    "                      reads\n"
    "  --compat            the compatibility format with the password checker, the\n"
    "                      one earlier releases read\n"
    "  --no-checker        the compatibility format without the password checker\n"
    "  --keep-names        encrypt each file in place under its own name\n"
    "  --prefix TEXT       start of the numbered names (default F)\n"
    "  --ext EXT           extension of the numbered names (default vlt)\n"
    "  --keep-ext          numbered names keep each file's own extension\n"
    "  --delete-originals  delete each original once it is encrypted\n"
    "  --allow-linked      with --keep-names or --delete-originals, also encrypt files\n"
    "                      that have other hard links (those names keep the plaintext);\n"
    "                      without it such files are refused and named\n";

// decrypt --help (kExitStatus follows it).
inline constexpr const char* kDecrypt =
    "Usage: vaultine-cli decrypt [PASSWORD] [--no-checker] [--legacy] [--overwrite]\n"
    "           [--delete-encrypted] PATH...\n"
    "\n"
    "Decrypts every file of the PATHs (a folder means every file below it)\n"
    "under the name stored in it, beside the encrypted file. Strong files are\n"
    "recognised by themselves, whatever the options say.\n"
    "\n"
    "PASSWORD is --password-stdin (the first line of standard input) or\n"
    "--password-file FILE (its first line); without either it is asked on the\n"
    "terminal.\n"
    "  --no-checker        read files written without the password checker\n"
    "  --legacy            read files of the previous release\n"
    "  --overwrite         replace files that exist under the stored names\n"
    "  --delete-encrypted  delete each encrypted file once it is decrypted\n";

// wipe --help (kExitStatus follows it).
inline constexpr const char* kWipe =
    "Usage: vaultine-cli wipe [--yes] PATH...\n"
    "\n"
    "Destroys every file of the PATHs for ever: three overwrite passes, a\n"
    "neutral name, then delete. Folders are emptied, not removed.\n"
    "\n"
    "  --yes   do not ask for confirmation (required without a terminal)\n";

// The exit statuses of encrypt, decrypt and wipe.
inline constexpr const char* kExitStatus =
    "Exit status: 0 every file done, 1 some files not done (listed on standard\n"
    "error) or stopped, 2 usage error or bad input (nothing changed). Links, pipes\n"
    "and devices in a folder are skipped, named and counted apart; they alone\n"
    "do not make the status 1.\n";

// sfx --help; %1 is the largest web page's content in MiB.
inline constexpr const char* kSfx =
    "Usage: vaultine-cli sfx -o TARGET [PASSWORD] [--strong | --compat] [--html]\n"
    "           [--delete-originals] [--yes] PATH...\n"
    "\n"
    "Builds TARGET, a stand-alone executable that carries every file of the PATHs\n"
    "(a folder means every file below it) encrypted, asks for the password when it\n"
    "is run and restores them anywhere. \".exe\" is appended to TARGET unless it\n"
    "already ends with it (\".html\" with --html).\n"
    "\n"
    "PASSWORD is --password-stdin (the first line of standard input) or\n"
    "--password-file FILE (its first line); without either it is asked twice on\n"
    "the terminal.\n"
    "  -o, --output TARGET  the executable to build\n"
    "  --strong             carry strong files (Argon2id and XChaCha20-Poly1305): the\n"
    "                       default\n"
    "  --compat             carry files of the compatibility format instead, the one\n"
    "                       earlier releases read\n"
    "  --html               build TARGET.html instead: a web page that decrypts the\n"
    "                       same files in any browser, offline (up to %1 MiB of files)\n"
    "  --delete-originals   delete each original once it is encrypted\n"
    "  --yes                replace TARGET when it exists\n"
    "\n"
    "Run TARGET with --console (or without a display) to restore in the terminal:\n"
    "  TARGET [--console] [--dest DIR] [--password-stdin | --password-file FILE]\n"
    "         [--yes] [--overwrite]\n"
    "\n"
    "Exit status: 0 built with every file, 1 built without some files (listed on\n"
    "standard error) or not built, 2 usage error or bad input (nothing changed).\n";

// archive --help.
inline constexpr const char* kArchive =
    "Usage: vaultine-cli archive create [--title TEXT] [--level fastest|none|default|max]\n"
    "                                  [--volume-size BYTES] [--no-file-list] [--yes]\n"
    "                                  ARCHIVE FILESPEC...\n"
    "       vaultine-cli archive list ARCHIVE\n"
    "       vaultine-cli archive extract [--dest DIR [--full-path] | --to-stored-paths "
    "[--yes]]\n"
    "                                    [--mode all|no-overwrite|newer|existing|"
    "existing-newer] ARCHIVE\n"
    "\n"
    "Packs files into an archive of compressed pieces, lists and restores it.\n"
    "  FILESPEC         a folder and name mask (DIR/*.txt); append \" /s\" (in the same\n"
    "                   argument) to include every folder below it\n"
    "  --title TEXT     title stored in the archive header\n"
    "  --level L        compression of the pieces (default fastest)\n"
    "  --volume-size N  split into volumes ARCHIVE, NAME.002, NAME.003, ... of at most\n"
    "                   N bytes (at least 16489)\n"
    "  --no-file-list   do not store the file-ID list as the first entry\n"
    "  --yes            (create) replace an existing ARCHIVE or volume; one of the\n"
    "                   files to store is never replaced\n"
    "  list             prints the entries as extract would write them\n"
    "  (no --dest)      restore below the current folder, with the stored folders\n"
    "                   (a leading / of a stored path is dropped)\n"
    "  --dest DIR       restore below DIR, with the stored folders\n"
    "  --full-path      accepted for older scripts: the folders are always kept\n"
    "  --to-stored-paths  restore every file to its stored path; the paths are listed\n"
    "                   and asked about on the terminal first\n"
    "  --yes            restore to the stored paths without asking\n"
    "  --mode M         which files to restore (default no-overwrite: existing files\n"
    "                   are left as they are; all replaces them)\n"
    "\n"
    "Exit status: 0 done, 1 some files not done, 2 usage error or unreadable archive.\n";

// desktop --help.
inline constexpr const char* kDesktop =
    "Usage: vaultine-cli desktop register|unregister\n"
    "\n"
    "  register    write the file-manager entries, the file type, the menu entry\n"
    "              and its icon for the vaultine program (and the autostart entry\n"
    "              when its Autorun option is on), also the ones removed before\n"
    "  unregister  remove every file that Vaultine wrote for the desktop and\n"
    "              still owns; files of your own are left as they are\n";

// engine --help.
inline constexpr const char* kEngine =
    "Usage: vaultine-cli engine encrypt [PASSWORD] [--compat | --no-verif] [--tir N]\n"
    "                                  [--verif TEXT] IN|- OUT|-\n"
    "       vaultine-cli engine decrypt [PASSWORD] [--compat | --no-verif] [--tir N]\n"
    "                                  [--verif TEXT] IN|- OUTDIR|-\n"
    "\n"
    "One call of a file engine on one file.\n"
    "  encrypt   writes IN encrypted to OUT (never overwrites, keeps IN); prints OUT.\n"
    "            The strong format (Argon2id and XChaCha20-Poly1305) unless --compat,\n"
    "            --no-verif, --tir or --verif is given\n"
    "  decrypt   restores IN into OUTDIR under its stored name (never overwrites);\n"
    "            prints the path written. A strong file is recognised by its first\n"
    "            bytes; the options choose among the compatibility formats\n"
    "  -         IN from standard input (stored under the name \"stdin\"), OUT or\n"
    "            OUTDIR to standard output (nothing else is printed there); the data\n"
    "            goes through a private temporary folder, removed at the end\n"
    "\n"
    "PASSWORD is --password-stdin or --password-file FILE; without either the\n"
    "password is asked on the terminal. With IN -, standard input is the data:\n"
    "give the password with --password-file or on the terminal.\n"
    "  --compat        the compatibility format with verification text and the main\n"
    "                  window's constants, the one earlier releases read\n"
    "  --no-verif      the compatibility format without verification text\n"
    "  --tir N         keystream range of a compatibility format (default 582417;\n"
    "                  618253 with --no-verif)\n"
    "  --verif TEXT    verification text of the compatibility format that has one\n"
    "                  (default the main window's)\n"
    "\n"
    "Exit status: 0 done, 1 wrong password, output exists or stopped, 2 usage or\n"
    "unreadable input.\n";

}  // namespace vaultine::platform::help
