# bash completion for vaultine-cli: commands, their options, the values of
# --level and --mode, and file names where a PATH or FILE goes. Installed
# as share/bash-completion/completions/vaultine-cli; loaded on first use.
# Needs nothing from the bash-completion package.

_vaultine_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--dest=DIR": bash splits the word at "=" (COMP_WORDBREAKS).
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  # The command (and the archive operation) typed so far.
  local command= operation= i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    [[ $word == -* || $word == = ]] && continue
    if [[ -z $command ]]; then
      command=$word
    elif [[ $command == archive && -z $operation ]]; then
      operation=$word
    fi
  done

  local IFS=$'\n'
  case $prev in
    --password-file | -o | --output)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --dest)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --level)
      COMPREPLY=($(compgen -W $'fastest\nnone\ndefault\nmax' -- "$cur"))
      return
      ;;
    --mode)
      COMPREPLY=($(compgen -W $'all\nno-overwrite\nnewer\nexisting\nexisting-newer' -- "$cur"))
      return
      ;;
    --prefix | --ext | --title | --volume-size)
      COMPREPLY=()
      return
      ;;
  esac

  local words=
  case $command in
    '')
      COMPREPLY=($(compgen -W $'encrypt\ndecrypt\nwipe\nsfx\narchive\ndesktop\n--help\n--version' -- "$cur"))
      return
      ;;
    encrypt)
      words=$'--password-stdin\n--password-file\n--strong\n--compat\n--no-checker\n--keep-names\n--prefix\n--ext\n--keep-ext\n--delete-originals\n--allow-linked'
      ;;
    decrypt)
      words=$'--password-stdin\n--password-file\n--no-checker\n--legacy\n--overwrite\n--delete-encrypted'
      ;;
    wipe) words=--yes ;;
    sfx)
      words=$'-o\n--output\n--password-stdin\n--password-file\n--strong\n--compat\n--html\n--delete-originals\n--yes'
      ;;
    archive)
      case $operation in
        '')
          COMPREPLY=($(compgen -W $'create\nlist\nextract' -- "$cur"))
          return
          ;;
        create) words=$'--title\n--level\n--volume-size\n--no-file-list' ;;
        extract) words=$'--dest\n--to-stored-paths\n--yes\n--full-path\n--mode' ;;
      esac
      ;;
    desktop)
      COMPREPLY=($(compgen -W $'register\nunregister' -- "$cur"))
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$words"$'\n--help' -- "$cur"))
  else
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}

complete -F _vaultine_cli vaultine-cli
