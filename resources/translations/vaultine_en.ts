<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>Encrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete securely</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Folders</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The folder tree: the selected folder is listed beside it</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The files and folders of the selected folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Files the last password did not decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The password that encrypts or decrypts the selection</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password confirmation</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The same password once more</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Name prefix</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The start of the encrypted files' names</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Extension</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The extension of the encrypted files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>How far the running command is</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>What the program is doing</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Folder status</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>How many files the selected folder holds</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Selection status</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>How many items are selected</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Show</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>S&amp;kins</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Undecrypted</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tips</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Flash help</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show text under toolbar icons</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Commands</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Icons</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>List</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Select none</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Parent directory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Last</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Change directory : Double click below or click on the left tree panel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete the original files after encrypt or decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Undecrypted files list because a wrong password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Move up the line</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Move down the line</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete the selected lines</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Clear the list</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Decrypt the listed files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Decrypt the listed files compatible Vaultine 2004</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The two passwords differ</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Change the names</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Change the extensions</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Compile the encrypted files in a stand alone EXE</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password checker</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>2004 decryption compatibility</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ModelText</name>
    <message>
        <source>Vaultine 2005</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vaultine 2500</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vaultine 2005 -  Decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vaultine 2005 -  Decrypt the(s) file(s)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Caution !</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Error durint the decryption</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Flash help</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Encrypt selected files and directories</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Decrypt selected files and directories</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete selected files and directories</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tips</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Undecrypted files list</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Directories and files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Move up the line</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Move down the line</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete the selected lines</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Clear the list</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Decrypt the listed files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Decrypt the listed files compatible Vaultine 2004</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Icons</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>List</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Select none</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Parent directory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Last</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Encrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Skins</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ask a question</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Contents</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Help Htm</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Help Html</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Internet</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Strong encryption (recommended)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Encrypts with a modern authenticated format (Argon2id and XChaCha20-Poly1305) that only this version of Vaultine can decrypt. Unchecked, the files are written in the compatibility format that earlier releases read.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No file in the selected directory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>1 file in the selected directory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No file selected</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No selected file</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>1 selected file or directory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Listing files. Please wait ...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Encrypting ...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Decrypting ...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Deleting files ...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Compiling ...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>A batch is already running: stop it or wait for its end</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Confirme ?</source>
        <translation>Confirm ?</translation>
    </message>
    <message>
        <source>Continue ?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Done with success</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete the selected lines ?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Clear the list ?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You must enter your password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You must enter a password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You must select the password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wrong password confirmation</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You must select at least 1 file or directory to encrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You must select at least one file or directory to encrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You must select at least 1 file or directory to decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You must selest at least one file or directory to decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You must select at least one file or directory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The list is empty. There is no file to decrypt in the list with wrong password files</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The list is empty. There is no file to decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>If you want to keep original files, uncheck "Delete original files"</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>If you do not want to keep original files, check "Delete original files"</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>1  -   You encrypt the files at your own risk</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>2  -  Originals files are deleted (when the option is checked) only after the encryption to prevent a computador crash during the process. </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>4)  -  Be carefull. There is no security to recover a forgotten password !</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>When you decrypt, files will be automaticaly renamed with the origin names and extensions. </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>When you decrypt, if files in the destination directory have the same name, do you want to overwrite them (if they are not in "readonly") ?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Error during the decyption.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Problems :</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Problem :</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>What to do :</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The disk is full</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Liberate space or decrypt in another disk</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The dist is protected :</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Put off the protection or decrypt in another disk</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You do not want to overwrite files with the same name in the destination directory. If file has already the same name, an error will appear. </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Modify the option to overwrite files, or change them in another directory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Some files were not decrypted: the password does not match them.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>They are listed in the undecrypted files list. Type their password and click "Decrypt the listed files".</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>These files could not be decrypted:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>These files could not be encrypted:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>These folders could not be read; the files in them are left as they are:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>These items of the selection were left as they are:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>it is a symbolic link (links are not followed)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Be carefull, you will delete the selected files for ever</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You will never be able to recover them, even with the special programs.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>At least one file could no be deleted.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>May be:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>  - The file is in use</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>  - The disk is full or protected</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The files were deleted, but their old contents may still be readable on the disk:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>it is read-only</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>it is in use</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>no free neutral name in its folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>files on a solid-state disk are not reliably erased by overwriting: the disk may keep the old data in blocks it has set aside</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You can not choose this program</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You can not choose a file to encrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The file already exists. Overwrite ?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The stand alone EXE can not be created. </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The disk is full or protected</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The strong encryption could not start.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>has been created with success.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>has been created, but these files could not be encrypted and are not in it:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The original files were deleted; their encrypted copies are kept:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You can not unchek this option when you encrypt and compile in a stand alone EXE</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uncheck first "Compile the encrypted files in a stand alone EXE"</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The password fields will  be cleared</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The undecrypted files list is not empty</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Do you want to close anyway ?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>This desktop has no notification area: Vaultine is minimised to the taskbar instead.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>To open Vaultine,</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Click here</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Flash help not found on your computer.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Flash help not found on your computer</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Do you want to see the online help ?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No program is set up to open web pages</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nothing was done.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Move to Trash</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Open the directory with the files or directories to encrypt or decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Select files and directories to encrypt and decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Enter the password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Confirme the password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Click on "Encrypt",  "Decrypt" </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You can automaticaly rename files to encrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Double click on the directory to open it or click on the + sign</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>When you select a directory, you also select all its files and sub directories</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Be carefull with your country law</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No confirmation to decrypt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You can compil the encrypted files in an EXE stand alone file</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>When you decrypt all the files will be renamed with the origin names and extensions</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Démarrage automatique</source>
        <translation>Automatic start</translation>
    </message>
    <message>
        <source>Vaultine démarrera automatiquement au démarrage de l'ordinateur.</source>
        <translation>Vaultine will start automatically when the computer starts.</translation>
    </message>
    <message>
        <source>Il démarrera toujours en mode caché. </source>
        <translation>It will always start hidden. </translation>
    </message>
    <message>
        <source>C'est à dire avec le petit icone en forme de coffre fort, en bas à droite de l'écran.</source>
        <translation>That is, as the small safe-shaped icon at the bottom right of the screen.</translation>
    </message>
    <message>
        <source>Il suffira de cliquer sur l'icone pour afficher le programme.</source>
        <translation>Click the icon to show the program.</translation>
    </message>
    <message>
        <source>Si vous désirez que Vaultine démarre normalement affiché sur votre écran, vous devez décocher la case de démarrage automatique</source>
        <translation>If you want Vaultine to start shown on your screen as usual, uncheck the automatic start box</translation>
    </message>
    <message>
        <source>%1 files int he selected directory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 selected files or directories</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Listing files. Please wait ... [ %1]</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Skin %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Help %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Impossible d'écrire dans %1</source>
        <translation>Cannot write to %1</translation>
    </message>
    <message>
        <source>Cannot find path: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cannot find the help page %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Compression rate : %1 %</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 was skipped: %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>cannot wipe %1: %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>cannot encrypt %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>it has %1 other name(s) (hard links); wiping it would destroy the data under them too</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>files on the %1 file system are not reliably erased by overwriting: it writes the new bytes elsewhere, and old copies or snapshots may remain</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Internal error: the folder of the selection (%1) is not an absolute path.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stopped while listing the files: no file was changed</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stopped: %1 of %2 files encrypted; %3 left as they were</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stopped: %1 of %2 files decrypted; %3 left as they were</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stopped: %1 of %2 files deleted; %3 left as they were</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 refused for a wrong password: they are in the undecrypted files list</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Changed</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>System Folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Network Drive</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Removable Disk</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Link to Folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vaultine encrypted file</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Local Disk</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 File</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>QtHost</name>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;No</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ShellViews</name>
    <message>
        <source>Properties</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 Properties</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Type:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Location:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Size:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Changed:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Read-only</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Hidden</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Link</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Attributes:</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>StrengthMeter</name>
    <message>
        <source>About %1 centuries to guess</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About %1 years to guess</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About %1 days to guess</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About %1 hours to guess</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About %1 minutes to guess</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About %1 seconds to guess</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>at ten thousand guesses a second</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Far beyond a million centuries to guess</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Less than a second to guess</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Hide the password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show the password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password strength</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>weak</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>fair</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>strong</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>About</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Tips</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Last</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show at startup</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>