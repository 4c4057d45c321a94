#!/usr/bin/env bash
# Each manual page renders with man -l without a warning, with its NAME
# section and name line.
#   man_check.sh PAGE...   (groff sources or their .gz)
set -euo pipefail
failures=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for page in "$@"; do
  name=$(basename "$page")
  name=${name%.gz}
  name=${name%.1}
  if ! out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$err"); then
    echo "FAIL: man -l $page" >&2
    failures=$((failures + 1))
  fi
  if [[ -s $err ]]; then
    echo "FAIL: man -l $page warns: $(cat "$err")" >&2
    failures=$((failures + 1))
  fi
  if ! grep -q "^NAME" <<<"$out" || ! grep -qE "^ *$name +- " <<<"$out"; then
    echo "FAIL: man -l $page: no NAME section or no '$name - ' line" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || exit 1
echo "manual pages: $# rendered"
