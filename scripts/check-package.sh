#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package from a build tree and checks it as software centres and Debian
# would: lintian (errors and warnings fail; overrides in packaging/lintian-overrides say why
# each is there), apt's dry run of installing it here, appstreamcli on the AppStream
# metadata, the changelog's version against the package's, and `reuse lint` over the tree.
#   scripts/check-package.sh BUILD_DIR          (./test runs it after its first stage)
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
# shellcheck source=scripts/check-common.sh
. "$SOURCE_DIR/scripts/check-common.sh"
zevo_check_begin package

echo "==> package"
cmake --build "$BUILD_DIR" --target zevo zevo_docs >/dev/null
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 || {
  cat "$WORK/cpack.log" >&2
  exit 1
}
DEB=$(find "$WORK/out" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$DEB" ] || { echo "FAIL: cpack made no .deb" >&2; exit 1; }
basename "$DEB"

# Lintian names each problem on a line of its own; its note about running as root is no
# finding.
lintian --no-cfg --fail-on error,warning --display-info --pedantic "$DEB" \
  >"$WORK/lintian.out" 2>&1 || fail "lintian: $(grep -v 'root privileges' "$WORK/lintian.out")"
if grep -q '^[EWIP]: ' "$WORK/lintian.out"; then
  echo "lintian notes (not failures):"
  grep '^[EWIP]: ' "$WORK/lintian.out"
fi

# It installs on the release it was built on: apt finds every package it depends on.
apt-get install --simulate --no-install-recommends "$DEB" >"$WORK/apt.out" 2>&1 ||
  fail "apt cannot install the package here: $(grep -v 'only a simulation\|root privileges' "$WORK/apt.out")"

# A desktop with no X server needs Qt's Wayland platform plugin, which the package brings
# along unless recommendations are turned off.
dpkg-deb -f "$DEB" Recommends | tr ',' '\n' | grep -qx ' *qt6-wayland *' ||
  fail "the package does not recommend qt6-wayland: $(dpkg-deb -f "$DEB" Recommends)"

dpkg-deb -x "$DEB" "$WORK/root"
metainfo=("$WORK/root/usr/share/metainfo/"*.metainfo.xml)
if [ -f "${metainfo[0]}" ]; then
  appstreamcli validate --no-net --pedantic "${metainfo[@]}" >"$WORK/appstream.out" 2>&1 ||
    fail "appstreamcli: $(cat "$WORK/appstream.out")"
else
  fail "no AppStream metadata in usr/share/metainfo/"
fi

# Every installed program has its man page.
for program in "$WORK/root/usr/bin/"*; do
  name=$(basename "$program")
  [ -f "$WORK/root/usr/share/man/man1/$name.1.gz" ] || fail "$name has no man page"
done

package_version=$(dpkg-deb -f "$DEB" Version)
changelog_version=$(dpkg-parsechangelog -l "$SOURCE_DIR/packaging/changelog" -S Version)
[ "$package_version" = "$changelog_version" ] ||
  fail "package version $package_version, changelog's latest entry $changelog_version"

# Every file of the tree says its licence: reuse reads the files' own lines and .reuse/dep5.
# It takes the tracked files from git (the build trees are ignored there).
(cd "$SOURCE_DIR" && reuse lint) >"$WORK/reuse.out" 2>&1 || fail "reuse lint: $(cat "$WORK/reuse.out")"

zevo_check_end "package: lintian, appstreamcli and reuse lint clean"
