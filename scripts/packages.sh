#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages the project needs, only those that are missing.
# Sourced by ./run and ./test. The names are the same on Debian 12 and 13: where a package
# carries a version (the clang runtime for the sanitizers and libFuzzer), the release's
# default one is named by its version-free name, as `clang` is.

ZEVO_PACKAGES=(
  build-essential cmake pkg-config ninja-build python3 ca-certificates curl git
  dbus xauth xvfb weston qt6-wayland
  qt6-base-dev qt6-base-private-dev qt6-multimedia-dev
  libglib2.0-dev nlohmann-json3-dev
  libcurl4-openssl-dev libicu-dev libpcre2-dev libjpeg-dev libpng-dev libtag1-dev
  libgtest-dev libbenchmark-dev libcpp-httplib-dev libssl-dev nginx tinyproxy
  clang libclang-rt-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  fonts-wqy-microhei
  lintian appstream reuse shellcheck clang-format
  python3-mutagen
  playerctl at-spi2-core python3-pyatspi dunst
)

# Installs those of the named packages that are missing, quietly: one line names what is
# installed; apt's and dpkg's output goes to a log that is shown only when installing fails.
zevo_install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/zevo-install.XXXXXX")
  # sudo resets the environment, so the frontend goes through env.
  if ! { $sudo apt-get update -qq &&
         $sudo env DEBIAN_FRONTEND=noninteractive \
           apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "Installing Debian packages failed; the log above is kept in $log" >&2
    return 1
  fi
  rm -f "$log"
}

# The project's packages, and any more its caller needs.
zevo_install_packages() {
  zevo_install_missing "${ZEVO_PACKAGES[@]}" "$@"
}
