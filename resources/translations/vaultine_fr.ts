<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>Encrypt</source>
        <translation>Crypter</translation>
    </message>
    <message>
        <source>Decrypt</source>
        <translation>Décrypter</translation>
    </message>
    <message>
        <source>Delete securely</source>
        <translation>Supprimer définitivement</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>The folder tree: the selected folder is listed beside it</source>
        <translation>L'arborescence des dossiers : le dossier choisi est affiché à côté</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>The files and folders of the selected folder</source>
        <translation>Les fichiers et dossiers du dossier choisi</translation>
    </message>
    <message>
        <source>Files the last password did not decrypt</source>
        <translation>Les fichiers que le dernier mot de passe n'a pas décryptés</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>The password that encrypts or decrypts the selection</source>
        <translation>Le mot de passe qui crypte ou décrypte la sélection</translation>
    </message>
    <message>
        <source>Password confirmation</source>
        <translation>Confirmation du mot de passe</translation>
    </message>
    <message>
        <source>The same password once more</source>
        <translation>Le même mot de passe une seconde fois</translation>
    </message>
    <message>
        <source>Name prefix</source>
        <translation>Début des noms</translation>
    </message>
    <message>
        <source>The start of the encrypted files' names</source>
        <translation>Le début du nom des fichiers cryptés</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>The extension of the encrypted files</source>
        <translation>L'extension des fichiers cryptés</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>How far the running command is</source>
        <translation>L'avancement de la commande en cours</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>What the program is doing</source>
        <translation>Ce que fait le programme</translation>
    </message>
    <message>
        <source>Folder status</source>
        <translation>État du dossier</translation>
    </message>
    <message>
        <source>How many files the selected folder holds</source>
        <translation>Le nombre de fichiers du dossier choisi</translation>
    </message>
    <message>
        <source>Selection status</source>
        <translation>État de la sélection</translation>
    </message>
    <message>
        <source>How many items are selected</source>
        <translation>Le nombre d'éléments sélectionnés</translation>
    </message>
    <message>
        <source>&amp;Files</source>
        <translation>&amp;Fichiers</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>Affic&amp;her</translation>
    </message>
    <message>
        <source>S&amp;kins</source>
        <translation>S&amp;kins</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Undecrypted</source>
        <translation>Non décryptés</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Astuces</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Flash help</source>
        <translation>Aide rapide</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Show text under toolbar icons</source>
        <translation>Afficher le texte sous les icônes de la barre d'outils</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commandes</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>Icônes</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Détails</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>Ne rien sélectionner</translation>
    </message>
    <message>
        <source>Parent directory</source>
        <translation>Dossier parent</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Change directory : Double click below or click on the left tree panel</source>
        <translation>Changer de dossier : double-cliquez ci-dessous ou cliquez dans l'arborescence à gauche</translation>
    </message>
    <message>
        <source>Delete the original files after encrypt or decrypt</source>
        <translation>Supprimer les fichiers originaux après le cryptage ou le décryptage</translation>
    </message>
    <message>
        <source>Undecrypted files list because a wrong password</source>
        <translation>Liste des fichiers non décryptés à cause d'un mauvais mot de passe</translation>
    </message>
    <message>
        <source>Files in the list: %1</source>
        <translation>Fichiers dans la liste : %1</translation>
    </message>
    <message>
        <source>Move up the line</source>
        <translation>Monter la ligne</translation>
    </message>
    <message>
        <source>Move down the line</source>
        <translation>Descendre la ligne</translation>
    </message>
    <message>
        <source>Delete the selected lines</source>
        <translation>Supprimer les lignes sélectionnées</translation>
    </message>
    <message>
        <source>Clear the list</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Decrypt the listed files</source>
        <translation>Décrypter les fichiers de la liste</translation>
    </message>
    <message>
        <source>Decrypt the listed files compatible Vaultine 2004</source>
        <translation>Décrypter les fichiers de la liste compatibles Vaultine 2004</translation>
    </message>
    <message>
        <source>The two passwords differ</source>
        <translation>Les deux mots de passe diffèrent</translation>
    </message>
    <message>
        <source>Change the names</source>
        <translation>Changer les noms</translation>
    </message>
    <message>
        <source>Change the extensions</source>
        <translation>Changer les extensions</translation>
    </message>
    <message>
        <source>Compile the encrypted files in a stand alone EXE</source>
        <translation>Compiler les fichiers cryptés dans un EXE autonome</translation>
    </message>
    <message>
        <source>Password checker</source>
        <translation>Vérificateur de mot de passe</translation>
    </message>
    <message>
        <source>2004 decryption compatibility</source>
        <translation>Compatibilité de décryptage 2004</translation>
    </message>
