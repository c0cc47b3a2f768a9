#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velmora need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  python3 dpkg-dev desktop-file-utils appstream lintian
  qt6-base-dev libgl-dev libxcb1-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils openbox xclip
  qt6-wayland sway wtype grim wl-clipboard weston
  clang libclang-rt-14-dev
  fonts-dejavu-core
  bubblewrap python3-seccomp
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  [ "$(id -u)" -eq 0 ] || { echo "run as root to install: ${missing[*]}" >&2; exit 1; }
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
