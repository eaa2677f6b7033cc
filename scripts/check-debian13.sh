#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds, tests and packages zevo on Debian 13 (trixie) in a chroot, as a new user there would:
#   1. a minimal trixie system from debootstrap (made once, kept as minbase/, never changed);
#   2. a copy of it (build/) with a clone of this checkout's HEAD in /root/zevo, where
#      ./test installs what it needs with apt-get and runs (quick: the first stage only);
#   3. the .deb built there, installed with `apt install ./zevo_*.deb` in a fresh copy of
#      minbase/ (clean/); its Depends are printed and the installed programs started.
#   scripts/check-debian13.sh [quick|all] [ctest arguments...]
#   scripts/check-debian13.sh shell [command...]   (in /root/zevo of the kept build root)
# As root, with debootstrap (installed when missing) and the Debian mirror this machine's apt
# uses (its sources name it; ZEVO_DEB13_MIRROR overrides). Takes a while: long (apt, a whole
# build), so it is no part of .ci/run. Only committed work is tested (the clone takes HEAD).
# ZEVO_DEB13_DIR (default /var/tmp/zevo-debian13) holds the roots and the .deb made; build/
# is kept between runs, so a rerun installs nothing again; ZEVO_DEB13_FRESH=1 starts it anew.
set -euo pipefail
# One block, read whole before it runs: editing the script during a run cannot change it.
{

SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
DIR=${ZEVO_DEB13_DIR:-/var/tmp/zevo-debian13}

# The archive addresses of this machine's apt sources (deb822 .sources files and one-line
# .list files), one per line.
apt_source_uris() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed -n 's/^URIs:[[:space:]]*//p' "$file" | tr ' ' '\n'
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' "$file"
  done
}

# The mirror's base: its Debian archive without the trailing "/debian". No host is written
# into the tree; the machine's own apt sources name it.
debian_mirror() {
  local uri
  uri=$(apt_source_uris | grep -E '^(https?|ftp)://.*/debian/?$' | head -n 1)
  uri=${uri%/}
  [ -n "$uri" ] && echo "${uri%/debian}"
}

MIRROR=${ZEVO_DEB13_MIRROR:-$(debian_mirror || true)}
stage=${1:-quick}
case "$stage" in
  quick|all|shell) shift || true ;;
  *) echo "usage: $0 [quick|all] [ctest arguments...] | shell [command...]" >&2; exit 2 ;;
esac

[ "$(id -u)" -eq 0 ] || { echo "$0: run as root (debootstrap, chroot, mounts)" >&2; exit 2; }
[ -n "$MIRROR" ] || {
  echo "$0: no Debian archive in this machine's apt sources; set ZEVO_DEB13_MIRROR" >&2
  exit 2
}
# debootstrap from this machine's own apt sources, as ./test installs what it lacks.
# shellcheck source=scripts/packages.sh
. "$SOURCE_DIR/scripts/packages.sh"
zevo_install_missing debootstrap || exit 1

# Everything below runs in a mount and process namespace of its own: the chroot's mounts
# never reach the host's tree, and what a test leaves running ends with the script.
if [ -z "${ZEVO_DEB13_INSIDE:-}" ]; then
  exec env ZEVO_DEB13_INSIDE=1 unshare --mount --pid --fork --propagation private \
    "$0" "$stage" "$@"
fi

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}
trap unmount_all EXIT