</context>
<context>
    <name>ModelText</name>
    <message>
        <source>Vaultine 2005</source>
        <translation>Vaultine 2005</translation>
    </message>
    <message>
        <source>Vaultine 2500</source>
        <translation>Vaultine 2500</translation>
    </message>
    <message>
        <source>Vaultine 2005 -  Decrypt</source>
        <translation>Vaultine 2005 -  Décrypter</translation>
    </message>
    <message>
        <source>Vaultine 2005 -  Decrypt the(s) file(s)</source>
        <translation>Vaultine 2005 -  Décrypter le(s) fichier(s)</translation>
    </message>
    <message>
        <source>Caution !</source>
        <translation>Attention !</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Error durint the decryption</source>
        <translation>Erreur pendant le décryptage</translation>
    </message>
    <message>
        <source>Flash help</source>
        <translation>Aide rapide</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Encrypt selected files and directories</source>
        <translation>Crypter les fichiers et dossiers sélectionnés</translation>
    </message>
    <message>
        <source>Decrypt selected files and directories</source>
        <translation>Décrypter les fichiers et dossiers sélectionnés</translation>
    </message>
    <message>
        <source>Delete selected files and directories</source>
        <translation>Supprimer les fichiers et dossiers sélectionnés</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Astuces</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Undecrypted files list</source>
        <translation>Liste des fichiers non décryptés</translation>
    </message>
    <message>
        <source>Directories and files</source>
        <translation>Dossiers et fichiers</translation>
    </message>
    <message>
        <source>Move up the line</source>
        <translation>Monter la ligne</translation>
    </message>
    <message>
        <source>Move down the line</source>
        <translation>Descendre la ligne</translation>
    </message>
    <message>
        <source>Delete the selected lines</source>
        <translation>Supprimer les lignes sélectionnées</translation>
    </message>
    <message>
        <source>Clear the list</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Decrypt the listed files</source>
        <translation>Décrypter les fichiers de la liste</translation>
    </message>
    <message>
        <source>Decrypt the listed files compatible Vaultine 2004</source>
        <translation>Décrypter les fichiers de la liste compatibles Vaultine 2004</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>Icônes</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Détails</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>Ne rien sélectionner</translation>
    </message>
    <message>
        <source>Parent directory</source>
        <translation>Dossier parent</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Encrypt</source>
        <translation>Crypter</translation>
    </message>
    <message>
        <source>Decrypt</source>
        <translation>Décrypter</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Skins</source>
        <translation>Skins</translation>
    </message>
    <message>
        <source>Ask a question</source>
        <translation>Poser une question</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Sommaire</translation>
    </message>
    <message>
        <source>Help Htm</source>
        <translation>Aide Htm</translation>
    </message>
    <message>
        <source>Help Html</source>
        <translation>Aide Html</translation>
    </message>
    <message>
        <source>Internet</source>
        <translation>Site internet</translation>
    </message>
    <message>
        <source>Strong encryption (recommended)</source>
        <translation>Cryptage fort (recommandé)</translation>
    </message>
    <message>
        <source>Encrypts with a modern authenticated format (Argon2id and XChaCha20-Poly1305) that only this version of Vaultine can decrypt. Unchecked, the files are written in the compatibility format that earlier releases read.</source>
        <translation>Crypte dans un format moderne authentifié (Argon2id et XChaCha20-Poly1305) que seule cette version de Vaultine sait décrypter. Case décochée, les fichiers sont écrits dans le format de compatibilité que lisent les versions précédentes.</translation>
    </message>
    <message>
        <source>No file in the selected directory</source>
        <translation>Aucun fichier dans le dossier sélectionné</translation>
    </message>
    <message>
        <source>1 file in the selected directory</source>
        <translation>1 fichier dans le dossier sélectionné</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Aucun fichier sélectionné</translation>
    </message>
    <message>
        <source>No selected file</source>
        <translation>Aucun fichier sélectionné</translation>
    </message>
    <message>
        <source>1 selected file or directory</source>
        <translation>1 fichier ou dossier sélectionné</translation>
    </message>
    <message>
        <source>Listing files. Please wait ...</source>
        <translation>Recherche des fichiers. Veuillez patienter ...</translation>
    </message>
    <message>
        <source>Encrypting ...</source>
        <translation>Cryptage ...</translation>
    </message>
    <message>
        <source>Decrypting ...</source>
        <translation>Décryptage ...</translation>
    </message>
    <message>
        <source>Deleting files ...</source>
        <translation>Suppression des fichiers ...</translation>
    </message>
    <message>
        <source>Compiling ...</source>
        <translation>Compilation ...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>A batch is already running: stop it or wait for its end</source>
        <translation>Un traitement est déjà en cours : arrêtez-le ou attendez sa fin</translation>
    </message>
    <message>
        <source>Confirme ?</source>
        <translation>Confirmer ?</translation>
    </message>
    <message>
        <source>Continue ?</source>
        <translation>Continuer ?</translation>
    </message>
    <message>
        <source>Done with success</source>
        <translation>Terminé avec succès</translation>
    </message>
    <message>
        <source>Delete the selected lines ?</source>
        <translation>Supprimer les lignes sélectionnées ?</translation>
    </message>
    <message>
        <source>Clear the list ?</source>
        <translation>Vider la liste ?</translation>
    </message>
    <message>
        <source>You must enter your password</source>
        <translation>Vous devez entrer votre mot de passe</translation>
    </message>
    <message>
        <source>You must enter a password</source>
        <translation>Vous devez entrer un mot de passe</translation>
    </message>
    <message>
        <source>You must select the password</source>
        <translation>Vous devez entrer le mot de passe</translation>
    </message>
    <message>
        <source>Wrong password confirmation</source>
        <translation>Mauvaise confirmation du mot de passe</translation>
    </message>
    <message>
        <source>You must select at least 1 file or directory to encrypt</source>
        <translation>Vous devez sélectionner au moins 1 fichier ou dossier à crypter</translation>
    </message>
    <message>
        <source>You must select at least one file or directory to encrypt</source>
        <translation>Vous devez sélectionner au moins un fichier ou dossier à crypter</translation>
    </message>
    <message>
        <source>You must select at least 1 file or directory to decrypt</source>
        <translation>Vous devez sélectionner au moins 1 fichier ou dossier à décrypter</translation>
    </message>
    <message>
        <source>You must selest at least one file or directory to decrypt</source>
        <translation>Vous devez sélectionner au moins un fichier ou dossier à décrypter</translation>
    </message>
    <message>
        <source>You must select at least one file or directory</source>
        <translation>Vous devez sélectionner au moins un fichier ou dossier</translation>
    </message>
    <message>
        <source>The list is empty. There is no file to decrypt in the list with wrong password files</source>
        <translation>La liste est vide. Il n'y a aucun fichier à décrypter dans la liste des fichiers au mauvais mot de passe</translation>
    </message>
    <message>
        <source>The list is empty. There is no file to decrypt</source>
        <translation>La liste est vide. Il n'y a aucun fichier à décrypter</translation>
    </message>
    <message>
        <source>If you want to keep original files, uncheck "Delete original files"</source>
        <translation>Si vous voulez garder les fichiers originaux, décochez "Supprimer les fichiers originaux"</translation>
    </message>
    <message>
        <source>If you do not want to keep original files, check "Delete original files"</source>
        <translation>Si vous ne voulez pas garder les fichiers originaux, cochez "Supprimer les fichiers originaux"</translation>
    </message>
    <message>
        <source>1  -   You encrypt the files at your own risk</source>
        <translation>1  -   Vous cryptez les fichiers à vos risques et périls</translation>
    </message>
    <message>
        <source>2  -  Originals files are deleted (when the option is checked) only after the encryption to prevent a computador crash during the process. </source>
        <translation>2  -  Les fichiers originaux ne sont supprimés (quand l'option est cochée) qu'après le cryptage, pour parer à une panne de l'ordinateur pendant le traitement. </translation>
    </message>
    <message>
        <source>4)  -  Be carefull. There is no security to recover a forgotten password !</source>
        <translation>4)  -  Attention. Il n'existe aucun moyen de retrouver un mot de passe oublié !</translation>
    </message>
    <message>
        <source>When you decrypt, files will be automaticaly renamed with the origin names and extensions. </source>
        <translation>Au décryptage, les fichiers reprennent automatiquement leurs noms et extensions d'origine. </translation>
    </message>
    <message>
        <source>When you decrypt, if files in the destination directory have the same name, do you want to overwrite them (if they are not in "readonly") ?</source>
        <translation>Au décryptage, si des fichiers du dossier de destination portent le même nom, voulez-vous les remplacer (s'ils ne sont pas en "lecture seule") ?</translation>
    </message>
    <message>
        <source>Error during the decyption.</source>
        <translation>Erreur pendant le décryptage.</translation>
    </message>
    <message>
        <source>Problems :</source>
        <translation>Problèmes :</translation>
    </message>
    <message>
        <source>Problem :</source>
        <translation>Problème :</translation>
    </message>
    <message>
        <source>What to do :</source>
        <translation>Que faire :</translation>
    </message>
    <message>
        <source>The disk is full</source>
        <translation>Le disque est plein</translation>
    </message>
    <message>
        <source>Liberate space or decrypt in another disk</source>
        <translation>Libérez de la place ou décryptez sur un autre disque</translation>
    </message>
    <message>
        <source>The dist is protected :</source>
        <translation>Le disque est protégé :</translation>
    </message>
    <message>
        <source>Put off the protection or decrypt in another disk</source>
        <translation>Enlevez la protection ou décryptez sur un autre disque</translation>
    </message>
    <message>
        <source>You do not want to overwrite files with the same name in the destination directory. If file has already the same name, an error will appear. </source>
        <translation>Vous ne voulez pas remplacer les fichiers de même nom du dossier de destination. Si un fichier porte déjà le même nom, une erreur apparaît. </translation>
    </message>
    <message>
        <source>Modify the option to overwrite files, or change them in another directory</source>
        <translation>Changez l'option de remplacement des fichiers, ou déplacez-les dans un autre dossier</translation>
    </message>
    <message>
        <source>Some files were not decrypted: the password does not match them.</source>
        <translation>Des fichiers n'ont pas été décryptés : le mot de passe ne leur correspond pas.</translation>
    </message>
    <message>
        <source>They are listed in the undecrypted files list. Type their password and click "Decrypt the listed files".</source>
        <translation>Ils figurent dans la liste des fichiers non décryptés. Tapez leur mot de passe et cliquez sur "Décrypter les fichiers de la liste".</translation>
    </message>
    <message>
        <source>These files could not be decrypted:</source>
        <translation>Ces fichiers n'ont pas pu être décryptés :</translation>
    </message>
    <message>
        <source>These files could not be encrypted:</source>
        <translation>Ces fichiers n'ont pas pu être cryptés :</translation>
    </message>
    <message>
        <source>These folders could not be read; the files in them are left as they are:</source>
        <translation>Ces dossiers n'ont pas pu être lus ; leurs fichiers restent tels quels :</translation>
    </message>
    <message>
        <source>These items of the selection were left as they are:</source>
        <translation>Ces éléments de la sélection sont restés tels quels :</translation>
    </message>
    <message>
        <source>it is a symbolic link (links are not followed)</source>
        <translation>c'est un lien symbolique (les liens ne sont pas suivis)</translation>
    </message>
    <message>
        <source>Be carefull, you will delete the selected files for ever</source>
        <translation>Attention, vous allez supprimer définitivement les fichiers sélectionnés</translation>
    </message>
    <message>
        <source>You will never be able to recover them, even with the special programs.</source>
        <translation>Vous ne pourrez jamais les récupérer, même avec des programmes spécialisés.</translation>
    </message>
    <message>
        <source>At least one file could no be deleted.</source>
        <translation>Au moins un fichier n'a pas pu être supprimé.</translation>
    </message>
    <message>
        <source>May be:</source>
        <translation>Peut-être :</translation>
    </message>
    <message>
        <source>  - The file is in use</source>
        <translation>  - Le fichier est en cours d'utilisation</translation>
    </message>
    <message>
        <source>  - The disk is full or protected</source>
        <translation>  - Le disque est plein ou protégé</translation>
    </message>
    <message>
        <source>The files were deleted, but their old contents may still be readable on the disk:</source>
        <translation>Les fichiers ont été supprimés, mais leur ancien contenu peut encore être lisible sur le disque :</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>il est en lecture seule</translation>
    </message>
    <message>
        <source>it is in use</source>
        <translation>il est en cours d'utilisation</translation>
    </message>
    <message>
        <source>no free neutral name in its folder</source>
        <translation>aucun nom neutre libre dans son dossier</translation>
    </message>
    <message>
        <source>files on a solid-state disk are not reliably erased by overwriting: the disk may keep the old data in blocks it has set aside</source>
        <translation>l'écrasement n'efface pas sûrement les fichiers d'un disque SSD : le disque peut garder les anciennes données dans des blocs mis de côté</translation>
    </message>
    <message>
        <source>You can not choose this program</source>
        <translation>Vous ne pouvez pas choisir ce programme</translation>
    </message>
    <message>
        <source>You can not choose a file to encrypt</source>
        <translation>Vous ne pouvez pas choisir un fichier à crypter</translation>
    </message>
    <message>
        <source>The file already exists. Overwrite ?</source>
        <translation>Le fichier existe déjà. Le remplacer ?</translation>
    </message>
    <message>
        <source>The stand alone EXE can not be created. </source>
        <translation>L'EXE autonome ne peut pas être créé. </translation>
    </message>
    <message>
        <source>The disk is full or protected</source>
        <translation>Le disque est plein ou protégé</translation>
    </message>
    <message>
        <source>The strong encryption could not start.</source>
        <translation>Le cryptage fort n'a pas pu démarrer.</translation>
    </message>
    <message>
        <source>has been created with success.</source>
        <translation>a été créé avec succès.</translation>
    </message>
    <message>
        <source>has been created, but these files could not be encrypted and are not in it:</source>
        <translation>a été créé, mais ces fichiers n'ont pas pu être cryptés et n'y sont pas :</translation>
    </message>
    <message>
        <source>The original files were deleted; their encrypted copies are kept:</source>
        <translation>Les fichiers originaux ont été supprimés ; leurs copies cryptées sont gardées :</translation>
    </message>
    <message>
        <source>You can not unchek this option when you encrypt and compile in a stand alone EXE</source>
        <translation>Vous ne pouvez pas décocher cette option quand vous cryptez et compilez dans un EXE autonome</translation>
    </message>
    <message>
        <source>Uncheck first "Compile the encrypted files in a stand alone EXE"</source>
        <translation>Décochez d'abord "Compiler les fichiers cryptés dans un EXE autonome"</translation>
    </message>
    <message>
        <source>The password fields will  be cleared</source>
        <translation>Les champs de mot de passe vont être vidés</translation>
    </message>
    <message>
        <source>The undecrypted files list is not empty</source>
        <translation>La liste des fichiers non décryptés n'est pas vide</translation>
    </message>
    <message>
        <source>Do you want to close anyway ?</source>
        <translation>Voulez-vous quand même fermer ?</translation>
    </message>
    <message>
        <source>This desktop has no notification area: Vaultine is minimised to the taskbar instead.</source>
        <translation>Ce bureau n'a pas de zone de notification : Vaultine est réduit dans la barre des tâches.</translation>
    </message>
    <message>
        <source>To open Vaultine,</source>
        <translation>Pour ouvrir Vaultine,</translation>
    </message>
    <message>
        <source>Click here</source>
        <translation>Cliquez ici</translation>
    </message>
    <message>
        <source>Flash help not found on your computer.</source>
        <translation>L'aide rapide est introuvable sur votre ordinateur.</translation>
    </message>
    <message>
        <source>Flash help not found on your computer</source>
        <translation>L'aide rapide est introuvable sur votre ordinateur</translation>
    </message>
    <message>
        <source>Do you want to see the online help ?</source>
        <translation>Voulez-vous voir l'aide en ligne ?</translation>
    </message>
    <message>
        <source>No program is set up to open web pages</source>
        <translation>Aucun programme n'est prévu pour ouvrir les pages web</translation>
    </message>
    <message>
        <source>Nothing was done.</source>
        <translation>Rien n'a été fait.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Mettre à la corbeille</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Open the directory with the files or directories to encrypt or decrypt</source>
        <translation>Ouvrez le dossier contenant les fichiers ou dossiers à crypter ou décrypter</translation>
    </message>
    <message>
        <source>Select files and directories to encrypt and decrypt</source>
        <translation>Sélectionnez les fichiers et dossiers à crypter et décrypter</translation>
    </message>
    <message>
        <source>Enter the password</source>
        <translation>Entrez le mot de passe</translation>
    </message>
    <message>
        <source>Confirme the password</source>
        <translation>Confirmez le mot de passe</translation>
    </message>
    <message>
        <source>Click on "Encrypt",  "Decrypt" </source>
        <translation>Cliquez sur "Crypter",  "Décrypter" </translation>
    </message>
    <message>
        <source>You can automaticaly rename files to encrypt</source>
        <translation>Vous pouvez renommer automatiquement les fichiers à crypter</translation>
    </message>
    <message>
        <source>Double click on the directory to open it or click on the + sign</source>
        <translation>Double-cliquez sur le dossier pour l'ouvrir ou cliquez sur le signe +</translation>
    </message>
    <message>
        <source>When you select a directory, you also select all its files and sub directories</source>
        <translation>Quand vous sélectionnez un dossier, vous sélectionnez aussi tous ses fichiers et sous-dossiers</translation>
    </message>
    <message>
        <source>Be carefull with your country law</source>
        <translation>Respectez la loi de votre pays</translation>
    </message>
    <message>
        <source>No confirmation to decrypt</source>
        <translation>Pas de confirmation pour décrypter</translation>
    </message>
    <message>
        <source>You can compil the encrypted files in an EXE stand alone file</source>
        <translation>Vous pouvez compiler les fichiers cryptés dans un fichier EXE autonome</translation>
    </message>
    <message>
        <source>When you decrypt all the files will be renamed with the origin names and extensions</source>
        <translation>Au décryptage, tous les fichiers reprennent leurs noms et extensions d'origine</translation>
    </message>
    <message>
        <source>Démarrage automatique</source>
        <translation>Démarrage automatique</translation>
    </message>
    <message>
        <source>Vaultine démarrera automatiquement au démarrage de l'ordinateur.</source>
        <translation>Vaultine démarrera automatiquement au démarrage de l'ordinateur.</translation>
    </message>
    <message>
        <source>Il démarrera toujours en mode caché. </source>
        <translation>Il démarrera toujours en mode caché. </translation>
    </message>
    <message>
        <source>C'est à dire avec le petit icone en forme de coffre fort, en bas à droite de l'écran.</source>
        <translation>C'est à dire avec le petit icone en forme de coffre fort, en bas à droite de l'écran.</translation>
    </message>
    <message>
        <source>Il suffira de cliquer sur l'icone pour afficher le programme.</source>
        <translation>Il suffira de cliquer sur l'icone pour afficher le programme.</translation>
    </message>
    <message>
        <source>Si vous désirez que Vaultine démarre normalement affiché sur votre écran, vous devez décocher la case de démarrage automatique</source>
        <translation>Si vous désirez que Vaultine démarre normalement affiché sur votre écran, vous devez décocher la case de démarrage automatique</translation>
    </message>
    <message>
        <source>%1 files int he selected directory</source>
        <translation>%1 fichiers dans le dossier sélectionné</translation>
    </message>
    <message>
        <source>%1 selected files or directories</source>
        <translation>%1 fichiers ou dossiers sélectionnés</translation>
    </message>
    <message>
        <source>Listing files. Please wait ... [ %1]</source>
        <translation>Recherche des fichiers. Veuillez patienter ... [ %1]</translation>
    </message>
    <message>
        <source>Skin %1</source>
        <translation>Skin %1</translation>
    </message>
    <message>
        <source>Help %1</source>
        <translation>Aide %1</translation>
    </message>
    <message>
        <source>Impossible d'écrire dans %1</source>
        <translation>Impossible d'écrire dans %1</translation>
    </message>
    <message>
        <source>Cannot find path: %1</source>
        <translation>Chemin introuvable : %1</translation>
    </message>
    <message>
        <source>Cannot find the help page %1.</source>
        <translation>Page d'aide %1 introuvable.</translation>
    </message>
    <message>
        <source>Compression rate : %1 %</source>
        <translation>Taux de compression : %1 %</translation>
    </message>
    <message>
        <source>%1 was skipped: %2</source>
        <translation>%1 a été laissé de côté : %2</translation>
    </message>
    <message>
        <source>cannot wipe %1: %2</source>
        <translation>impossible d'effacer %1 : %2</translation>
    </message>
    <message>
        <source>cannot encrypt %1</source>
        <translation>impossible de crypter %1</translation>
    </message>
    <message>
        <source>it has %1 other name(s) (hard links); wiping it would destroy the data under them too</source>
        <translation>il a %1 autre(s) nom(s) (liens physiques) ; l'effacer détruirait aussi les données sous ces noms</translation>
    </message>
    <message>
        <source>files on the %1 file system are not reliably erased by overwriting: it writes the new bytes elsewhere, and old copies or snapshots may remain</source>
        <translation>l'écrasement n'efface pas sûrement les fichiers du système de fichiers %1 : il écrit les nouveaux octets ailleurs, et d'anciennes copies ou instantanés peuvent rester</translation>
    </message>
    <message>
        <source>Internal error: the folder of the selection (%1) is not an absolute path.</source>
        <translation>Erreur interne : le dossier de la sélection (%1) n'est pas un chemin absolu.</translation>
    </message>
    <message>
        <source>Stopped while listing the files: no file was changed</source>
        <translation>Arrêté pendant la recherche des fichiers : aucun fichier n'a été modifié</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 files encrypted; %3 left as they were</source>
        <translation>Arrêté : %1 fichiers sur %2 chiffrés ; %3 laissés tels quels</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 files decrypted; %3 left as they were</source>
        <translation>Arrêté : %1 fichiers sur %2 déchiffrés ; %3 laissés tels quels</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 files deleted; %3 left as they were</source>
        <translation>Arrêté : %1 fichiers sur %2 supprimés ; %3 laissés tels quels</translation>
    </message>
    <message>
        <source>%1 refused for a wrong password: they are in the undecrypted files list</source>
        <translation>%1 refusés pour un mauvais mot de passe : ils sont dans la liste des fichiers non déchiffrés</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>System Folder</source>
        <translation>Dossier système</translation>
    </message>
    <message>
        <source>Network Drive</source>
        <translation>Lecteur réseau</translation>
    </message>
    <message>
        <source>Removable Disk</source>
        <translation>Disque amovible</translation>
    </message>
    <message>
        <source>Link to Folder</source>
        <translation>Lien vers un dossier</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Vaultine encrypted file</source>
        <translation>Fichier crypté Vaultine</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Local Disk</source>
        <translation>Disque local</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Bureau</translation>
    </message>
    <message>
        <source>Computer</source>
        <translation>Ordinateur</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Système de fichiers</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Dossier personnel</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Corbeille</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>Fichier %1</translation>
    </message>
</context>
<context>
    <name>QtHost</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
</context>
<context>
    <name>ShellViews</name>
    <message>
        <source>Properties</source>
        <translation>Propriétés</translation>
    </message>
    <message>
        <source>%1 Properties</source>
        <translation>Propriétés de %1</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>Emplacement :</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Taille :</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 octets)</translation>
    </message>
    <message>
        <source>Changed:</source>
        <translation>Modifié :</translation>
    </message>
    <message>
        <source>Read-only</source>
        <translation>Lecture seule</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>Caché</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Lien</translation>
    </message>
    <message>
        <source>Attributes:</source>
        <translation>Attributs :</translation>
    </message>
