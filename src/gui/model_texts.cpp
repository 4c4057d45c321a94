// The texts of the Qt-free model that the window shows (captions, status
// lines, menu entries, message boxes), listed here for the translation
// catalogues: the model keeps them as they stand, and modelText() looks
// them up in the "ModelText" context where the window shows them.
//
// A message made of fixed lines and filled-in values is listed line by
// line; a line with a value in it is listed as a pattern, %1 to %3
// standing for the values. Keep the texts byte for byte as the model has
// them, misspellings and doubled spaces included, or they are not found.
#include <QCoreApplication>

#include "gui/translations.h"

namespace vaultine::gui {
namespace {

// clang-format off
const char* const kTexts[] = {
    // Captions of the message boxes.
    QT_TRANSLATE_NOOP("ModelText", "Vaultine 2005"),
    QT_TRANSLATE_NOOP("ModelText", "Vaultine 2500"),
    QT_TRANSLATE_NOOP("ModelText", "Vaultine 2005 -  Decrypt"),
    QT_TRANSLATE_NOOP("ModelText", "Vaultine 2005 -  Decrypt the(s) file(s)"),
    QT_TRANSLATE_NOOP("ModelText", "Caution !"),
    QT_TRANSLATE_NOOP("ModelText", "Error"),
    QT_TRANSLATE_NOOP("ModelText", "Error durint the decryption"),
    QT_TRANSLATE_NOOP("ModelText", "Flash help"),
    QT_TRANSLATE_NOOP("ModelText", "Help"),
    // Toolbar and page commands.
    QT_TRANSLATE_NOOP("ModelText", "Encrypt selected files and directories"),
    QT_TRANSLATE_NOOP("ModelText", "Decrypt selected files and directories"),
    QT_TRANSLATE_NOOP("ModelText", "Delete selected files and directories"),
    QT_TRANSLATE_NOOP("ModelText", "Stop"),
    QT_TRANSLATE_NOOP("ModelText", "Minimize"),
    QT_TRANSLATE_NOOP("ModelText", "Tips"),
    QT_TRANSLATE_NOOP("ModelText", "About"),
    QT_TRANSLATE_NOOP("ModelText", "Close"),
    QT_TRANSLATE_NOOP("ModelText", "Undecrypted files list"),
    QT_TRANSLATE_NOOP("ModelText", "Directories and files"),
    QT_TRANSLATE_NOOP("ModelText", "Move up the line"),
    QT_TRANSLATE_NOOP("ModelText", "Move down the line"),
    QT_TRANSLATE_NOOP("ModelText", "Delete the selected lines"),
    QT_TRANSLATE_NOOP("ModelText", "Clear the list"),
    QT_TRANSLATE_NOOP("ModelText", "Decrypt the listed files"),
    QT_TRANSLATE_NOOP("ModelText", "Decrypt the listed files compatible Vaultine 2004"),
    QT_TRANSLATE_NOOP("ModelText", "Refresh"),
    QT_TRANSLATE_NOOP("ModelText", "Icons"),
    QT_TRANSLATE_NOOP("ModelText", "Report"),
    QT_TRANSLATE_NOOP("ModelText", "List"),
    QT_TRANSLATE_NOOP("ModelText", "Select all"),
    QT_TRANSLATE_NOOP("ModelText", "Select none"),
    QT_TRANSLATE_NOOP("ModelText", "Parent directory"),
    QT_TRANSLATE_NOOP("ModelText", "Last"),
    QT_TRANSLATE_NOOP("ModelText", "Next"),
    // Menu entries.
    QT_TRANSLATE_NOOP("ModelText", "Files"),
    QT_TRANSLATE_NOOP("ModelText", "Encrypt"),
    QT_TRANSLATE_NOOP("ModelText", "Decrypt"),
    QT_TRANSLATE_NOOP("ModelText", "Delete"),
    QT_TRANSLATE_NOOP("ModelText", "Show"),
    QT_TRANSLATE_NOOP("ModelText", "Skins"),
    QT_TRANSLATE_NOOP("ModelText", "Ask a question"),
    QT_TRANSLATE_NOOP("ModelText", "Contents"),
    QT_TRANSLATE_NOOP("ModelText", "Help Htm"),
    QT_TRANSLATE_NOOP("ModelText", "Help Html"),
    QT_TRANSLATE_NOOP("ModelText", "Internet"),
    // Options.
    QT_TRANSLATE_NOOP("ModelText", "Strong encryption (recommended)"),
    QT_TRANSLATE_NOOP("ModelText", "Encrypts with a modern authenticated format (Argon2id and XChaCha20-Poly1305) that only this version of Vaultine can decrypt. Unchecked, the files are written in the compatibility format that earlier releases read."),
    // Status lines.
    QT_TRANSLATE_NOOP("ModelText", "No file in the selected directory"),
    QT_TRANSLATE_NOOP("ModelText", "1 file in the selected directory"),
    QT_TRANSLATE_NOOP("ModelText", "No file selected"),
    QT_TRANSLATE_NOOP("ModelText", "No selected file"),
    QT_TRANSLATE_NOOP("ModelText", "1 selected file or directory"),
    QT_TRANSLATE_NOOP("ModelText", "Listing files. Please wait ..."),
    QT_TRANSLATE_NOOP("ModelText", "Encrypting ..."),
    QT_TRANSLATE_NOOP("ModelText", "Decrypting ..."),
    QT_TRANSLATE_NOOP("ModelText", "Deleting files ..."),
    QT_TRANSLATE_NOOP("ModelText", "Compiling ..."),
    QT_TRANSLATE_NOOP("ModelText", "Done"),
    QT_TRANSLATE_NOOP("ModelText", "A batch is already running: stop it or wait for its end"),
    // Questions and reports.
    QT_TRANSLATE_NOOP("ModelText", "Confirme ?"),
    QT_TRANSLATE_NOOP("ModelText", "Continue ?"),
    QT_TRANSLATE_NOOP("ModelText", "Done with success"),
    QT_TRANSLATE_NOOP("ModelText", "Delete the selected lines ?"),
    QT_TRANSLATE_NOOP("ModelText", "Clear the list ?"),
    QT_TRANSLATE_NOOP("ModelText", "You must enter your password"),
    QT_TRANSLATE_NOOP("ModelText", "You must enter a password"),
    QT_TRANSLATE_NOOP("ModelText", "You must select the password"),
    QT_TRANSLATE_NOOP("ModelText", "Wrong password confirmation"),
    QT_TRANSLATE_NOOP("ModelText", "You must select at least 1 file or directory to encrypt"),
    QT_TRANSLATE_NOOP("ModelText", "You must select at least one file or directory to encrypt"),
    QT_TRANSLATE_NOOP("ModelText", "You must select at least 1 file or directory to decrypt"),
    QT_TRANSLATE_NOOP("ModelText", "You must selest at least one file or directory to decrypt"),
    QT_TRANSLATE_NOOP("ModelText", "You must select at least one file or directory"),
    QT_TRANSLATE_NOOP("ModelText", "The list is empty. There is no file to decrypt in the list with wrong password files"),
    QT_TRANSLATE_NOOP("ModelText", "The list is empty. There is no file to decrypt"),
    QT_TRANSLATE_NOOP("ModelText", "If you want to keep original files, uncheck \"Delete original files\""),
    QT_TRANSLATE_NOOP("ModelText", "If you do not want to keep original files, check \"Delete original files\""),
    QT_TRANSLATE_NOOP("ModelText", "1  -   You encrypt the files at your own risk"),
    QT_TRANSLATE_NOOP("ModelText", "2  -  Originals files are deleted (when the option is checked) only after the encryption to prevent a computador crash during the process. "),
    QT_TRANSLATE_NOOP("ModelText", "4)  -  Be carefull. There is no security to recover a forgotten password !"),
    QT_TRANSLATE_NOOP("ModelText", "When you decrypt, files will be automaticaly renamed with the origin names and extensions. "),
    QT_TRANSLATE_NOOP("ModelText", "When you decrypt, if files in the destination directory have the same name, do you want to overwrite them (if they are not in \"readonly\") ?"),
    QT_TRANSLATE_NOOP("ModelText", "Error during the decyption."),
    QT_TRANSLATE_NOOP("ModelText", "Problems :"),
    QT_TRANSLATE_NOOP("ModelText", "Problem :"),
    QT_TRANSLATE_NOOP("ModelText", "What to do :"),
    QT_TRANSLATE_NOOP("ModelText", "The disk is full"),
    QT_TRANSLATE_NOOP("ModelText", "Liberate space or decrypt in another disk"),
    QT_TRANSLATE_NOOP("ModelText", "The dist is protected :"),
    QT_TRANSLATE_NOOP("ModelText", "Put off the protection or decrypt in another disk"),
    QT_TRANSLATE_NOOP("ModelText", "You do not want to overwrite files with the same name in the destination directory. If file has already the same name, an error will appear. "),
    QT_TRANSLATE_NOOP("ModelText", "Modify the option to overwrite files, or change them in another directory"),
    QT_TRANSLATE_NOOP("ModelText", "Some files were not decrypted: the password does not match them."),
    QT_TRANSLATE_NOOP("ModelText", "They are listed in the undecrypted files list. Type their password and click \"Decrypt the listed files\"."),
    QT_TRANSLATE_NOOP("ModelText", "These files could not be decrypted:"),
    QT_TRANSLATE_NOOP("ModelText", "These files could not be encrypted:"),
    QT_TRANSLATE_NOOP("ModelText", "These folders could not be read; the files in them are left as they are:"),
    QT_TRANSLATE_NOOP("ModelText", "These items of the selection were left as they are:"),
    QT_TRANSLATE_NOOP("ModelText", "it is a symbolic link (links are not followed)"),
    QT_TRANSLATE_NOOP("ModelText", "Be carefull, you will delete the selected files for ever"),
    QT_TRANSLATE_NOOP("ModelText", "You will never be able to recover them, even with the special programs."),
    QT_TRANSLATE_NOOP("ModelText", "At least one file could no be deleted."),
    QT_TRANSLATE_NOOP("ModelText", "May be:"),
    QT_TRANSLATE_NOOP("ModelText", "  - The file is in use"),
    QT_TRANSLATE_NOOP("ModelText", "  - The disk is full or protected"),
    QT_TRANSLATE_NOOP("ModelText", "The files were deleted, but their old contents may still be readable on the disk:"),
    QT_TRANSLATE_NOOP("ModelText", "it is read-only"),
    QT_TRANSLATE_NOOP("ModelText", "it is in use"),
    QT_TRANSLATE_NOOP("ModelText", "no free neutral name in its folder"),
    QT_TRANSLATE_NOOP("ModelText", "files on a solid-state disk are not reliably erased by overwriting: the disk may keep the old data in blocks it has set aside"),
    QT_TRANSLATE_NOOP("ModelText", "You can not choose this program"),
    QT_TRANSLATE_NOOP("ModelText", "You can not choose a file to encrypt"),
    QT_TRANSLATE_NOOP("ModelText", "The file already exists. Overwrite ?"),
    QT_TRANSLATE_NOOP("ModelText", "The stand alone EXE can not be created. "),
    QT_TRANSLATE_NOOP("ModelText", "The disk is full or protected"),
    QT_TRANSLATE_NOOP("ModelText", "The strong encryption could not start."),
    QT_TRANSLATE_NOOP("ModelText", "has been created with success."),
    QT_TRANSLATE_NOOP("ModelText", "has been created, but these files could not be encrypted and are not in it:"),
    QT_TRANSLATE_NOOP("ModelText", "The original files were deleted; their encrypted copies are kept:"),
    QT_TRANSLATE_NOOP("ModelText", "You can not unchek this option when you encrypt and compile in a stand alone EXE"),
    QT_TRANSLATE_NOOP("ModelText", "Uncheck first \"Compile the encrypted files in a stand alone EXE\""),
    QT_TRANSLATE_NOOP("ModelText", "The password fields will  be cleared"),
    QT_TRANSLATE_NOOP("ModelText", "The undecrypted files list is not empty"),
    QT_TRANSLATE_NOOP("ModelText", "Do you want to close anyway ?"),
    QT_TRANSLATE_NOOP("ModelText", "This desktop has no notification area: Vaultine is minimised to the taskbar instead."),
    QT_TRANSLATE_NOOP("ModelText", "To open Vaultine,"),
    QT_TRANSLATE_NOOP("ModelText", "Click here"),
    QT_TRANSLATE_NOOP("ModelText", "Flash help not found on your computer."),
    QT_TRANSLATE_NOOP("ModelText", "Flash help not found on your computer"),
    QT_TRANSLATE_NOOP("ModelText", "Do you want to see the online help ?"),
    QT_TRANSLATE_NOOP("ModelText", "No program is set up to open web pages"),
    QT_TRANSLATE_NOOP("ModelText", "Nothing was done."),
    QT_TRANSLATE_NOOP("ModelText", "Stopped while listing the files: no file was changed"),
    // The shell views' commands.
    QT_TRANSLATE_NOOP("ModelText", "Open"),
    QT_TRANSLATE_NOOP("ModelText", "Cut"),
    QT_TRANSLATE_NOOP("ModelText", "Copy"),
    QT_TRANSLATE_NOOP("ModelText", "Paste"),
    QT_TRANSLATE_NOOP("ModelText", "Move to Trash"),
    QT_TRANSLATE_NOOP("ModelText", "Rename"),
    QT_TRANSLATE_NOOP("ModelText", "Name"),
    QT_TRANSLATE_NOOP("ModelText", "Size"),
    QT_TRANSLATE_NOOP("ModelText", "Type"),
    QT_TRANSLATE_NOOP("ModelText", "Changed"),
    QT_TRANSLATE_NOOP("ModelText", "System Folder"),
    QT_TRANSLATE_NOOP("ModelText", "Network Drive"),
    QT_TRANSLATE_NOOP("ModelText", "Removable Disk"),
    QT_TRANSLATE_NOOP("ModelText", "Link to Folder"),
    QT_TRANSLATE_NOOP("ModelText", "Folder"),
    QT_TRANSLATE_NOOP("ModelText", "Vaultine encrypted file"),
    QT_TRANSLATE_NOOP("ModelText", "File"),
    QT_TRANSLATE_NOOP("ModelText", "Local Disk"),
    // Our own names of the places in the folder tree.
    QT_TRANSLATE_NOOP("ModelText", "Desktop"),
    QT_TRANSLATE_NOOP("ModelText", "Computer"),
    QT_TRANSLATE_NOOP("ModelText", "Network"),
    QT_TRANSLATE_NOOP("ModelText", "File System"),
    QT_TRANSLATE_NOOP("ModelText", "Home"),
    QT_TRANSLATE_NOOP("ModelText", "Trash"),
    // The tips.
    QT_TRANSLATE_NOOP("ModelText", "Open the directory with the files or directories to encrypt or decrypt"),
    QT_TRANSLATE_NOOP("ModelText", "Select files and directories to encrypt and decrypt"),
    QT_TRANSLATE_NOOP("ModelText", "Enter the password"),
    QT_TRANSLATE_NOOP("ModelText", "Confirme the password"),
    QT_TRANSLATE_NOOP("ModelText", "Click on \"Encrypt\",  \"Decrypt\" "),
    QT_TRANSLATE_NOOP("ModelText", "You can automaticaly rename files to encrypt"),
    QT_TRANSLATE_NOOP("ModelText", "Double click on the directory to open it or click on the + sign"),
    QT_TRANSLATE_NOOP("ModelText", "When you select a directory, you also select all its files and sub directories"),
    QT_TRANSLATE_NOOP("ModelText", "Be carefull with your country law"),
    QT_TRANSLATE_NOOP("ModelText", "No confirmation to decrypt"),
    QT_TRANSLATE_NOOP("ModelText", "You can compil the encrypted files in an EXE stand alone file"),
    QT_TRANSLATE_NOOP("ModelText", "When you decrypt all the files will be renamed with the origin names and extensions"),
    // The autorun note, written in French.
    QT_TRANSLATE_NOOP("ModelText", "Démarrage automatique"),
    QT_TRANSLATE_NOOP("ModelText", "Vaultine démarrera automatiquement au démarrage de l'ordinateur."),
    QT_TRANSLATE_NOOP("ModelText", "Il démarrera toujours en mode caché. "),
    QT_TRANSLATE_NOOP("ModelText", "C'est à dire avec le petit icone en forme de coffre fort, en bas à droite de l'écran."),
    QT_TRANSLATE_NOOP("ModelText", "Il suffira de cliquer sur l'icone pour afficher le programme."),
    QT_TRANSLATE_NOOP("ModelText", "Si vous désirez que Vaultine démarre normalement affiché sur votre écran, vous devez décocher la case de démarrage automatique"),
};

// Lines with values filled in: %1, %2 and %3 stand for them.
const char* const kPatterns[] = {
    QT_TRANSLATE_NOOP("ModelText", "%1 files int he selected directory"),
    QT_TRANSLATE_NOOP("ModelText", "%1 selected files or directories"),
    QT_TRANSLATE_NOOP("ModelText", "Listing files. Please wait ... [ %1]"),
    QT_TRANSLATE_NOOP("ModelText", "Skin %1"),
    QT_TRANSLATE_NOOP("ModelText", "Help %1"),
    QT_TRANSLATE_NOOP("ModelText", "%1 File"),
    QT_TRANSLATE_NOOP("ModelText", "Impossible d'écrire dans %1"),
    QT_TRANSLATE_NOOP("ModelText", "Cannot find path: %1"),
    QT_TRANSLATE_NOOP("ModelText", "Cannot find the help page %1."),
    QT_TRANSLATE_NOOP("ModelText", "Compression rate : %1 %"),
    QT_TRANSLATE_NOOP("ModelText", "%1 was skipped: %2"),
    QT_TRANSLATE_NOOP("ModelText", "cannot wipe %1: %2"),
    QT_TRANSLATE_NOOP("ModelText", "cannot encrypt %1"),
    QT_TRANSLATE_NOOP("ModelText", "it has %1 other name(s) (hard links); wiping it would destroy the data under them too"),
    QT_TRANSLATE_NOOP("ModelText", "files on the %1 file system are not reliably erased by overwriting: it writes the new bytes elsewhere, and old copies or snapshots may remain"),
    QT_TRANSLATE_NOOP("ModelText", "Internal error: the folder of the selection (%1) is not an absolute path."),
    QT_TRANSLATE_NOOP("ModelText", "Stopped: %1 of %2 files encrypted; %3 left as they were"),
    QT_TRANSLATE_NOOP("ModelText", "Stopped: %1 of %2 files decrypted; %3 left as they were"),
    QT_TRANSLATE_NOOP("ModelText", "Stopped: %1 of %2 files deleted; %3 left as they were"),
    QT_TRANSLATE_NOOP("ModelText", "%1 refused for a wrong password: they are in the undecrypted files list"),
};
// clang-format on

}  // namespace

// Gathers every text the model may pass to modelText(): the plain texts first, then the patterns,
// each in the order listed above. QT_TRANSLATE_NOOP only marks a string for the translation tools
// and leaves the literal as written. So what comes back is the untranslated source text, byte for
// byte as the model has it, not its translation. Both arrays take their size from their
// initialisers, so an added entry is picked up by the loops with no count to keep in step.
QStringList modelTextSources() {
  // Nothing is sorted or de-duplicated; the result keeps the listing order of the two arrays. It
  // is never empty, since both arrays have entries.
  QStringList all;
  // QString::fromUtf8 reads each literal as UTF-8. The accented letters of the French autorun
  // lines and of "Impossible d'écrire dans %1" come out right only because the literals hold UTF-8
  // bytes; read as Latin-1, those entries would become different strings.
  for (const char* text : kTexts) all << QString::fromUtf8(text);
  // The patterns count as source texts too, since each one is a catalogue entry of its own. A line
  // the model filled in, such as "3 files int he selected directory", is not among these strings:
  // only the pattern "%1 files int he selected directory" is.
  for (const char* text : kPatterns) all << QString::fromUtf8(text);
  // Returned by value. A caller that needs the patterns on their own takes them from
  // modelTextPatterns() rather than cutting them off the end of this list.
  return all;
}

// Only the texts that carry %1 to %3, in the same order as they close modelTextSources(). For
// example, "Stopped: %1 of %2 files encrypted; %3 left as they were" is listed here with its three
// placeholders as written. The filled-in line "Stopped: 4 of 10 files encrypted; 6 left as they
// were" appears in neither list; the pattern is what shows where its three values stand.
QStringList modelTextPatterns() {
  QStringList all;
  // Decoded as UTF-8 for the same reason as in modelTextSources(). The last % of "Compression rate
  // : %1 %" is part of the text, not a placeholder: QString::arg() replaces only a % followed by
  // digits.
  for (const char* text : kPatterns) all << QString::fromUtf8(text);
  // A fresh list on every call; the arrays themselves are never changed.
  return all;
}

}  // namespace vaultine::gui