# /proc of this process namespace, the host's devices, and fresh /tmp and /dev/shm.
mount_system() { # root
  local root=$1
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --bind /sys "$root/sys" && mounted+=("$root/sys")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp" && mounted+=("$root/tmp")
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# A login's environment, not this shell's.
in_root() { # root command...
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" "$@"
}

# Deletes a root only when nothing is mounted in it any more, and never crosses into
# another file system (a bind of the host's /dev) even so.
remove_root() { # root
  if grep -qF " $1/" /proc/self/mountinfo; then
    echo "FAIL: $1 still has mounts; not deleting it" >&2
    exit 1
  fi
  rm -rf --one-file-system "$1"
}

copy_minbase() { # target
  remove_root "$1"
  cp -a "$DIR/minbase" "$1"
}

mkdir -p "$DIR"
if [ ! -f "$DIR/minbase/.complete" ]; then
  echo "==> debootstrap trixie into $DIR/minbase"
  remove_root "$DIR/minbase"
  debootstrap --variant=minbase trixie "$DIR/minbase" "$MIRROR/debian" >"$DIR/debootstrap.log" 2>&1 || {
    tail -n 30 "$DIR/debootstrap.log" >&2
    exit 1
  }
  # As an installed system has it: the release with its updates and security fixes.
  cat >"$DIR/minbase/etc/apt/sources.list" <<EOF
deb $MIRROR/debian trixie main
deb $MIRROR/debian trixie-updates main
deb $MIRROR/debian-security trixie-security main
EOF
  touch "$DIR/minbase/.complete"
fi

if [ "$stage" = shell ]; then
  [ -d "$DIR/build/root" ] || { echo "no build root in $DIR: run a check first" >&2; exit 1; }
  mount_system "$DIR/build"
  [ $# -gt 0 ] || set -- bash -i
  status=0
  in_root "$DIR/build" /bin/bash -c 'cd /root/zevo 2>/dev/null || cd /root; "$@"' shell "$@" ||
    status=$?
  exit $status
fi

status=0
if [ "${ZEVO_DEB13_FRESH:-}" = 1 ] || [ ! -d "$DIR/build" ]; then
  echo "==> a fresh build root from minbase"
  copy_minbase "$DIR/build"
fi
commit=$(git -C "$SOURCE_DIR" rev-parse HEAD)
[ -z "$(git -C "$SOURCE_DIR" status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes are not tested, only HEAD $commit"
remove_root "$DIR/build/root/zevo"
git clone -q --no-hardlinks "$SOURCE_DIR" "$DIR/build/root/zevo"
git -C "$DIR/build/root/zevo" checkout -q --detach "$commit"
mount_system "$DIR/build"

# The clone is new each run: a compiler cache kept in the root makes a rerun build only
# what changed (the build finds ccache by itself).
in_root "$DIR/build" /bin/bash -c 'dpkg -s ccache >/dev/null 2>&1 || {
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ccache >/dev/null; }'

echo "==> ./test $stage on Debian $(cat "$DIR/build/etc/debian_version") at $(git -C "$SOURCE_DIR" log -1 --format='%h %s' "$commit")"
start=$(date +%s)
in_root "$DIR/build" /bin/bash -c 'cd /root/zevo && ./test "$@"' test "$stage" "$@" || status=$?
seconds=$(($(date +%s) - start))
echo "==> ./test $stage on trixie: exit $status after $((seconds / 60)) min $((seconds % 60)) s"

# The package of the first stage's build, kept beside the roots.
rm -f "$DIR"/zevo_*.deb
if in_root "$DIR/build" /bin/bash -c '
    cd /root/zevo
    cmake --build build --target zevo zevo-cli zevo_media_player zevo_docs >/tmp/deb.log 2>&1 &&
      cpack --config build/CPackConfig.cmake -B /tmp/deb >>/tmp/deb.log 2>&1 ||
      { tail -n 40 /tmp/deb.log; exit 1; }'; then
  cp "$DIR"/build/tmp/deb/zevo_*.deb "$DIR"/
else
  echo "FAIL: no .deb built on trixie" >&2
  exit 1
fi
unmount_all
deb=$(ls "$DIR"/zevo_*.deb)
echo "==> $(basename "$deb") Depends:"
dpkg-deb -f "$deb" Depends | tr -d '\n' | sed 's/, /\n  /g; s/^/  /'
echo

echo "==> apt install ./$(basename "$deb") in a clean trixie"
copy_minbase "$DIR/clean"
cp "$deb" "$DIR/clean/root/"
mount_system "$DIR/clean"
# shellcheck disable=SC2016 # expanded by the chroot's shell
if ! in_root "$DIR/clean" /bin/bash -c '
    set -e
    cd /root
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./zevo_*.deb >/tmp/apt.log 2>&1 ||
      { cat /tmp/apt.log; exit 1; }
    missing=$(ldd /usr/bin/zevo /usr/bin/zevo-cli /usr/libexec/zevo/*.so | grep "not found" || true)
    [ -z "$missing" ] || { echo "missing libraries: $missing"; exit 1; }
    zevo-cli --version
    echo "installed; every library found"'; then
  echo "FAIL: the .deb does not install on a clean trixie" >&2
  status=1
fi
unmount_all
remove_root "$DIR/clean"
exit $status
}