</context>
<context>
    <name>StrengthMeter</name>
    <message>
        <source>About %1 centuries to guess</source>
        <translation>Environ %1 siècles pour le deviner</translation>
    </message>
    <message>
        <source>About %1 years to guess</source>
        <translation>Environ %1 ans pour le deviner</translation>
    </message>
    <message>
        <source>About %1 days to guess</source>
        <translation>Environ %1 jours pour le deviner</translation>
    </message>
    <message>
        <source>About %1 hours to guess</source>
        <translation>Environ %1 heures pour le deviner</translation>
    </message>
    <message>
        <source>About %1 minutes to guess</source>
        <translation>Environ %1 minutes pour le deviner</translation>
    </message>
    <message>
        <source>About %1 seconds to guess</source>
        <translation>Environ %1 secondes pour le deviner</translation>
    </message>
    <message>
        <source>at ten thousand guesses a second</source>
        <translation>à dix mille essais par seconde</translation>
    </message>
    <message>
        <source>Far beyond a million centuries to guess</source>
        <translation>Bien plus d'un million de siècles pour le deviner</translation>
    </message>
    <message>
        <source>Less than a second to guess</source>
        <translation>Moins d'une seconde pour le deviner</translation>
    </message>
    <message>
        <source>Hide the password</source>
        <translation>Cacher le mot de passe</translation>
    </message>
    <message>
        <source>Show the password</source>
        <translation>Afficher le mot de passe</translation>
    </message>
    <message>
        <source>Password strength</source>
        <translation>Solidité du mot de passe</translation>
    </message>
    <message>
        <source>weak</source>
        <translation>faible</translation>
    </message>
    <message>
        <source>fair</source>
        <translation>moyen</translation>
    </message>
    <message>
        <source>strong</source>
        <translation>fort</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Tips</source>
        <translation>Astuces</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Show at startup</source>
        <translation>Afficher au démarrage</translation>
    </message>
</context>
</TS>