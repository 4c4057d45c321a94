#!/usr/bin/env bash
# Builds the Debian package the way a release does (cpack -G DEB) and checks
# what it holds: lintian finds no error or warning, the menu entry and the
# metainfo pass their validators, both manual pages render without a
# warning, and the completion scripts are where bash and zsh look.
#   package_check.sh BUILD_DIR WORK_DIR
set -euo pipefail
build_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=$(ls "$work"/*.deb)
echo "built $deb"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Lintian's informational notes are shown but do not fail the check.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian"

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vaultine usr/bin/vaultine-cli usr/share/man/man1/vaultine.1.gz \
  usr/share/man/man1/vaultine-cli.1.gz usr/share/bash-completion/completions/vaultine-cli \
  usr/share/zsh/vendor-completions/_vaultine-cli usr/share/doc/vaultine/copyright \
  usr/share/metainfo/io.github.vaultine.Vaultine.metainfo.xml \
  usr/share/applications/io.github.vaultine.Vaultine.desktop; do
  [[ -e $root/$f ]] || fail "not in the package: /$f"
done

for desktop in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate --no-hints "$desktop" || fail "desktop-file-validate $desktop"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.vaultine.Vaultine.metainfo.xml" ||
  fail "appstreamcli validate"

bash "$(dirname "$0")/man_check.sh" "$root"/usr/share/man/man1/vaultine{,-cli}.1.gz || fail "man -l"

((failures == 0)) || exit 1
echo "package: all checks passed"
