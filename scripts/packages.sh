#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Sourced by ./run and ./test.

ZEVO_PACKAGES=(
  build-essential cmake pkg-config ninja-build python3 ca-certificates curl
  dbus xauth xvfb
  qt6-base-dev qt6-multimedia-dev
  libcurl4-openssl-dev libicu-dev libpcre2-dev libjpeg-dev libpng-dev libtag1-dev
  libgtest-dev libbenchmark-dev libcpp-httplib-dev
  clang libclang-rt-14-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  fonts-wqy-microhei
  python3-mutagen
)

zevo_install_packages() {
  local missing=()
  local p
  for p in "${ZEVO_PACKAGES[@]}" "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
