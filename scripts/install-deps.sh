#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the whole project needs. Safe to run again:
# it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev
  libgl-dev libxkbcommon-dev libxcb1-dev libx11-xcb-dev
  libssl-dev libspeex-dev libspeexdsp-dev libturbojpeg0-dev libjpeg62-turbo-dev libgif-dev
  libsqlite3-dev libasio-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev clang-format
  xvfb xauth imagemagick
  fonts-dejavu-core
  pulseaudio pulseaudio-utils espeak-ng libpulse-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}" >&2
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
