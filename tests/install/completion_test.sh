#!/usr/bin/env bash
# The shell completion of vaultine-cli: both scripts parse, the bash one
# completes commands, options, option values and file names the way a
# <TAB> would (COMP_WORDS/COMP_CWORD set, the function called), and it
# offers every option that a command's --help lists.
#   completion_test.sh SOURCE_DIR VAULTINE_CLI
set -euo pipefail
source_dir=$1
cli=$2
bash_script=$source_dir/resources/completion/vaultine-cli.bash
zsh_script=$source_dir/resources/completion/_vaultine-cli
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

bash -n "$bash_script" || fail "bash -n $bash_script"
if command -v zsh >/dev/null; then
  zsh -n "$zsh_script" || fail "zsh -n $zsh_script"
else
  echo "zsh not installed (scripts/setup installs it): zsh syntax not checked" >&2
fi

# shellcheck source=/dev/null
source "$bash_script"
# The words typed, the last one being completed; prints the candidates
# one a line, sorted.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vaultine_cli
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@" | tr '\n' ' ')
  [[ $got == "$want" ]] || fail "complete '$*': got '$got', want '$want'"
}

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/photos" "$dir/pics dir"
touch "$dir/plan.txt"

expect "encrypt " vaultine-cli en
expect "decrypt desktop " vaultine-cli de
expect "--strong " vaultine-cli encrypt --st
expect "--password-file --password-stdin " vaultine-cli decrypt --legacy --pass
expect "create extract list " vaultine-cli archive ""
expect "--level " vaultine-cli archive create --le
expect "default fastest max none " vaultine-cli archive create --level ""
expect "newer no-overwrite " vaultine-cli archive extract --mode n
expect "newer no-overwrite " vaultine-cli archive extract --mode = n
expect "register " vaultine-cli desktop r
expect "$dir/photos $dir/pics dir $dir/plan.txt " vaultine-cli encrypt --strong "$dir/p"
expect "$dir/photos $dir/pics dir " vaultine-cli archive extract --dest "$dir/p"
expect "$dir/plan.txt " vaultine-cli sfx -o "$dir/pl"
expect "$dir/plan.txt " vaultine-cli decrypt --password-file = "$dir/pl"
expect "" vaultine-cli encrypt --prefix ""

# Every option a command's help lists on an option line is offered (the
# archive operations share one help).
for command in encrypt decrypt wipe sfx archive; do
  listed=$("$cli" $command --help | grep -oE '^  (-o, )?--[a-z-]+' | grep -oE -- '--[a-z-]+' || true)
  if [[ $command == archive ]]; then
    offered=$(complete_words vaultine-cli archive create --; complete_words vaultine-cli archive extract --)
  else
    offered=$(complete_words vaultine-cli $command --)
    [[ $command == wipe ]] || listed+=$'\n--password-stdin\n--password-file'
  fi
  for option in $listed; do
    grep -qx -- "$option" <<<"$offered" || fail "$command: $option is not completed"
  done
done

((failures == 0)) || exit 1
echo "completion: all cases passed"
