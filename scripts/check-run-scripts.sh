#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks what ./run and the package installer of ./run and ./test do, without building or
# installing anything: cmake, dpkg, apt-get and sudo are replaced by recording stand-ins.
#   - ./run builds only the programs it starts (zevo; for ./run demo also the demo service
#     and zevo-cli, whose commands it prints), never the whole tree;
#   - installing missing packages prints one line, and the log only when it fails;
#   - no package name holds a compiler's version, which only one Debian release would have.
# Run by ctest (check_run_scripts); prints what went wrong and exits 1 on a failure.
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/check-common.sh
. "$SOURCE_DIR/scripts/check-common.sh"
zevo_check_begin check-run

FAKE_BIN="$WORK/bin"
mkdir -p "$FAKE_BIN"
# cmake notes each call, one line of arguments per call.
cat >"$FAKE_BIN/cmake" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$ZEVO_CHECK_LOG/cmake"
EOF
# dpkg knows every package but the ones named in ZEVO_CHECK_MISSING.
cat >"$FAKE_BIN/dpkg" <<'EOF'
#!/usr/bin/env bash
for name in $ZEVO_CHECK_MISSING; do
  [ "${2:-}" = "$name" ] && exit 1
done
exit 0
EOF
# apt-get talks as much as the real one does while installing, and fails when told to.
cat >"$FAKE_BIN/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$ZEVO_CHECK_LOG/apt-get"
for i in $(seq 200); do
  echo "Unpacking package-$i (1.0) ..."
  echo "Setting up package-$i (1.0) ..."
done
echo "dpkg: warning: something to see on failure" >&2
[ "${ZEVO_CHECK_APT_FAILS:-}" = 1 ] && [ "$1" = install ] && exit 100
exit 0
EOF
cat >"$FAKE_BIN/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
chmod +x "$FAKE_BIN"/*

export ZEVO_CHECK_LOG="$WORK/log"
export PATH="$FAKE_BIN:$PATH"
export TMPDIR="$WORK"
mkdir -p "$ZEVO_CHECK_LOG"

# --- ./run and ./run demo build their own targets only -----------------------------------
BUILD="$WORK/build"
mkdir -p "$BUILD"
cat >"$BUILD/zevo" <<'EOF'
#!/usr/bin/env bash
echo started >>"$ZEVO_CHECK_LOG/zevo"
EOF
cat >"$BUILD/zevo-demo-service" <<'EOF'
#!/usr/bin/env bash
echo "zevo demo service on http://127.0.0.1:9"
exec sleep 30
EOF
cp "$BUILD/zevo" "$BUILD/zevo-cli"
chmod +x "$BUILD/zevo" "$BUILD/zevo-cli" "$BUILD/zevo-demo-service"
echo module >"$BUILD/libzevo_media_player.so"
echo icon >"$BUILD/zevo.png"

# The targets of every "cmake --build" call, sorted, one call per line.
built_targets() {
  local line
  [ -f "$ZEVO_CHECK_LOG/cmake" ] || return 0
  while read -r line; do
    case " $line " in
      *" --build "*)
        if [[ " $line " == *" --target "* ]]; then
          echo "${line#* --target }" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//'
          echo
        else
          echo "(everything)"
        fi ;;
    esac
  done <"$ZEVO_CHECK_LOG/cmake"
}

for mode in plain demo; do
  rm -f "$ZEVO_CHECK_LOG/cmake" "$ZEVO_CHECK_LOG/zevo"
  args=()
  expected="zevo"
  if [ "$mode" = demo ]; then
    args=(demo)
    expected="zevo zevo-cli zevo-demo-service"
  fi
  if ! ZEVO_BUILD_DIR="$BUILD" ZEVO_CHECK_MISSING="" "$SOURCE_DIR/run" "${args[@]}" \
      >"$WORK/run.out" 2>&1; then
    fail "./run ${args[*]} failed: $(cat "$WORK/run.out")"
  fi
  builds=$(built_targets)
  [ "$builds" = "$expected" ] ||
    fail "./run ${args[*]} built [${builds//$'\n'/; }], expected only [$expected]"
  [ -f "$ZEVO_CHECK_LOG/zevo" ] || fail "./run ${args[*]} did not start zevo"
  if [ "$mode" = demo ]; then
    # The demo folder is a portable folder: the module and the icon sit beside the program.
    for file in libzevo_media_player.so zevo.png; do
      compgen -G "$WORK/zevo-demo.*/$file" >/dev/null || fail "./run demo left $file out of the demo folder"
    done
  fi
done

# --- installing is quiet, and loud only on failure ----------------------------------------
# shellcheck source=scripts/packages.sh
. "$SOURCE_DIR/scripts/packages.sh"

out=$(ZEVO_CHECK_MISSING="zevo-check-a zevo-check-b" zevo_install_packages zevo-check-a \
        zevo-check-b 2>&1) || fail "a successful install reported failure: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] ||
  fail "a successful install printed $(printf '%s\n' "$out" | wc -l) lines: $(printf '%s\n' "$out" | head -5)"
[[ "$out" == *"zevo-check-a zevo-check-b"* ]] || fail "the install line does not name the packages: $out"
grep -q -- "install -y -qq --no-install-recommends zevo-check-a zevo-check-b" \
  "$ZEVO_CHECK_LOG/apt-get" || fail "apt-get was not asked for the missing packages"

out=$(ZEVO_CHECK_MISSING="" zevo_install_packages 2>&1) || fail "nothing to install failed"
[ -z "$out" ] || fail "nothing to install printed: $out"

status=0
out=$(ZEVO_CHECK_MISSING="zevo-check-a" ZEVO_CHECK_APT_FAILS=1 \
        zevo_install_packages zevo-check-a 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "a failed install reported success"
[[ "$out" == *"something to see on failure"* ]] || fail "a failed install hid its log"

# --- the package names hold on Debian 12 and 13 alike ------------------------------------
# A name with a toolchain's version in it (libclang-rt-14-dev) exists in one release only;
# each has version-free names for its default compiler.
for name in "${ZEVO_PACKAGES[@]}"; do
  [[ "$name" =~ (clang|llvm|lld|gcc|g\+\+|qt)[a-z0-9.+-]*-[0-9]+(-|$) ]] &&
    fail "package $name names one release's version; use the release's version-free name"
done

zevo_check_end "run scripts: ok"
