#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs zevo against the bundled demo service on 127.0.0.1, offline:
#   scripts/run-demo.sh BUILD_DIR      (./run demo builds first and calls this)
# The program reads zevo.ini from its own directory, so a copy of it runs from a fresh demo
# folder whose zevo.ini points the service hosts at the demo service and downloads into
# <demo folder>/downloads. The service stops when the program exits. zevo-cli is copied
# beside it and uses the same settings while the program runs.
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
for target in zevo zevo-cli zevo-demo-service; do
  if [ ! -x "$BUILD_DIR/$target" ]; then
    cmake --build "$BUILD_DIR" --target "$target"
  fi
done

DEMO_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zevo-demo.XXXXXX")
echo "Demo folder: $DEMO_DIR"
mkdir -p "$DEMO_DIR/downloads"

SERVICE_OUT="$DEMO_DIR/service.out"
SERVICE_PID=""
# shellcheck disable=SC2317 # called by the EXIT trap
stop_service() {
  if [ -n "$SERVICE_PID" ] && kill -0 "$SERVICE_PID" 2>/dev/null; then
    kill -TERM "$SERVICE_PID" 2>/dev/null || true
    wait "$SERVICE_PID" 2>/dev/null || true
  fi
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$BUILD_DIR/zevo-demo-service" 0 >"$SERVICE_OUT" &
SERVICE_PID=$!

# The service prints its address once it accepts connections.
HOST=""
for _ in $(seq 100); do
  HOST=$(sed -n 's|^zevo demo service on http://\(127\.0\.0\.1:[0-9]*\)$|\1|p' "$SERVICE_OUT")
  [ -n "$HOST" ] && break
  kill -0 "$SERVICE_PID" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$HOST" ]; then
  echo "The demo service did not start." >&2
  exit 1
fi
echo "Demo service: http://$HOST"

# GBK file; the paths are ASCII, so plain text is the same bytes.
cat >"$DEMO_DIR/zevo.ini" <<INI
[a]
a=$DEMO_DIR/downloads
[hosts]
player=$HOST
convert=$HOST
INI

# A copy, not a symlink: the program finds its directory through /proc/self/exe, which
# resolves links to the build folder.
cp "$BUILD_DIR/zevo" "$DEMO_DIR/zevo"
# What a portable folder holds beside the program: the media player module (without it every
# preview fails) and the icon its notifications show.
cp "$BUILD_DIR/libzevo_media_player.so" "$BUILD_DIR/zevo.png" "$DEMO_DIR/"
# The terminal program finds the same zevo.ini by the same rule, so it gets a copy there too.
cp "$BUILD_DIR/zevo-cli" "$DEMO_DIR/zevo-cli"
echo "Try a search for 周杰伦, Beatles, Garfunkel or 消失 (the song that cannot be resolved)."
echo "While zevo runs, the terminal program works against the same service, e.g.:"
echo "  \"$DEMO_DIR/zevo-cli\" search 周杰伦"
echo "  \"$DEMO_DIR/zevo-cli\" get 周杰伦 1-3"
set +e
"$DEMO_DIR/zevo"
STATUS=$?
set -e
exit "$STATUS"
